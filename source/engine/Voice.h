#pragma once

#include "Envelope.h"
#include "Lfo.h"
#include "params/ModSource.h"
#include "ModalOscillator.h"
#include "NoiseGenerator.h"
#include "SubOscillator.h"
#include "VoiceFilter.h"
#include "VoiceGain.h"
#include "WavetableOscillator.h"
#include "params/BlockTypes.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

// Hz of a pitch in semitones, 440 · 2^((pitch - 69) / 12), kept for the last pitch asked for so
// that a steady pitch costs no exponential per chunk.
struct PitchFrequency
{
    float pitch = std::numeric_limits<float>::quiet_NaN();
    float frequency = 0.0f;

    float operator() (float newPitch)
    {
        if (newPitch != pitch)
        {
            pitch = newPitch;
            frequency = 440.0f * std::exp2 ((newPitch - 69.0f) / 12.0f);
        }
        return frequency;
    }
};

// Zeros a chunk of samples. Copying a silent chunk compiles to a few vector stores, where a fill
// becomes a string instruction that takes longer to start than the stores take to run.
inline void silenceChunk (std::array<float, 32>& samples)
{
    static constexpr std::array<float, 32> silent {};
    std::copy_n (silent.begin(), silent.size(), samples.begin());
}

// One call's samples of a voice between its sources and its output: the filter bus and the direct
// bus. A bus is cleared when the first source is added to it; one that no source reaches is left
// out of the sum (adding zeros changes nothing).
struct VoiceBuses
{
    static constexpr int maxChunk = 32;

    // The filter bus's right channel directly follows its left one: the filters of several voices
    // run in place on buses laid out so.
    std::array<float, maxChunk> filterLeft, filterRight, directLeft, directRight;
    bool filterBusUsed = false;
    bool directBusUsed = false;
    // A modal oscillator rendered in this call still rings, which keeps the voice alive.
    bool modalSounding = false;

    // Starts a call: both buses count as silent again.
    void clear()
    {
        filterBusUsed = directBusUsed = false;
        modalSounding = false;
    }

    // The stereo pair a source adds into, cleared on first use (whole, which is cheaper than a
    // clear of varying length).
    std::pair<float*, float*> bus (bool toFilter)
    {
        auto& used = toFilter ? filterBusUsed : directBusUsed;
        auto& l = toFilter ? filterLeft : directLeft;
        auto& r = toFilter ? filterRight : directRight;
        if (! used)
        {
            silenceChunk (l);
            silenceChunk (r);
            used = true;
        }
        return { l.data(), r.data() };
    }
};

// An LFO value that nothing has read yet, with what it takes to work it out when something does.
struct DeferredLfo
{
    bool pending = false;
    float elapsed = 0.0f;
    LfoSettings settings {};
    const float* custom = nullptr;
    double time = 0.0;
    double tempo = 0.0;
};

// The envelope and LFO settings of one control step.
struct ControlSettings
{
    std::array<EnvelopeSettings, 4> envelopes {};
    std::array<LfoSettings, 4> lfos {};
};

// What a voice's sound sources, filter and amplifier play during one control step, worked out
// from the modulated parameters at its start.
struct StepSettings
{
    enum class Oscillator : uint8_t { off, wavetable, modal };

    Oscillator kindA = Oscillator::off, kindB = Oscillator::off;
    bool aToFilter = false, bToFilter = false;
    // B renders first when A's warps read B and not the other way round.
    bool bFirst = false;
    bool aReadsB = false, bReadsA = false;
    int32_t tableA = 0, tableB = 0;
    WavetableOscSettings wavetableA {}, wavetableB {};
    ModalSettings modalA {}, modalB {};

    bool subOn = false, subToFilter = false;
    int32_t subShape = 0;
    float subFrequency = 0.0f, subLevel = 0.0f, subPan = 0.0f;

    bool noiseOn = false, noiseToFilter = false;
    int32_t noiseType = 0;
    float noiseLevel = 0.0f, noisePan = 0.0f, noiseColour = 0.0f;

    bool filtered = false;
    FilterSettings filter {};
    float amplitude = 0.0f;
};

// What advances a step's envelopes, LFOs and glide besides their settings.
struct StepClock
{
    std::array<const float*, 4> customShapes {};
    double time = 0.0;
    double tempo = 120.0;
    float portaCurve = 0.0f;
    bool sourcesWatched = true;
};

// The control state at the start of a step that a call left unfinished, so that a note event
// that cuts it short can wind it back and advance it by the samples it actually played.
struct StepRewind
{
    std::array<EnvelopeState, 4> envelopes {};
    std::array<LfoState, 4> lfos {};
    std::array<DeferredLfo, 4> deferredLfos {};
    float pitch = 0.0f;
    float glideProgress = 1.0f;
    ControlSettings control {};
};

ControlSettings controlSettingsFromParams (const float* params);

// What the voices of a rendered segment take from its context in the same way, worked out once.
struct VoiceBlock
{
    explicit VoiceBlock (const BlockContext& context, bool watched = true);

    const BlockContext& ctx;
    // A connection reads the voices' sources, so their LFOs are evaluated every chunk.
    bool sourcesWatched;
    // No connection reaches a voice parameter: every voice reads the snapshot itself, and its
    // envelope and LFO settings are these in every chunk.
    bool followsSnapshot;
    ControlSettings snapshotControl;
};

// One note: its allocation state, modulation sources, envelopes, LFOs, oscillators and the step
// renderer that adds its output into the engine's buffers.
struct alignas (32) Voice
{
    static constexpr int maxChunk = 32;

    float sampleRate = 48000.0f;
    bool active = false;
    bool gate = false;
    bool kill = false;
    int32_t note = 0;
    float velocity = 0.0f;
    float velocitySource = 0.0f;
    float randomSource = 0.0f;
    uint32_t serial = 0;
    int32_t id = 0;
    float pitch = 0.0f;
    float targetPitch = 0.0f;
    float glideStart = 0.0f;
    float glideProgress = 1.0f;
    float glideTime = 0.0f;
    StepLevel amplitude = StepLevel::fromSilence();
    float fade = 1.0f;
    // Per-sample factor of the kill fade, a 1 ms time constant at the sample rate.
    float killDecay = 0.97938f;
    // What is left of the fade-in after a retrigger of a sounding voice: its old sound fades out
    // on a spare voice with the kill fade while this one fades in, so the two always sum to one.
    float fadeInRemaining = 0.0f;
    std::array<EnvelopeState, 4> envelopes {};
    std::array<float, ModSource::count> sources {};
    std::array<LfoState, 4> lfos {};
    WavetableOscState oscA, oscB;
    ModalOscState modalA, modalB;
    std::array<bool, 2> modalTriggerPending {};
    SubOscillatorState sub;
    NoiseState noise;
    FilterState filter;
    // Each oscillator's mono output over the current step, which the other one's warps read: this
    // step's samples when it rendered first, otherwise the previous step's at the same place.
    std::array<float, maxChunk> keptA {}, keptB {};
    juce::Random random;
    PitchFrequency oscAPitch, oscBPitch, subPitch;
    std::array<DeferredLfo, 4> deferredLfos {};

    StepSettings step;
    StepClock stepClock;
    StepRewind rewind;
    int stepLength = 0;
    int stepDone = 0;

    void prepare (float rate, int voiceId);

    // Back to silence: inactive, envelopes idle, oscillator and filter memories cleared.
    void reset();

    // Starts (or, without retrigger, continues legato into) a note.
    void start (int newNote, float newVelocity, bool retrigger, float glideFrom, const BlockContext& ctx);

    // Gate off: running envelopes enter their release.
    void release();

    void stepGlide (float dt, float curve);

    // Renders one whole step of n <= 32 samples starting at time t on the engine clock, adding
    // into the buffers.
    void render (float* left, float* right, int n, const BlockContext& ctx, double t);

    // A step in parts, for an engine that runs the filters of all voices together and whose
    // steps may span host blocks: the control work at the step's start (length <= 32) ...
    //
    // Unless the sources are watched (by a modulation connection), an LFO without smoothing whose
    // value nothing reads is only advanced: its value depends on nothing but its clock and
    // settings, so settleSources() works out the last one when it is wanted (for the editor, or
    // when a connection appears), exactly as evaluating it every step would have.
    // A step that may be cut (one the current call does not finish) keeps what a rewind needs.
    void beginStep (const VoiceBlock& block, double t, int length, bool mayBeCut);
    // ... the sound sources of the step's next n samples into cleared buses ...
    void renderSources (VoiceBuses& buses, int n, const Wavetable& userTable);
    // ... and, after the filter bus has been filtered, the amplifier into the output; at the
    // step's end, the check whether the voice has ended.
    void mixBuses (VoiceBuses& buses, float* left, float* right, int n);

    // A note event arrived inside the step: the control state is wound back to the step's start
    // and advanced by the samples played, and the next step starts here.
    void cutStep();

    // Brings the LFO sources and states up to date with any values left unevaluated.
    void settleSources();
    void settleLfo (int lfoIndex);

private:
    void advanceControls (const ControlSettings& control, float dt);
    void workOutStepSettings (const float* P, const float* snapshot, float pitchBend);
};
