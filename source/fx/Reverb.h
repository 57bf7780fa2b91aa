#pragma once

#include "DelayLine.h"
#include "SwitchedEffect.h"

#include <array>

namespace fx
{
// Corner of the network's per-line damping: 18 kHz at damping 0 down to 1.2 kHz at damping 1.
float reverbDampingCornerHz (float damping);

// Algorithmic stereo reverb: pre-delay, input low cut and high cut, four all-pass diffusers per
// side, and an eight-line feedback delay network with slowly modulated lengths, per-line damping
// and decay gains, mixed by a Householder reflection. The wet signal is added to the unchanged dry
// signal, with a width control on its side part.
class Reverb final : public SwitchedEffect
{
public:
    static constexpr int numLines = 8;
    static constexpr int numDiffusers = 4;

    Reverb();

    void prepare (double sampleRate) override;
    void reset() override;
    void process (float* left, float* right, int numSamples, const EffectContext& context) override;

private:
    struct Diffuser
    {
        DelayLine line;
        int length = 1;
    };

    // The four all-passes of one side, their lengths scaled by lengthScale.
    static void prepareDiffusers (std::array<Diffuser, numDiffusers>& diffusers, float lengthScale, float sampleRate);

    std::array<DelayLine, numLines> lines;
    DelayLine preDelayL, preDelayR;
    std::array<Diffuser, numDiffusers> diffusersL, diffusersR;

    // Input filter states: the low cut's low-pass part and the high cut, per side.
    float lowStateL = 0.0f, lowStateR = 0.0f;
    float highStateL = 0.0f, highStateR = 0.0f;

    std::array<float, numLines> damp {};
    std::array<float, numLines> lfoPhase {};
    std::array<float, numLines> lfoIncrement {};
};
} // namespace fx
