#include "Multiband.h"

#include "processor/ParamSpec.h"

#include <algorithm>
#include <cmath>

namespace fx
{
namespace
{
const int crossover1Row = paramIndexOf ("mb_xo1");
const int crossover2Row = paramIndexOf ("mb_xo2");
const int attackRow = paramIndexOf ("mb_attack");
const int releaseRow = paramIndexOf ("mb_release");
const int mixRow = paramIndexOf ("mb_mix");
const int thresholdRows[] = { paramIndexOf ("mb_t1"), paramIndexOf ("mb_t2"), paramIndexOf ("mb_t3") };
const int ratioRows[] = { paramIndexOf ("mb_r1"), paramIndexOf ("mb_r2"), paramIndexOf ("mb_r3") };
const int gainRows[] = { paramIndexOf ("mb_g1"), paramIndexOf ("mb_g2"), paramIndexOf ("mb_g3") };
} // namespace

Multiband::Multiband() : SwitchedEffect ("mb_on") {}

void Multiband::reset()
{
    leftBands.reset();
    rightBands.reset();
    for (auto& detector : detectors)
        detector.reset();
}

void Multiband::process (float* left, float* right, int numSamples, const EffectContext& context)
{
    const float* p = context.params;
    const float highest = 0.49f * sampleRate;
    // The second crossover stays at least 1.5 times the first, so the mid band never vanishes.
    const float frequency1 = std::clamp (p[crossover1Row], 10.0f, highest);
    const float frequency2 = std::clamp (std::max (p[crossover2Row], 1.5f * p[crossover1Row]), 10.0f, highest);
    const auto design = designCrossover (frequency1, frequency2, sampleRate);
    leftBands.setDesign (design);
    rightBands.setDesign (design);

    const auto timing = detectorTiming (p[attackRow], p[releaseRow], sampleRate);
    std::array<float, numBands> thresholds {}, slopes {}, bandGains {};
    for (size_t b = 0; b < (size_t) numBands; ++b)
    {
        thresholds[b] = p[thresholdRows[b]];
        slopes[b] = compressionSlope (p[ratioRows[b]]);
        bandGains[b] = std::pow (10.0f, p[gainRows[b]] / 20.0f);
    }
    const float mix = p[mixRow];

    for (int i = 0; i < numSamples; ++i)
    {
        const float xL = left[i];
        const float xR = right[i];
        const BandValues l = leftBands.process (xL);
        const BandValues r = rightBands.process (xR);
        const float lowGain = detectors[0].process (l.low, r.low, timing, thresholds[0], slopes[0]) * bandGains[0];
        const float midGain = detectors[1].process (l.mid, r.mid, timing, thresholds[1], slopes[1]) * bandGains[1];
        const float highGain = detectors[2].process (l.high, r.high, timing, thresholds[2], slopes[2]) * bandGains[2];
        left[i] = xL + (l.low * lowGain + l.mid * midGain + l.high * highGain - xL) * mix;
        right[i] = xR + (r.low * lowGain + r.mid * midGain + r.high * highGain - xR) * mix;
    }

    leftBands.flushInaudibleStates();
    rightBands.flushInaudibleStates();
}
} // namespace fx
