#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace dsp
{
// Coefficient of a one-pole low-pass with its corner at f: per sample y += (x - y) * c.
// A one-pole high-pass is x minus the low-pass of x.
inline float onePoleCoefficient (float frequency, float sampleRate)
{
    const float f = std::clamp (frequency, 5.0f, 0.49f * sampleRate);
    return 1.0f - std::exp (-6.283185307179586f * f / sampleRate);
}

// Values this small are inaudible; zeroing them keeps recirculating paths out of denormals. Written
// as a bit mask rather than a choice, which lets GCC keep the loops that use it vectorised.
inline float zeroIfTiny (float x)
{
    std::uint32_t bits;
    std::memcpy (&bits, &x, sizeof (bits));
    bits &= 0u - (std::uint32_t) ! (std::abs (x) < 1.0e-15f);
    std::memcpy (&x, &bits, sizeof (x));
    return x;
}

// One-pole high-pass followed by a one-pole low-pass; low holds the high-pass's low-pass state.
inline float bandLimit (float x, float& low, float& high, float cLowCut, float cHighCut)
{
    low = zeroIfTiny (low + (x - low) * cLowCut);
    high = zeroIfTiny (high + ((x - low) - high) * cHighCut);
    return high;
}

// Rational soft saturator, close to tanh on -3..3 and exactly +-1 at the ends.
inline float softClip (float x)
{
    x = std::clamp (x, -3.0f, 3.0f);
    const float x2 = x * x;
    return x * (x2 + 27.0f) / (9.0f * x2 + 27.0f);
}
} // namespace dsp
