#pragma once

#include "dsp/Biquad.h"
#include "SwitchedEffect.h"

#include <array>

namespace fx
{
// One resonant biquad of seven types (low, high, band, notch, peak, low and high shelf) with a
// dry/wet mix.
class FilterFx : public SwitchedEffect
{
public:
    FilterFx();

    void reset() override;
    void process (float* left, float* right, int numSamples, const EffectContext& context) override;
    bool holdsSilence (const EffectContext& context) const override;
    void passSilence (int numSamples, const EffectContext& context) override;

private:
    std::array<dsp::Biquad, 2> filters;
};
} // namespace fx
