#pragma once

#include "ControlStep.h"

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
enum : int32_t { off = 0, sync, bendUp, bendDown, bendBoth, pwm, asymUp, asymDown, flip, mirror, quantize, fold, fm, am, rm, count };

constexpr bool usesModulator (int32_t mode) { return mode == fm || mode == am || mode == rm; }

// Every mode bends either the phase that reads the table or the value read from it.
constexpr bool bendsPhase (int32_t mode)
{
    return mode == sync || mode == bendUp || mode == bendDown || mode == bendBoth || mode == pwm || mode == mirror || mode == fm;
}

constexpr bool bendsAmplitude (int32_t mode)
{
    return mode == asymUp || mode == asymDown || mode == flip || mode == quantize || mode == fold || mode == am || mode == rm;
}
} // namespace WarpMode

// What the unison settings give each copy; it changes only when those settings do, so the
// oscillator keeps it from chunk to chunk instead of evaluating powers and pans every chunk.
struct UnisonSpread
{
    static constexpr int maxUnison = 16;

    // The settings it was worked out for; unison 0 until the first chunk.
    int32_t unison = 0;
    float detune = 0.0f, blend = 0.0f, width = 0.0f, pan = 0.0f;
    std::array<float, maxUnison> pitchRatio {};
    std::array<float, maxUnison> leftGain {};
    std::array<float, maxUnison> rightGain {};
    float norm = 1.0f;
};

// Where a single copy without warps reads its table, kept from chunk to chunk while the table,
// morph position and pitch stay the same.
struct PlainReading
{
    // The table it was worked out for; none until the first chunk and after a reset.
    const Wavetable* table = nullptr;
    float position = 0.0f, frequency = 0.0f, sampleRate = 0.0f, pitchRatio = 0.0f;
    int32_t frame = 0;
    float frameFraction = 0.0f;
    float increment = 0.0f;
    int32_t level = 0;
};

// A one-pole high-pass far below hearing, per channel: the warps bend and cut the waveform
// unevenly, which leaves a DC offset that would eat headroom and thump at note boundaries.
struct DcBlocker
{
    std::array<float, 2> lastInput {};
    std::array<float, 2> lastOutput {};
};

struct WavetableOscState
{
    static constexpr int maxUnison = UnisonSpread::maxUnison;

    float sampleRate = 48000.0f;
    std::array<float, maxUnison> phases {};
    std::array<float, maxUnison> randomDraws {};
    // The control step's settings ramp from `previous` (where the last step got to) to `target`.
    WavetableOscSettings previous {};
    WavetableOscSettings target {};
    int stepRendered = 0;
    int stepLength = 1;
    bool started = false;
    UnisonSpread spread {};
    PlainReading plainReading {};
    DcBlocker dcBlocker {};
};

void resetOscillator (WavetableOscState& state);

// New unison phases at a voice start: all sixteen are drawn so raising the count later finds them ready.
void drawPhases (WavetableOscState& state, float startPhase, float randomness, juce::Random& random);

// How much a warp widens the spectrum, for the mip choice.
float warpBandwidth (int32_t mode, float amount);

float phaseWarp (int32_t mode, float t, float amount, float modulator);
float amplitudeWarp (int32_t mode, float s, float amount, float phase, float modulator);

// The mip level for a copy advancing cyclesPerSample (already widened by the warps) through frames
// that hold harmonics up to topHarmonic: the same choice as the table's read rule, found by
// comparing with the level limits instead of a logarithm.
int oscillatorMipLevel (float cyclesPerSample, int topHarmonic);

// Renders n <= 32 samples of a control step: adds the stereo output, writes the level-free mono
// output when given. The modulator and the mono output hold this call's samples.
void renderWavetableOscillator (WavetableOscState& state, const Wavetable& table, float* left, float* right, int n,
                                const WavetableOscSettings& settings, const float* modulator, float* monoOut,
                                StepSpan span = {});
