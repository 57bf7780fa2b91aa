/*
 * Compresses a stereo block in chunks of at most 64 samples: a linked level per sample is smoothed
 * by the detector, turned into a reduction gain, then scaled by make-up gain and blended with the
 * dry signal. The detector is the only state kept between calls, and passSilence moves it as
 * silent input would.
 */
#include "Compressor.h"

#include "ChunkTaps.h"
#include "params/ParamIds.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace fx
{
namespace
{
constexpr int thresholdRow = pid::cp_thresh;
constexpr int ratioRow = pid::cp_ratio;
constexpr int attackRow = pid::cp_attack;
constexpr int releaseRow = pid::cp_release;
constexpr int gainRow = pid::cp_gain;
constexpr int mixRow = pid::cp_mix;
} // namespace

Compressor::Compressor() : SwitchedEffect (pid::cp_on) {}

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

        // One buffer holds the levels in dB, then the smoothed levels, then in place the gains, so
        // each stage reads the previous stage's output.
        std::array<float, maxChunkLength> gains;
        linkedLevelsDb (chunkL, chunkR, gains.data(), count);
        for (int n = 0; n < count; ++n)
            gains[(size_t) n] = detector.follow (gains[(size_t) n], timing);
        reductionGains (gains.data(), count, threshold, slope);
        for (int n = 0; n < count; ++n)
        {
            const float g = gains[(size_t) n] * makeup;
            // Mix 0 keeps the dry sample and mix 1 gives x times g; with mix 0.5 and g 0.5, x
            // becomes 0.75x.
            chunkL[n] += (chunkL[n] * g - chunkL[n]) * mix;
            chunkR[n] += (chunkR[n] * g - chunkR[n]) * mix;
        }
    }
}

// Only the detector carries anything from call to call, and any gain times silence is silence.
bool Compressor::holdsSilence (const EffectContext&) const
{
    return true;
}

void Compressor::passSilence (int numSamples, const EffectContext& context)
{
    const float* p = context.params;
    followSteadyLevel (&detector, 1, silenceLevelDb(), detectorTiming (p[attackRow], p[releaseRow], sampleRate), numSamples);
}
} // namespace fx
