#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>

struct Wavetable;

// Settings of one oscillator for one chunk, taken from the voice's modulated parameters.
struct WavetableOscSettings
{
    int32_t table = 0;
    float position = 0.0f;
    float frequency = 440.0f;
    int32_t unison = 1;
    float detune = 0.0f;
    float blend = 0.0f;
    float width = 0.0f;
    float pan = 0.0f;
    float level = 0.0f;
    int32_t reserved[2] = { 0, 0 };
    int32_t warp1Mode = 0;
    int32_t warp2Mode = 0;
    float warp1Amount = 0.0f;
    float warp2Amount = 0.0f;
};

namespace WarpMode
{
enum : int32_t { off = 0, sync, bendUp, bendDown, bendBoth, pwm, asymUp, asymDown, flip, mirror, quantize, fold, fm, am, rm };

constexpr bool usesModulator (int32_t mode) { return mode == fm || mode == am || mode == rm; }
} // namespace WarpMode

struct WavetableOscState
{
    static constexpr int maxUnison = 16;

    float sampleRate = 48000.0f;
    std::array<float, maxUnison> phases {};
    std::array<float, maxUnison> randomDraws {};
    WavetableOscSettings previous {};
    bool started = false;
};

void resetOscillator (WavetableOscState& state);

// New unison phases at a voice start: all sixteen are drawn so raising the count later finds them ready.
void drawPhases (WavetableOscState& state, float startPhase, float randomness, juce::Random& random);

// How much a warp widens the spectrum, for the mip choice.
float warpBandwidth (int32_t mode, float amount);

float phaseWarp (int32_t mode, float t, float amount, float modulator);
float amplitudeWarp (int32_t mode, float s, float amount, float phase, float modulator);

// Renders n <= 32 samples: adds the stereo output, writes the level-free mono output when given.
void renderWavetableOscillator (WavetableOscState& state, const Wavetable& table, float* left, float* right, int n,
                                const WavetableOscSettings& settings, const float* modulator, float* monoOut);
