#include "dsp/MasterGain.h"
#include "dsp/SafetyLimiter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
float peakOf (const std::vector<float>& samples, size_t from = 0)
{
    float peak = 0.0f;
    for (size_t i = from; i < samples.size(); ++i)
        peak = std::max (peak, std::abs (samples[i]));
    return peak;
}
} // namespace

TEST (SafetyLimiter, HoldsASquareOfAmplitudeTwoAtTheCeilingAndRecoversIn50ms)
{
    constexpr double rate = 48000.0;
    SafetyLimiter limiter;
    limiter.prepare (rate);
    EXPECT_NEAR (limiter.getCoefficient(), 1.0 - std::exp (-1.0 / 2400.0), 1e-9);

    std::vector<float> left (4800), right (4800);
    for (size_t i = 0; i < left.size(); ++i)
        left[i] = right[i] = (i / 24) % 2 == 0 ? 2.0f : -2.0f;

    limiter.process (left.data(), right.data(), (int) left.size());
    EXPECT_NEAR (limiter.getGain(), 0.495f, 1e-6f);
    EXPECT_NEAR (peakOf (left), 0.99f, 1e-6f);
    EXPECT_NEAR (peakOf (right), 0.99f, 1e-6f);

    // Quiet material afterwards: the gain climbs back with a 50 ms time constant.
    std::vector<float> quietL (2400, 0.1f), quietR (2400, -0.1f);
    limiter.process (quietL.data(), quietR.data(), (int) quietL.size());
    const float expected = 1.0f - (1.0f - 0.495f) * std::exp (-1.0f);
    EXPECT_NEAR (limiter.getGain(), expected, 2e-3f);
    EXPECT_NEAR (quietL.back(), 0.1f * limiter.getGain(), 1e-6f);
}

TEST (SafetyLimiter, LeavesSignalsBelowTheCeilingUntouched)
{
    SafetyLimiter limiter;
    limiter.prepare (44100.0);
    std::vector<float> left { 0.5f, -0.99f, 0.98f, 0.0f }, right { 0.2f, 0.3f, -0.7f, 0.99f };
    const auto originalL = left;
    const auto originalR = right;
    limiter.process (left.data(), right.data(), 4);
    EXPECT_EQ (left, originalL);
    EXPECT_EQ (right, originalR);
    EXPECT_EQ (limiter.getGain(), 1.0f);
}

TEST (SafetyLimiter, ReactsToThePeakOfEitherChannelInstantly)
{
    SafetyLimiter limiter;
    limiter.prepare (48000.0);
    float left[] = { 0.1f, 0.1f };
    float right[] = { 0.1f, -3.96f };
    limiter.process (left, right, 2);
    EXPECT_NEAR (right[1], -0.99f, 1e-6f);
    EXPECT_NEAR (left[1], 0.1f * 0.25f, 1e-6f);
}

TEST (MasterGain, DecibelsToGain)
{
    EXPECT_FLOAT_EQ (gainFromDecibels (0.0f, 0.0f), 1.0f);
    EXPECT_NEAR (gainFromDecibels (-6.0f, 0.0f), 0.501187f, 1e-6f);
    EXPECT_NEAR (gainFromDecibels (6.0f, -12.0f), 0.501187f, 1e-6f);
    EXPECT_GT (gainFromDecibels (-60.0f, -39.9f), 0.0f);
    EXPECT_EQ (gainFromDecibels (-60.0f, -40.0f), 0.0f);
    EXPECT_EQ (gainFromDecibels (-90.0f, -24.0f), 0.0f);
}

TEST (MasterGain, RampsLinearlyOver20msThenHoldsExactly)
{
    MasterGain gain;
    gain.prepare (48000.0, 1.0f);
    gain.setTarget (gainFromDecibels (-76.0f, -24.0f));

    std::vector<float> left (2000, 1.0f), right (2000, -1.0f);
    gain.process (left.data(), right.data(), (int) left.size());

    // 960 samples of ramp, falling by the same step each sample.
    EXPECT_NEAR (left[0], 1.0f - 1.0f / 960.0f, 1e-6f);
    EXPECT_NEAR (left[479], 0.5f, 1e-4f);
    EXPECT_GT (left[958], 0.0f);
    for (size_t i = 959; i < left.size(); ++i)
    {
        ASSERT_EQ (left[i], 0.0f) << i;
        ASSERT_EQ (right[i], 0.0f) << i;
    }

    // Setting the same target again does not restart anything.
    gain.setTarget (0.0f);
    EXPECT_EQ (gain.getCurrentValue(), 0.0f);
}
