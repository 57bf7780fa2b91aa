#pragma once

#include "Envelope.h"
#include "Lfo.h"
#include "ModSource.h"
#include "NoiseGenerator.h"
#include "SubOscillator.h"
#include "VoiceFilter.h"
#include "WavetableOscillator.h"
#include "processor/BlockTypes.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>

// One note: its allocation state, modulation sources, envelopes, LFOs, oscillators and the chunk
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
    float previousAmplitude = 0.0f;
    float fade = 1.0f;
    std::array<EnvelopeState, 4> envelopes {};
    std::array<float, ModSource::count> sources {};
    std::array<LfoState, 4> lfos {};
    WavetableOscState oscA, oscB;
    std::array<bool, 2> modalTriggerPending {};
    SubOscillatorState sub;
    NoiseState noise;
    FilterState filter;
    std::array<float, maxChunk> keptA {}, keptB {};
    juce::Random random;

    void prepare (float rate, int voiceId);

    // Back to silence: inactive, envelopes idle, oscillator and filter memories cleared.
    void reset();

    // Starts (or, without retrigger, continues legato into) a note.
    void start (int newNote, float newVelocity, bool retrigger, float glideFrom, const BlockContext& ctx);

    // Gate off: running envelopes enter their release.
    void release();

    void stepGlide (float dt, float curve);

    // Renders n <= 32 samples starting at time t on the engine clock, adding into the buffers.
    void render (float* left, float* right, int n, const BlockContext& ctx, double t);
};
