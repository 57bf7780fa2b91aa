#include "dsp/SafetyLimiter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

// Rising peaks from just above the ceiling to a million, each met by the limiter's instant attack:
// the quotient ceiling / peak rounded to a float can scale a peak one step above 0.99, which the
// ceiling must not allow. The gain must still bring each peak to the ceiling, not below it.
TEST (SafetyLimiter, NoRisingPeakComesOutAboveTheCeilingNorFarBelowIt)
{
    constexpr int count = 20000;
    std::vector<float> left (count), right (count);
    for (int i = 0; i < count; ++i)
    {
        const float peak = SafetyLimiter::ceiling * std::pow (1.0e6f, (float) (i + 1) / count);
        left[(size_t) i] = i % 2 == 0 ? peak : -peak;
        right[(size_t) i] = -0.5f * left[(size_t) i];
    }

    SafetyLimiter limiter;
    limiter.prepare (48000.0);
    limiter.process (left.data(), right.data(), count);

    int aboveCeiling = 0;
    for (int i = 0; i < count; ++i)
    {
        const float out = std::abs (left[(size_t) i]);
        aboveCeiling += out > SafetyLimiter::ceiling ? 1 : 0;
        EXPECT_GE (out, SafetyLimiter::ceiling * (1.0f - 1.0e-6f)) << "sample " << i;
        EXPECT_LE (std::abs (right[(size_t) i]), 0.5f * SafetyLimiter::ceiling * (1.0f + 1.0e-6f)) << "sample " << i;
    }
    EXPECT_EQ (aboveCeiling, 0);
}
