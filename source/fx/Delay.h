#pragma once

#include "dsp/DelayLine.h"
#include "Silence.h"
#include "SwitchedEffect.h"

#include <array>

namespace fx
{
// Stereo echo: free or tempo-synced times per side that glide over about 50 ms when changed, a
// high-pass and low-pass in the feedback path, and a ping-pong mode. The echoes are added on top
// of the unchanged dry signal.
class Delay final : public SwitchedEffect
{
public:
    Delay();

    void prepare (double sampleRate) override;
    void reset() override;
    void process (float* left, float* right, int numSamples, const EffectContext& context) override;
    bool holdsSilence (const EffectContext& context) const override;
    void passSilence (int numSamples, const EffectContext& context) override;

private:
    // The targets of the smoothed times for a call; the first call after a reset starts on them.
    std::array<double, 2> startGlides (const EffectContext& context);

    dsp::DelayLine lineL, lineR;
    SilentWrites silentWrites;

    // Smoothed times in samples, -1 until the first block after a reset. Kept in double: a float
    // glide towards a time near 3 s stalls up to hundreds of samples short of its target.
    double timeL = -1.0, timeR = -1.0;

    // One-pole states of the feedback high-pass (its low-pass part) and low-pass.
    float hpL = 0.0f, hpR = 0.0f;
    float lpL = 0.0f, lpR = 0.0f;
};
} // namespace fx
