#pragma once

#include "GainComputer.h"
#include "SwitchedEffect.h"

namespace fx
{
// Stereo-linked feed-forward compressor with a 6 dB soft knee, make-up gain and dry/wet mix.
class Compressor : public SwitchedEffect
{
public:
    Compressor();

    void reset() override;
    void process (float* left, float* right, int numSamples, const EffectContext& context) override;
    bool holdsSilence (const EffectContext& context) const override;
    void passSilence (int numSamples, const EffectContext& context) override;

private:
    GainComputer detector;
};
} // namespace fx
