#pragma once

#include "SwitchedEffect.h"

#include <array>

namespace fx
{
// Level clipper with a drive in front and a ceiling behind. "Hard" and "Soft" are anti-aliased by
// evaluating the mean of the curve over each step between two driven input samples.
class Clipper : public SwitchedEffect
{
public:
    Clipper();

    void reset() override;
    void process (float* left, float* right, int numSamples, const EffectContext& context) override;
    bool holdsSilence (const EffectContext& context) const override;
    void passSilence (int numSamples, const EffectContext& context) override;

private:
    std::array<float, 2> previousDriven {};
};
} // namespace fx
