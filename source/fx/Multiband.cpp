/*
 * Splits stereo audio into three bands, compresses each band with its own detector, and mixes the
 * recombined bands with the input. For each chunk of at most maxChunkLength samples, the crossover
 * splits every sample into low, mid and high shares. Each band's detector then smooths a
 * stereo-linked level, which is turned into a gain and scaled by the band's make-up gain. The
 * bands are summed and crossfaded against the input. During silence only the detectors are
 * advanced, and silence is judged from the crossover state alone.
 */
#include "Multiband.h"

#include "ChunkTaps.h"
#include "params/ParamIds.h"

#include <algorithm>
#include <cmath>

namespace fx
{
namespace
{
constexpr int crossover1Row = pid::mb_xo1;
constexpr int crossover2Row = pid::mb_xo2;
constexpr int attackRow = pid::mb_attack;
constexpr int releaseRow = pid::mb_release;
constexpr int mixRow = pid::mb_mix;
constexpr int thresholdRows[] = { pid::mb_t1, pid::mb_t2, pid::mb_t3 };
constexpr int ratioRows[] = { pid::mb_r1, pid::mb_r2, pid::mb_r3 };
constexpr int gainRows[] = { pid::mb_g1, pid::mb_g2, pid::mb_g3 };
} // namespace

Multiband::Multiband() : SwitchedEffect (pid::mb_on) {}

void Multiband::reset()
{
    bands.reset();
    for (auto& detector : detectors)
        detector.reset();
}

void Multiband::process (float* left, float* right, int numSamples, const EffectContext& context)
{
    const float* p = context.params;
    const float highest = 0.49f * sampleRate;
    // The second crossover stays at least 1.5 times the first, so the mid band never vanishes.
    const float frequency1 = std::clamp (p[crossover1Row], 10.0f, highest);
    // For example, with xo1 at 1000 Hz and xo2 at 1200 Hz, the second crossover becomes max(1200,
    // 1500) = 1500 Hz.
    const float frequency2 = std::clamp (std::max (p[crossover2Row], 1.5f * p[crossover1Row]), 10.0f, highest);
    bands.setDesign (designCrossover (frequency1, frequency2, sampleRate));

    const auto timing = detectorTiming (p[attackRow], p[releaseRow], sampleRate);
    std::array<float, numBands> thresholds {}, slopes {}, bandGains {};
    for (size_t b = 0; b < (size_t) numBands; ++b)
    {
        thresholds[b] = p[thresholdRows[b]];
        slopes[b] = compressionSlope (p[ratioRows[b]]);
        // Converts the band gain from dB to linear: 0 dB gives 1, and 6 dB gives about 1.995.
        bandGains[b] = std::pow (10.0f, p[gainRows[b]] / 20.0f);
    }
    const float mix = p[mixRow];

    for (int start = 0; start < numSamples; start += maxChunkLength)
    {
        const int count = std::min (maxChunkLength, numSamples - start);
        float* chunkL = left + start;
        float* chunkR = right + start;

        // Per band, the left and the right share of each sample.
        std::array<std::array<float, maxChunkLength>, numBands> bandL, bandR;
        // The crossover holds filter state, so samples must pass through it in order, one at a
        // time.
        for (int n = 0; n < count; ++n)
        {
            const auto [l, r] = bands.process (chunkL[n], chunkR[n]);
            bandL[0][(size_t) n] = l.low, bandL[1][(size_t) n] = l.mid, bandL[2][(size_t) n] = l.high;
            bandR[0][(size_t) n] = r.low, bandR[1][(size_t) n] = r.mid, bandR[2][(size_t) n] = r.high;
        }

        // Each band's detector turns its two shares into one gain per sample, times the band gain.
        std::array<std::array<float, maxChunkLength>, numBands> gains;
        for (size_t b = 0; b < (size_t) numBands; ++b)
            linkedLevelsDb (bandL[b].data(), bandR[b].data(), gains[b].data(), count);
        // Each detector's state advances one sample per call, so every band's samples must be
        // followed in time order.
        for (int n = 0; n < count; ++n)
            for (size_t b = 0; b < (size_t) numBands; ++b)
                gains[b][(size_t) n] = detectors[b].follow (gains[b][(size_t) n], timing);
        for (size_t b = 0; b < (size_t) numBands; ++b)
        {
            // Turns the smoothed levels, in place, into gains set by the band's threshold and
            // ratio slope.
            reductionGains (gains[b].data(), count, thresholds[b], slopes[b]);
            for (int n = 0; n < count; ++n)
                gains[b][(size_t) n] *= bandGains[b];
        }

        for (int n = 0; n < count; ++n)
        {
            const auto i = (size_t) n;
            // A crossfade: mix 0 keeps the input, mix 1 gives only the summed bands.
            chunkL[n] += (bandL[0][i] * gains[0][i] + bandL[1][i] * gains[1][i] + bandL[2][i] * gains[2][i] - chunkL[n]) * mix;
            chunkR[n] += (bandR[0][i] * gains[0][i] + bandR[1][i] * gains[1][i] + bandR[2][i] * gains[2][i] - chunkR[n]) * mix;
        }
    }

    bands.flushInaudibleStates();
}

bool Multiband::holdsSilence (const EffectContext&) const
{
    // The detectors are not checked: they hold a smoothed level, not audio.
    return bands.isSilent();
}

void Multiband::passSilence (int numSamples, const EffectContext& context)
{
    const float* p = context.params;
    // Steps the detectors as if the silence level were held for numSamples, so their state matches
    // what process() would leave after that much silence.
    followSteadyLevel (detectors.data(), numBands, silenceLevelDb(), detectorTiming (p[attackRow], p[releaseRow], sampleRate), numSamples);
}
} // namespace fx
