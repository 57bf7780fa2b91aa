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

// The transistor ladder's coefficients for one cutoff and resonance.
struct LadderCoefficients
{
    float G, k, inputScale, feedbackScale, tapGain;
    // The feedback sum S = w1 s1 + w2 s2 + w3 s3 + w4 s4 of the four stage states.
    float w1, w2, w3, w4;
    // The stages are linear, so the next sample's S is alpha · (stage input) plus a fixed mix of
    // the states before the update. Taking S that way keeps the four stages off the path from
    // one sample's input to the next, which is what bounds the speed of the recursion.
    float alpha, gamma1, gamma2, gamma3, gamma4;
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
    // The ladder's feedback sum for the next sample and the stage gain it was formed with.
    std::array<float, channels> ladderFeedback {};
    float ladderFeedbackG = -1.0f;

    // Values that follow from the sample rate and the last cutoff, kept so that a steady cutoff
    // costs no exponential or tangent per chunk.
    float cachedRate = 0.0f;
    float fatCoefficient = 0.0f;
    float lastCutoff = 0.0f;
    float lastWarpedCutoff = 0.0f;
    float ladderCutoff = 0.0f;
    float ladderResonance = -1.0f;
    LadderCoefficients ladderCoefficients {};
};

// One voice's part in a batch: its filter, its two channels and its settings for the chunk.
struct FilterJob
{
    FilterState* state = nullptr;
    float* left = nullptr;
    float* right = nullptr;
    FilterSettings settings {};
};

// Stores the sample rate and resets.
void prepare (FilterState& state, float sampleRate);

// Clears every filter state, both delay lines, the write index and the feedback values.
void reset (FilterState& state);

// Filters n samples of both channels in place. A type outside the list passes the driven signal.
void process (FilterState& state, float* left, float* right, int n, const FilterSettings& settings);

// Filters n samples of every job, with the same result as process() on each. Ladder jobs of the
// same type and drive switch run side by side, several voices per vector instruction, in place
// when a job's right channel starts 32 samples after its left one (as in a voice's buses).
void processAll (FilterJob* jobs, int count, int n);
