#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace dsp
{
// Stand-ins for the transcendental functions the effects evaluate per sample. They agree with the
// library functions to a few units in the last place of a float, have no branches and make no
// library calls, so loops over them vectorise. The polynomials are minimax fits on the reduced
// ranges.

// sin(2π · phase) for any phase whose whole part fits an int; absolute error below 3e-7.
inline float sineOfCycle (float phase)
{
    const float turns = phase - (float) (int) phase; // (-1, 1), exact
    const float x = turns - (float) (int) (turns + turns); // [-0.5, 0.5]
    const float a = std::abs (x);
    const float y = std::min (a, 0.5f - a); // sin(2πa) = sin(2π(0.5 - a)); y in [0, 0.25]
    const float y2 = y * y;
    const float s = y * (6.2831852738f + y2 * (-41.341677478f + y2 * (81.602231243f + y2 * (-76.574992182f + y2 * 39.710918141f))));
    return std::copysign (s, x);
}

// 2^n for a whole n in -126..127, built from its bits.
inline float powerOfTwo (int n)
{
    const auto bits = (std::uint32_t) (n + 127) << 23;
    float value;
    std::memcpy (&value, &bits, sizeof (value));
    return value;
}

// 2^y for y within ±126, relative error below 2e-7. Callers keep y in range: a clamp in here would
// stop loops over it from vectorising.
inline float exp2Approx (float y)
{
    const int whole = (int) (y + 128.5f) - 128; // y rounded, by truncating a positive value
    const float f = y - (float) whole; // [-0.5, 0.5], exact
    const float p = 1.0000000006f + f * (0.69314720574f + f * (0.24022646891f + f * (0.055503287770f + f * (0.0096184889571f + f * (0.0013399931219f + f * 0.00015345812004f)))));
    return p * powerOfTwo (whole);
}

// e^x for x within ±87, as 2^(x · log2 e); rounding that product adds a relative error of |x| · 6e-8.
inline float expApprox (float x)
{
    return exp2Approx (x * 1.44269504089f);
}

// Natural logarithm of a positive, finite, normal x, within 3 units in the last place of the result.
inline float logApprox (float x)
{
    std::uint32_t bits;
    std::memcpy (&bits, &x, sizeof (bits));
    // x = 2^e · m with m in [√½, √2): offsetting the bits by those of √½ makes the exponent field
    // step up where the mantissa passes √½.
    const std::uint32_t shifted = bits + (0x3f800000u - 0x3f3504f3u);
    const int exponent = (int) (shifted >> 23) - 127;
    const std::uint32_t mantissaBits = (shifted & 0x007fffffu) + 0x3f3504f3u;
    float m;
    std::memcpy (&m, &mantissaBits, sizeof (m));
    // ln m = 2 atanh(s) with s = (m - 1) / (m + 1) within ±0.172.
    const float s = (m - 1.0f) / (m + 1.0f);
    const float s2 = s * s;
    const float lnM = s * (1.9999999986f + s2 * (0.66666815951f + s2 * (0.39974794925f + s2 * 0.29925650706f)));
    return (float) exponent * 0.69314718056f + lnM;
}

// tan(z) for z within ±π/4 from its [5/4] Padé form; absolute error below 2e-8 before float rounding.
inline float tanApprox (float z)
{
    const float w = z * z;
    return z * (945.0f + w * (-105.0f + w)) / (945.0f + w * (-420.0f + w * 15.0f));
}
} // namespace dsp
