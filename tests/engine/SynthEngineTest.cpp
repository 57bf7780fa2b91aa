#include "engine/SynthEngine.h"
#include "processor/ParamSpec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
struct SynthEngineTest : ::testing::Test
{
    SynthEngineTest() : engine (std::make_unique<SynthEngine>())
    {
        params = paramDefaults();
        engine->prepare (48000.0);
    }

    void set (const char* id, float value) { params[(size_t) paramIndexOf (id)] = value; }

    BlockContext ctx() const
    {
        BlockContext c;
        c.params = params.data();
        return c;
    }

    void on (int note, float velocity = 1.0f) { engine->noteOn (note, velocity, ctx()); }
    void off (int note) { engine->releaseKey (note, ctx()); }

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

    int count (bool (*predicate) (const Voice&)) const
    {
        int c = 0;
        for (int i = 0; i < SynthEngine::numVoices; ++i)
            c += predicate (engine->voice (i)) ? 1 : 0;
        return c;
    }

    static bool isActive (const Voice& v) { return v.active; }
    static bool isHeld (const Voice& v) { return v.active && v.gate && ! v.kill; }
    static bool isKilled (const Voice& v) { return v.active && v.kill; }

    const Voice* voicePlaying (int note) const
    {
        for (int i = 0; i < SynthEngine::numVoices; ++i)
            if (engine->voice (i).active && engine->voice (i).note == note && ! engine->voice (i).kill)
                return &engine->voice (i);
        return nullptr;
    }

    std::array<float, numParams> params {};
    std::unique_ptr<SynthEngine> engine;
    float lastPeak = 0.0f;
};
} // namespace

TEST_F (SynthEngineTest, VoiceLimitOneKillsTheHeldNote)
{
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
    EXPECT_EQ (count (isKilled), 0);
}

TEST_F (SynthEngineTest, ThirtySevenHeldNotesNeverExceedTheLimit)
{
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

    set ("poly_voices", 99.0f);
    on (100);
    EXPECT_LE (count (isActive), SynthEngine::numVoices);
}

TEST_F (SynthEngineTest, TheSameKeyTwiceReusesItsVoice)
{
    set ("e1_attack", 100.0f);
    on (60);
    render (0.05);
    const Voice* v = voicePlaying (60);
    ASSERT_NE (v, nullptr);
    const float level = v->envelopes[0].value;
    const float randomBefore = v->randomSource;
    ASSERT_GT (level, 0.3f);

    on (60);
    EXPECT_EQ (count (isActive), 1);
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
        off (note);
        render (0.1);
    }
    for (int i = 0; i < 4; ++i)
        on (80 + i);
    ASSERT_EQ (count (isActive), SynthEngine::numVoices);
    ASSERT_EQ (count (isKilled), 0);
    ASSERT_EQ (count (isHeld), 31);

    // The new note finds no free and no killed voice and takes the releasing voice that is
    // quietest: the one released first.
    const Voice* quietest = voicePlaying (42);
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
        engine->prepare (48000.0);
        set ("voice_mode", c.mode);
        on (60);
        render (0.05);
        on (64, 0.3f);
        render (0.05);
        off (64);

        const Voice& v = engine->voice (0);
        EXPECT_EQ (v.note, 60) << c.mode;
        EXPECT_FLOAT_EQ (v.velocity, 0.8f) << c.mode;
        EXPECT_EQ (v.envelopes[0].stage == EnvelopeStage::delay, c.retriggers) << c.mode;
        EXPECT_EQ (count (isActive), 1);

        off (60);
        EXPECT_FALSE (engine->voice (0).gate);
    }
}

TEST_F (SynthEngineTest, LegatoFirstNoteRetriggersAndZeroPortamentoNeverGlides)
{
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
    Voice v;
    v.glideStart = 60.0f;
    v.targetPitch = 72.0f;
    v.glideTime = 1.0f;
    const std::pair<float, float> cases[] = { { 0.0f, 66.0f }, { 0.5f, 60.0f + 12.0f * std::pow (0.5f, 0.5f) },
                                              { -0.5f, 60.0f + 12.0f * 0.25f } };
    for (const auto& [curve, pitch] : cases)
    {
        v.glideProgress = 0.0f;
        v.stepGlide (0.5f, curve);
        EXPECT_NEAR (v.pitch, pitch, 1e-4f) << curve;
    }
    v.stepGlide (0.6f, 0.0f);
    EXPECT_EQ (v.pitch, 72.0f);
}

TEST_F (SynthEngineTest, SustainPedalHoldsReleasedKeys)
{
    engine->setSustain (true, ctx());
    on (60);
    off (60);
    EXPECT_TRUE (voicePlaying (60)->gate);

    // Pressing the key again while the pedal is down clears its sustained flag.
    on (62);
    off (62);
    on (62);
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
    on (69);
    render (0.05);
    EXPECT_GT (lastPeak, 0.1f);
    EXPECT_NEAR (engine->newestVoiceFrequency.load(), 440.0f, 1e-3f);
    EXPECT_NE (engine->noteMask[2].load() & (1u << (69 - 64)), 0u);

    off (69);
    render (0.2);
    EXPECT_EQ (count (isActive), 0);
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
    engine->prepare (48000.0);
    on (69, 0.2f);
    render (0.1);
    EXPECT_NEAR (lastPeak / loud, 0.6f, 0.01f);
}
