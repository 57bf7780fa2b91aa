#include "fx/Flanger.h"
#include "fx/Phaser.h"
#include "params/ParamSpec.h"
#include "ModulationEffectRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <initializer_list>
#include <random>
#include <utility>
#include <vector>

namespace
{
using namespace modulationrig;

const Settings busyFlanger { { "fl_rate", 6.0f }, { "fl_depth", 1.0f }, { "fl_fb", -0.95f },
                             { "fl_delay", 10.0f }, { "fl_phase", 0.7f }, { "fl_mix", 0.8f } };
const Settings busyPhaser { { "ph_rate", 6.0f }, { "ph_depth", 1.0f }, { "ph_freq", 3000.0f }, { "ph_fb", 0.95f },
                            { "ph_phase", 0.7f }, { "ph_stages", 12.0f }, { "ph_mix", 0.8f } };

double softClip (double x)
{
    x = std::clamp (x, -3.0, 3.0);
    return x * (x * x + 27.0) / (9.0 * x * x + 27.0);
}
} // namespace

TEST (Flanger, MixZeroPassesTheInputBitForBit)
{
    for (const float feedback : { -0.95f, 0.95f })
        for (const float delay : { 0.1f, 10.0f })
            expectMixZeroIsTransparent<fx::Flanger> ({ { "fl_mix", 0.0f }, { "fl_fb", feedback }, { "fl_delay", delay },
                                                      { "fl_depth", 1.0f }, { "fl_rate", 10.0f } });
}

TEST (Flanger, BlocksAndResetDoNotLeakState)
{
    expectBlockSizeDoesNotMatter<fx::Flanger> (busyFlanger);
    expectResetStartsFromSilence<fx::Flanger> (busyFlanger);
}

// Depth 0 holds the delay at 0.15 of the setting: 72 samples for 10 ms at 48 kHz, tapped before
// the write, so echoes arrive every 73 samples, each scaled by the feedback. 2.5 ms gives every 19
// samples, and 0.1 ms the floor of one sample: every 2.
TEST (Flanger, FixedDelayEchoesScaleByMixAndFeedback)
{
    struct Case
    {
        float mix, feedback, delayMs;
        size_t period;
    };
    const Case cases[] = { { 1.0f, 0.0f, 10.0f, 73 },   { 0.5f, 0.95f, 10.0f, 73 }, { 1.0f, -0.95f, 10.0f, 73 },
                           { 0.3f, 0.5f, 10.0f, 73 },   { 1.0f, -0.95f, 2.5f, 19 }, { 0.5f, 0.9f, 0.1f, 2 } };
    for (const auto& c : cases)
    {
        Rig<fx::Flanger> rig (48000.0, { { "fl_depth", 0.0f }, { "fl_delay", c.delayMs }, { "fl_fb", c.feedback }, { "fl_mix", c.mix } });
        auto left = impulseAt (300, 0), right = impulseAt (300, 0);
        rig.process (left, right);
        for (const auto* out : { &left, &right })
        {
            Signal expected (300, 0.0f);
            expected[0] = 1.0f - 0.5f * c.mix;
            for (size_t echo = 1; echo * c.period < 300; ++echo)
                expected[c.period * echo] = 0.5f * c.mix * std::pow (c.feedback, (float) echo - 1.0f);
            for (size_t n = 0; n < 300; ++n)
                EXPECT_NEAR ((*out)[n], expected[n], 1e-5f) << "mix " << c.mix << ", feedback " << c.feedback << ", delay "
                                                              << c.delayMs << " ms, sample " << n;
        }
    }
}

// Without feedback a ramp reads back the delay of every sample: the wet half is the ramp n - 1 - d.
// The delay sweeps between 0.15 and 0.15 + 1.85 depth times the setting, never below one sample,
// and the right channel's LFO runs "Stereo" half cycles ahead.
TEST (Flanger, DelayFollowsTheSweepWithTheRightChannelOffsetByStereo)
{
    struct Case
    {
        float sampleRate, rate, depth, delayMs, stereo;
    };
    const Case cases[] = { { 48000.0f, 10.0f, 0.0f, 10.0f, 0.0f },  { 48000.0f, 10.0f, 0.0f, 0.1f, 0.0f },
                           { 22050.0f, 3.0f, 1.0f, 0.1f, 1.0f },    { 44100.0f, 5.0f, 0.5f, 2.0f, 0.5f },
                           { 48000.0f, 10.0f, 1.0f, 10.0f, 1.0f },  { 192000.0f, 10.0f, 1.0f, 10.0f, 0.25f } };
    for (const auto& c : cases)
    {
        const auto start = (size_t) (0.02f * c.sampleRate) + 8;
        const auto length = start + (size_t) (1.5f * c.sampleRate / c.rate);
        Rig<fx::Flanger> rig (c.sampleRate, { { "fl_rate", c.rate }, { "fl_depth", c.depth }, { "fl_delay", c.delayMs },
                                              { "fl_phase", c.stereo }, { "fl_fb", 0.0f }, { "fl_mix", 1.0f } });
        auto left = ramp (length), right = ramp (length);
        rig.process (left, right);

        const auto phases = lfoPhases (length, c.rate / c.sampleRate);
        const double base = c.delayMs * 0.001 * c.sampleRate;
        const auto expectedDelay = [&] (double phase)
        { return std::max (((0.5 * std::sin (twoPi * phase) + 0.5) * 1.85 * c.depth + 0.15) * base, 1.0); };
        for (size_t n = start; n < length; ++n)
        {
            const auto measured = [&] (const Signal& out) { return (double) n - 1.0 - (2.0 * out[n] - (double) n); };
            ASSERT_NEAR (measured (left), expectedDelay (phases[n]), 0.02) << c.sampleRate << " Hz, sample " << n;
            ASSERT_NEAR (measured (right), expectedDelay (phases[n] + 0.5 * c.stereo), 0.02) << c.sampleRate << " Hz, sample " << n;
        }
    }
}

TEST (Phaser, MixZeroPassesTheInputBitForBit)
{
    for (const float stages : { 2.0f, 12.0f })
        for (const float feedback : { -0.95f, 0.95f })
            for (const float freq : { 100.0f, 8000.0f })
                expectMixZeroIsTransparent<fx::Phaser> ({ { "ph_mix", 0.0f }, { "ph_stages", stages }, { "ph_fb", feedback },
                                                         { "ph_freq", freq }, { "ph_depth", 1.0f }, { "ph_rate", 10.0f } });
}

TEST (Phaser, BlocksAndResetDoNotLeakState)
{
    expectBlockSizeDoesNotMatter<fx::Phaser> (busyPhaser);
    expectResetStartsFromSilence<fx::Phaser> (busyPhaser);
}

// With the sweep and feedback off the effect is linear and time-invariant: a tone comes out scaled by
// the dry gain plus half the mix times the all-pass chain (a + z⁻¹)^n / (1 + a z⁻¹)^n. Two stages
// turn the phase by 180° at the corner, so there the wet half cancels the dry half.
TEST (Phaser, FixedCornerResponseMatchesTheAllpassChain)
{
    struct Case
    {
        float sampleRate;
        int stages;
        float freq, mix, toneHz;
    };
    const Case cases[] = { { 48000.0f, 2, 900.0f, 1.0f, 900.0f },    { 48000.0f, 2, 900.0f, 1.0f, 300.0f },
                           { 48000.0f, 4, 900.0f, 1.0f, 2000.0f },   { 44100.0f, 6, 2000.0f, 1.0f, 5000.0f },
                           { 96000.0f, 12, 500.0f, 0.5f, 1000.0f },  { 192000.0f, 3, 8000.0f, 0.7f, 12000.0f } };
    for (const auto& c : cases)
    {
        Rig<fx::Phaser> rig (c.sampleRate, { { "ph_depth", 0.0f }, { "ph_fb", 0.0f }, { "ph_freq", c.freq },
                                             { "ph_stages", (float) c.stages }, { "ph_mix", c.mix } });
        const auto settle = (size_t) c.sampleRate / 4, measure = (size_t) c.sampleRate; // whole cycles of the tone
        const double w = twoPi * c.toneHz / c.sampleRate;
        Signal left (settle + measure), right;
        for (size_t n = 0; n < left.size(); ++n)
            left[n] = 0.5f * (float) std::sin (w * (double) n);
        right = left;
        rig.process (left, right);

        std::complex<double> projection;
        for (size_t n = settle; n < left.size(); ++n)
            projection += (double) left[n] * std::polar (1.0, -w * (double) n);
        const double measuredGain = 2.0 * std::abs (projection) / (double) measure / 0.5;

        const double t = std::tan (0.5 * twoPi * c.freq / c.sampleRate), a = (t - 1.0) / (t + 1.0);
        const auto z1 = std::polar (1.0, -w);
        const auto allpass = (a + z1) / (1.0 + a * z1);
        const double expectedGain = std::abs ((1.0 - 0.5 * c.mix) + 0.5 * c.mix * std::pow (allpass, c.stages));
        EXPECT_NEAR (measuredGain, expectedGain, 2e-3) << c.sampleRate << " Hz, " << c.stages << " stages at " << c.freq
                                                       << " Hz, tone " << c.toneHz << " Hz";
        EXPECT_EQ (left, right);
    }
}

// The first sample of three stages' response to an impulse into silent stages is a³, which gives
// back the coefficient a and so the corner the LFO had set at that sample. The corner is
// freq · 2^(2 · depth · sin), held within 20 Hz and 0.45 of the sample rate.
TEST (Phaser, CornerFollowsTheLfoWithinItsLimits)
{
    struct Case
    {
        float sampleRate, rate, freq, depth, stereo;
        size_t impulseAt;
    };
    const Case cases[] = { { 48000.0f, 10.0f, 900.0f, 1.0f, 1.0f, 1200 },   { 48000.0f, 10.0f, 900.0f, 0.5f, 0.5f, 1200 },
                           { 48000.0f, 10.0f, 900.0f, 1.0f, 0.0f, 0 },      { 48000.0f, 10.0f, 900.0f, 1.0f, 0.3f, 777 },
                           { 22050.0f, 2.0f, 8000.0f, 1.0f, 1.0f, 2756 },   { 44100.0f, 4.0f, 8000.0f, 1.0f, 0.0f, 2756 },
                           // A centre below the knob's range, swept under 20 Hz.
                           { 192000.0f, 10.0f, 40.0f, 1.0f, 1.0f, 14400 } };
    for (const auto& c : cases)
    {
        Rig<fx::Phaser> rig (c.sampleRate, { { "ph_rate", c.rate }, { "ph_freq", c.freq }, { "ph_depth", c.depth },
                                             { "ph_phase", c.stereo }, { "ph_stages", 3.0f }, { "ph_fb", 0.0f }, { "ph_mix", 1.0f } });
        auto left = impulseAt (c.impulseAt + 1, c.impulseAt), right = left;
        rig.process (left, right);

        const auto phases = lfoPhases (c.impulseAt + 1, c.rate / c.sampleRate);
        const auto expectedCorner = [&] (double phase)
        { return std::clamp (c.freq * std::exp2 (2.0 * c.depth * std::sin (twoPi * phase)), 20.0, 0.45 * c.sampleRate); };
        const auto measuredCorner = [&] (const Signal& out)
        {
            const double a = std::cbrt (2.0 * out[c.impulseAt] - 1.0);
            return c.sampleRate / (0.5 * twoPi) * std::atan ((1.0 + a) / (1.0 - a));
        };
        const double expectedLeft = expectedCorner (phases[c.impulseAt]);
        const double expectedRight = expectedCorner (phases[c.impulseAt] + 0.5 * c.stereo);
        EXPECT_NEAR (measuredCorner (left), expectedLeft, 1e-3 * expectedLeft) << c.sampleRate << " Hz, left, freq " << c.freq;
        EXPECT_NEAR (measuredCorner (right), expectedRight, 1e-3 * expectedRight) << c.sampleRate << " Hz, right, freq " << c.freq;
    }
}

// At DC the all-pass chain passes u unchanged, so the loop settles where u = x + fb · S(u). The
// saturator holds the returned part within ±1: a loud input gains at most the feedback setting,
// where an unsaturated loop would multiply it by 1 / (1 - fb).
TEST (Phaser, FeedbackIsSaturated)
{
    const std::pair<float, float> inputAndFeedback[] = { { 100.0f, 0.95f }, { -100.0f, 0.95f }, { 1.0e4f, -0.95f },
                                                        { 2.0f, 0.9f },    { 0.01f, 0.5f },     { -0.3f, -0.95f } };
    for (const auto& [x, feedback] : inputAndFeedback)
    {
        Rig<fx::Phaser> rig (48000.0, { { "ph_depth", 0.0f }, { "ph_stages", 2.0f }, { "ph_fb", feedback }, { "ph_mix", 1.0f } });
        Signal left (20000, x), right (20000, x);
        rig.process (left, right);

        double u = x;
        for (int i = 0; i < 200; ++i)
            u = x + feedback * softClip (u);
        const double expected = 0.5 * u + 0.5 * x;
        EXPECT_NEAR (left.back(), expected, 1e-5 * std::abs (expected) + 1e-6) << x << " with feedback " << feedback;
        EXPECT_EQ (left, right);
    }
}

// Stages beyond the count are left alone, so a phaser cut from 12 to 2 stages and back releases
// what the upper stages held; reset clears them.
TEST (Phaser, StagesAboveTheCountKeepTheirStatesUntilReset)
{
    const auto playThenCut = [] (Rig<fx::Phaser>& rig)
    {
        auto left = whiteNoise (2000, 11), right = whiteNoise (2000, 12);
        rig.process (left, right);
        rig.params[(size_t) paramIndexOf ("ph_stages")] = 2.0f;
        Signal silentL (48000, 0.0f), silentR (48000, 0.0f);
        rig.process (silentL, silentR);
        EXPECT_EQ (silentL.back(), 0.0f) << "two stages have rung out";
        rig.params[(size_t) paramIndexOf ("ph_stages")] = 12.0f;
    };
    const Settings settings { { "ph_stages", 12.0f }, { "ph_depth", 0.0f }, { "ph_fb", 0.0f }, { "ph_mix", 1.0f } };
    Rig<fx::Phaser> kept (48000.0, settings), cleared (48000.0, settings);
    playThenCut (kept);
    playThenCut (cleared);
    cleared.effect.reset();

    Signal keptL (2000, 0.0f), keptR (2000, 0.0f), clearedL (2000, 0.0f), clearedR (2000, 0.0f);
    kept.process (keptL, keptR);
    cleared.process (clearedL, clearedR);
    double released = 0.0;
    for (const float y : keptL)
        released += std::abs (y);
    EXPECT_GT (released, 1e-3);
    EXPECT_EQ (clearedL, Signal (2000, 0.0f));
    EXPECT_EQ (clearedR, Signal (2000, 0.0f));
}
