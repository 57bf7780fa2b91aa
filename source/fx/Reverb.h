#pragma once

#include "dsp/DelayLine.h"
#include "DelayLineBank.h"
#include "Silence.h"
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
    bool holdsSilence (const EffectContext& context) const override;
    void passSilence (int numSamples, const EffectContext& context) override;

private:
    struct Diffuser
    {
        dsp::DelayLine line;
        int length = 1;
    };
    using DiffuserChain = std::array<Diffuser, numDiffusers>;

    // The input path of one side: pre-delay, low cut and high cut, then the four all-passes.
    struct InputSide
    {
        dsp::DelayLine preDelay;
        DiffuserChain diffusers;
        // The low cut's low-pass part and the high cut.
        float lowState = 0.0f, highState = 0.0f;

        void clear();

        // Writes `count` input samples (at most a chunk) and returns them pre-delayed by preDelaySamples.
        void delay (const float* x, float* delayed, int count, float preDelaySamples);

        // Runs a chunk of band-limited input through the all-passes, in place. Returns the last
        // sample of the chunk at which an all-pass line was written with sound, or -1.
        int diffuse (float* x, int count);
    };

    // The four all-passes of one side, their lengths scaled by lengthScale.
    static void prepareDiffusers (DiffuserChain& diffusers, float lengthScale, float sampleRate);

    DelayLineBank<numLines> lines;
    InputSide inputL, inputR;
    // Over every line of the effect, against the longest of them.
    SilentWrites silentWrites;
    int longestLine = 1;

    std::array<float, numLines> damp {};
    std::array<float, numLines> lfoPhase {};
    std::array<float, numLines> lfoIncrement {};
};
} // namespace fx
