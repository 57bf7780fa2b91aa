#include "processor/OutputTaps.h"

#include <gtest/gtest.h>

#include <vector>

TEST (OutputTaps, ScopeRingHoldsTheMonoMixAndWraps)
{
    std::array<std::atomic<float>, 8> ring {};
    std::atomic<int> writeIndex { 6 };

    const std::vector<float> left { 1.0f, 0.5f, -1.0f, 0.25f };
    const std::vector<float> right { 0.0f, 0.5f, 1.0f, -0.75f };
    writeScope (ring, writeIndex, left.data(), right.data(), 4);

    EXPECT_EQ (writeIndex.load(), 2);
    EXPECT_EQ (ring[6].load(), 0.5f);
    EXPECT_EQ (ring[7].load(), 0.5f);
    EXPECT_EQ (ring[0].load(), 0.0f);
    EXPECT_EQ (ring[1].load(), -0.25f);

    writeScope (ring, writeIndex, left.data(), right.data(), 0);
    EXPECT_EQ (writeIndex.load(), 2);
}

TEST (OutputTaps, PeaksOnlyRiseUntilTaken)
{
    std::atomic<float> peak { 0.0f };
    const std::vector<float> loud { 0.1f, -0.8f, 0.3f };
    const std::vector<float> quiet { 0.2f, -0.1f };

    raisePeak (peak, absolutePeak (loud.data(), 3));
    EXPECT_EQ (peak.load(), 0.8f);
    raisePeak (peak, absolutePeak (quiet.data(), 2));
    EXPECT_EQ (peak.load(), 0.8f);

    EXPECT_EQ (peak.exchange (0.0f), 0.8f);
    raisePeak (peak, absolutePeak (quiet.data(), 2));
    EXPECT_EQ (peak.load(), 0.2f);
    EXPECT_EQ (absolutePeak (quiet.data(), 0), 0.0f);
}
