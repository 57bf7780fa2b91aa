/*
 * Tests the clipper's three transfer shapes, first as bare curves through fx::clipperCurve and
 * then through the whole effect via runMono with the settings cl_shape, cl_drive and cl_ceiling.
 * The fixture prepares one clipper at 48 kHz with the effect on, fully wet, and drive and ceiling
 * at 0 dB. Each effect case calls reset before changing settings, so no state carries over from an
 * earlier case. Steady inputs must settle on curve(input · drive) · ceiling. Two-sample inputs
 * must give the curve's mean over each step. No input may push the output past the ceiling.
 */
#include "ShapingTestSupport.h"

#include "fx/Clipper.h"
#include "fx/DistortionCurves.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <vector>

using namespace shapingtest;
namespace Shape = fx::ClipperShape;

namespace
{
// Independent reference curves for the antialiasing test; for example hardClip(1.5) is 1 and
// softClip(0.5) is tanh 0.5.
double hardClip (double v) { return std::clamp (v, -1.0, 1.0); }
double softClip (double v) { return std::tanh (v); }

// Mean of a curve over [from, to] by the midpoint rule: what first-order antiderivative
// anti-aliasing evaluates in closed form.
double meanOver (const std::function<double (double)>& curve, double from, double to)
{
    // Twenty thousand midpoints keep the quadrature error small against the 1e-5 tolerance, even
    // across the hard clip's kink at ±1.
    constexpr int steps = 20000;
    double sum = 0.0;
    for (int i = 0; i < steps; ++i)
        sum += curve (from + (to - from) * (i + 0.5) / steps);
    return sum / steps;
}

struct ClipperTest : ::testing::Test
{
    ClipperTest()
    {
        clipper.prepare (48000.0);
        settings.set ("cl_on", 1.0f).set ("cl_mix", 1.0f).set ("cl_drive", 0.0f).set ("cl_ceiling", 0.0f);
    }

    fx::Clipper clipper;
    Settings settings;
};
} // namespace

TEST (ClipperCurves, ShapesAtListedPoints)
{
    struct Case
    {
        int shape;
        float a;
        double expected;
    };
    // The cubic expectations follow a - a³/6.75 inside ±1.5. At 0.75 that is 0.75 - 0.421875/6.75,
    // and at 1.5 it is 1.5 - 3.375/6.75 = 1, so the curve meets the rail there and is flat beyond
    // it.
    const Case cases[] = {
        { Shape::hard, 0.5f, 0.5 },   { Shape::hard, 2.0f, 1.0 },       { Shape::hard, -3.0f, -1.0 },
        { Shape::soft, 0.5f, std::tanh (0.5) }, { Shape::soft, -2.0f, std::tanh (-2.0) },
        { Shape::cubic, 0.75f, 0.75 - 0.421875 / 6.75 }, { Shape::cubic, 1.0f, 1.0 - 1.0 / 6.75 },
        { Shape::cubic, 1.5f, 1.0 },  { Shape::cubic, 4.0f, 1.0 },      { Shape::cubic, -1.5f, -1.0 }, { Shape::cubic, -9.0f, -1.0 },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (fx::clipperCurve (c.shape, c.a), c.expected, 1e-6) << "shape " << c.shape << " at " << c.a;

    // "Cubic" lands exactly on the rails at ±1.5 and stays there.
    EXPECT_EQ (fx::clipperCurve (Shape::cubic, 1.5f), 1.0f);
    EXPECT_EQ (fx::clipperCurve (Shape::cubic, -1.5f), -1.0f);
}

TEST_F (ClipperTest, ConstantInputsSettleOnTheCurveTimesTheCeiling)
{
    struct Case
    {
        int shape;
        float driveDb, ceilingDb, input;
        double expected;
    };
    // The ceiling at -6 dB scales by about 0.501. In the hard case with 6 dB drive and -0.8 input,
    // -0.8 · 1.995 is about -1.6, which clips to -1 before the -1 dB ceiling gain is applied.
    const double minus6 = std::pow (10.0, -6.0 / 20.0);
    const double plus6 = std::pow (10.0, 6.0 / 20.0);
    const Case cases[] = {
        { Shape::hard, 0.0f, 0.0f, 0.5f, 0.5 },
        { Shape::hard, 0.0f, -6.0f, 0.5f, 0.5 * minus6 },
        { Shape::hard, 0.0f, -6.0f, -0.9f, -0.9 * minus6 },
        { Shape::hard, 0.0f, -6.0f, 1.5f, minus6 },
        { Shape::hard, 6.0f, 0.0f, 0.3f, 0.3 * plus6 },
        { Shape::hard, 6.0f, -1.0f, -0.8f, -std::pow (10.0, -1.0 / 20.0) },
        { Shape::soft, 0.0f, 0.0f, 0.5f, std::tanh (0.5) },
        { Shape::soft, 12.0f, -3.0f, -0.2f, std::tanh (-0.2 * std::pow (10.0, 12.0 / 20.0)) * std::pow (10.0, -3.0 / 20.0) },
        { Shape::cubic, 6.0f, 0.0f, 0.5f, 0.5 * plus6 - std::pow (0.5 * plus6, 3.0) / 6.75 },
        { Shape::cubic, 0.0f, -6.0f, 2.0f, minus6 },
    };
    for (const auto& c : cases)
    {
        clipper.reset();
        settings.set ("cl_shape", (float) c.shape).set ("cl_drive", c.driveDb).set ("cl_ceiling", c.ceilingDb);
        const auto output = runMono (clipper, settings, std::vector<float> (64, c.input));
        // Sample 0 is skipped because, as the antialiasing test shows, the first output is the
        // mean over the step from the reset state 0 and not the curve value.
        for (size_t n = 1; n < output.size(); ++n)
            ASSERT_NEAR (output[n], c.expected, 1e-5) << "shape " << c.shape << " input " << c.input << " sample " << n;
    }
}

TEST_F (ClipperTest, AntialiasedShapesOutputTheMeanOfTheCurveOverEachStep)
{
    struct Case
    {
        int shape;
        float from, to;
    };
    // The cases include descending steps, steps that cross both rails, a step deep in tanh
    // saturation (-25 to -20), and steps of 2e-5 and 5e-4 whose endpoints nearly coincide.
    const Case cases[] = {
        { Shape::hard, 0.2f, 0.5f },   { Shape::hard, 0.5f, 1.5f },  { Shape::hard, -2.0f, 2.0f },
        { Shape::hard, 1.2f, 3.0f },   { Shape::hard, -0.7f, -4.0f }, { Shape::hard, 0.3f, 0.30002f },
        { Shape::soft, 0.2f, 0.5f },   { Shape::soft, -2.0f, 2.0f }, { Shape::soft, 1.0f, 6.0f },
        { Shape::soft, -25.0f, -20.0f }, { Shape::soft, 0.5f, 0.5005f },
    };
    for (const auto& c : cases)
    {
        clipper.reset();
        settings.set ("cl_shape", (float) c.shape);
        // Only hard and soft appear here, so a two-way choice of reference is enough.
        const auto curve = c.shape == Shape::hard ? hardClip : softClip;
        const auto output = runMono (clipper, settings, { c.from, c.to });
        // The first step starts from the reset state, 0.
        EXPECT_NEAR (output[0], meanOver (curve, 0.0, c.from), 1e-5) << "shape " << c.shape << " to " << c.from;
        EXPECT_NEAR (output[1], meanOver (curve, c.from, c.to), 1e-5) << "shape " << c.shape << " " << c.from << " to " << c.to;
    }
}

TEST_F (ClipperTest, NeverExceedsTheCeiling)
{
    // Loud, slowly moving input with small steps: the hardest case for a difference quotient.
    std::mt19937 random (7);
    std::uniform_real_distribution<float> jitter (-1.0f, 1.0f);
    std::vector<float> input;
    // Seven levels times five step sizes times 400 samples gives 14000 input samples, all run
    // through each of the 27 shape, drive and ceiling combinations.
    for (const float level : { 0.03f, 0.3f, 0.9f, 1.0f, 1.5f, 1.9f, -1.7f })
        for (const float step : { 1e-6f, 3e-6f, 1e-5f, 1e-4f, 1e-2f })
            for (int n = 0; n < 400; ++n)
                input.push_back (level + step * jitter (random));

    for (const int shape : { Shape::hard, Shape::soft, Shape::cubic })
    {
        for (const float driveDb : { 0.0f, 12.0f, 30.0f })
        {
            for (const float ceilingDb : { 0.0f, -6.0f, -24.0f })
            {
                clipper.reset();
                settings.set ("cl_shape", (float) shape).set ("cl_drive", driveDb).set ("cl_ceiling", ceilingDb);
                // The ceiling gain is the linear limit, for example -6 dB gives about 0.501. The
                // 1e-5 relative margin only allows for float rounding.
                const double ceiling = std::pow (10.0, ceilingDb / 20.0);
                const auto output = runMono (clipper, settings, input);
                EXPECT_LE (peakOf (output), ceiling * (1.0 + 1e-5)) << "shape " << shape << " drive " << driveDb << " ceiling " << ceilingDb;
            }
        }
    }
}
