#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

// Branch-free pieces for the loops that run many copies, voices or channels side by side. The
// compiler turns a loop into vector instructions only when it has no branches, and it will not
// turn `c ? a : b` on floats into a branch-free select by itself, so these pick by bit masks and
// give exactly the value the branching form gives.
//
// Kernels may be compiled a second time for AVX2 and chosen at run time, so the plug-in still
// runs on any x86-64 processor. Both versions do the same IEEE operations (no fused
// multiply-add), so they give identical results.
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define LANE_WIDE_KERNELS 1
#define LANE_WIDE_KERNEL __attribute__ ((target ("avx2"), flatten))
#else
#define LANE_WIDE_KERNELS 0
#define LANE_WIDE_KERNEL
#endif

namespace lane
{
// True when the AVX2 kernels are to be used: the processor has AVX2 (determined once when the
// library loads) and they have not been switched off.
bool wideVectorsAvailable();

// Switches the AVX2 kernels off or back on (where the processor has them), so that tests can hold
// both versions to the same results.
void allowWideVectors (bool allowed);

inline float choose (bool condition, float ifTrue, float ifFalse)
{
    int32_t a, b;
    std::memcpy (&a, &ifTrue, sizeof (a));
    std::memcpy (&b, &ifFalse, sizeof (b));
    const int32_t mask = condition ? -1 : 0;
    const int32_t chosen = (a & mask) | (b & ~mask);
    float result;
    std::memcpy (&result, &chosen, sizeof (result));
    return result;
}

// The shared soft clip S(x) = x (x² + 27) / (9x² + 27) on x clamped to -3..3. S(±3) is exactly
// ±1, so the clamp is applied to the result instead, off the path from x to the quotient.
inline float softClip (float x)
{
    const float x2 = x * x;
    const float inside = x * (x2 + 27.0f) / (9.0f * x2 + 27.0f);
    return choose (std::abs (x) > 3.0f, choose (x < 0.0f, -1.0f, 1.0f), inside);
}

// Floats at or beyond 2^23 are whole numbers already.
constexpr float wholeNumbersFrom = 8388608.0f;

// std::floor without a library call.
inline float floorOf (float x)
{
    const bool fractional = std::abs (x) < wholeNumbersFrom;
    const float inRange = choose (fractional, x, 0.0f);
    const float truncated = (float) (int32_t) inRange;
    const float floored = choose (truncated > inRange, truncated - 1.0f, truncated);
    return choose (fractional, floored, x);
}

// std::round (halves away from zero) without a library call.
inline float roundHalfAway (float x)
{
    const bool fractional = std::abs (x) < wholeNumbersFrom;
    const float inRange = choose (fractional, x, 0.0f);
    const float truncated = (float) (int32_t) inRange;
    const float away = choose (inRange < 0.0f, truncated - 1.0f, truncated + 1.0f);
    const float rounded = choose (std::abs (inRange - truncated) >= 0.5f, away, truncated);
    return choose (fractional, rounded, x);
}
} // namespace lane
