/*
 * Tests fx::Delay against independent models. Ramps read back the delay applied to each sample,
 * impulses time the echoes, and DFTs checked against one-pole formulas measure the filtered
 * feedback path. A double-precision reference recomputes short delays sample by sample. The
 * DelayEffect fixture owns a parameter array filled by id through paramIndexOf and a tempo,
 * wrapped into an EffectContext on every run. Its defaults are effect on, stereo mode, free time,
 * no feedback, 20 Hz to 20 kHz filters and full mix. prepare must come before run, because
 * samples() and the reference filters use the rate it stores.
 */
#include "fx/Delay.h"
#include "params/ParamSpec.h"
#include "TimeEffectSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <random>
#include <vector>

namespace
{
constexpr double pi = 3.141592653589793;

using namespace timesignals;

// A fixed seed makes the noise repeatable. Both sides draw from one generator, so they differ from
// each other.
Stereo noise (int length, unsigned seed, float amplitude = 1.0f)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> uniform (-amplitude, amplitude);
    auto s = silence (length);
    for (size_t i = 0; i < s.left.size(); ++i)
    {
        s.left[i] = uniform (random);
        s.right[i] = uniform (random);
    }
    return s;
}

// A linear ramp x[n] = n on both sides. The cubic tap reproduces a line exactly, so with mix 1
// and no feedback the output x[n] + x[n - d] tells the delay d of every sample: d = 2n - y[n].
Stereo ramp (int length)
{
    auto s = silence (length);
    for (size_t i = 0; i < s.left.size(); ++i)
        s.left[i] = s.right[i] = (float) i;
    return s;
}

// For example, with a delay of 481 at n = 1000, y = 1000 + 519 = 1519 and 2000 - 1519 = 481.
double delayFromRamp (const std::vector<float>& output, int n)
{
    return 2.0 * n - (double) output[(size_t) n];
}

// Corner coefficient of a one-pole filter, computed independently of the effect's code.
double onePole (double frequency, double sampleRate)
{
    // The corner is clamped to between 5 Hz and 0.49 of the rate. For example, 1 kHz at 48 kHz
    // gives 1 - e^(-0.1309), about 0.123.
    return 1.0 - std::exp (-2.0 * pi * std::clamp (frequency, 5.0, 0.49 * sampleRate) / sampleRate);
}

std::complex<double> onePoleLowPass (double c, double w)
{
    // Frequency response c / (1 - (1 - c)·e^(-jw)) of y += (x - y)·c, which is 1 at w = 0.
    return c / (1.0 - (1.0 - c) * std::polar (1.0, -w));
}

// The feedback path: a one-pole high-pass, then a one-pole low-pass, then the feedback gain.
std::complex<double> feedbackResponse (double hp, double lp, double feedback, double frequency, double sampleRate)
{
    const double w = 2.0 * pi * frequency / sampleRate;
    // The high-pass is taken as one minus a one-pole low-pass, matching the echo - high
    // subtraction in the sample-by-sample reference below.
    return feedback * (1.0 - onePoleLowPass (onePole (hp, sampleRate), w)) * onePoleLowPass (onePole (lp, sampleRate), w);
}

// A single-frequency DFT at any frequency, not tied to bins, used to read the spectrum of one
// repeat.
std::complex<double> dft (const float* x, int length, double frequency, double sampleRate)
{
    std::complex<double> sum;
    for (int n = 0; n < length; ++n)
        sum += (double) x[n] * std::polar (1.0, -2.0 * pi * frequency * n / sampleRate);
    return sum;
}

double energy (const std::vector<float>& x, int begin, int end)
{
    double sum = 0.0;
    for (int n = begin; n < end; ++n)
        sum += (double) x[(size_t) n] * x[(size_t) n];
    return sum;
}

class DelayEffect : public ::testing::Test
{
protected:
    DelayEffect()
    {
        set ("dl_on", 1.0f);
        set ("dl_mode", 0.0f);
        set ("dl_sync", 0.0f);
        set ("dl_fb", 0.0f);
        set ("dl_hp", 20.0f);
        set ("dl_lp", 20000.0f);
        set ("dl_mix", 1.0f);
    }

    void set (const char* id, float value) { params[(size_t) paramIndexOf (id)] = value; }

    void setTime (float ms)
    {
        set ("dl_time_l", ms);
        set ("dl_time_r", ms);
    }

    void prepare (double rate)
    {
        sampleRate = rate;
        delay.prepare (rate);
    }

    // Processes a section of the signal, in blocks of the given size.
    void run (Stereo& s, int begin, int end, int blockSize = 512)
    {
        // The context is rebuilt on each run, so parameter or tempo changes made between runs take
        // effect.
        const fx::EffectContext context { params.data(), tempo };
        for (int n = begin; n < end; n += blockSize)
        {
            // The last block may be shorter, for example 2000 samples in 512-sample blocks ends
            // with 464.
            const int count = std::min (blockSize, end - n);
            delay.process (s.left.data() + n, s.right.data() + n, count, context);
        }
    }

    void run (Stereo& s) { run (s, 0, (int) s.left.size()); }

    // For example, 0.2 s at 44.1 kHz rounds to 8820 samples.
    int samples (double seconds) const { return (int) std::lround (seconds * sampleRate); }

    std::array<float, numParams> params = paramDefaults();
    double tempo = 120.0;
    double sampleRate = 48000.0;
    fx::Delay delay;
};
} // namespace

TEST_F (DelayEffect, MixAddsTheScaledEchoToTheUnchangedDry)
{
    prepare (48000.0);
    setTime (10.0f);
    for (const float mix : { 0.0f, 0.3f, 1.0f })
    {
        SCOPED_TRACE (mix);
        set ("dl_mix", mix);
        delay.reset();
        auto s = impulse (2000, 1.0f, -0.5f);
        run (s);
        for (int n = 0; n < 2000; ++n)
        {
            // 10 ms at 48 kHz is 480 samples, so the echo lands at 481. The right impulse of -0.5
            // echoes at -0.5 · mix.
            const float expectedLeft = n == 0 ? 1.0f : (n == 481 ? mix : 0.0f);
            ASSERT_FLOAT_EQ (s.left[(size_t) n], expectedLeft) << n;
            ASSERT_FLOAT_EQ (s.right[(size_t) n], -0.5f * expectedLeft) << n;
        }
    }
}

TEST_F (DelayEffect, MixZeroPassesTheInputBitForBit)
{
    struct Case
    {
        float mode, sync, feedback;
    };
    // 7.3 ms at 44.1 kHz is about 321.9 samples, a fractional delay, yet mix 0 must still return
    // the input exactly, with feedback and in both modes.
    const Case cases[] = { { 0, 0, 0.0f }, { 0, 1, 0.98f }, { 1, 0, 0.5f }, { 1, 1, 0.98f } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "mode " << c.mode << " sync " << c.sync << " feedback " << c.feedback);
        prepare (44100.0);
        set ("dl_mode", c.mode);
        set ("dl_sync", c.sync);
        set ("dl_fb", c.feedback);
        set ("dl_mix", 0.0f);
        setTime (7.3f);
        const auto input = noise (30000, 7);
        auto s = input;
        run (s);
        EXPECT_EQ (s.left, input.left);
        EXPECT_EQ (s.right, input.right);
    }
}

TEST_F (DelayEffect, EchoArrivesOneSampleAfterTheSetTime)
{
    struct Case
    {
        double rate;
        float ms;
        int delaySamples;
    };
    // The last case, 3 s at 192 kHz, is 576000 samples.
    const Case cases[] = { { 22050.0, 20.0f, 441 }, { 44100.0, 100.0f, 4410 }, { 48000.0, 10.0f, 480 },
                           { 96000.0, 1.0f, 96 },   { 192000.0, 3000.0f, 576000 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.rate << " Hz, " << c.ms << " ms");
        prepare (c.rate);
        setTime (c.ms);
        auto s = impulse (c.delaySamples + 100, 0.0f, 0.0f);
        s.left[10] = 1.0f;
        s.right[10] = 1.0f;
        run (s);
        // The impulse sits at sample 10, so its echo is expected at 10 + delay + 1.
        const int echo = 10 + c.delaySamples + 1;
        for (int n = 11; n < (int) s.left.size(); ++n)
        {
            ASSERT_EQ (s.left[(size_t) n], n == echo ? 1.0f : 0.0f) << n;
            ASSERT_EQ (s.right[(size_t) n], n == echo ? 1.0f : 0.0f) << n;
        }
    }
}

TEST_F (DelayEffect, SyncedTimesFollowTheTempoUpToThreePointOneSeconds)
{
    struct Case
    {
        double tempo;
        float divisionLeft, divisionRight;
        double rate;
        double msLeft, msRight;
    };
    // Each expected delay is ms · rate / 1000, clamped to between 1 sample and 3.1 s, plus one.
    // Tempo 0 counts as 1 bpm.
    const Case cases[] = {
        { 120.0, 10, 8, 48000.0, 500.0, 375.0 },                         // "1/4" and "1/8 D"
        { 90.0, 6, 7, 96000.0, 60000.0 / 90.0 / 3.0, 60000.0 / 90.0 / 2.0 }, // "1/8 T" and "1/8"
        { 140.0, 0, 4, 22050.0, 60000.0 / 140.0 / 12.0, 60000.0 / 140.0 / 4.0 }, // "1/32 T" and "1/16"
        { 60.0, 17, 16, 44100.0, 3100.0, 3100.0 },                       // "1/1 D" (6 s) and "1/1" (4 s) are limited
        { 0.0, 10, 0, 48000.0, 3100.0, 3100.0 },                         // tempo 0 counts as 1: 60 s and 5 s
        { 120.0, 17.9f, 16.2f, 48000.0, 3000.0, 2000.0 },                // divisions truncate to "1/1 D" and "1/1"
        { 1.0e7, 0, 1, 48000.0, 0.0, 0.0 },                              // far below a sample: raised to one
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.tempo << " bpm, divisions " << c.divisionLeft << "/" << c.divisionRight
                                         << ", " << c.rate << " Hz");
        prepare (c.rate);
        tempo = c.tempo;
        set ("dl_sync", 1.0f);
        set ("dl_div_l", c.divisionLeft);
        set ("dl_div_r", c.divisionRight);
        auto s = ramp (samples (3.2));
        run (s);
        // For example, 500 ms at 48 kHz gives 24000 + 1. A 6 s division at 44.1 kHz clamps to
        // 136710 + 1.
        const auto expected = [&] (double ms) { return std::clamp (ms * 0.001 * c.rate, 1.0, 3.1 * c.rate) + 1.0; };
        const double left = expected (c.msLeft), right = expected (c.msRight);
        // The probe sits ten samples past the delay, so the echoed ramp value already exists.
        EXPECT_NEAR (delayFromRamp (s.left, (int) left + 10), left, 0.05);
        EXPECT_NEAR (delayFromRamp (s.right, (int) right + 10), right, 0.05);
    }
}

TEST_F (DelayEffect, TimeChangeGlidesWithAFiftyMillisecondTimeConstant)
{
    for (const double rate : { 44100.0, 192000.0 })
    {
        SCOPED_TRACE (rate);
        prepare (rate);
        setTime (1000.0f);
        // The time changes at 3.1 s. The input ramp stops a second later, and one impulse ten
        // samples after that probes the settled delay.
        const int change = samples (3.1);
        const int inputEnd = change + samples (1.0);
        const int probe = inputEnd + 10;
        auto s = ramp (probe + samples (3.1));
        std::fill (s.left.begin() + inputEnd, s.left.end(), 0.0f);
        std::fill (s.right.begin() + inputEnd, s.right.end(), 0.0f);
        s.left[(size_t) probe] = s.right[(size_t) probe] = 1.0f;

        // The first block after a reset starts at its time without gliding.
        run (s, 0, change);
        // At 1.05 s the delay reads rate + 1 samples, the 1000 ms set before the first run.
        EXPECT_NEAR (delayFromRamp (s.left, samples (1.05)), rate + 1.0, 0.1);

        setTime (3000.0f);
        run (s, change, (int) s.left.size());
        const double from = rate + 1.0, to = 3.0 * rate + 1.0;
        for (const double seconds : { 0.0125, 0.05, 0.15 })
        {
            const int n = samples (seconds);
            // The gap to the new time decays as e^(-(n+1)/(0.05·rate)). At 44.1 kHz and n = 2205
            // (50 ms), it is 2 s · e^(-1.0005). The tolerance is 0.2% of the 2 s jump.
            const double expected = to + (from - to) * std::exp (-(n + 1) / (0.05 * rate));
            EXPECT_NEAR (delayFromRamp (s.left, change + n), expected, 0.002 * (to - from)) << seconds;
            EXPECT_NEAR (delayFromRamp (s.right, change + n), expected, 0.002 * (to - from)) << seconds;
        }

        // Twenty time constants on, the glide has arrived exactly: an impulse echoes on one sample.
        const int echo = probe + (int) to;
        EXPECT_FLOAT_EQ (s.left[(size_t) echo], 1.0f);
        EXPECT_EQ (s.left[(size_t) echo - 1], 0.0f);
        EXPECT_EQ (s.left[(size_t) echo + 1], 0.0f);
    }
}

TEST_F (DelayEffect, FeedbackPathFiltersEachRepeat)
{
    struct Case
    {
        double rate;
        float hp, lp;
    };
    const Case cases[] = { { 48000.0, 100.0f, 10000.0f }, { 48000.0, 2000.0f, 500.0f }, { 96000.0, 20.0f, 20000.0f },
                           { 44100.0, 500.0f, 3000.0f } };
    const float feedback = 0.5f;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.rate << " Hz, HPF " << c.hp << ", LPF " << c.lp);
        prepare (c.rate);
        set ("dl_hp", c.hp);
        set ("dl_lp", c.lp);
        set ("dl_fb", feedback);
        setTime (200.0f);
        // One repeat period is the 200 ms time plus one sample, 9601 samples at 48 kHz.
        const int period = samples (0.2) + 1;
        auto s = impulse (3 * period);
        run (s);

        // The first repeat is the unfiltered echo; the second has passed the feedback path once.
        EXPECT_EQ (s.left[(size_t) period], 1.0f);
        const float* second = s.left.data() + 2 * period;
        for (const double f : { 30.0, 200.0, 1000.0, 5000.0, 15000.0 })
        {
            const double expected = std::abs (feedbackResponse (c.hp, c.lp, feedback, f, c.rate));
            // The whole second period is the impulse response of one pass through the feedback
            // path, so its DFT magnitude must match that path's response. The tolerance is 0.002
            // plus 1%.
            EXPECT_NEAR (std::abs (dft (second, period, f, c.rate)), expected, 0.002 + 0.01 * expected) << f << " Hz";
        }
    }
}

// Times shorter than a block, with feedback, in both modes: the output is the algorithm worked one
// sample at a time, here in double precision on whole-sample delays that need no interpolation. A
// time below one sample acts as one.
TEST_F (DelayEffect, ShortTimesWithFeedbackFollowTheAlgorithmSampleBySample)
{
    struct Case
    {
        float msL, msR, mode;
        int delayL, delayR;
    };
    // At 48 kHz, 1 ms is 48 samples and 0.0625 ms is 3. 0.01 ms is 0.48 samples and acts as one.
    const Case cases[] = { { 1.0f, 0.5f, 0.0f, 48, 24 }, { 0.5f, 1.0f, 1.0f, 24, 48 }, { 0.0625f, 0.01f, 0.0f, 3, 1 },
                           { 0.01f, 0.0625f, 1.0f, 1, 3 } };
    const float feedback = 0.9f, hp = 200.0f, lp = 5000.0f, mix = 0.7f;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.msL << " / " << c.msR << " ms, mode " << c.mode);
        prepare (48000.0);
        set ("dl_time_l", c.msL);
        set ("dl_time_r", c.msR);
        set ("dl_mode", c.mode);
        set ("dl_fb", feedback);
        set ("dl_hp", hp);
        set ("dl_lp", lp);
        set ("dl_mix", mix);
        const auto input = noise (4800, 21, 0.5f);
        auto s = input;
        run (s);

        const double cHigh = onePole (hp, sampleRate), cLow = onePole (lp, sampleRate);
        std::vector<double> lineL (input.left.size()), lineR (input.left.size());
        // Filter states, one high-pass and one low-pass per side, mirroring each feedback path.
        double highL = 0.0, highR = 0.0, lowL = 0.0, lowR = 0.0;
        for (size_t n = 0; n < input.left.size(); ++n)
        {
            // Read before the write: one sample longer than the set time.
            const double echoL = n > (size_t) c.delayL ? lineL[n - (size_t) c.delayL - 1] : 0.0;
            const double echoR = n > (size_t) c.delayR ? lineR[n - (size_t) c.delayR - 1] : 0.0;
            highL += (echoL - highL) * cHigh;
            lowL += ((echoL - highL) - lowL) * cLow;
            highR += (echoR - highR) * cHigh;
            lowR += ((echoR - highR) - lowR) * cLow;
            const double xL = input.left[n], xR = input.right[n];
            // In mode 1 the left line takes the mono half-sum plus the right's filtered feedback,
            // and the right line takes only the left's feedback. This cross-feed makes repeats
            // alternate sides.
            lineL[n] = c.mode == 0.0f ? xL + feedback * lowL : 0.5 * (xL + xR) + feedback * lowR;
            lineR[n] = c.mode == 0.0f ? xR + feedback * lowR : feedback * lowL;
            ASSERT_NEAR (s.left[n], xL + mix * echoL, 1e-5) << n;
            ASSERT_NEAR (s.right[n], xR + mix * echoR, 1e-5) << n;
        }
    }
}

TEST_F (DelayEffect, FeedbackNearOneRingsLongWithoutGrowing)
{
    prepare (48000.0);
    set ("dl_fb", 0.98f);
    setTime (100.0f);
    // 4801 samples per repeat. The 3000-sample burst with 10 ms fades fits inside it, so
    // successive repeats do not overlap.
    const int period = samples (0.1) + 1;
    const int repeats = 100;
    const double frequency = 1000.0;

    // A 1 kHz burst with soft edges, shorter than the delay, so the repeats do not overlap.
    auto s = silence ((repeats + 1) * period);
    const int burst = 3000, fade = 480;
    for (int n = 0; n < burst; ++n)
    {
        const double edge = std::min ({ 1.0, (double) n / fade, (double) (burst - 1 - n) / fade });
        s.left[(size_t) n] = s.right[(size_t) n] = (float) (edge * std::sin (2.0 * pi * frequency * n / sampleRate));
    }
    run (s);

    // Each repeat's amplitude, from the steady middle of its burst (20 whole periods).
    const auto amplitude = [&] (int repeat) {
        // 1000 samples into each repeat skips the fade-in. 960 samples is exactly 20 cycles of 1
        // kHz at 48 kHz, and √2 times the RMS is the peak.
        const int begin = repeat * period + 1000;
        return std::sqrt (2.0 * energy (s.left, begin, begin + 960) / 960.0);
    };
    // The loop gain at 1 kHz comes from the default 20 Hz and 20 kHz filters and 0.98 feedback,
    // and must stay under 1 to decay.
    const double loopGain = std::abs (feedbackResponse (20.0, 20000.0, 0.98, frequency, sampleRate));
    ASSERT_LT (loopGain, 1.0);
    EXPECT_NEAR (amplitude (1), 1.0, 0.01);
    for (int repeat = 2; repeat <= repeats; ++repeat)
        ASSERT_NEAR (amplitude (repeat) / amplitude (repeat - 1), loopGain, 0.002) << repeat;
    // Ten seconds on, the echo is still at the level the loop gain predicts (about -18 dB).
    EXPECT_NEAR (amplitude (repeats), std::pow (loopGain, repeats - 1), 0.05 * std::pow (loopGain, repeats - 1));
}

TEST_F (DelayEffect, PingPongBouncesBetweenTheSides)
{
    struct Case
    {
        float mode;
        float inLeft, inRight;
        const char* sides; // the side of each of the first three repeats
        float firstEcho;
    };
    // In mode 1 the half-sum enters on the left, so one-sided input of 1 gives a first echo of 0.5
    // on the left whichever side it came in.
    const Case cases[] = {
        { 0, 1.0f, 0.0f, "LLL", 1.0f }, { 0, 0.0f, 1.0f, "RRR", 1.0f },
        { 1, 1.0f, 0.0f, "LRL", 0.5f }, // the mono sum enters on the left
        { 1, 0.0f, 1.0f, "LRL", 0.5f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "mode " << c.mode << ", input " << c.inLeft << "/" << c.inRight);
        prepare (48000.0);
        set ("dl_mode", c.mode);
        set ("dl_fb", 0.9f);
        setTime (50.0f);
        // At 48 kHz that is 2401 samples, and each window below spans one period from repeat ·
        // period.
        const int period = samples (0.05) + 1;
        auto s = impulse (4 * period, c.inLeft, c.inRight);
        run (s);
        for (int repeat = 1; repeat <= 3; ++repeat)
        {
            const bool onLeft = c.sides[repeat - 1] == 'L';
            const auto& loud = onLeft ? s.left : s.right;
            const auto& quiet = onLeft ? s.right : s.left;
            const double loudEnergy = energy (loud, repeat * period, (repeat + 1) * period);
            EXPECT_GT (loudEnergy, 1.0e-3) << repeat;
            // Only the far end of the previous repeat's filter tail may reach into the other side.
            EXPECT_LT (energy (quiet, repeat * period, (repeat + 1) * period), 1.0e-6 * loudEnergy) << repeat;
        }
        EXPECT_FLOAT_EQ ((c.sides[0] == 'L' ? s.left : s.right)[(size_t) period], c.firstEcho);
    }
}

TEST_F (DelayEffect, ResetDiscardsEchoesAndStartsAtTheNewTimeWithoutGliding)
{
    prepare (48000.0);
    set ("dl_fb", 0.9f);
    setTime (100.0f);
    auto first = noise (samples (0.5), 3);
    run (first);

    delay.reset();
    auto quiet = silence (samples (0.5));
    run (quiet);
    // Exactly zero energy means the reset cleared both the delay lines and the filter states.
    EXPECT_EQ (energy (quiet.left, 0, (int) quiet.left.size()) + energy (quiet.right, 0, (int) quiet.right.size()), 0.0);

    delay.reset();
    set ("dl_fb", 0.0f);
    setTime (300.0f);
    auto s = ramp (samples (0.31));
    run (s);
    // The first run after a reset starts straight at 300 ms, or 14401 samples at 48 kHz, with no
    // glide from the old 100 ms.
    EXPECT_NEAR (delayFromRamp (s.left, samples (0.305)), 0.3 * sampleRate + 1.0, 0.1);
}

TEST_F (DelayEffect, BlockSizeDoesNotChangeTheOutput)
{
    prepare (48000.0);
    set ("dl_mode", 1.0f);
    set ("dl_fb", 0.7f);
    set ("dl_time_l", 13.7f);
    set ("dl_time_r", 21.1f);
    const auto input = noise (20000, 11);
    auto reference = input;
    // The reference is the whole 20000 samples processed as a single block.
    run (reference, 0, 20000, 20000);

    for (const int blockSize : { 1, 7, 64, 512, 4096 })
    {
        SCOPED_TRACE (blockSize);
        delay.reset();
        auto s = input;
        const fx::EffectContext context { params.data(), tempo };
        for (int n = 0; n < 20000; n += blockSize)
        {
            // A zero-length call between blocks must not disturb the state either.
            delay.process (s.left.data() + n, s.right.data() + n, 0, context);
            delay.process (s.left.data() + n, s.right.data() + n, std::min (blockSize, 20000 - n), context);
        }
        EXPECT_EQ (s.left, reference.left);
        EXPECT_EQ (s.right, reference.right);
    }
}

TEST_F (DelayEffect, FeedbackTailNeverTurnsSubnormal)
{
    prepare (48000.0);
    set ("dl_fb", 0.5f);
    set ("dl_mix", 0.3f);
    setTime (5.0f);
    // With a 5 ms delay and 0.5 feedback, each repeat halves, so after about 400 repeats in 2 s
    // the tail would fall far below the smallest normal float. Every sample must be either normal
    // or exactly zero.
    auto s = impulse (samples (2.0));
    run (s);
    for (size_t n = 0; n < s.left.size(); ++n)
    {
        ASSERT_NE (std::fpclassify (s.left[n]), FP_SUBNORMAL) << n;
        ASSERT_NE (std::fpclassify (s.right[n]), FP_SUBNORMAL) << n;
    }
    EXPECT_EQ (s.left.back(), 0.0f);
}

TEST_F (DelayEffect, StaysFiniteAndBoundedForAnySettings)
{
    std::vector<int> rows;
    // Every delay parameter except dl_on is varied.
    for (int i = 0; i < numParams; ++i)
        if (paramSpecs()[(size_t) i].id.startsWith ("dl_") && paramSpecs()[(size_t) i].id != "dl_on")
            rows.push_back (i);

    std::mt19937 random (5);
    for (const double rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        for (int setting = 0; setting < 6; ++setting)
        {
            for (const int row : rows)
            {
                const auto& spec = paramSpecs()[(size_t) row];
                // Setting 0 puts every parameter at its minimum, setting 1 at its maximum, and
                // settings 2 to 5 at random values in range.
                params[(size_t) row] = setting == 0   ? spec.min
                                       : setting == 1 ? spec.max
                                                      : std::uniform_real_distribution<float> (spec.min, spec.max) (random);
            }
            // The extreme settings are paired with extreme tempos of 20 and 300 bpm.
            tempo = setting == 0 ? 20.0 : (setting == 1 ? 300.0 : 120.0);
            const int length = (int) (2.0 * rate);
            std::vector<Stereo> signals { silence (length), impulse (length), noise (length, 1) };
            auto square = silence (length);
            for (int n = 0; n < length; ++n)
                square.left[(size_t) n] = square.right[(size_t) n] = (n / 100) % 2 == 0 ? 2.0f : -2.0f;
            signals.push_back (square);

            for (size_t k = 0; k < signals.size(); ++k)
            {
                SCOPED_TRACE (testing::Message() << rate << " Hz, setting " << setting << ", signal " << k);
                prepare (rate);
                auto s = signals[k];
                run (s);
                float peak = 0.0f;
                for (int n = 0; n < length; ++n)
                {
                    ASSERT_TRUE (std::isfinite (s.left[(size_t) n]) && std::isfinite (s.right[(size_t) n])) << n;
                    peak = std::max ({ peak, std::abs (s.left[(size_t) n]), std::abs (s.right[(size_t) n]) });
                }
                // Feedback of at most 0.98 can pile a 2.0 input up about fifty times, never more.
                EXPECT_LT (peak, 200.0f);
                // Silence in must give exactly zero out, for any settings.
                if (k == 0)
                {
                    EXPECT_EQ (peak, 0.0f);
                }
            }
        }
    }
}
