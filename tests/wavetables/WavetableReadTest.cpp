#include "wavetables/WavetableBank.h"
#include "wavetables/WavetableBuilder.h"
#include "wavetables/WavetableRead.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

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

TEST (WavetableRead, MipLevelKeepsTheFramesHighestHarmonicBelow045OfTheSampleRate)
{
    // Level L carries harmonics 1 to min(512 >> L, H), H being the highest harmonic the frames
    // hold; the choice is the lowest level whose highest carried harmonic stays at or below 0.45
    // of the rate.
    const struct { float rate; int top; int level; } cases[] = {
        // Every harmonic: the pitch alone decides.
        { 0.0f, 512, 0 }, { 0.45f / 512.0f, 512, 0 }, { 0.00088f, 512, 1 }, { 0.45f / 256.0f * 0.999f, 512, 1 },
        { 0.01f, 512, 4 }, { 0.45f / 3.0f, 512, 8 }, { 0.45f, 512, 8 }, { 2.0f, 512, 8 },
        // A sine fits level 0 up to 0.45 cycles per sample; above, it saturates like every wave.
        { 0.0872f, 1, 0 }, { 0.45f, 1, 0 }, { 0.46f, 1, 8 }, { 2.0f, 1, 8 },
        // A few harmonics: level 0 while all of them fit, otherwise the level the pitch asks for.
        { 0.1f, 4, 0 }, { 0.1f, 5, 7 }, { 0.007f, 64, 0 }, { 0.0071f, 64, 4 }, { 0.001f, 300, 0 }, { 0.0016f, 300, 1 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (mipLevelFor (c.rate, c.top), c.level) << c.rate << " with top harmonic " << c.top;

    for (const int top : { 1, 2, 3, 7, 64, 200, 511, 512 })
        for (float rate = 1e-5f; rate < 0.45f; rate *= 1.01f)
        {
            const int level = mipLevelFor (rate, top);
            const auto carried = [top] (int l) { return std::min (512 >> l, top); };
            if (level < 8)
            {
                EXPECT_LE (carried (level) * rate, 0.45f * 1.0001f) << rate << " " << top;
            }
            if (level > 0)
            {
                EXPECT_GT (carried (level - 1) * rate, 0.45f * 0.9999f) << rate << " " << top;
            }
        }
}

namespace
{
// One cycle of 2048 samples holding cosine partials {harmonic, amplitude}.
SourceFrame cycleOf (std::initializer_list<std::pair<int, double>> partials)
{
    SourceFrame frame {};
    for (int i = 0; i < sourceFrameSize; ++i)
        for (const auto& [harmonic, amplitude] : partials)
            frame[(size_t) i] += amplitude * std::cos (2.0 * juce::MathConstants<double>::pi * harmonic * i / sourceFrameSize);
    return frame;
}
} // namespace

TEST (WavetableRead, TopHarmonicIsMeasuredFromEachStoredFrame)
{
    // Harmonic 512 survives the roll-off of level 0 at about 4e-4 of its amplitude, still above
    // 1e-5 of the fundamental; harmonic 600 is beyond what a table holds.
    const struct { SourceFrame cycle; int top; } cases[] = {
        { cycleOf ({ { 1, 1.0 } }), 1 },
        { cycleOf ({ { 1, 1.0 }, { 7, 0.5 } }), 7 },
        { cycleOf ({ { 3, 1.0 }, { 300, 2e-5 } }), 300 },
        { cycleOf ({ { 3, 1.0 }, { 300, 5e-6 } }), 3 },
        { cycleOf ({ { 1, 1.0 }, { 512, 1.0 } }), 512 },
        { cycleOf ({ { 1, 1.0 }, { 600, 1.0 } }), 1 },
        { cycleOf ({}), 1 },
    };
    std::vector<SourceFrame> frames;
    for (const auto& c : cases)
        frames.push_back (c.cycle);
    const auto table = buildFromFrames (frames, "measured");
    ASSERT_EQ (table.topHarmonic.size(), std::size (cases));
    for (size_t i = 0; i < std::size (cases); ++i)
        EXPECT_EQ (table.topHarmonic[i], cases[i].top) << "frame " << i;

    // Without any cycle the frames are silent.
    EXPECT_EQ (buildFromFrames ({}, "none").topHarmonic, std::vector<int32_t> (2, 1));

    // "Basic Shapes" starts with a sine and ends with a square, whose harmonics are odd and reach
    // into the roll-off of level 0 (beyond 0.85 · 512).
    const auto& bank = wavetableBank();
    const auto& shapes = bank.tableFor (0);
    EXPECT_EQ (shapes.topHarmonic.front(), 1);
    EXPECT_GT (shapes.topHarmonic.back(), 435);
    EXPECT_EQ (shapes.topHarmonic.back() % 2, 1);
    for (int i = 0; i < bank.builtInCount(); ++i)
        EXPECT_EQ (bank.tableFor (i).topHarmonic.size(), (size_t) bank.tableFor (i).frameCount) << bank.tableFor (i).name;

    // A table given no measurement counts every frame as holding all 512 harmonics.
    Wavetable unmeasured;
    unmeasured.frameCount = 2;
    EXPECT_EQ (unmeasured.topHarmonicOf (0, 1), 512);
    EXPECT_EQ (table.topHarmonicOf (0, 1), 7);
    EXPECT_EQ (table.topHarmonicOf (2, 6), 512);
    EXPECT_EQ (table.topHarmonicOf (5, 6), 1);
}
