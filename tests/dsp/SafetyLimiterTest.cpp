#include "dsp/MasterGain.h"
#include "dsp/SafetyLimiter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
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

// Limits a burst of amplitude `peak` at 48 kHz, so the gain has somewhere to recover from.
SafetyLimiter limiterAfterBurst (float peak)
{
    SafetyLimiter limiter;
    limiter.prepare (48000.0);
    std::vector<float> left (480, peak), right (480, -peak);
    limiter.process (left.data(), right.data(), (int) left.size());
    return limiter;
}

// Rounding stops the release a little short of unity, where a step no longer moves the gain; left
// there, it would keep every later sample some 0.0006 dB down and never let the gain rest.
TEST (SafetyLimiter, ReleaseEndsAtUnityAndThenLeavesQuietSamplesUntouched)
{
    auto limiter = limiterAfterBurst (4.0f);
    ASSERT_LT (limiter.getGain(), 0.5f);

    std::vector<float> quietL (48000, 0.5f), quietR (48000, -0.25f);
    limiter.process (quietL.data(), quietR.data(), (int) quietL.size());
    EXPECT_EQ (limiter.getGain(), 1.0f);

    std::vector<float> left (512, 0.5f), right (512, -0.25f);
    limiter.process (left.data(), right.data(), (int) left.size());
    EXPECT_EQ (left, std::vector<float> (512, 0.5f));
    EXPECT_EQ (right, std::vector<float> (512, -0.25f));
}

// Passing silence must leave the gain exactly where processing zeros leaves it, piece by piece, so
// the sound that follows is limited the same, to the bit.
TEST (SafetyLimiter, PassingSilenceRecoversTheGainAsProcessingZerosDoes)
{
    for (const int piece : { 1, 32, 77, 512 })
    {
        SCOPED_TRACE (piece);
        auto processed = limiterAfterBurst (3.0f), passed = processed;
        for (int done = 0; done < 48000; done += piece)
        {
            std::vector<float> left ((size_t) piece, 0.0f), right ((size_t) piece, 0.0f);
            processed.process (left.data(), right.data(), piece);
            passed.passSilence (piece);
            ASSERT_EQ (passed.getGain(), processed.getGain()) << "after " << done + piece << " samples";
        }
        EXPECT_EQ (passed.getGain(), 1.0f);
    }

    // Sound right after a short silence meets the same, still recovering gain.
    auto processed = limiterAfterBurst (3.0f), passed = processed;
    std::vector<float> zeros (100, 0.0f);
    processed.process (zeros.data(), zeros.data(), 100);
    passed.passSilence (100);
    std::vector<float> processedL (64, 0.9f), processedR (64, 0.9f);
    auto passedL = processedL, passedR = processedR;
    processed.process (processedL.data(), processedR.data(), 64);
    passed.process (passedL.data(), passedR.data(), 64);
    EXPECT_LT (processedL[0], 0.9f);
    EXPECT_EQ (passedL, processedL);
}

TEST (AbsolutePeak, IsTheLargestMagnitudeAndPassesNaNsOver)
{
    std::mt19937 random (3);
    std::uniform_real_distribution<float> uniform (-2.0f, 2.0f);
    std::vector<float> samples (1001);
    for (auto& x : samples)
        x = uniform (random);
    const float nan = std::numeric_limits<float>::quiet_NaN(), infinity = std::numeric_limits<float>::infinity();
    samples[17] = -nan;
    samples[400] = nan;
    samples[999] = -0.0f;

    for (const int count : { 0, 1, 3, 16, 401, 1001 })
    {
        float expected = 0.0f;
        for (int i = 0; i < count; ++i)
            expected = std::max (expected, std::abs (samples[(size_t) i]));
        EXPECT_EQ (absolutePeak (samples.data(), count), expected) << count;
    }

    samples[500] = -infinity;
    EXPECT_EQ (absolutePeak (samples.data(), 1001), infinity);
    const std::vector<float> negativeZeros (9, -0.0f);
    const float zeroPeak = absolutePeak (negativeZeros.data(), 9);
    EXPECT_EQ (zeroPeak, 0.0f);
    EXPECT_FALSE (std::signbit (zeroPeak));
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

// Passing silence must move a ramp in progress exactly as processing zeros moves it, so the sound
// that follows meets the same gains, to the bit.
TEST (MasterGain, PassingSilenceMovesTheRampAsProcessingZerosDoes)
{
    for (const int piece : { 1, 32, 100 })
    {
        SCOPED_TRACE (piece);
        MasterGain processed, passed;
        processed.prepare (48000.0, 0.2f);
        passed.prepare (48000.0, 0.2f);
        processed.setTarget (0.9f);
        passed.setTarget (0.9f);

        // Half way into the ramp, then past its end.
        for (int done = 0; done < 1500; done += piece)
        {
            std::vector<float> left ((size_t) piece, 0.0f), right ((size_t) piece, 0.0f);
            processed.process (left.data(), right.data(), piece);
            passed.passSilence (piece);
            ASSERT_EQ (passed.getCurrentValue(), processed.getCurrentValue()) << "after " << done + piece << " samples";
            if (done < 480 && done + piece >= 480)
            {
                std::vector<float> processedL (64, 1.0f), processedR (64, -1.0f);
                auto passedL = processedL, passedR = processedR;
                processed.process (processedL.data(), processedR.data(), 64);
                passed.process (passedL.data(), passedR.data(), 64);
                ASSERT_EQ (passedL, processedL);
                ASSERT_EQ (passedR, processedR);
            }
        }
        EXPECT_EQ (passed.getCurrentValue(), 0.9f);
    }
}
