/*
 * Checks the distortion effect in two layers: the per-mode curves and drive mappings called
 * directly, and the whole effect run on mono test signals. The fixture prepares the effect at 48
 * kHz with the effect on, mix fully wet and the filter off. It recovers the shaper's own output by
 * inverting the DC blocker, so each sample can be compared with distortionCurve applied to the
 * pre-gained input. Tests that run the effect more than once call reset before each run, so the
 * inversion's zero starting state matches the effect's.
 */
#include "ShapingTestSupport.h"

#include "dsp/Biquad.h"
#include "fx/Distortion.h"
#include "fx/DistortionCurves.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace shapingtest;
namespace Mode = fx::DistortionMode;

namespace
{
// The soft saturator, straight from its formula.
double S (double x)
{
    // Beyond ±3 the curve is flat: at x = 3 it gives 3 · 36 / 108 = 1, and at x = 1 it gives 28 /
    // 36.
    x = std::clamp (x, -3.0, 3.0);
    return x * (x * x + 27.0) / (9.0 * x * x + 27.0);
}

// Inverts the DC blocker y[n] = u[n] - u[n-1] + 0.995 y[n-1] to recover the shaper's output u.
std::vector<double> undoDcBlocker (const std::vector<float>& y)
{
    // Solving the blocker for u gives u[n] = y[n] + u[n-1] - 0.995 y[n-1]; both histories start at
    // zero, which holds only when the blocker was reset before the run.
    std::vector<double> u (y.size());
    double previousU = 0.0, previousY = 0.0;
    for (size_t n = 0; n < y.size(); ++n)
    {
        u[n] = previousU + (double) y[n] - 0.995 * previousY;
        previousU = u[n];
        previousY = (double) y[n];
    }
    return u;
}

// Averages from index from to the end; from must be below the size, or the divisor is zero.
double meanOf (const std::vector<double>& values, size_t from)
{
    double sum = 0.0;
    for (size_t i = from; i < values.size(); ++i)
        sum += values[i];
    return sum / (double) (values.size() - from);
}

struct DistortionTest : ::testing::Test
{
    DistortionTest()
    {
        distortion.prepare (rate);
        // A full mix makes the output pure shaper, and filter 0 keeps the filter out of the path,
        // so only the pre-gain, the curve and the DC blocker remain.
        settings.set ("dist_on", 1.0f).set ("dist_mix", 1.0f).set ("dist_flt", 0.0f);
    }

    std::vector<double> shaperOutput (const std::vector<float>& input) { return undoDcBlocker (runMono (distortion, settings, input)); }

    static constexpr double rate = 48000.0;
    fx::Distortion distortion;
    Settings settings;
};
} // namespace

TEST (DistortionCurves, ModesAtListedPoints)
{
    struct Case
    {
        int mode;
        float u, width;
        double expected;
    };
    // The linFold rows trace a triangle fold with period 4: 1.5 reflects to 0.5, 3 reaches -1, and
    // 4.25 wraps round to 0.25. The tube rows subtract S(0.18) so the curve passes through zero.
    const Case cases[] = {
        { Mode::tube, 1.0f, 1.0f, 0.95 * (S (1.18) - S (0.18)) },
        { Mode::tube, -1.0f, 1.0f, 0.95 * (S (-0.82) - S (0.18)) },
        { Mode::tube, 10.0f, 1.0f, 0.95 * (1.0 - S (0.18)) },
        { Mode::softClip, 1.0f, 1.0f, 0.5 },
        { Mode::softClip, -3.0f, 1.0f, -0.75 },
        { Mode::hardClip, 2.0f, 1.0f, 1.0 },
        { Mode::hardClip, -0.4f, 1.0f, -0.4 },
        { Mode::hardClip, -7.0f, 1.0f, -1.0 },
        { Mode::diode1, 1.0f, 1.0f, 1.0 - std::exp (-1.0) },
        { Mode::diode1, -1.0f, 1.0f, -0.75 * (1.0 - std::exp (-1.0)) },
        { Mode::diode1, 0.0f, 1.0f, 0.0 },
        { Mode::diode2, 2.0f, 1.0f, 1.0 - std::exp (-2.0) },
        { Mode::diode2, -2.0f, 1.0f, -(1.0 - std::exp (-1.0)) },
        { Mode::linFold, 0.5f, 1.0f, 0.5 },
        { Mode::linFold, 1.5f, 1.0f, 0.5 },
        { Mode::linFold, 2.0f, 1.0f, 0.0 },
        { Mode::linFold, 3.0f, 1.0f, -1.0 },
        { Mode::linFold, 3.5f, 1.0f, -0.5 },
        { Mode::linFold, 4.25f, 1.0f, 0.25 },
        { Mode::linFold, -0.5f, 1.0f, -0.5 },
        { Mode::linFold, -2.0f, 1.0f, 0.0 },
        { Mode::sinFold, 0.5f, 1.0f, std::sin (0.7854) },
        { Mode::sinFold, 1.0f, 1.0f, 1.0 },
        { Mode::sinFold, 2.0f, 1.0f, 0.0 },
        { Mode::sinFold, -3.0f, 1.0f, 1.0 },
        { Mode::zeroSquare, 0.125f, 1.0f, 28.0 / 36.0 },
        { Mode::zeroSquare, -0.05f, 1.0f, S (-0.4) },
        { Mode::zeroSquare, 1.0f, 1.0f, 1.0 },
        { Mode::asym, 1.0f, 1.0f, S (1.5) },
        { Mode::asym, -1.0f, 1.0f, 1.2 * S (-0.5) },
        { Mode::asym, -10.0f, 1.0f, -1.2 },
        { Mode::rectify, -1.0f, 1.0f, 28.0 / 36.0 },
        { Mode::rectify, 2.0f, 1.0f, S (2.0) },
        { Mode::sineShaper, 3.0f, 1.0f, 1.0 },
        { Mode::sineShaper, 3.0f, 2.0f, 0.0 },
        { Mode::sineShaper, 1.0f, 3.0f, std::sin (1.5708 * 3.0 * 28.0 / 36.0) },
        { Mode::sineShaper, -0.5f, 1.6f, std::sin (1.5708 * 1.6 * S (-0.5)) },
        { Mode::downsample, 0.3f, 1.0f, 0.3 },
    };
    // The 2e-5 tolerance allows for the float curve against double-precision expectations.
    for (const auto& c : cases)
        EXPECT_NEAR (fx::distortionCurve (c.mode, c.u, c.width), c.expected, 2e-5) << "mode " << c.mode << " at " << c.u;
}

TEST (DistortionCurves, TubeIsExactlyZeroAtZeroAndAsymmetric)
{
    EXPECT_EQ (fx::distortionCurve (Mode::tube, 0.0f, 1.0f), 0.0f);
    for (const float u : { 0.3f, 1.0f, 2.5f })
    {
        const float positive = fx::distortionCurve (Mode::tube, u, 1.0f);
        const float negative = fx::distortionCurve (Mode::tube, -u, 1.0f);
        EXPECT_GT (positive, 0.0f) << u;
        EXPECT_LT (negative, 0.0f) << u;
        // Positive and negative outputs must differ in size by more than 0.01, which an
        // odd-symmetric curve would fail.
        EXPECT_GT (std::abs (positive + negative), 0.01f) << u;
    }
}

TEST (DistortionCurves, DriveSetsPreGainHoldLengthAndSineWidth)
{
    struct Case
    {
        float drive, preGain, holdLength, width;
    };
    // The rows fit pre-gain 40d² + 1, hold length 40d + 1 and width 2d + 1: at d = 0.3 that is
    // 4.6, 13 and 1.6.
    const Case cases[] = { { 0.0f, 1.0f, 1.0f, 1.0f }, { 0.3f, 4.6f, 13.0f, 1.6f }, { 0.5f, 11.0f, 21.0f, 2.0f }, { 1.0f, 41.0f, 41.0f, 3.0f } };
    for (const auto& c : cases)
    {
        EXPECT_NEAR (fx::distortionPreGain (c.drive), c.preGain, 1e-5f) << c.drive;
        EXPECT_NEAR (fx::downsampleHoldLength (c.drive), c.holdLength, 1e-5f) << c.drive;
        EXPECT_NEAR (fx::sineShaperWidth (c.drive), c.width, 1e-6f) << c.drive;
    }
}

TEST_F (DistortionTest, ShaperSeesTheInputTimesThePreGain)
{
    const auto input = sine (2048, 220.0, rate, 0.4f);
    for (int mode = 0; mode < Mode::count; ++mode)
    {
        // Downsample is skipped because its output is a held earlier sample rather than a function
        // of the current one, as the next test shows.
        if (mode == Mode::downsample)
            continue;
        for (const float drive : { 0.0f, 0.3f, 1.0f })
        {
            distortion.reset();
            settings.set ("dist_mode", (float) mode).set ("dist_drive", drive);
            const auto u = shaperOutput (input);
            const float preGain = 40.0f * drive * drive + 1.0f;
            // The 2e-4 tolerance absorbs float rounding in the output, which the running sums in
            // undoDcBlocker carry forward.
            for (size_t n = 0; n < input.size(); ++n)
                ASSERT_NEAR (u[n], fx::distortionCurve (mode, input[n] * preGain, 2.0f * drive + 1.0f), 2e-4)
                    << "mode " << mode << " drive " << drive << " sample " << n;
        }
    }
}

TEST_F (DistortionTest, DownsampleTakesASampleEveryHoldLengthAtDrivePlusOneGain)
{
    constexpr float slope = 0.0005f;
    // Sample n holds slope · (n + 1), so never zero, and any held value names its source sample.
    std::vector<float> ramp (3000);
    for (size_t n = 0; n < ramp.size(); ++n)
        ramp[n] = slope * (float) (n + 1);

    settings.set ("dist_mode", (float) Mode::downsample);
    for (const float drive : { 0.0f, 0.0625f, 0.1f, 0.3f, 1.0f })
    {
        distortion.reset();
        settings.set ("dist_drive", drive);
        const auto u = shaperOutput (ramp);
        const float holdLength = 40.0f * drive + 1.0f;

        // Each held value names the sample it was taken from: (drive + 1) · slope · (k + 1).
        std::vector<int> takenAt;
        // Because the ramp never reaches zero, the first take always differs from this starting
        // value and is counted.
        double previous = 0.0; // the held value after reset
        for (size_t n = 0; n < u.size(); ++n)
        {
            const bool changed = std::abs (u[n] - previous) > 1e-6;
            previous = u[n];
            if (! changed)
                continue;
            // Example at drive 0.3: sample 12 holds 0.0065, times 1.3 gives 0.00845, divided by
            // 1.3 · 0.0005 gives 13, so k = 12.
            const double k = u[n] / ((drive + 1.0) * slope) - 1.0;
            ASSERT_NEAR (k, std::round (k), 0.02) << "drive " << drive << " sample " << n;
            // The new value appears on the same sample it is taken from, with no extra delay.
            ASSERT_EQ ((int) std::round (k), (int) n) << "drive " << drive << ": a new value appears when it is taken";
            takenAt.push_back ((int) n);
        }

        // The counter starts at 0 and counts to the hold length: the first take is at ceil(H) - 1.
        ASSERT_GE (takenAt.size(), 2u);
        EXPECT_EQ (takenAt.front(), (int) std::ceil (holdLength) - 1) << drive;
        for (size_t i = 1; i < takenAt.size(); ++i)
        {
            const int interval = takenAt[i] - takenAt[i - 1];
            // A fractional hold length makes intervals alternate: at drive 0.0625 the hold is 3.5,
            // the first take is at sample 3, and intervals are 3 or 4.
            EXPECT_TRUE (interval == (int) std::floor (holdLength) || interval == (int) std::ceil (holdLength)) << drive << " " << interval;
        }
        const double meanInterval = (double) (takenAt.back() - takenAt.front()) / (double) (takenAt.size() - 1);
        // The gaps must average to the hold length within one step spread over the number of gaps.
        EXPECT_NEAR (meanInterval, (double) holdLength, 1.0 / (double) (takenAt.size() - 1)) << drive;
    }
}

TEST_F (DistortionTest, HardClipAtFullDriveTurnsAQuietSineIntoANearSquare)
{
    settings.set ("dist_mode", (float) Mode::hardClip).set ("dist_drive", 1.0f);
    // 480 samples per period, so the share of samples counts like the share of time.
    const auto u = shaperOutput (sine (9600, 100.0, rate, 0.1f));

    // Counts samples within 0.001 of ±1, the hard-clip rails.
    int atTheRails = 0;
    for (const double value : u)
        atTheRails += std::abs (value) > 0.999 ? 1 : 0;
    // A sine of peak 4.1 stays beyond ±1 except within asin(1 / 4.1) of its zero crossings.
    const double expectedShare = 1.0 - 2.0 / pi * std::asin (1.0 / 4.1);
    EXPECT_NEAR ((double) atTheRails / (double) u.size(), expectedShare, 0.01);
    // Clipping must stop exactly at ±1, not short of it or beyond it.
    EXPECT_NEAR (*std::max_element (u.begin(), u.end()), 1.0, 1e-4);
    EXPECT_NEAR (*std::min_element (u.begin(), u.end()), -1.0, 1e-4);
}

TEST_F (DistortionTest, DcBlockerRemovesConstantOffsets)
{
    struct Case
    {
        int mode;
        float drive, amplitude, offset;
    };
    // Each case either shapes a symmetric sine asymmetrically or adds a constant offset, so the
    // shaper's output has a nonzero mean.
    const Case cases[] = {
        { Mode::rectify, 0.3f, 0.5f, 0.0f }, { Mode::softClip, 0.3f, 0.0f, 0.5f }, { Mode::tube, 0.5f, 0.8f, 0.0f },
        { Mode::diode1, 0.3f, 0.5f, 0.0f },  { Mode::asym, 0.2f, 1.0f, 0.0f },     { Mode::downsample, 0.2f, 0.3f, 0.3f },
    };
    // 100 Hz at 48 kHz: the last 4800 samples hold ten whole periods.
    constexpr size_t length = 9600, tail = 4800;
    for (const auto& c : cases)
    {
        distortion.reset();
        settings.set ("dist_mode", (float) c.mode).set ("dist_drive", c.drive);
        // Each run starts after reset, so the blocker's transient is dominated by 0.995^4800,
        // about e^-24, by the start of the tail.
        const auto output = runMono (distortion, settings, sine ((int) length, 100.0, rate, c.amplitude, c.offset));
        const std::vector<double> outputs (output.begin(), output.end());
        // Checks that the shaper really produces an offset, so the near-zero mean checked next
        // comes from the blocker.
        EXPECT_GT (std::abs (meanOf (undoDcBlocker (output), length - tail)), 0.05) << "mode " << c.mode << " shapes an offset";
        EXPECT_NEAR (meanOf (outputs, length - tail), 0.0, 1e-3) << "mode " << c.mode;
    }
}

TEST_F (DistortionTest, FilterRunsBeforeOrAfterTheShaper)
{
    // "dist_flt" choices after "Off": "Low", "Band", "High".
    const int designTypes[] = { dsp::BiquadType::lowPass, dsp::BiquadType::bandPass, dsp::BiquadType::highPass };
    constexpr float drive = 0.3f, frequency = 800.0f, q = 2.0f;
    auto input = sine (2048, 200.0, rate, 0.3f);
    const auto treble = sine (2048, 3000.0, rate, 0.3f);
    // A 200 Hz tone plus a 3 kHz tone on either side of the 800 Hz corner lets each filter type
    // change the mix.
    for (size_t n = 0; n < input.size(); ++n)
        input[n] += treble[n];

    settings.set ("dist_mode", (float) Mode::hardClip).set ("dist_drive", drive).set ("dist_freq", frequency).set ("dist_q", q);
    for (int filter = 1; filter <= 3; ++filter)
    {
        for (const bool post : { false, true })
        {
            distortion.reset();
            settings.set ("dist_flt", (float) filter).set ("dist_post", post ? 1.0f : 0.0f);
            const auto u = shaperOutput (input);

            // A fresh reference filter each pass, designed with 0 dB gain, mirrors the effect's
            // filter after reset.
            dsp::Biquad reference { dsp::designBiquad (designTypes[filter - 1], frequency, q, 0.0f, (float) rate) };
            const float preGain = 40.0f * drive * drive + 1.0f;
            for (size_t n = 0; n < input.size(); ++n)
            {
                // Post filters the clipped signal; pre filters the raw input before gain and
                // clipping, which gives different results once clipping occurs.
                const float expected = post ? reference.process (std::clamp (input[n] * preGain, -1.0f, 1.0f))
                                            : std::clamp (reference.process (input[n]) * preGain, -1.0f, 1.0f);
                ASSERT_NEAR (u[n], expected, 2e-4) << "filter " << filter << " post " << post << " sample " << n;
            }
        }
    }
}
