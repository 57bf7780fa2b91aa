#pragma once

#include "dsp/Biquad.h"
#include "SwitchedEffect.h"

#include <array>

namespace fx
{
// Twelve waveshaping modes with an optional low-, band- or high-pass before or after the shaper,
// a DC blocker behind it and a dry/wet mix.
class Distortion : public SwitchedEffect
{
public:
    Distortion();

    void reset() override;
    void process (float* left, float* right, int numSamples, const EffectContext& context) override;
    bool holdsSilence (const EffectContext& context) const override;
    void passSilence (int numSamples, const EffectContext& context) override;

private:
    // What a block's settings come to, shared by both channels.
    struct Shaping
    {
        int mode = 0;
        bool preFilter = false, postFilter = false;
        float preGain = 1.0f, holdLength = 1.0f, heldGain = 1.0f, sineWidth = 1.0f, mix = 1.0f;
    };

    static Shaping shapingFor (const float* params);

    struct Channel
    {
        dsp::Biquad filter;
        float dcPreviousInput = 0.0f;
        float dcPreviousOutput = 0.0f;
        float heldValue = 0.0f;
        float holdCounter = 0.0f;

        float process (float x, const Shaping& shaping);
        // Counts one sample of the downsampler's hold; true where it takes a new value.
        bool holdEnds (const Shaping& shaping);
        bool holdsSilence (const Shaping& shaping) const;
    };

    std::array<Channel, 2> channels;
};
} // namespace fx
