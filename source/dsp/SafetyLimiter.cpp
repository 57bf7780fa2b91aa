#include "SafetyLimiter.h"

#include <algorithm>
#include <cmath>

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

void SafetyLimiter::prepare (double sampleRate)
{
    coefficient = (float) (1.0 - std::exp (-1.0 / (0.05 * sampleRate)));
    gain = 1.0f;
}

void SafetyLimiter::process (float* left, float* right, int numSamples)
{
    for (int i = 0; i < numSamples; ++i)
    {
        const float peak = std::max (std::abs (left[i]), std::abs (right[i]));
        const float target = peak > ceiling ? gainToCeiling (peak) : 1.0f;

        if (target < gain)
            gain = target;
        else
            gain += (target - gain) * coefficient;

        if (gain < 1.0f)
        {
            left[i] *= gain;
            right[i] *= gain;
        }
    }
}
