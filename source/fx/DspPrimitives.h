#pragma once

#include <algorithm>
#include <cmath>

namespace fx
{
// Coefficient of a one-pole low-pass with its corner at f: per sample y += (x - y) * c.
// A one-pole high-pass is x minus the low-pass of x.
inline float onePoleCoefficient (float frequency, float sampleRate)
{
    const float f = std::clamp (frequency, 5.0f, 0.49f * sampleRate);
    return 1.0f - std::exp (-6.283185307179586f * f / sampleRate);
}

// Rational soft saturator, close to tanh on -3..3 and exactly +-1 at the ends.
inline float softClip (float x)
{
    x = std::clamp (x, -3.0f, 3.0f);
    const float x2 = x * x;
    return x * (x2 + 27.0f) / (9.0f * x2 + 27.0f);
}
} // namespace fx
