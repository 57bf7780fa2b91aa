#include "dsp/FastMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{
constexpr double pi = 3.141592653589793;

// Each stand-in against the library function in double precision, over the range the effects use
// it in. The tolerance is absolute plus a part relative to |reference| and a part growing with |x|.
struct Case
{
    const char* name;
    std::function<float (float)> approximation;
    std::function<double (double)> reference;
    double from, to;
    double absolute, relative, perUnitOfX;
};
} // namespace

TEST (FastMath, StandInsStayWithinAFewUnitsInTheLastPlace)
{
    const Case cases[] = {
        { "sineOfCycle", dsp::sineOfCycle, [] (double x) { return std::sin (2.0 * pi * x); }, -3.0, 3.0, 3e-7, 0.0, 0.0 },
        { "exp2Approx", dsp::exp2Approx, [] (double x) { return std::exp2 (x); }, -126.0, 126.0, 0.0, 2e-7, 0.0 },
        // Rounding x · log2 e to a float adds a relative error of up to 6e-8 per unit of x.
        { "expApprox", dsp::expApprox, [] (double x) { return std::exp (x); }, -87.0, 87.0, 0.0, 2e-7, 7e-8 },
        { "logApprox of e^x", [] (float x) { return dsp::logApprox (std::exp (x)); }, [] (double x) { return std::log ((double) std::exp ((float) x)); },
          -87.0, 87.0, 2e-7, 3e-7, 0.0 },
        { "tanApprox", dsp::tanApprox, [] (double x) { return std::tan (x); }, -pi / 4.0, pi / 4.0, 3e-7, 0.0, 0.0 },
    };
    constexpr int points = 200001;
    for (const auto& c : cases)
    {
        double worstExcess = -1.0, worstAt = 0.0;
        for (int i = 0; i < points; ++i)
        {
            const auto x = (float) (c.from + (c.to - c.from) * i / (points - 1));
            const double exact = c.reference (x);
            const double allowed = c.absolute + c.relative * std::abs (exact) + c.perUnitOfX * std::abs (x) * std::abs (exact);
            const double excess = std::abs ((double) c.approximation (x) - exact) - allowed;
            if (excess > worstExcess || i == 0)
                worstExcess = excess, worstAt = x;
        }
        EXPECT_LE (worstExcess, 0.0) << c.name << " at " << worstAt;
    }
}

// The effects rely on these exactly: a gain of exp(0) leaves a signal untouched, and an LFO at a
// whole cycle, a half or a quarter sits exactly on its zero crossings and peaks.
TEST (FastMath, ExactAtTheAnchorPoints)
{
    EXPECT_EQ (dsp::expApprox (0.0f), 1.0f);
    EXPECT_EQ (dsp::expApprox (-0.0f), 1.0f);
    EXPECT_EQ (dsp::exp2Approx (3.0f), 8.0f);
    EXPECT_EQ (dsp::logApprox (1.0f), 0.0f);
    for (const float cycles : { -2.0f, -1.0f, 0.0f, 1.0f, 2.0f })
    {
        EXPECT_EQ (dsp::sineOfCycle (cycles), 0.0f) << cycles;
        EXPECT_EQ (dsp::sineOfCycle (cycles + 0.5f), 0.0f) << cycles;
        EXPECT_FLOAT_EQ (dsp::sineOfCycle (cycles + 0.25f), 1.0f) << cycles;
        EXPECT_FLOAT_EQ (dsp::sineOfCycle (cycles - 0.25f), -1.0f) << cycles;
    }
    EXPECT_EQ (dsp::tanApprox (0.0f), 0.0f);
}
