#pragma once

#include <array>
#include <cstdint>

// The voice's multi-mode stereo filter, run in place once per chunk of at most 32 samples, with
// input drive, a "fat" low-end path, dry/wet mix and balance around every type.

namespace FilterType
{
enum : int32_t
{
    mgLow24 = 0,
    mgLow12,
    low12,
    low24,
    high12,
    high24,
    band12,
    band24,
    notch,
    peak,
    combPlus,
    combMinus,
    flanger,
    phaser,
    formant,
    count
};
}

struct FilterSettings
{
    int32_t type = FilterType::mgLow24;
    float cutoff = 1000.0f;
    float resonance = 0.0f;
    float drive = 0.0f;
    float fat = 0.0f;
    float mix = 1.0f;
    float pan = 0.0f;
};

struct FilterState
{
    static constexpr int delayLength = 4096;
    static constexpr int channels = 2;
    static constexpr int stateVariableSections = 3;
    static constexpr int phaserStages = 6;

    // The two integrator states of one state-variable section.
    using Integrators = std::array<float, 2>;

    float sampleRate = 48000.0f;
    std::array<std::array<Integrators, channels>, stateVariableSections> stateVariable {};
    std::array<std::array<float, 4>, channels> ladder {};
    std::array<std::array<float, phaserStages>, channels> phaser {};
    std::array<std::array<float, delayLength>, channels> delay {};
    int32_t writeIndex = 0;
    std::array<float, channels> fat {};
    std::array<float, channels> phaserFeedback {};
};

// Stores the sample rate and resets.
void prepare (FilterState& state, float sampleRate);

// Clears every filter state, both delay lines, the write index and the feedback values.
void reset (FilterState& state);

// Filters n samples of both channels in place. A type outside the list passes the driven signal.
void process (FilterState& state, float* left, float* right, int n, const FilterSettings& settings);
