/*
 * Exercises SynthEngine's voice allocation, key and pedal handling, glide and its rendered output.
 * The fixture keeps a parameter array that every BlockContext points to, so set takes effect on
 * the next engine call, and renders in blocks of at most 512 samples, recording the left channel's
 * peak of the last block. The exactness tests run a separate set of Voice objects through
 * renderAlone on the same 32-sample control grid. Each note event sent to the engine must be
 * mirrored there by cutAlone first and then that voice's own start or release, or the two stop
 * agreeing.
 */
#include "dsp/LaneMath.h"
#include "engine/SynthEngine.h"
#include "params/ParamSpec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <memory>
#include <vector>

namespace
{
struct SynthEngineTest : ::testing::Test
{
    // Defaults are loaded before prepare; tests that need a fresh pool between cases call prepare
    // again.
    SynthEngineTest() : engine (std::make_unique<SynthEngine>())
    {
        params = paramDefaults();
        engine->prepare (48000.0);
    }

    // Writes into the array the contexts point at, so a value changed between blocks applies from
    // the next call.
    void set (const char* id, float value) { params[(size_t) paramIndexOf (id)] = value; }

    // Only params is filled in; tests needing modulation connections add them to their own copy.
    BlockContext ctx() const
    {
        BlockContext c;
        c.params = params.data();
        return c;
    }

    void on (int note, float velocity = 1.0f) { engine->noteOn (note, velocity, ctx()); }
    void off (int note) { engine->releaseKey (note, ctx()); }

    // Seconds are rounded to samples: 0.008 s is 384, one block. lastPeak is reset per block, so
    // after render (0.2), 9600 samples in 18 full blocks and one of 384, it covers those last 384
    // only.
    void render (double seconds)
    {
        int remaining = (int) std::lround (seconds * 48000.0);
        while (remaining > 0)
        {
            const int n = std::min (remaining, 512);
            std::array<float, 512> left {}, right {};
            engine->renderVoices (left.data(), right.data(), n, ctx());
            lastPeak = 0.0f;
            for (int i = 0; i < n; ++i)
                lastPeak = std::max (lastPeak, std::abs (left[(size_t) i]));
            remaining -= n;
        }
    }

    // Counts over the whole pool, not only up to the voice limit.
    int count (bool (*predicate) (const Voice&)) const
    {
        int c = 0;
        for (int i = 0; i < SynthEngine::numVoices; ++i)
            c += predicate (engine->voice (i)) ? 1 : 0;
        return c;
    }

    static bool isActive (const Voice& v) { return v.active; }

    // The reference the engine must match: voices rendered one by one, each on its own filter, in
    // control steps on the same 32-sample grid, continued across calls.
    static void renderAlone (std::vector<std::unique_ptr<Voice>>& voices, float* left, float* right, int n,
                             const BlockContext& c, int64_t& position)
    {
        // All active voices advance by the same count per pass: up to the next multiple of 32, cut
        // to the fewest samples left in any voice's step. Position 100 gives 32 − 4 = 28 samples
        // to the grid.
        for (int done = 0; done < n;)
        {
            const int toGrid = 32 - (int) (position % 32);
            int count = std::min (n - done, toGrid);
            for (auto& v : voices)
            {
                if (! v->active)
                    continue;
                // A used-up step is replaced using the current context and the time in seconds;
                // the last argument is true when the block ends before the grid point.
                if (v->stepDone >= v->stepLength)
                    v->beginStep (VoiceBlock (c), (double) position / 48000.0, toGrid, n - done < toGrid);
                count = std::min (count, v->stepLength - v->stepDone);
            }
            for (auto& v : voices)
            {
                if (! v->active)
                    continue;
                VoiceBuses buses;
                // Cleared per voice, so each voice is mixed and filtered with nothing of
                // another's; its own filter runs only when its step is marked filtered.
                buses.clear();
                v->renderSources (buses, count, initialUserTable());
                if (v->step.filtered)
                    process (v->filter, buses.filterLeft.data(), buses.filterRight.data(), count, v->step.filter);
                v->mixBuses (buses, left + done, right + done, count);
            }
            // position belongs to the caller and carries over between calls, keeping the grid
            // aligned with the engine's across blocks of any size.
            position += count;
            done += count;
        }
    }

    // A note event ends every voice's step, in the engine and so in the reference.
    static void cutAlone (std::vector<std::unique_ptr<Voice>>& voices)
    {
        // Must run before the matching start or release on the reference voices, so their next
        // chunk begins a new step at the same sample as the engine's.
        for (auto& v : voices)
            if (v->active)
                v->cutStep();
    }
    // Held means gate open and not fading out; killed means marked to fade, whatever its gate.
    static bool isHeld (const Voice& v) { return v.active && v.gate && ! v.kill; }
    static bool isKilled (const Voice& v) { return v.active && v.kill; }

    // First live voice on the note in pool order, or nullptr; killed voices are skipped, so a
    // fading copy on the same key is never returned.
    const Voice* voicePlaying (int note) const
    {
        for (int i = 0; i < SynthEngine::numVoices; ++i)
            if (engine->voice (i).active && engine->voice (i).note == note && ! engine->voice (i).kill)
                return &engine->voice (i);
        return nullptr;
    }

    std::array<float, numParams> params {};
    std::unique_ptr<SynthEngine> engine;
    // Peak of |left| over the last rendered block only.
    float lastPeak = 0.0f;
};
} // namespace

TEST_F (SynthEngineTest, VoiceLimitOneKillsTheHeldNote)
{
    // With one voice allowed, the second note takes over and the first survives only as a killed
    // voice fading out.
    set ("poly_voices", 1.0f);
    on (60);
    on (62);
    EXPECT_EQ (count (isHeld), 1);
    EXPECT_EQ (count (isKilled), 1);
    ASSERT_NE (voicePlaying (62), nullptr);

    off (62);
    EXPECT_EQ (count (isHeld), 0);

    // The killed voice fades out within about 7 ms and frees itself.
    render (0.008);
    // 0.008 s is 384 samples, more than the 336 of 7 ms at 48 kHz.
    EXPECT_EQ (count (isKilled), 0);
}

TEST_F (SynthEngineTest, ThirtySevenHeldNotesNeverExceedTheLimit)
{
    // Notes 30 to 66 arrive 1 ms apart; past 32 the oldest held notes give way, so 30 is gone and
    // 66 plays.
    set ("poly_voices", 32.0f);
    for (int i = 0; i < 37; ++i)
    {
        on (30 + i);
        EXPECT_LE (count (isHeld), 32) << i;
        render (0.001);
    }
    EXPECT_EQ (count (isHeld), 32);
    EXPECT_EQ (voicePlaying (30), nullptr) << "the oldest notes were taken";
    EXPECT_NE (voicePlaying (66), nullptr);

    // A limit above the pool size must still keep the active count within numVoices.
    set ("poly_voices", 99.0f);
    on (100);
    EXPECT_LE (count (isActive), SynthEngine::numVoices);
}

TEST_F (SynthEngineTest, TheSameKeyTwiceReusesItsVoice)
{
    // A long attack keeps Env 1 rising, so it is partway up (above 0.3) when the key is struck
    // again.
    set ("e1_attack", 100.0f);
    on (60);
    render (0.05);
    const Voice* v = voicePlaying (60);
    ASSERT_NE (v, nullptr);
    const float level = v->envelopes[0].value;
    const float randomBefore = v->randomSource;
    ASSERT_GT (level, 0.3f);

    // The struck key keeps its slot, restarts Env 1 from the delay stage at the level reached,
    // draws a new random value, and leaves the old sound to a killed spare voice.
    on (60);
    EXPECT_EQ (count (isHeld), 1);
    EXPECT_EQ (count (isKilled), 1) << "the old sound fades out on a spare voice";
    EXPECT_EQ (voicePlaying (60), v);
    EXPECT_EQ (v->envelopes[0].stage, EnvelopeStage::delay);
    EXPECT_EQ (v->envelopes[0].startLevel, level);
    EXPECT_NE (v->randomSource, randomBefore);
}

TEST_F (SynthEngineTest, StealingTakesTheQuietestReleasingVoice)
{
    set ("poly_voices", 32.0f);
    set ("e1_release", 1000.0f);
    for (int i = 0; i < 32; ++i)
        on (40 + i);

    // Five notes released at different times fade to different levels; four new notes then fill
    // the pool while one held note is still free under the limit.
    for (const int note : { 42, 40, 44, 43, 41 })
    {
        // 42 is released first and fades for 0.5 s, 41 last for 0.1 s, so 42 ends quietest.
        off (note);
        render (0.1);
    }
    for (int i = 0; i < 4; ++i)
        on (80 + i);
    // 27 held plus 4 new notes make 31 held; with the 5 releasing voices every voice of the pool
    // is active.
    ASSERT_EQ (count (isActive), SynthEngine::numVoices);
    ASSERT_EQ (count (isKilled), 0);
    ASSERT_EQ (count (isHeld), 31);

    // The new note finds no free and no killed voice and takes the releasing voice that is
    // quietest: the one released first.
    const Voice* quietest = voicePlaying (42);
    // A 32nd held note is within the limit, but no voice is free or killed, so one releasing voice
    // is taken: 42's, while the other four keep theirs.
    on (90);
    EXPECT_EQ (voicePlaying (90), quietest);
    for (const int note : { 40, 41, 43, 44 })
        EXPECT_NE (voicePlaying (note), nullptr) << note;
}

TEST_F (SynthEngineTest, MonoFallsBackWithRetriggerAndLegatoWithout)
{
    struct Case { float mode; bool retriggers; };
    for (const auto& c : { Case { 1.0f, true }, Case { 2.0f, false } })
    {
        // Clears the previous case's pool, so voice 0 plays both notes.
        engine->prepare (48000.0);
        set ("voice_mode", c.mode);
        on (60);
        render (0.05);
        on (64, 0.3f);
        render (0.05);
        // Releasing 64 while 60 is still held sends voice 0 back to 60; mode 1 restarts Env 1
        // there, mode 2 carries on.
        off (64);

        const Voice& v = engine->voice (0);
        EXPECT_EQ (v.note, 60) << c.mode;
        EXPECT_FLOAT_EQ (v.velocity, 0.8f) << c.mode;
        EXPECT_EQ (v.envelopes[0].stage == EnvelopeStage::delay, c.retriggers) << c.mode;
        EXPECT_EQ (count (isHeld), 1);
        EXPECT_EQ (count (isKilled), c.retriggers ? 1 : 0) << "a retrigger's old sound fades out on a spare voice";

        off (60);
        EXPECT_FALSE (engine->voice (0).gate);
    }
}

TEST_F (SynthEngineTest, LegatoFirstNoteRetriggersAndZeroPortamentoNeverGlides)
{
    // The first legato note still starts Env 1 from its delay stage; the second, with porta_time
    // at its default, reaches 67 at once and Env 1 goes on without restarting.
    set ("voice_mode", 2.0f);
    on (60);
    EXPECT_EQ (engine->voice (0).envelopes[0].stage, EnvelopeStage::delay);
    render (0.01);
    on (67);
    EXPECT_EQ (engine->voice (0).pitch, 67.0f);
    EXPECT_NE (engine->voice (0).envelopes[0].stage, EnvelopeStage::delay);
}

TEST_F (SynthEngineTest, PortamentoTimesAlwaysAndScaled)
{
    struct Case { float mode; int from, to; float expectedTime; };
    // Mode 0 glides for porta_time whatever the interval; mode 1 scales it by the interval, 300 ms
    // for 12 semitones and 300/12 = 25 ms for one; the same note twice does not glide.
    const Case cases[] = { { 0.0f, 60, 61, 0.3f }, { 1.0f, 60, 72, 0.3f }, { 1.0f, 60, 61, 0.025f }, { 1.0f, 60, 60, 0.0f } };
    for (const auto& c : cases)
    {
        engine->prepare (48000.0);
        set ("porta_time", 300.0f);
        set ("porta_mode", c.mode);
        on (c.from);
        EXPECT_EQ (voicePlaying (c.from)->glideProgress, 1.0f) << "the first note after prepare never glides";
        off (c.from);
        on (c.to);
        const Voice* v = voicePlaying (c.to);
        ASSERT_NE (v, nullptr);
        if (c.expectedTime > 0.0f)
        {
            EXPECT_NEAR (v->glideTime, c.expectedTime, 1e-6f) << c.mode << " " << c.to;
            // A glide begins at the previous note's pitch.
            EXPECT_EQ (v->pitch, (float) c.from);
        }
        else
        {
            EXPECT_EQ (v->glideProgress, 1.0f);
        }
    }
}

TEST_F (SynthEngineTest, GlideFollowsItsCurve)
{
    // A bare Voice stepped directly: 60 to 72 over 1 s, so a step of 0.5 reaches half the glide.
    Voice v;
    v.glideStart = 60.0f;
    v.targetPitch = 72.0f;
    v.glideTime = 1.0f;
    // The curve bends the path at the halfway point: 0 gives the linear 66, 0.5 gives 60 + 12·√0.5
    // ≈ 68.49, −0.5 gives 60 + 12·0.25 = 63.
    const std::pair<float, float> cases[] = { { 0.0f, 66.0f }, { 0.5f, 60.0f + 12.0f * std::pow (0.5f, 0.5f) },
                                              { -0.5f, 60.0f + 12.0f * 0.25f } };
    for (const auto& [curve, pitch] : cases)
    {
        v.glideProgress = 0.0f;
        v.stepGlide (0.5f, curve);
        EXPECT_NEAR (v.pitch, pitch, 1e-4f) << curve;
    }
    // From progress 0.5 a step of 0.6 overruns the end; the pitch must land exactly on the target.
    v.stepGlide (0.6f, 0.0f);
    EXPECT_EQ (v.pitch, 72.0f);
}

TEST_F (SynthEngineTest, SustainPedalHoldsReleasedKeys)
{
    // With the pedal down, a released key keeps its gate open.
    engine->setSustain (true, ctx());
    on (60);
    off (60);
    EXPECT_TRUE (voicePlaying (60)->gate);

    // Pressing the key again while the pedal is down clears its sustained flag.
    on (62);
    off (62);
    on (62);
    // Lifting the pedal closes only gates the pedal held: 60's closes, 62's stays because its key
    // is down again.
    engine->setSustain (false, ctx());
    EXPECT_FALSE (voicePlaying (60)->gate);
    EXPECT_TRUE (voicePlaying (62)->gate);

    // All notes off leaves the pedal down: a later note is still sustained.
    engine->setSustain (true, ctx());
    engine->allNotesOff();
    EXPECT_TRUE (engine->isSustainDown());
    on (64);
    off (64);
    EXPECT_TRUE (voicePlaying (64)->gate);
}

TEST_F (SynthEngineTest, VoicesSoundAndFreeThemselves)
{
    // 69 is 440 Hz; noteMask holds 32 notes per word, so word 2 bit 5 is note 64 + 5.
    on (69);
    render (0.05);
    EXPECT_GT (lastPeak, 0.1f);
    EXPECT_NEAR (engine->newestVoiceFrequency.load(), 440.0f, 1e-3f);
    EXPECT_NE (engine->noteMask[2].load() & (1u << (69 - 64)), 0u);

    off (69);
    render (0.2);
    EXPECT_EQ (count (isActive), 0);
    // After 0.2 s the voice has freed itself, its last block is silent, and the published
    // frequency and note mask are back to 0.
    EXPECT_EQ (lastPeak, 0.0f);
    EXPECT_EQ (engine->newestVoiceFrequency.load(), 0.0f);
    EXPECT_EQ (engine->noteMask[2].load(), 0u);

    // With every source off a voice is silent and still frees itself when Env 1 ends.
    set ("a_on", 0.0f);
    on (50);
    render (0.05);
    EXPECT_EQ (lastPeak, 0.0f);
    off (50);
    render (0.2);
    EXPECT_EQ (count (isActive), 0);
}

TEST_F (SynthEngineTest, AllSoundOffFadesEverythingWithin7ms)
{
    for (int i = 0; i < 8; ++i)
        on (50 + i);
    render (0.02);
    // All eight voices are killed and the keys cleared; 0.0075 s is 360 samples, long enough for
    // the 7 ms fades.
    engine->allSoundOff();
    EXPECT_EQ (count (isKilled), 8);
    EXPECT_FALSE (engine->isKeyDown (50));
    render (0.0075);
    EXPECT_EQ (count (isActive), 0);
}

TEST_F (SynthEngineTest, VelocityScalesTheAmplitudeByVelAmp)
{
    // vel_amp 0.5 and velocity 0.2: factor 0.6 of full velocity's 1.0.
    set ("vel_amp", 0.5f);
    on (69, 1.0f);
    render (0.1);
    const float loud = lastPeak;
    // Clears the first note, so the quiet note starts from the same fresh state and both peaks
    // come from the last block of 0.1 s.
    engine->prepare (48000.0);
    on (69, 0.2f);
    render (0.1);
    EXPECT_NEAR (lastPeak / loud, 0.6f, 0.01f);
}

TEST_F (SynthEngineTest, RendersExactlyWhatEachVoiceRendersAlone)
{
    // The engine runs every voice step by step and filters all voices of a step together; the
    // sum must equal each voice rendered on its own, in pool order, sample for sample.
    set ("a_uni", 5.0f);
    set ("a_warp1_mode", 12.0f);
    set ("a_warp1", 0.4f);
    set ("b_on", 1.0f);
    set ("b_uni", 3.0f);
    set ("b_warp1_mode", 13.0f);
    set ("b_warp1", 0.6f);
    set ("b_filter", 0.0f);
    set ("sub_on", 1.0f);
    set ("noise_on", 1.0f);
    set ("flt_on", 1.0f);

    struct Case { const char* name; float type, drive; };
    const Case cases[] = { { "ladder", 0.0f, 0.0f }, { "driven 12 dB ladder", 1.0f, 0.6f }, { "state variable", 2.0f, 0.2f } };
    const int notes[] = { 48, 55, 60, 64, 67, 72, 79, 84, 91 };
    const int blockSizes[] = { 512, 100, 333, 64 };

    // Runs both vector widths; the setting is global, so it is set back to wide after the loop for
    // later tests.
    for (const bool wide : { false, true })
    {
        lane::allowWideVectors (wide);
        for (const auto& c : cases)
        {
            set ("flt_type", c.type);
            set ("flt_drive", c.drive);
            engine->prepare (48000.0);
            std::vector<std::unique_ptr<Voice>> alone;
            float lastNote = -1.0f;
            for (const int note : notes)
            {
                on (note, 0.9f);
                alone.push_back (std::make_unique<Voice>());
                // Reference voices are numbered from 1 in note order, and each start is given the
                // previous note, −1 for the first.
                alone.back()->prepare (48000.0f, (int) alone.size());
                alone.back()->start (note, 0.9f, true, lastNote, ctx());
                lastNote = (float) note;
            }

            int64_t position = 0;
            for (int block = 0; block < 8; ++block)
            {
                // Sizes cycle through 512, 100, 333 and 64, so block ends rarely meet the
                // 32-sample grid.
                const int n = blockSizes[block % 4];
                // The engine releases note 60; the reference first cuts every step, as the engine
                // does on a note event, and then releases the third voice, which plays 60.
                if (block == 3)
                {
                    off (60);
                    cutAlone (alone);
                    alone[2]->release();
                }
                std::vector<float> left ((size_t) n, 0.0f), right ((size_t) n, 0.0f);
                std::vector<float> expectedLeft ((size_t) n, 0.0f), expectedRight ((size_t) n, 0.0f);
                engine->renderVoices (left.data(), right.data(), n, ctx());
                renderAlone (alone, expectedLeft.data(), expectedRight.data(), n, ctx(), position);
                EXPECT_EQ (left, expectedLeft) << c.name << " block " << block << " wide " << wide;
                EXPECT_EQ (right, expectedRight) << c.name << " block " << block;
            }
        }
    }
    lane::allowWideVectors (true);
}

TEST_F (SynthEngineTest, UnreadLfosGiveTheSameSourcesWhenFinallyRead)
{
    // Without connections only smoothed LFOs (which depend on their history) are evaluated every
    // chunk; the others are worked out when the newest voice's sources are published. When the
    // newest voice ends, an older one is shown, and when a connection appears, every voice's LFO
    // values are read: each time they must equal evaluating every chunk, as a voice rendered alone
    // does.
    set ("e1_release", 1.0f);
    // LFOs 2 to 4 move off their defaults, LFO 3 with smoothing that depends on its history; Env
    // 1's short release lets the released newest voice end within the run.
    set ("l2_shape", 8.0f);
    set ("l3_mode", 2.0f);
    set ("l3_smooth", 0.2f);
    set ("l4_rise", 200.0f);
    const int notes[] = { 50, 57, 62, 69 };
    std::vector<std::unique_ptr<Voice>> alone;
    float lastNote = -1.0f;
    for (const int note : notes)
    {
        on (note);
        alone.push_back (std::make_unique<Voice>());
        alone.back()->prepare (48000.0f, (int) alone.size());
        alone.back()->start (note, 1.0f, true, lastNote, ctx());
        lastNote = (float) note;
    }

    // LFO 2 moves Env 1's sustain, which the first modulation pass reads from the stored sources.
    const ActiveConnection lfoToSustain { ModSource::lfo1 + 1, paramIndexOf ("e1_sustain"), -0.4f, true };
    int64_t position = 0;
    for (int block = 0; block < 12; ++block)
    {
        // Block 2 releases 69, the newest note; once it ends an older voice becomes the one
        // published.
        if (block == 2)
        {
            off (69);
            cutAlone (alone);
            alone[3]->release();
        }
        auto c = ctx();
        if (block >= 7)
        {
            c.connections = &lfoToSustain;
            c.numConnections = 1;
        }
        const int n = 300;
        std::vector<float> left ((size_t) n, 0.0f), right ((size_t) n, 0.0f), expectedLeft ((size_t) n, 0.0f),
            expectedRight ((size_t) n, 0.0f);
        engine->renderVoices (left.data(), right.data(), n, c);
        renderAlone (alone, expectedLeft.data(), expectedRight.data(), n, c, position);
        EXPECT_EQ (left, expectedLeft) << "block " << block;

        // The newest reference voice is the last active one in note order; the engine's published
        // values must equal its sources exactly for all four LFOs.
        const Voice* newest = nullptr;
        for (auto& v : alone)
            if (v->active)
                newest = v.get();
        ASSERT_NE (newest, nullptr);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ (engine->newestVoiceSources[(size_t) (ModSource::lfo1 + k)].load(), newest->sources[(size_t) (ModSource::lfo1 + k)])
                << "LFO " << k + 1 << " block " << block;
    }
    EXPECT_FALSE (alone[3]->active) << "the released newest voice has ended and an older one is shown";
}

TEST_F (SynthEngineTest, ModalOscillatorsSoundPublishBandsAndFree)
{
    // a_type 1 and a_mx_exciter 0 select the modal type the test names; after 50 ms it must sound
    // and publish some band level above 0, and 3 s after release free its voice.
    set ("a_type", 1.0f);
    set ("a_mx_exciter", 0.0f);
    on (60);
    render (0.05);
    EXPECT_GT (lastPeak, 0.01f);
    float strongestBand = 0.0f;
    for (const auto& band : engine->bandLevels)
        strongestBand = std::max (strongestBand, band.load());
    EXPECT_GT (strongestBand, 0.0f);

    off (60);
    render (3.0);
    EXPECT_EQ (count (isActive), 0);
}

TEST_F (SynthEngineTest, RandomSoundsRenderWhatEachVoiceRendersAlone)
{
    // The engine reads the block's shared settings once, puts off unread LFOs, plays single copies
    // on a shorter path and filters the ladders of all voices together; a voice rendered on its
    // own does none of that. Over random sounds and voice counts (which leave ladder lanes
    // unused), with and without modulation connections, both must agree sample for sample.
    juce::Random random (2024);
    // The fixed seed makes every trial repeatable; pick draws one entry uniformly, so repeats
    // weight it, e.g. a_uni is 1 three times in four.
    const auto pick = [&random] (std::initializer_list<float> values) { return *(values.begin() + random.nextInt ((int) values.size())); };
    // Used in order, so one connection means only LFO 1 to a_pos.
    const ActiveConnection connections[] = {
        { ModSource::lfo1, paramIndexOf ("a_pos"), 0.5f, true },
        { ModSource::env1 + 1, paramIndexOf ("flt_cutoff"), -0.3f, false },
        { ModSource::lfo1 + 1, paramIndexOf ("a_level"), 0.2f, true },
    };

    for (const bool wide : { false, true })
    {
        lane::allowWideVectors (wide);
        for (int trial = 0; trial < 10; ++trial)
        {
            params = paramDefaults();
            set ("a_uni", pick ({ 1.0f, 1.0f, 1.0f, 3.0f }));
            set ("a_table", (float) random.nextInt (46));
            set ("a_pos", pick ({ 0.0f, 0.5f, 0.37f, 1.0f }));
            set ("a_level", 0.3f + 0.6f * random.nextFloat());
            set ("a_warp1_mode", pick ({ 0.0f, 0.0f, 2.0f, 12.0f }));
            set ("a_warp1", random.nextFloat());
            set ("b_on", pick ({ 0.0f, 1.0f }));
            set ("b_uni", pick ({ 1.0f, 2.0f }));
            set ("b_pos", random.nextFloat());
            set ("b_filter", pick ({ 0.0f, 1.0f }));
            set ("sub_on", pick ({ 0.0f, 1.0f }));
            set ("noise_on", pick ({ 0.0f, 1.0f }));
            set ("flt_on", pick ({ 1.0f, 1.0f, 0.0f }));
            set ("flt_type", pick ({ 0.0f, 0.0f, 1.0f, 2.0f, 10.0f, 14.0f }));
            set ("flt_drive", pick ({ 0.0f, 0.5f }));
            set ("flt_res", random.nextFloat());
            set ("flt_cutoff", 200.0f + 8000.0f * random.nextFloat());
            set ("flt_key", pick ({ 0.0f, 0.5f }));
            set ("l1_rate", 0.5f + 10.0f * random.nextFloat());
            set ("l2_shape", pick ({ 1.0f, 8.0f }));
            set ("l2_smooth", pick ({ 0.0f, 0.3f }));
            set ("e2_decay", 50.0f + 500.0f * random.nextFloat());
            const int numConnections = (int) pick ({ 0.0f, 0.0f, 1.0f, 3.0f });
            const int voices = 1 + random.nextInt (9);

            engine->prepare (48000.0);
            std::vector<std::unique_ptr<Voice>> alone;
            float lastNote = -1.0f;
            for (int v = 0; v < voices; ++v)
            {
                // Notes 30 + 7v plus 0 to 5 fall in separate ranges (30–35, 37–42, …), so no two
                // voices share a key.
                const int note = 30 + 7 * v + random.nextInt (6);
                auto c = ctx();
                engine->noteOn (note, 0.9f, c);
                alone.push_back (std::make_unique<Voice>());
                alone.back()->prepare (48000.0f, v + 1);
                alone.back()->start (note, 0.9f, true, lastNote, c);
                lastNote = (float) note;
            }

            int64_t position = 0;
            for (int block = 0; block < 6; ++block)
            {
                auto c = ctx();
                c.connections = connections;
                c.numConnections = numConnections;
                // Blocks of 1 to 400 samples, so steps end at arbitrary points within them.
                const int n = 1 + random.nextInt (400);
                if (block == 3)
                {
                    // The first voice's key, mirrored by cutAlone and then that voice's release,
                    // in that order.
                    engine->releaseKey (alone[0]->note, c);
                    cutAlone (alone);
                    alone[0]->release();
                }
                std::vector<float> left ((size_t) n, 0.0f), right ((size_t) n, 0.0f);
                std::vector<float> expectedLeft ((size_t) n, 0.0f), expectedRight ((size_t) n, 0.0f);
                engine->renderVoices (left.data(), right.data(), n, c);
                renderAlone (alone, expectedLeft.data(), expectedRight.data(), n, c, position);
                // ASSERT stops at the first mismatch instead of repeating it for every later block
                // and trial.
                ASSERT_EQ (left, expectedLeft) << "trial " << trial << " block " << block << " wide " << wide;
                ASSERT_EQ (right, expectedRight) << "trial " << trial << " block " << block << " wide " << wide;
            }
        }
    }
    lane::allowWideVectors (true);
}

TEST_F (SynthEngineTest, VoiceConnectionsActAsTheModulatedValue)
{
    // A connection from velocity (notes at full velocity) moves a voice parameter in its
    // normalised range: the voices then sound exactly as with the parameter set to the moved
    // value. A connection to a processor-level parameter leaves the voices as they are.
    struct Case { const char* id; float value, amount, moved; };
    // Full velocity moves a_level from 0.75 by −0.25 to 0.5 and a_pos from 0 by 0.5 to 0.5;
    // master_vol must stay at its set value, so its moved value equals it.
    const Case cases[] = {
        { "a_level", 0.75f, -0.25f, 0.5f },
        { "a_pos", 0.0f, 0.5f, 0.5f },
        { "master_vol", 0.0f, -0.5f, 0.0f },
    };
    // Prepares a fresh engine each time, so every render starts alike: notes 57 and 64 at full
    // velocity, 1536 samples in three blocks of 512, left channel returned.
    const auto renderNotes = [this] (const ActiveConnection* connection)
    {
        engine->prepare (48000.0);
        auto c = ctx();
        c.connections = connection;
        c.numConnections = connection != nullptr ? 1 : 0;
        engine->noteOn (57, 1.0f, c);
        engine->noteOn (64, 1.0f, c);
        std::vector<float> left (1536, 0.0f), right (1536, 0.0f);
        for (int start = 0; start < 1536; start += 512)
            engine->renderVoices (left.data() + start, right.data() + start, 512, c);
        return left;
    };

    set ("flt_on", 1.0f);
    for (const auto& c : cases)
    {
        set (c.id, c.value);
        const auto unmodulated = renderNotes (nullptr);
        const ActiveConnection fromVelocity { ModSource::velocity, paramIndexOf (c.id), c.amount, false };
        const auto modulated = renderNotes (&fromVelocity);
        set (c.id, c.moved);
        EXPECT_EQ (modulated, renderNotes (nullptr)) << c.id;
        // The modulated render differs from the plain one exactly when the moved value differs
        // from the set one, so a processor-level target changes nothing.
        EXPECT_EQ (modulated == unmodulated, c.moved == c.value) << c.id;
        // Restored so the next case starts from its own value only.
        set (c.id, c.value);
    }
}
