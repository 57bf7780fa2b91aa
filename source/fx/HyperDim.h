#pragma once

#include "DelayLineBank.h"
#include "Silence.h"
#include "SwitchedEffect.h"

#include <array>

namespace fx
{
// "Hyper", a chorus of 2 to 7 detuned voices fanned across the stereo field, feeding
// "Dimension", a cross-fed stereo spreader whose wet path is high-passed at 200 Hz.
class HyperDim : public SwitchedEffect
{
public:
    static constexpr int maxVoices = 7;

    HyperDim();

    void prepare (double sampleRate) override;
    void reset() override;
    void process (float* left, float* right, int numSamples, const EffectContext& context) override;
    bool holdsSilence (const EffectContext& context) const override;
    void passSilence (int numSamples, const EffectContext& context) override;

private:
    // Left and right input (one frame per sample), and left and right output of the Hyper stage.
    DelayLineBank<2> input, hyperOutput;
    SilentWrites silentWrites;
    // Each Hyper voice runs its own LFO at a slightly different rate. Separate phases keep every
    // voice's delay continuous when its LFO wraps.
    std::array<float, maxVoices> voicePhases {};
    float dimPhase = 0.0f;
    float hpStateL = 0.0f, hpStateR = 0.0f;
};
} // namespace fx
