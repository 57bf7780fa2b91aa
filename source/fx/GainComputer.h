#pragma once

#include <algorithm>
#include <cmath>

namespace fx
{
// The level detector and gain law of the Compressor and of each Multiband band: a stereo-linked
// peak detector smoothed in decibels, and a reduction with a 6 dB soft knee around the threshold.

// Fraction of the way the detector envelope moves towards the level per sample, rising (attack)
// and falling (release).
struct DetectorTiming
{
    double attackStep = 1.0;
    double releaseStep = 1.0;
};

// Steps for the coefficients exp(-1 / (time · sr)); attack is at least 0.05 ms, release 1 ms.
inline DetectorTiming detectorTiming (float attackMs, float releaseMs, float sampleRate)
{
    // -expm1 gives 1 - exp(-x) without the rounding loss of subtracting from 1 at long times.
    const auto stepFor = [sampleRate] (float ms) { return -std::expm1 (-1.0 / ((double) ms * 0.001 * sampleRate)); };
    return { stepFor (std::max (attackMs, 0.05f)), stepFor (std::max (releaseMs, 1.0f)) };
}

// Reduction per dB above the knee: 0 at ratio 1, approaching 1 as the ratio grows.
inline float compressionSlope (float ratio)
{
    return 1.0f - 1.0f / ratio;
}

// Gain reduction in dB for an envelope overDb above the threshold.
inline float kneeReductionDb (float overDb, float slope)
{
    if (overDb <= -3.0f)
        return 0.0f;
    if (overDb >= 3.0f)
        return overDb * slope;
    const float intoKnee = overDb + 3.0f;
    return slope * intoKnee * intoKnee / 12.0f;
}

// Both channels feed one detector, so compression never shifts the stereo image. Silence reads
// as -120 dB.
inline float linkedLevelDb (float left, float right)
{
    return 20.0f * std::log10 (std::max ({ std::abs (left), std::abs (right), 1.0e-6f }));
}

class GainComputer
{
public:
    static constexpr float restingEnvelopeDb = -90.0f;

    void reset() { envelopeDb = restingEnvelopeDb; }
    float getEnvelopeDb() const { return (float) envelopeDb; }

    // Linear gain for one stereo sample pair.
    float process (float left, float right, const DetectorTiming& timing, float thresholdDb, float slope)
    {
        const double level = linkedLevelDb (left, right);
        envelopeDb += (level - envelopeDb) * (level > envelopeDb ? timing.attackStep : timing.releaseStep);
        const float reductionDb = kneeReductionDb ((float) envelopeDb - thresholdDb, slope);
        constexpr float decibelsToNepers = 0.115129255f; // ln 10 / 20
        return reductionDb > 0.0f ? std::exp (-reductionDb * decibelsToNepers) : 1.0f;
    }

private:
    // Double, because at long release times and high rates a single-precision envelope stops
    // short of the level: its step per sample falls below the resolution of the value.
    double envelopeDb = restingEnvelopeDb;
};
} // namespace fx
