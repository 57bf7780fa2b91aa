#pragma once

#include "GainComputer.h"
#include "SwitchedEffect.h"
#include "ThreeBandCrossover.h"

#include <array>

namespace fx
{
// Three-band compressor: Linkwitz-Riley crossovers split the signal, each band has its own
// stereo-linked detector, threshold, ratio and gain, and the bands are summed back with a dry/wet mix.
class Multiband : public SwitchedEffect
{
public:
    static constexpr int numBands = 3;

    Multiband();

    void reset() override;
    void process (float* left, float* right, int numSamples, const EffectContext& context) override;
    bool holdsSilence (const EffectContext& context) const override;
    void passSilence (int numSamples, const EffectContext& context) override;

private:
    ThreeBandCrossover bands;
    std::array<GainComputer, numBands> detectors;
};
} // namespace fx
