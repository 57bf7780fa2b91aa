/*
 * Returns the largest absolute sample value in a block, or 0 when numSamples is 0.
 */
#include "OutputTaps.h"

#include <algorithm>
#include <cmath>

float absolutePeak (const float* samples, int numSamples)
{
    float peak = 0.0f;
    for (int i = 0; i < numSamples; ++i)
        peak = std::max (peak, std::abs (samples[i]));
    return peak;
}
