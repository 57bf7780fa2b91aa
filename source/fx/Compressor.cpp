#include "Compressor.h"

#include "processor/ParamSpec.h"

#include <cmath>

namespace fx
{
namespace
{
const int thresholdRow = paramIndexOf ("cp_thresh");
const int ratioRow = paramIndexOf ("cp_ratio");
const int attackRow = paramIndexOf ("cp_attack");
const int releaseRow = paramIndexOf ("cp_release");
const int gainRow = paramIndexOf ("cp_gain");
const int mixRow = paramIndexOf ("cp_mix");
} // namespace

Compressor::Compressor() : SwitchedEffect ("cp_on") {}

void Compressor::reset()
{
    detector.reset();
}

void Compressor::process (float* left, float* right, int numSamples, const EffectContext& context)
{
    const float* p = context.params;
    const auto timing = detectorTiming (p[attackRow], p[releaseRow], sampleRate);
    const float threshold = p[thresholdRow];
    const float slope = compressionSlope (p[ratioRow]);
    const float makeup = std::pow (10.0f, p[gainRow] / 20.0f);
    const float mix = p[mixRow];

    for (int i = 0; i < numSamples; ++i)
    {
        const float xL = left[i];
        const float xR = right[i];
        const float g = detector.process (xL, xR, timing, threshold, slope) * makeup;
        left[i] = xL + (xL * g - xL) * mix;
        right[i] = xR + (xR * g - xR) * mix;
    }
}
} // namespace fx
