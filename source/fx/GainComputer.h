#pragma once

#include "dsp/FastMath.h"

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

// Lower peaks read as this one, -120 dB, so silence has a level in dB.
constexpr float quietestPeak = 1.0e-6f;

// Detector level in dB of a peak of at least quietestPeak.
inline float detectorLevelDb (float peak)
{
    constexpr float decibelsPerNeper = 8.68588963807f; // 20 / ln 10
    return decibelsPerNeper * dsp::logApprox (peak);
}

// Detector levels of a run of stereo samples in dB: both channels feed one detector, so
// compression never shifts the stereo image. Silence reads as -120 dB.
inline void linkedLevelsDb (const float* left, const float* right, float* levelsDb, int count)
{
    for (int n = 0; n < count; ++n)
        levelsDb[n] = std::max (std::max (std::abs (left[n]), std::abs (right[n])), quietestPeak);
    for (int n = 0; n < count; ++n)
        levelsDb[n] = detectorLevelDb (levelsDb[n]);
}

// What linkedLevelsDb reads for silence.
inline float silenceLevelDb()
{
    return detectorLevelDb (quietestPeak);
}

// Linear gains for a run of envelope values in dB, in place.
inline void reductionGains (float* envelopesDb, int count, float thresholdDb, float slope)
{
    // Beyond 700 dB every gain is inaudibly small; the limit keeps the exponential in its range.
    for (int n = 0; n < count; ++n)
        envelopesDb[n] = std::min (std::max (kneeReductionDb (envelopesDb[n] - thresholdDb, slope), 0.0f), 700.0f);
    constexpr float nepersPerDecibel = 0.115129255f; // ln 10 / 20
    for (int n = 0; n < count; ++n)
        envelopesDb[n] = dsp::expApprox (-envelopesDb[n] * nepersPerDecibel);
}

class GainComputer
{
public:
    static constexpr float restingEnvelopeDb = -90.0f;

    void reset() { envelopeDb = restingEnvelopeDb; }
    float getEnvelopeDb() const { return (float) envelopeDb; }

    // Moves the envelope towards one sample's detector level and returns it. A recursion from
    // sample to sample, so callers with several detectors step them side by side.
    float follow (float levelDb, const DetectorTiming& timing)
    {
        const double level = levelDb;
        envelopeDb += (level - envelopeDb) * (level > envelopeDb ? timing.attackStep : timing.releaseStep);
        return (float) envelopeDb;
    }

    // follow() that tells whether the envelope moved. Once a step towards a level leaves it where
    // it is, no number of further steps towards that level moves it, since each starts where the
    // last one did.
    bool followMoves (float levelDb, const DetectorTiming& timing)
    {
        const double before = envelopeDb;
        follow (levelDb, timing);
        return envelopeDb != before;
    }

private:
    // Double, because at long release times and high rates a single-precision envelope stops
    // short of the level: its step per sample falls below the resolution of the value.
    double envelopeDb = restingEnvelopeDb;
};

// Several detectors follow `count` samples of one steady level side by side, as follow() would
// sample by sample, and stop early once no envelope moves any more. A release towards silence is a
// recursion with no short cut that gives the same values to the bit, but it ends: the envelope
// rounds to a value that a step no longer moves.
inline void followSteadyLevel (GainComputer* detectors, int numDetectors, float levelDb, const DetectorTiming& timing, int count)
{
    for (int n = 0; n < count; ++n)
    {
        bool moved = false;
        for (int d = 0; d < numDetectors; ++d)
            moved = detectors[d].followMoves (levelDb, timing) || moved;
        if (! moved)
            return;
    }
}
} // namespace fx
