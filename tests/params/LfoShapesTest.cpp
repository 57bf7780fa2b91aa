/*
 * Pins lfoHash to fixed outputs and checks shapeValue for the built-in shapes and the custom point
 * table. The arguments of shapeValue are the shape, the point data, a whole-cycle count, the phase
 * within the cycle and a seed.
 */
#include "params/BlockTypes.h"
#include "params/LfoShapes.h"

#include <gtest/gtest.h>

#include <array>

TEST (LfoShapes, HashAndRandomShapes)
{
    // Pinned outputs: any change to the hash would move every random LFO shape.
    const struct { uint32_t n, seed; float expected; } cases[] = {
        { 0, 0, 0.0f }, { 1, 0, 0.0798620033f }, { 5, 1, 0.0812181879f }, { 12345, 99999, 0.304250258f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (lfoHash (c.n, c.seed), c.expected, 1e-7f) << c.n << " " << c.seed;

    // Phase 0.2 with eight steps per cycle falls in step 1, so the value is lfoHash(1, 1) mapped
    // by 2h − 1.
    EXPECT_NEAR (shapeValue (LfoShape::stepRandom, nullptr, 0, 0.2f, 1), 2.0f * lfoHash (1, 1) - 1.0f, 1e-6f);
    // A cycle count of 2 at phase 0 gives hash index 2 × 8 = 16.
    EXPECT_NEAR (shapeValue (LfoShape::stepRandom, nullptr, 2, 0.0f, 7), 2.0f * lfoHash (16, 7) - 1.0f, 1e-6f);

    // Smooth Random meets the step values at step boundaries and blends with a smoothstep between.
    const float a = lfoHash (3, 9), b = lfoHash (4, 9);
    EXPECT_NEAR (shapeValue (LfoShape::smoothRandom, nullptr, 0, 3.0f / 8.0f, 9), 2.0f * a - 1.0f, 1e-5f);
    // Halfway through a step, the smoothstep weight is 0.5, so the value is the midpoint of a and
    // b.
    EXPECT_NEAR (shapeValue (LfoShape::smoothRandom, nullptr, 0, 3.5f / 8.0f, 9), 2.0f * (a + (b - a) * 0.5f) - 1.0f, 1e-5f);
}

TEST (LfoShapes, ShapesAndCustomPoints)
{
    struct Case { int shape; float x; float expected; };
    // Custom with no point data gives 0.
    const Case cases[] = {
        { LfoShape::sine, 0.25f, 1.0f },       { LfoShape::triangle, 0.125f, 0.5f }, { LfoShape::triangle, 0.5f, 0.0f },
        { LfoShape::triangle, 0.875f, -0.5f }, { LfoShape::sawDown, 0.25f, 0.5f },   { LfoShape::square, 0.5f, -1.0f },
        { LfoShape::pulse, 0.2f, 1.0f },       { LfoShape::pulse, 0.25f, -1.0f },    { LfoShape::custom, 0.3f, 0.0f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (shapeValue (c.shape, nullptr, 0, c.x, 0), c.expected, 1e-6f) << c.shape << " " << c.x;

    std::array<float, customShapePoints> points {};
    points[0] = 1.0f;
    points[255] = -1.0f;
    points[10] = 0.5f;
    // Phase 10.5/256 lies halfway between point 10 (0.5) and point 11 (0), so linear interpolation
    // gives 0.25.
    EXPECT_NEAR (shapeValue (LfoShape::custom, points.data(), 0, 10.5f / 256.0f, 0), 0.25f, 1e-6f);
    EXPECT_NEAR (shapeValue (LfoShape::custom, points.data(), 0, 255.5f / 256.0f, 0), 0.0f, 1e-6f) << "wraps to point 0";
}
