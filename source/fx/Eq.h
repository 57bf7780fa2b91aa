#pragma once

#include "dsp/Biquad.h"
#include "SwitchedEffect.h"

#include <array>

namespace fx
{
// Three-band equaliser: low shelf, peaking mid and high shelf in series, no dry path.
class Eq : public SwitchedEffect
{
public:
    Eq();

    void reset() override;
    void process (float* left, float* right, int numSamples, const EffectContext& context) override;
    bool holdsSilence (const EffectContext& context) const override;
    void passSilence (int numSamples, const EffectContext& context) override;

private:
    struct Channel
    {
        dsp::Biquad lowShelf, mid, highShelf;

        float process (float x) { return highShelf.process (mid.process (lowShelf.process (x))); }
    };

    std::array<Channel, 2> channels;
};
} // namespace fx
