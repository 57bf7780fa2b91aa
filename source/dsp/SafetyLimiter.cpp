#include "SafetyLimiter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace
{
// ceiling / peak, rounded down far enough that peak times it cannot round above the ceiling: the
// rounded quotient alone can leave the peak one step over it.
float gainToCeiling (float peak)
{
    float gain = SafetyLimiter::ceiling / peak;
    while (peak * gain > SafetyLimiter::ceiling)
        gain = std::nextafter (gain, 0.0f);
    return gain;
}
} // namespace

float absolutePeak (const float* samples, int numSamples)
{
    static_assert (std::numeric_limits<float>::is_iec559, "magnitudes order like their bit patterns");
    constexpr std::uint32_t infinityBits = 0x7f800000u;
    std::uint32_t peak = 0;
    for (int i = 0; i < numSamples; ++i)
    {
        std::uint32_t bits;
        std::memcpy (&bits, samples + i, sizeof (bits));
        bits &= 0x7fffffffu;
        peak = std::max (peak, bits <= infinityBits ? bits : 0u);
    }
    float result;
    std::memcpy (&result, &peak, sizeof (result));
    return result;
}

void SafetyLimiter::prepare (double sampleRate)
{
    coefficient = (float) (1.0 - std::exp (-1.0 / (0.05 * sampleRate)));
    gain = 1.0f;
}

float SafetyLimiter::nextGain (float target) const
{
    if (target < gain)
        return target;
    // Rounding stops the release some thousand units in the last place short of its target, where
    // a step no longer moves the gain; there it lands on the target, so the release ends at unity
    // instead of leaving every later sample a little quieter.
    const float next = gain + (target - gain) * coefficient;
    return next == gain ? target : next;
}

void SafetyLimiter::process (float* left, float* right, int numSamples)
{
    // At unity gain with no peak above the ceiling every sample passes untouched.
    if (gain == 1.0f && std::max (absolutePeak (left, numSamples), absolutePeak (right, numSamples)) <= ceiling)
        return;

    for (int i = 0; i < numSamples; ++i)
    {
        const float peak = std::max (std::abs (left[i]), std::abs (right[i]));
        gain = nextGain (peak > ceiling ? gainToCeiling (peak) : 1.0f);
        if (gain < 1.0f)
        {
            left[i] *= gain;
            right[i] *= gain;
        }
    }
}

void SafetyLimiter::passSilence (int numSamples)
{
    for (int i = 0; i < numSamples && gain < 1.0f; ++i)
        gain = nextGain (1.0f);
}
