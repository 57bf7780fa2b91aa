#pragma once

#include "dsp/DelayLine.h"
#include "Silence.h"
#include "SwitchedEffect.h"

namespace fx
{
// Short modulated delay with feedback per channel; "Stereo" moves the right channel's LFO up to
// half a cycle away from the left.
class Flanger : public SwitchedEffect
{
public:
    Flanger();

    void prepare (double sampleRate) override;
    void reset() override;
    void process (float* left, float* right, int numSamples, const EffectContext& context) override;
    bool holdsSilence (const EffectContext& context) const override;
    void passSilence (int numSamples, const EffectContext& context) override;

private:
    dsp::DelayLine lineL, lineR;
    SilentWrites silentWrites;
    float phase = 0.0f;
};
} // namespace fx
