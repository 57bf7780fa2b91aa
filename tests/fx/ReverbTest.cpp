/*
 * Checks fx::Reverb through a fixture that holds a parameter array, a sample rate and one reverb.
 * The constructor sets a fully wet baseline, and tests change single parameters with set. render
 * prepares the reverb at sampleRate, copies the input and runs it in 512-sample blocks, so each
 * render starts from a prepared state. Most checks take the wet part as output minus input and
 * measure it. The measures are: decay time from backward-integrated energy, onset sample,
 * correlation with a modelled diffuser response, windowed band energy, or exact equality between
 * two renders.
 */
#include "fx/Reverb.h"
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

// White noise over the first `active` samples, silence after.
Stereo noise (int length, unsigned seed, int active, bool mono = false)
{
    // A fixed seed makes each call with the same arguments return the same noise, so renders of it
    // can be compared exactly.
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> uniform (-1.0f, 1.0f);
    auto s = silence (length);
    // active must not exceed length; samples past it stay silent.
    for (size_t i = 0; i < (size_t) active; ++i)
    {
        s.left[i] = uniform (random);
        s.right[i] = mono ? s.left[i] : uniform (random);
    }
    return s;
}

// Output minus input, computed in double; the input must be at least as long as the output.
std::vector<double> difference (const std::vector<float>& output, const std::vector<float>& input)
{
    std::vector<double> d (output.size());
    for (size_t i = 0; i < d.size(); ++i)
        d[i] = (double) output[i] - (double) input[i];
    return d;
}

double energy (const std::vector<double>& x, size_t begin, size_t end)
{
    double sum = 0.0;
    for (size_t i = begin; i < end; ++i)
        sum += x[i] * x[i];
    return sum;
}

// Two cascaded one-pole low-passes, to measure below a corner.
std::vector<double> lowPass (std::vector<double> x, double corner, double sampleRate)
{
    // One-pole coefficient 1 - e^(-2πfc/fs): for 300 Hz at 48 kHz it is about 0.0385 per sample.
    const double c = 1.0 - std::exp (-2.0 * pi * corner / sampleRate);
    // Each stage filters the previous stage's output in place, so the roll-off above the corner is
    // 12 dB per octave.
    for (int stage = 0; stage < 2; ++stage)
    {
        double state = 0.0;
        for (auto& v : x)
            v = state += (v - state) * c;
    }
    return x;
}

// Time for the energy decay curve (backward integrated energy) to fall 60 dB, from its slope
// between -5 and -35 dB.
double reverberationTime (const std::vector<double>& x, double sampleRate)
{
    std::vector<double> curve (x.size());
    double sum = 0.0;
    // Walking from the end, curve[i] holds the energy from sample i onward, so curve[0] is the
    // total and the curve never rises.
    for (size_t i = x.size(); i-- > 0;)
        curve[i] = (sum += x[i] * x[i]);

    double st = 0, sl = 0, stt = 0, stl = 0;
    int count = 0;
    for (size_t i = 0; i < curve.size(); ++i)
    {
        // Level relative to the total: 0 dB at the start, falling as the tail drains.
        const double level = 10.0 * std::log10 (curve[i] / curve[0]);
        // Only the -5 to -35 dB stretch enters the fit, leaving out the onset and the last, lowest
        // part of the curve.
        if (level <= -5.0 && level >= -35.0)
        {
            const double t = (double) i / sampleRate;
            st += t, sl += level, stt += t * t, stl += t * level, ++count;
        }
    }
    // Least-squares slope of level against time, in dB per second; a slope of -30 dB/s gives 60 /
    // 30 = 2 s.
    const double slope = (count * stl - st * sl) / (count * stt - st * st);
    return -60.0 / slope;
}

// An impulse through the input filters (low cut at 20 Hz, high cut at 20 kHz), one side's four
// all-passes and the damping low-pass at 18 kHz, as the formulas describe them.
std::vector<double> diffusedImpulse (double lengthScale, double sampleRate, int length)
{
    // The corner is capped at 0.49 of the rate, so at 22.05 kHz the 20 kHz high cut uses 10804.5
    // Hz.
    const auto coefficient = [sampleRate] (double f) { return 1.0 - std::exp (-2.0 * pi * std::min (f, 0.49 * sampleRate) / sampleRate); };
    std::vector<double> x ((size_t) length, 0.0);
    double low = 0.0, high = 0.0;
    for (size_t i = 0; i < x.size(); ++i)
    {
        const double input = i == 0 ? 1.0 : 0.0;
        low += (input - low) * coefficient (20.0);
        // low follows the input below 20 Hz, so input - low is the low cut; high then smooths that
        // at the high-cut corner.
        high += ((input - low) - high) * coefficient (20000.0);
        x[i] = high;
    }
    for (const double ms : { 4.8, 7.7, 11.3, 16.1 })
    {
        // Each all-pass delay in whole samples: at 48 kHz and scale 1, 4.8 ms gives 230 samples.
        const auto n = (size_t) (lengthScale * ms * sampleRate / 1000.0);
        std::vector<double> v (x.size(), 0.0), y (x.size(), 0.0);
        for (size_t i = 0; i < x.size(); ++i)
        {
            const double delayed = i >= n ? v[i - n] : 0.0;
            // Schroeder all-pass with gain 0.6: the delayed state feeds back into v, and the
            // output mixes the delayed state with -0.6 times the new state, so the magnitude stays
            // flat.
            v[i] = x[i] + 0.6 * delayed;
            y[i] = delayed - 0.6 * v[i];
        }
        x = y;
    }
    double damp = 0.0;
    for (auto& v : x)
        v = damp += (v - damp) * coefficient (18000.0);
    return x;
}

// Sum, not mean, of the last width samples up to i; the first width-1 outputs sum fewer. The scale
// cancels in correlation, and both sides share it in the gain fit.
std::vector<double> boxSmooth (const std::vector<double>& x, int width)
{
    std::vector<double> y (x.size(), 0.0);
    for (size_t i = 0; i < x.size(); ++i)
        for (int j = 0; j < width && (size_t) j <= i; ++j)
            y[i] += x[i - (size_t) j];
    return y;
}

double correlation (const double* a, const double* b, int length)
{
    double ab = 0, aa = 0, bb = 0;
    for (int i = 0; i < length; ++i)
        ab += a[i] * b[i], aa += a[i] * a[i], bb += b[i] * b[i];
    // Uncentred normalised correlation: 1 when b is a positive multiple of a, whatever either
    // one's scale.
    return ab / std::sqrt (aa * bb);
}

class ReverbEffect : public ::testing::Test
{
protected:
    // Baseline for every test: reverb on, fully wet, width 1, no damping or pre-delay, and input
    // filters at 20 Hz and 20 kHz.
    ReverbEffect()
    {
        set ("rv_on", 1.0f);
        set ("rv_damp", 0.0f);
        set ("rv_pre", 0.0f);
        set ("rv_width", 1.0f);
        set ("rv_lo", 20.0f);
        set ("rv_hi", 20000.0f);
        set ("rv_mix", 1.0f);
    }

    // The id must name a parameter: the index is used unchecked.
    void set (const char* id, float value) { params[(size_t) paramIndexOf (id)] = value; }

    void prepare (double rate)
    {
        // Kept so that samples() and render work at the rate this reverb was prepared for.
        sampleRate = rate;
        reverb.prepare (rate);
    }

    void run (Stereo& s, int blockSize = 512)
    {
        const fx::EffectContext context { params.data(), 120.0 };
        const int length = (int) s.left.size();
        // The last block is shortened to what remains; the context carries the current params at
        // tempo 120.
        for (int n = 0; n < length; n += blockSize)
            reverb.process (s.left.data() + n, s.right.data() + n, std::min (blockSize, length - n), context);
    }

    // A fresh reverb at the current rate, fed the signal; returns the output.
    Stereo render (const Stereo& input)
    {
        // Preparing first makes each render start from the state prepare sets, whatever earlier
        // renders left behind.
        reverb.prepare (sampleRate);
        auto s = input;
        run (s);
        return s;
    }

    // Rounds to the nearest sample at the current rate: 0.3 s at 44.1 kHz is 13230.
    int samples (double seconds) const { return (int) std::lround (seconds * sampleRate); }

    std::array<float, numParams> params = paramDefaults();
    // Tests assign this directly before render, which then prepares the reverb at it.
    double sampleRate = 48000.0;
    fx::Reverb reverb;
};
} // namespace

TEST_F (ReverbEffect, MixZeroPassesTheInputBitForBit)
{
    struct Case
    {
        float size, decay, damp, pre, width;
    };
    const Case cases[] = { { 0.5f, 2.0f, 0.5f, 10.0f, 1.0f }, { 0.0f, 0.2f, 0.0f, 0.0f, 0.0f }, { 1.0f, 20.0f, 1.0f, 200.0f, 1.5f } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "size " << c.size << " decay " << c.decay);
        set ("rv_size", c.size);
        set ("rv_decay", c.decay);
        set ("rv_damp", c.damp);
        set ("rv_pre", c.pre);
        set ("rv_width", c.width);
        // Mix 0 after extreme size, decay, damping, pre-delay and width values: the output must
        // equal the input exactly, not just closely.
        set ("rv_mix", 0.0f);
        const auto input = noise (samples (0.5), 4, samples (0.3));
        const auto output = render (input);
        EXPECT_EQ (output.left, input.left);
        EXPECT_EQ (output.right, input.right);
    }
}

TEST_F (ReverbEffect, WidthScalesTheSideOfTheWetSignal)
{
    const auto input = noise (samples (0.8), 9, samples (0.2), true);
    // The reference uses width 1 from the baseline; its wet mid and side become the model for the
    // other widths.
    const auto wide = render (input);
    const auto wetL = difference (wide.left, input.left), wetR = difference (wide.right, input.right);
    std::vector<double> mid (wetL.size()), side (wetL.size());
    for (size_t i = 0; i < mid.size(); ++i)
    {
        mid[i] = 0.5 * (wetL[i] + wetR[i]);
        side[i] = 0.5 * (wetL[i] - wetR[i]);
    }
    // Even with a mono input the two sides differ: the diffusers and network taps are not symmetric.
    ASSERT_GT (energy (side, 0, side.size()), 0.05 * energy (mid, 0, mid.size()));
    // RMS of the mid signal, used to scale the tolerance below.
    const double peak = std::sqrt (energy (mid, 0, mid.size()) / (double) mid.size());

    for (const float width : { 0.0f, 0.5f, 1.5f })
    {
        SCOPED_TRACE (width);
        set ("rv_width", width);
        const auto output = render (input);
        const auto left = difference (output.left, input.left), right = difference (output.right, input.right);
        for (size_t i = 0; i < left.size(); ++i)
        {
            // Width scales only the side: L = M + wS and R = M - wS, so at width 0.5 half of the
            // reference side remains.
            ASSERT_NEAR (left[i], mid[i] + width * side[i], 1.0e-5 * peak) << i;
            ASSERT_NEAR (right[i], mid[i] - width * side[i], 1.0e-5 * peak) << i;
        }
        if (width == 0.0f)
        {
            // With the side removed, both channels must match bit for bit.
            EXPECT_EQ (output.left, output.right);
        }
    }
}

TEST_F (ReverbEffect, DecayIsTheTimeTheTailTakesToFallSixtyDecibels)
{
    struct Case
    {
        double rate;
        float decay, size, damp;
        double seconds;
    };
    // From 0.5 s up: near the 0.2 s minimum the diffusers' own ringing (about 0.22 s for 60 dB)
    // overlaps the network's and lengthens the measured fall; 0.05 acting as 0.2 is checked exactly
    // in SettingsBeyondTheirLimitsActAsTheLimit.
    const Case cases[] = { { 48000.0, 0.5f, 0.0f, 0.0f, 0.56 },  { 44100.0, 1.0f, 1.0f, 0.0f, 1.12 },
                           { 96000.0, 2.0f, 0.5f, 0.5f, 2.24 },  { 48000.0, 5.0f, 0.3f, 0.2f, 5.6 },
                           { 22050.0, 20.0f, 0.8f, 0.0f, 22.4 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.rate << " Hz, decay " << c.decay << ", size " << c.size);
        sampleRate = c.rate;
        set ("rv_decay", c.decay);
        set ("rv_size", c.size);
        set ("rv_damp", c.damp);
        // Long enough for the 60 dB fall plus 20% and another 0.3 s: 1.2 × 2.24 + 0.3 = 2.988 s
        // for decay 2.
        const auto input = impulse (samples (1.2 * c.seconds + 0.3));
        const auto output = render (input);
        // Below the damping corner the loss per second is the decay gain's alone.
        const auto low = lowPass (difference (output.left, input.left), 300.0, c.rate);
        // The expected times are 1.12 times the decay setting, accepted within 5%.
        EXPECT_NEAR (reverberationTime (low, c.rate), c.seconds, 0.05 * c.seconds);
    }
}

TEST_F (ReverbEffect, SettingsBeyondTheirLimitsActAsTheLimit)
{
    struct Case
    {
        const char* id;
        float beyond, limit, other;
    };
    // Each parameter is rendered beyond its range, at the limit, and at a nearby in-range value.
    // Beyond must equal the limit bit for bit, and the other value must change the output, so the
    // parameter is shown to act. For pre-delay, 0.01 ms at 48 kHz is 0.48 sample, and 2000/48000
    // ms is exactly 2 samples.
    const Case cases[] = {
        { "rv_decay", 0.05f, 0.2f, 0.3f }, { "rv_damp", 1.5f, 1.0f, 0.9f },   { "rv_damp", -0.5f, 0.0f, 0.1f },
        { "rv_pre", -10.0f, 0.0f, 5.0f },  { "rv_pre", 500.0f, 200.0f, 150.0f },
        { "rv_pre", 0.0f, 0.01f, 2000.0f / 48000.0f }, // 0 ms and half a sample both delay by one sample
    };
    const auto input = noise (samples (0.6), 2, samples (0.1));
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.id << " " << c.beyond);
        set (c.id, c.beyond);
        const auto beyond = render (input);
        set (c.id, c.limit);
        const auto limit = render (input);
        set (c.id, c.other);
        const auto other = render (input);
        EXPECT_EQ (beyond.left, limit.left);
        EXPECT_EQ (beyond.right, limit.right);
        EXPECT_NE (other.left, limit.left);
        // Restores the default so the next case differs from the baseline only in its own
        // parameter.
        set (c.id, paramDefaults()[(size_t) paramIndexOf (c.id)]);
    }
}

TEST_F (ReverbEffect, PreDelayAndSizeSetTheFirstArrival)
{
    struct Case
    {
        double rate;
        float size, preMs;
    };
    const Case cases[] = { { 48000.0, 0.0f, 0.0f },   { 48000.0, 1.0f, 0.0f },    { 96000.0, 0.5f, 200.0f },
                           { 44100.0, 0.25f, 50.0f }, { 192000.0, 1.0f, 200.0f }, { 22050.0, 0.7f, 10.0f } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.rate << " Hz, size " << c.size << ", pre-delay " << c.preMs);
        sampleRate = c.rate;
        set ("rv_size", c.size);
        set ("rv_pre", c.preMs);
        const auto input = impulse (samples (0.4), 1.0f, 0.0f);
        const auto output = render (input);
        const auto wet = difference (output.left, input.left);
        // Index of the first wet sample above 1e-7 in magnitude, or the signal's length if there
        // is none.
        const auto onset = (double) (std::find_if (wet.begin(), wet.end(), [] (double v) { return std::abs (v) > 1.0e-7; }) - wet.begin());

        // The shortest line (31.3 ms, scaled by 0.6 at size 0 up to 1.5 at size 1) answers first,
        // after the pre-delay (at least one sample); its length swings by up to 2.2 samples at 48 kHz.
        const double preDelay = std::max (std::min (c.preMs * 0.001 * c.rate, 0.2 * c.rate), 1.0);
        const double line = (0.9 * c.size + 0.6) * 31.3 * 0.001 * c.rate;
        // For 96 kHz, size 0.5 and 200 ms: the pre-delay is 19200, the line is 1.05 × 3004.8 =
        // 3155.04 and the swing is about 0.70, so the onset must fall from 22352 to 22357.
        const double swing = std::sin (2.0 * pi * 0.11 * (preDelay + line) / c.rate) * 2.2 * c.rate / 48000.0;
        const double expected = preDelay + line + swing;
        // Three samples early and one late are allowed around the sub-sample expected onset.
        EXPECT_GE (onset, std::floor (expected) - 3.0);
        EXPECT_LE (onset, std::ceil (expected) + 1.0);
    }
}

TEST_F (ReverbEffect, EachSideIsDiffusedByItsOwnFourAllPasses)
{
    // Size 1: the first pass of the shortest line on each side arrives alone for about 19 ms and
    // shows that side's input after the filters, its four all-passes and the damping. Smoothing
    // both over 8 samples hides the sub-sample position of the line's tap.
    set ("rv_size", 1.0f);
    const auto input = impulse (samples (0.2));
    const auto output = render (input);
    const int smoothing = 8;
    // Models for the two sides; the right one stretches every all-pass delay by 1.13.
    const auto leftModel = boxSmooth (diffusedImpulse (1.0, sampleRate, 2000), smoothing);
    const auto rightModel = boxSmooth (diffusedImpulse (1.13, sampleRate, 2000), smoothing);

    struct Case
    {
        const std::vector<float>& output;
        const std::vector<float>& input;
        double firstLineMs, nextLineMs;
        const std::vector<double>& own;
        const std::vector<double>& other;
    };
    // Each side is compared only until its next line arrives, where a second path starts to
    // overlap.
    const Case cases[] = { { output.left, input.left, 31.3, 43.9, leftModel, rightModel },
                           { output.right, input.right, 37.7, 51.1, rightModel, leftModel } };

    // The network's input gain at decay 2 s (T = 2.24 s) and size 1 (lines at 1.5 times their length).
    double meanGain = 0.0;
    // exp(-6.9078 t / T) is 10^(-3t/T), 60 dB down at t = T. Averaged over the eight lines at 1.5
    // times their length, this comes to about 0.77, giving an input gain near 0.63.
    for (const double ms : { 31.3, 37.7, 43.9, 51.1, 58.3, 66.7, 74.9, 83.3 })
        meanGain += std::exp (-1.5 * 6.9078 * ms / 1000.0 / 2.24) / 8.0;
    const double inputGain = std::sqrt (1.0 - meanGain * meanGain);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.firstLineMs);
        const auto wet = boxSmooth (difference (c.output, c.input), smoothing);
        // For the left side at 48 kHz: 1 + round(1.5 × 31.3 × 48) = 1 + 2254 = 2255 samples. The
        // extra sample is the one-sample minimum pre-delay.
        const int arrival = 1 + (int) std::lround (1.5 * c.firstLineMs * 0.001 * sampleRate);
        // Left side: 1.5 × 12.6 ms × 48 is 907 samples, less 8 for the smoothing, leaving 899.
        const int length = (int) (1.5 * (c.nextLineMs - c.firstLineMs) * 0.001 * sampleRate) - 8;
        int bestLag = arrival;
        // Searches four samples either way for the lag that best matches this side's own model.
        for (int lag = arrival - 4; lag <= arrival + 4; ++lag)
            if (correlation (wet.data() + lag, c.own.data(), length) > correlation (wet.data() + bestLag, c.own.data(), length))
                bestLag = lag;
        EXPECT_GT (correlation (wet.data() + bestLag, c.own.data(), length), 0.97);
        // At the nominal arrival the other side's model must fit poorly, showing that the two
        // sides' diffusers differ.
        EXPECT_LT (correlation (wet.data() + arrival, c.other.data(), length), 0.5);

        // Taken from the damping state before the decay gain: 0.6 times the scaled input.
        double cross = 0.0, norm = 0.0;
        for (int i = 0; i < length; ++i)
            cross += wet[(size_t) (bestLag + i)] * c.own[(size_t) i], norm += c.own[(size_t) i] * c.own[(size_t) i];
        // cross / norm is the least-squares scale of the model within the wet signal: 0.6 × 0.63 ≈
        // 0.38, to within 3%.
        EXPECT_NEAR (cross / norm, 0.6 * inputGain, 0.03 * 0.6 * inputGain);
    }
}

TEST_F (ReverbEffect, DampingLowersTheCornerOfTheTail)
{
    // The corner falls geometrically from 18 kHz to 1.2 kHz as damping goes from 0 to 1, as 18000
    // × 15^-d, and holds at the end values outside that range. Damping 0.5 gives about 4648 Hz.
    const std::pair<float, double> corners[] = { { 0.0f, 18000.0 }, { 1.0f, 1200.0 }, { 0.5f, 18000.0 / std::sqrt (15.0) },
                                                 { 0.25f, 18000.0 * std::pow (15.0, -0.25) }, { -1.0f, 18000.0 }, { 2.0f, 1200.0 } };
    for (const auto& [damping, hz] : corners)
        EXPECT_NEAR (fx::reverbDampingCornerHz (damping), hz, 1.0e-4 * hz) << damping;

    // How far the band around 6 kHz falls between the early tail and 0.3 s later, from Hann-windowed
    // spectra (their side lobes keep the strong low band out of the measurement).
    const auto highBandDrop = [this] (float damping) {
        set ("rv_damp", damping);
        const auto input = impulse (samples (0.5));
        const auto output = render (input);
        const auto wet = difference (output.left, input.left);
        const auto bandEnergy = [&] (double start) {
            // A 50 ms window beginning start seconds into the wet signal.
            const int begin = samples (start), length = samples (0.05);
            double sum = 0.0;
            // Nine bins, 5 to 7 kHz in 250 Hz steps, each a single DFT term at that exact
            // frequency.
            for (double f = 5000.0; f <= 7000.0; f += 250.0)
            {
                std::complex<double> bin;
                for (int n = 0; n < length; ++n)
                {
                    const double hann = 0.5 - 0.5 * std::cos (2.0 * pi * n / length);
                    bin += hann * wet[(size_t) (begin + n)] * std::polar (1.0, -2.0 * pi * f * n / sampleRate);
                }
                sum += std::norm (bin);
            }
            return sum;
        };
        // Early band energy over late, in dB; positive when the band decays.
        return 10.0 * std::log10 (bandEnergy (0.05) / bandEnergy (0.35));
    };
    // The decay gains alone take 0.3 s / 2.24 s * 60 dB = 8 dB; damping at 18 kHz adds about 0.3 dB
    // per pass of about 60 ms at 6 kHz, while a 1.2 kHz corner costs about 14 dB per pass there.
    set ("rv_decay", 2.0f);
    EXPECT_LT (highBandDrop (0.0f), 20.0);
    // Full damping must lose more than 40 dB over the 0.3 s; no damping must lose less than 20.
    EXPECT_GT (highBandDrop (1.0f), 40.0);
}

TEST_F (ReverbEffect, TailDecaysToSilenceForAnySetting)
{
    // Every reverb parameter except its on switch is varied below.
    std::vector<int> rows;
    for (int i = 0; i < numParams; ++i)
        if (paramSpecs()[(size_t) i].id.startsWith ("rv_") && paramSpecs()[(size_t) i].id != "rv_on")
            rows.push_back (i);

    std::mt19937 random (17);
    for (int setting = 0; setting < 10; ++setting)
    {
        for (const int row : rows)
        {
            const auto& spec = paramSpecs()[(size_t) row];
            // Setting 0 uses the defaults, 1 every minimum and 2 every maximum; the rest are
            // uniform draws from the fixed seed.
            params[(size_t) row] = setting == 0   ? spec.defaultValue
                                   : setting == 1 ? spec.min
                                   : setting == 2 ? spec.max
                                                  : std::uniform_real_distribution<float> (spec.min, spec.max) (random);
        }
        // Mix is forced back to fully wet, so a tail is always there to measure.
        set ("rv_mix", 1.0f);
        sampleRate = setting % 2 == 0 ? 48000.0 : 44100.0;
        // The measured decay is 1.12 times the setting, floored at the 0.2 s minimum; setting 2
        // gives 2.24 s and windows of 0.56 s.
        const double decay = 1.12 * std::max (params[(size_t) paramIndexOf ("rv_decay")], 0.2f);
        SCOPED_TRACE (testing::Message() << "setting " << setting << ", decay " << decay);

        // Noise, then silence for the pre-delay to empty and for 2.5 decay times (-150 dB).
        const int inputEnd = samples (0.3), tailStart = inputEnd + samples (0.25);
        // A quarter of a decay time per window, so each window should sit about 15 dB below the
        // one before.
        const int window = samples (decay / 4.0);
        const auto input = noise (tailStart + 10 * window, 8, inputEnd);
        const auto output = render (input);
        const auto wet = difference (output.left, input.left);
        const auto windowEnergy = [&] (int w) {
            return energy (wet, (size_t) (tailStart + w * window), (size_t) (tailStart + (w + 1) * window));
        };
        const double first = windowEnergy (0);
        ASSERT_GT (first, 0.0);
        for (int w = 1; w < 10; ++w)
        {
            const double e = windowEnergy (w);
            ASSERT_TRUE (std::isfinite (e));
            // Each window must hold less energy than the one before, or none at all once the tail
            // is exactly silent.
            ASSERT_TRUE (e < windowEnergy (w - 1) || e == 0.0) << "window " << w;
        }
        // Nine windows of a quarter decay time: about 135 dB down.
        EXPECT_LT (windowEnergy (9), 1.0e-12 * first);
    }
}

TEST_F (ReverbEffect, ResetDiscardsTheTailAndPrepareRestartsTheModulation)
{
    set ("rv_size", 0.0f);
    const auto input = impulse (samples (0.6));
    const auto fresh = render (input);
    const auto earlier = noise (samples (0.5), 6, samples (0.5));

    // prepare restores everything, modulation phases included.
    auto s = earlier;
    // Runs unrelated noise and then prepares again: the impulse response must match the fresh one
    // exactly.
    run (s);
    reverb.prepare (sampleRate);
    auto again = input;
    run (again);
    EXPECT_EQ (again.left, fresh.left);
    EXPECT_EQ (again.right, fresh.right);

    // reset empties the network but the modulation keeps running.
    reverb.prepare (sampleRate);
    s = earlier;
    run (s);
    // After reset, nothing but the impulse may appear before the shortest line can answer. That is
    // 0.6 × 31.3 ms, or 901 samples at 48 kHz, checked from sample 1 with a four-sample margin.
    reverb.reset();
    auto afterReset = input;
    run (afterReset);
    const int firstArrival = samples (0.6 * 0.0313);
    for (int n = 1; n < firstArrival - 4; ++n)
    {
        ASSERT_EQ (afterReset.left[(size_t) n], 0.0f) << n;
        ASSERT_EQ (afterReset.right[(size_t) n], 0.0f) << n;
    }
    // The modulation kept running through the noise, so this response must differ from the fresh
    // one.
    EXPECT_NE (afterReset.left, fresh.left);
}

TEST_F (ReverbEffect, BlockSizeDoesNotChangeTheOutput)
{
    set ("rv_size", 0.3f);
    set ("rv_pre", 13.0f);
    const auto input = noise (samples (0.5), 12, samples (0.2));
    const auto reference = render (input);
    for (const int blockSize : { 1, 7, 64, 4096 })
    {
        SCOPED_TRACE (blockSize);
        reverb.prepare (sampleRate);
        auto s = input;
        const fx::EffectContext context { params.data(), 120.0 };
        const int length = (int) s.left.size();
        for (int n = 0; n < length; n += blockSize)
        {
            // A zero-length call before each block must leave the output unchanged.
            reverb.process (s.left.data() + n, s.right.data() + n, 0, context);
            reverb.process (s.left.data() + n, s.right.data() + n, std::min (blockSize, length - n), context);
        }
        // Every block size must reproduce the 512-sample reference bit for bit.
        EXPECT_EQ (s.left, reference.left);
        EXPECT_EQ (s.right, reference.right);
    }
}

TEST_F (ReverbEffect, TailNeverTurnsSubnormalAndEndsInSilence)
{
    // Shortest decay and size, with half damping and half mix: the tail drains fastest. It must
    // end in exact zeros rather than lingering in subnormal values.
    set ("rv_decay", 0.2f);
    set ("rv_size", 0.0f);
    set ("rv_damp", 0.5f);
    set ("rv_mix", 0.5f);
    const auto output = render (impulse (samples (4.0)));
    for (size_t n = 0; n < output.left.size(); ++n)
    {
        ASSERT_NE (std::fpclassify (output.left[n]), FP_SUBNORMAL) << n;
        ASSERT_NE (std::fpclassify (output.right[n]), FP_SUBNORMAL) << n;
    }
    const auto lastSecond = output.left.end() - samples (1.0);
    EXPECT_TRUE (std::all_of (lastSecond, output.left.end(), [] (float v) { return v == 0.0f; }));
}

TEST_F (ReverbEffect, StaysFiniteAndBoundedForAnySettings)
{
    std::vector<int> rows;
    for (int i = 0; i < numParams; ++i)
        if (paramSpecs()[(size_t) i].id.startsWith ("rv_") && paramSpecs()[(size_t) i].id != "rv_on")
            rows.push_back (i);

    std::mt19937 random (3);
    for (const double rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        sampleRate = rate;
        for (int setting = 0; setting < 5; ++setting)
        {
            for (const int row : rows)
            {
                const auto& spec = paramSpecs()[(size_t) row];
                // Setting 0 uses every minimum and 1 every maximum; the rest are random draws from
                // seed 3.
                params[(size_t) row] = setting == 0   ? spec.min
                                       : setting == 1 ? spec.max
                                                      : std::uniform_real_distribution<float> (spec.min, spec.max) (random);
            }
            const int length = samples (1.5);
            std::vector<Stereo> signals { silence (length), impulse (length), noise (length, 1, length) };
            auto square = silence (length);
            // A square wave of ±2 that flips every 100 samples, a 200-sample period (240 Hz at 48
            // kHz).
            for (int n = 0; n < length; ++n)
                square.left[(size_t) n] = square.right[(size_t) n] = (n / 100) % 2 == 0 ? 2.0f : -2.0f;
            signals.push_back (square);

            for (size_t k = 0; k < signals.size(); ++k)
            {
                SCOPED_TRACE (testing::Message() << rate << " Hz, setting " << setting << ", signal " << k);
                const auto s = render (signals[k]);
                float peak = 0.0f;
                for (int n = 0; n < length; ++n)
                {
                    ASSERT_TRUE (std::isfinite (s.left[(size_t) n]) && std::isfinite (s.right[(size_t) n])) << n;
                    peak = std::max ({ peak, std::abs (s.left[(size_t) n]), std::abs (s.right[(size_t) n]) });
                }
                // The input gain keeps the network's energy near the input's; a few times the input peak at most.
                EXPECT_LT (peak, 20.0f);
                if (k == 0)
                {
                    // Silence in must give exact silence out.
                    EXPECT_EQ (peak, 0.0f);
                }
            }
        }
    }
}
