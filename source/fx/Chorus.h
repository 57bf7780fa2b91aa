#pragma once

#include "dsp/DelayLine.h"
#include "Silence.h"
#include "SwitchedEffect.h"

namespace fx
{
// Two-voice stereo chorus with feedback and a low-pass in the wet path. The right channel's
// voices run a quarter cycle ahead of the left ones.
class Chorus : public SwitchedEffect
{
public:
    Chorus();

    void prepare (double sampleRate) override;
    void reset() override;
    void process (float* left, float* right, int numSamples, const EffectContext& context) override;
    bool holdsSilence (const EffectContext& context) const override;
    void passSilence (int numSamples, const EffectContext& context) override;

private:
    dsp::DelayLine lineL, lineR;
    SilentWrites silentWrites;
    float lpStateL = 0.0f, lpStateR = 0.0f;
    float phase = 0.0f;
};
} // namespace fx
