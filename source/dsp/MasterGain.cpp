#include "MasterGain.h"

#include <cmath>

float gainFromDecibels (float masterDb, float trimDb)
{
    const float db = masterDb + trimDb;
    return db > -100.0f ? std::pow (10.0f, db * 0.05f) : 0.0f;
}

void MasterGain::prepare (double sampleRate, float initialGain)
{
    smoother.reset ((int) std::floor (0.02 * sampleRate));
    smoother.setCurrentAndTargetValue (initialGain);
}

void MasterGain::process (float* left, float* right, int numSamples)
{
    int i = 0;
    for (; i < numSamples && smoother.isSmoothing(); ++i)
    {
        const float g = smoother.getNextValue();
        left[i] *= g;
        right[i] *= g;
    }
    // Past the ramp every value is the target: one gain for the rest, in a loop that vectorises.
    const float g = smoother.getTargetValue();
    for (; i < numSamples; ++i)
    {
        left[i] *= g;
        right[i] *= g;
    }
}

void MasterGain::passSilence (int numSamples)
{
    // Linear steps are added one by one, so no short cut lands on the same values to the bit.
    for (int i = 0; i < numSamples && smoother.isSmoothing(); ++i)
        smoother.getNextValue();
}
