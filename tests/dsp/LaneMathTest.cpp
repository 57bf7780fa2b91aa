#include "dsp/LaneMath.h"
#include "dsp/DspPrimitives.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

// The branch-free helpers must give exactly what the library functions and the shared clamped
// soft clip give, including halves, negative values, values too large to have a fraction, and NaN.
TEST (LaneMath, HelpersEqualTheLibraryFunctions)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float values[] = { 0.0f, 0.25f, 0.5f, 0.49999997f, 1.0f, 1.5f, 2.5f, 2.9999998f, 3.0f, 3.0000002f, 7.3f,
                             -0.25f, -0.5f, -1.0f, -1.5f, -2.5f, -3.5f, -7.3f, 8388607.5f, -8388607.5f, 8388608.0f,
                             1.0e10f, -1.0e10f, 1.0e-30f, inf, -inf };
    for (const float x : values)
    {
        EXPECT_EQ (lane::floorOf (x), std::floor (x)) << x;
        EXPECT_EQ (lane::roundHalfAway (x), std::round (x)) << x;
        EXPECT_EQ (lane::softClip (x), dsp::softClip (x)) << x;
        EXPECT_EQ (lane::choose (x > 1.0f, x, -x), x > 1.0f ? x : -x) << x;
    }
    EXPECT_TRUE (std::isnan (lane::floorOf (nan)));
    EXPECT_TRUE (std::isnan (lane::roundHalfAway (nan)));
    EXPECT_TRUE (std::isnan (lane::softClip (nan)));
}
