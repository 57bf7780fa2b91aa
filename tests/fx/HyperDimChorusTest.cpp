#include "fx/Chorus.h"
#include "fx/HyperDim.h"
#include "params/ParamSpec.h"
#include "ModulationEffectRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <random>
#include <utility>
#include <vector>

namespace
{
using namespace modulationrig;

double sumOver (const Signal& s, size_t from, size_t to)
{
    double sum = 0.0;
    for (size_t n = from; n < to; ++n)
        sum += s[n];
    return sum;
}

double centroidOver (const Signal& s, size_t from, size_t to)
{
    double moment = 0.0;
    for (size_t n = from; n < to; ++n)
        moment += (double) n * s[n];
    return moment / sumOver (s, from, to);
}

const Settings busyHyperDim { { "hd_h_rate", 7.0f }, { "hd_h_detune", 1.0f }, { "hd_h_uni", 7.0f },
                              { "hd_h_mix", 0.8f },  { "hd_d_size", 1.0f },   { "hd_d_mix", 0.9f } };
const Settings busyChorus { { "ch_rate", 5.0f }, { "ch_depth", 1.0f }, { "ch_delay", 30.0f },
                            { "ch_fb", -0.9f },  { "ch_lpf", 800.0f }, { "ch_mix", 0.7f } };
} // namespace

TEST (HyperDim, BothMixesAtZeroPassTheInputBitForBit)
{
    for (const float unison : { 2.0f, 7.0f })
        for (const float size : { 0.0f, 1.0f })
            expectMixZeroIsTransparent<fx::HyperDim> ({ { "hd_h_mix", 0.0f }, { "hd_d_mix", 0.0f }, { "hd_h_uni", unison },
                                                       { "hd_h_detune", 1.0f }, { "hd_h_rate", 10.0f }, { "hd_d_size", size } });
}

TEST (HyperDim, BlocksAndResetDoNotLeakState)
{
    expectBlockSizeDoesNotMatter<fx::HyperDim> (busyHyperDim);
    expectResetStartsFromSilence<fx::HyperDim> (busyHyperDim);
}

TEST (HyperDim, DimensionAtMixZeroAddsNothing)
{
    // Size acts on the Dimension stage only: with Dimension off it cannot change the result.
    for (const float dimMix : { 0.0f, 0.001f })
    {
        Signal outputs[2][2];
        for (const int size : { 0, 1 })
        {
            Rig<fx::HyperDim> rig (48000.0, { { "hd_h_mix", 0.6f }, { "hd_d_mix", dimMix }, { "hd_d_size", (float) size } });
            outputs[size][0] = whiteNoise (6000, 9);
            outputs[size][1] = whiteNoise (6000, 10);
            rig.process (outputs[size][0], outputs[size][1]);
        }
        EXPECT_EQ (outputs[0][0], outputs[1][0]) << dimMix;
        EXPECT_EQ (outputs[0][1], outputs[1][1]) << dimMix;
        EXPECT_NE (outputs[0][0], whiteNoise (6000, 9)) << "Hyper should still act";
    }
}

// Without detune every voice sits at the 14 ms centre, so the fan of voices sums to each side's own
// input plus a quarter of the other, whatever the voice count.
TEST (HyperDim, UndetunedVoicesSumToEachSidePlusAQuarterOfTheOther)
{
    for (const double sampleRate : { 44100.0, 48000.0 })
        for (int voices = 2; voices <= 7; ++voices)
            for (const bool fromLeft : { true, false })
            {
                Rig<fx::HyperDim> rig (sampleRate, { { "hd_h_detune", 0.0f }, { "hd_h_uni", (float) voices },
                                                     { "hd_h_mix", 1.0f }, { "hd_d_mix", 0.0f } });
                auto left = fromLeft ? impulseAt (2000, 0) : Signal (2000, 0.0f);
                auto right = fromLeft ? Signal (2000, 0.0f) : impulseAt (2000, 0);
                rig.process (left, right);

                const auto& same = fromLeft ? left : right;
                const auto& other = fromLeft ? right : left;
                const auto centre = (size_t) (0.014 * sampleRate);
                const auto context = testing::Message() << sampleRate << " Hz, " << voices << " voices, from "
                                                        << (fromLeft ? "left" : "right");
                EXPECT_EQ (same[0], 0.0f) << context << ": at full mix the dry signal is gone";
                EXPECT_NEAR (sumOver (same, centre - 4, centre + 6), 1.0, 1e-5) << context;
                EXPECT_NEAR (sumOver (other, centre - 4, centre + 6), 0.25, 1e-5) << context;
                EXPECT_NEAR (sumOver (same, 0, 2000) + sumOver (other, 0, 2000), 1.25, 1e-5) << context;
            }
}

// With two voices, voice 0 (LFO at 0.917 of the rate) is fully left and voice 1 (at the rate, half a
// cycle on) fully right. A ramp into the left input reads back each voice's delay: the left output
// is the left ramp through voice 0, the right output a quarter of it through voice 1. Each voice's
// delay follows its own sine, smoothly across the wraps of its LFO.
TEST (HyperDim, TwoVoicesSweepHardLeftAndHardRightWithoutJumps)
{
    const float sampleRate = 48000.0f, rate = 10.0f;
    const size_t length = 15000;
    Rig<fx::HyperDim> rig (sampleRate, { { "hd_h_rate", rate }, { "hd_h_detune", 1.0f }, { "hd_h_uni", 2.0f },
                                         { "hd_h_mix", 1.0f }, { "hd_d_mix", 0.0f } });
    auto left = ramp (length);
    Signal right (length, 0.0f);
    rig.process (left, right);

    const float depth = 0.009f * sampleRate, centre = 0.014f * sampleRate;
    const auto voice0 = lfoPhases (length, rate / sampleRate * 0.917f);
    const auto voice1 = lfoPhases (length, rate / sampleRate);
    const auto leftDelay = [&] (size_t n) { return (double) n - left[n]; };
    const auto rightDelay = [&] (size_t n) { return (double) n - 4.0 * right[n]; };

    // No faster than the steepest slope of a sine of this depth and rate, wraps included.
    const double steepest = twoPi * rate * 0.917 / sampleRate * depth;
    double largestStep = 0.0;
    for (size_t n = 1201; n < length; ++n)
        largestStep = std::max (largestStep, std::abs (leftDelay (n) - leftDelay (n - 1)));
    EXPECT_LT (largestStep, steepest + 0.01);

    for (size_t n = 1200; n < length; ++n)
    {
        ASSERT_NEAR (leftDelay (n), std::sin (twoPi * voice0[n]) * depth + centre, 0.05) << n;
        ASSERT_NEAR (rightDelay (n), std::sin (twoPi * (voice1[n] + 0.5)) * depth + centre, 0.05) << n;
    }
}

// An impulse on one side reaches both outputs through the Dimension's four taps: from the own side
// +0.5 at the centre delay l, from the other side -0.35 at l and +0.5 at 1.7 l. The 200 Hz
// high-pass has taken (1 - c)^k of each pulse k samples after it arrived.
TEST (HyperDim, DimensionCrossFeedsEachSideWithItsDelays)
{
    const double sampleRate = 192000.0;
    const double near = 0.003 * sampleRate, far = 1.7 * near; // size 0
    const double keep = std::exp (-twoPi * 200.0 / sampleRate); // per sample, of a pulse through the high-pass
    struct Case
    {
        bool fromLeft;
        double leftNear, rightNear, leftFar, rightFar;
    };
    const Case cases[] = { { true, 0.5, -0.35, 0.0, 0.5 }, { false, -0.35, 0.5, 0.5, 0.0 } };
    for (const auto& c : cases)
    {
        Rig<fx::HyperDim> rig (sampleRate, { { "hd_h_mix", 0.0f }, { "hd_d_mix", 1.0f }, { "hd_d_size", 0.0f } });
        auto left = c.fromLeft ? impulseAt (1200, 0) : Signal (1200, 0.0f);
        auto right = c.fromLeft ? Signal (1200, 0.0f) : impulseAt (1200, 0);
        rig.process (left, right);

        const auto expectPulse = [&] (const Signal& out, double at, double gain, const char* what)
        {
            const auto from = (size_t) at - 3, to = (size_t) at + 5;
            EXPECT_NEAR (sumOver (out, from, to), gain * std::pow (keep, (double) to - at), 0.02)
                << (c.fromLeft ? "from left: " : "from right: ") << what;
        };
        expectPulse (left, near, c.leftNear, "left near");
        expectPulse (right, near, c.rightNear, "right near");
        expectPulse (left, far, c.leftFar, "left far");
        expectPulse (right, far, c.rightFar, "right far");
        EXPECT_EQ ((c.fromLeft ? left : right)[0], 1.0f) << "the dry signal passes untouched";
    }
}

TEST (HyperDim, DimensionWetPathCarriesNoDc)
{
    Rig<fx::HyperDim> rig (48000.0, { { "hd_h_mix", 0.0f }, { "hd_d_mix", 1.0f }, { "hd_d_size", 1.0f } });
    Signal left (48000, 1.0f), right (48000, 0.0f);
    rig.process (left, right);
    // Unfiltered, the taps would settle at 1.5 on the left and 0.15 on the right.
    EXPECT_NEAR (left.back(), 1.0f, 1e-4f);
    EXPECT_NEAR (right.back(), 0.0f, 1e-4f);
}

TEST (Chorus, MixZeroPassesTheInputBitForBit)
{
    for (const float feedback : { -0.9f, 0.9f })
        for (const float delay : { 1.0f, 30.0f })
            expectMixZeroIsTransparent<fx::Chorus> ({ { "ch_mix", 0.0f }, { "ch_fb", feedback }, { "ch_delay", delay },
                                                     { "ch_depth", 1.0f }, { "ch_rate", 8.0f } });
}

TEST (Chorus, BlocksAndResetDoNotLeakState)
{
    expectBlockSizeDoesNotMatter<fx::Chorus> (busyChorus);
    expectResetStartsFromSilence<fx::Chorus> (busyChorus);
}

// With no depth both voices sit at the set delay, tapped before the write: one sample more. The
// wet half then passes the one-pole low-pass, whose first response sample is c.
TEST (Chorus, MixGivesHalfOfItToTheWetPath)
{
    struct Case
    {
        float mix, delayMs;
        size_t arrival;
    };
    const Case cases[] = { { 1.0f, 1.0f, 49 }, { 0.4f, 1.0f, 49 }, { 1.0f, 2.0f, 97 },
                           // A delay of zero still keeps the tap at one sample.
                           { 1.0f, 0.0f, 2 } };
    for (const auto& c : cases)
    {
        Rig<fx::Chorus> rig (48000.0, { { "ch_mix", c.mix }, { "ch_depth", 0.0f }, { "ch_delay", c.delayMs },
                                        { "ch_fb", 0.0f }, { "ch_lpf", 20000.0f } });
        auto left = impulseAt (2000, 0), right = impulseAt (2000, 0);
        rig.process (left, right);

        const double c1 = 1.0 - std::exp (-twoPi * 20000.0 / 48000.0);
        for (const auto* out : { &left, &right })
        {
            const auto& y = *out;
            EXPECT_FLOAT_EQ (y[0], 1.0f - 0.5f * c.mix) << c.mix;
            EXPECT_NEAR (sumOver (y, 1, c.arrival), 0.0, 1e-5) << c.mix;
            EXPECT_NEAR (y[c.arrival], 0.5 * c.mix * c1, 1e-6) << c.mix << " " << c.delayMs;
            EXPECT_NEAR (sumOver (y, 1, 2000), 0.5 * c.mix, 1e-5) << c.mix << " " << c.delayMs;
        }
    }
}

// Each pass round the loop multiplies the echo by the feedback, keeping its sign; the echoes of a
// 2 ms delay come every 97 samples, those of 1 ms every 49.
TEST (Chorus, FeedbackScalesEachRecirculationWithItsSign)
{
    for (const auto& [delayMs, period] : { std::pair { 2.0f, 97 }, std::pair { 1.0f, 49 } })
        for (const float feedback : { -0.9f, -0.5f, 0.5f, 0.9f })
        {
            Rig<fx::Chorus> rig (48000.0, { { "ch_mix", 1.0f }, { "ch_depth", 0.0f }, { "ch_delay", delayMs },
                                            { "ch_fb", feedback }, { "ch_lpf", 20000.0f } });
            auto left = impulseAt (1000, 0), right = Signal (1000, 0.0f);
            rig.process (left, right);
            for (int echo = 1; echo <= 3; ++echo)
            {
                const size_t at = (size_t) (period * echo);
                EXPECT_NEAR (sumOver (left, at - 4, at + 8), 0.5 * std::pow (feedback, echo - 1), 1e-4)
                    << delayMs << " ms, feedback " << feedback << ", echo " << echo;
            }
            EXPECT_EQ (sumOver (right, 0, 1000), 0.0);
        }
}

// Delay 1 ms and depth 1: the two voices, half a cycle apart, swing 0.8 ms either side of 1 ms
// (48 ± 38.4 samples, plus the sample of tapping before the write). At a quarter cycle the voices
// sit at both extremes; at a zero crossing together at the centre. The right channel runs a quarter
// cycle ahead, so at the start it is at the extremes while the left is at the centre, and a quarter
// cycle later the other way round.
TEST (Chorus, DepthSwingsTheVoicesAroundTheDelayWithTheRightAQuarterAhead)
{
    const double sampleRate = 48000.0;
    const double pole = std::exp (-twoPi * 20000.0 / sampleRate), lowPassLag = pole / (1.0 - pole);
    const size_t quarterCycle = 12000; // at 1 Hz
    struct Pulse
    {
        double afterImpulse;
        int voices;
    };
    struct Case
    {
        size_t impulseAt;
        bool left;
        std::vector<Pulse> pulses;
    };
    const Case cases[] = { { 0, true, { { 49.0, 2 } } },
                           { 0, false, { { 10.6, 1 }, { 87.4, 1 } } },
                           { quarterCycle, true, { { 10.6, 1 }, { 87.4, 1 } } },
                           { quarterCycle, false, { { 49.0, 2 } } } };
    for (const auto& c : cases)
    {
        Rig<fx::Chorus> rig (sampleRate, { { "ch_rate", 1.0f }, { "ch_depth", 1.0f }, { "ch_delay", 1.0f },
                                           { "ch_fb", 0.0f }, { "ch_lpf", 20000.0f }, { "ch_mix", 1.0f } });
        auto left = impulseAt (c.impulseAt + 200, c.impulseAt), right = left;
        rig.process (left, right);
        const auto& out = c.left ? left : right;
        const auto context = testing::Message() << "impulse at " << c.impulseAt << (c.left ? ", left" : ", right");

        double inPulses = 0.0;
        for (const auto& pulse : c.pulses)
        {
            const double at = (double) c.impulseAt + pulse.afterImpulse;
            const auto from = (size_t) at - 5, to = (size_t) at + 7;
            EXPECT_NEAR (sumOver (out, from, to), 0.25 * pulse.voices, 0.005) << context << ", pulse at " << at;
            EXPECT_NEAR (centroidOver (out, from, to), at + lowPassLag, 0.05) << context << ", pulse at " << at;
            inPulses += sumOver (out, from, to);
        }
        EXPECT_NEAR (sumOver (out, c.impulseAt + 1, out.size()), inPulses, 1e-4) << context << ": wet signal outside the voices";
    }
}
