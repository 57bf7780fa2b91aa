#include "Compressor.h"

#include "ChunkTaps.h"
#include "processor/ParamSpec.h"

#include <algorithm>
#include <array>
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

    for (int start = 0; start < numSamples; start += maxChunkLength)
    {
        const int count = std::min (maxChunkLength, numSamples - start);
        float* chunkL = left + start;
        float* chunkR = right + start;

        std::array<float, maxChunkLength> gains;
        linkedLevelsDb (chunkL, chunkR, gains.data(), count);
        for (int n = 0; n < count; ++n)
            gains[(size_t) n] = detector.follow (gains[(size_t) n], timing);
        reductionGains (gains.data(), count, threshold, slope);
        for (int n = 0; n < count; ++n)
        {
            const float g = gains[(size_t) n] * makeup;
            chunkL[n] += (chunkL[n] * g - chunkL[n]) * mix;
            chunkR[n] += (chunkR[n] * g - chunkR[n]) * mix;
        }
    }
}
} // namespace fx
