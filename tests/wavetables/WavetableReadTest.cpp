#include "wavetables/WavetableBank.h"
#include "wavetables/WavetableRead.h"

#include <gtest/gtest.h>

namespace
{
// Three frames whose samples tell where they came from: frame f, level L, index i holds
// 1000·f + 100·L + i.
Wavetable labelledTable()
{
    Wavetable table;
    table.frameCount = 3;
    table.samples.resize (3 * 4088);
    for (int f = 0; f < 3; ++f)
        for (int level = 0; level < MipLayout::numLevels; ++level)
            for (int i = 0; i < table.levelSize[(size_t) level]; ++i)
                table.samples[(size_t) (f * 4088 + table.levelOffset[(size_t) level] + i)] = (float) (1000 * f + 100 * level + i);
    return table;
}
} // namespace

TEST (WavetableRead, InterpolatesWithinALevelAndWrapsAroundTheCycle)
{
    const auto table = labelledTable();
    // Level 8 has 8 samples 800..807; phase 0.999 lies between the last one and sample 0.
    EXPECT_NEAR (readWavetable (table, 8, 0.0f, 0.999f), 807.0f + (800.0f - 807.0f) * 0.992f, 1e-3f);
    EXPECT_NEAR (readWavetable (table, 8, 0.0f, 0.25f), 802.0f, 1e-4f);
    EXPECT_NEAR (readWavetable (table, 8, 0.0f, 0.3125f), 802.5f, 1e-4f);
    EXPECT_NEAR (readWavetable (table, 0, 0.0f, 0.5f + 0.25f / 2048.0f), 1024.25f, 1e-3f);
    EXPECT_NEAR (readWavetable (table, 3, 0.0f, 1.0f), 300.0f, 1e-4f);
}

TEST (WavetableRead, MorphsBetweenNeighbouringFrames)
{
    const auto table = labelledTable();
    const struct { float position, expected; } cases[] = {
        { 0.0f, 500.0f },   // frame 0
        { 0.25f, 1000.0f }, // halfway between frames 0 and 1
        { 0.5f, 1500.0f },  // frame 1
        { 0.8f, 2100.0f },
        { 1.0f, 2500.0f },  // frame 1 with fraction 1, which is frame 2
        { 1.5f, 2500.0f },  // held at the last frame
        { -0.5f, 500.0f },  // held at the first frame
    };
    for (const auto& c : cases)
        EXPECT_NEAR (readWavetable (table, 4, c.position, 100.0f / 128.0f), c.expected, 1e-3f) << c.position;

    // On a 32-frame table, position 1.0 reads frame 30 with fraction 1: frame 31 itself.
    const auto& shapes = wavetableBank().tableFor (0);
    for (int i = 0; i < 2048; ++i)
        ASSERT_NEAR (readWavetable (shapes, 0, 1.0f, (float) i / 2048.0f), shapes.level (31, 0)[i], 1e-6f) << i;
}

TEST (WavetableRead, MipLevelKeepsEveryHarmonicBelow045OfTheSampleRate)
{
    const struct { float rate; int level; } cases[] = {
        { 0.0f, 0 }, { 0.45f / 512.0f, 0 }, { 0.45f / 400.0f, 1 }, { 0.45f / 256.0f * 0.999f, 1 },
        { 0.45f / 100.0f, 3 }, { 0.45f / 3.0f, 8 }, { 0.45f, 8 }, { 2.0f, 8 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (mipLevelFor (c.rate), c.level) << c.rate;

    for (float rate = 1e-5f; rate < 0.45f / 2.0f; rate *= 1.01f)
    {
        const int level = mipLevelFor (rate);
        EXPECT_LE ((512 >> level) * rate, 0.45f * 1.0001f) << rate;
        if (level > 0)
            EXPECT_GT ((512 >> (level - 1)) * rate, 0.45f) << rate;
    }
}
