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
    for (int i = 0; i < numSamples; ++i)
    {
        const float g = smoother.getNextValue();
        left[i] *= g;
        right[i] *= g;
    }
}
