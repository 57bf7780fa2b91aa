/*
 * Tests the audio-thread output taps. writeScope stores the mean of left and right into a ring of
 * atomics and moves a shared write index on modulo the ring size. absolutePeak and raisePeak keep
 * a peak that only rises until a reader exchanges it for zero. A second writeScope overload takes
 * a count of zeros at the end and a silence flag, so that once silence has filled the ring it only
 * advances the index.
 */
#include "processor/OutputTaps.h"

#include <gtest/gtest.h>

#include <vector>

TEST (OutputTaps, ScopeRingHoldsTheMonoMixAndWraps)
{
    std::array<std::atomic<float>, 8> ring {};
    std::atomic<int> writeIndex { 6 };

    const std::vector<float> left { 1.0f, 0.5f, -1.0f, 0.25f };
    const std::vector<float> right { 0.0f, 0.5f, 1.0f, -0.75f };
    // Four samples from index 6 in an 8-slot ring land in slots 6, 7, 0 and 1, each (L + R) / 2,
    // for example (0.25 - 0.75) / 2 = -0.25, and the index ends at (6 + 4) % 8 = 2.
    writeScope (ring, writeIndex, left.data(), right.data(), 4);

    EXPECT_EQ (writeIndex.load(), 2);
    EXPECT_EQ (ring[6].load(), 0.5f);
    EXPECT_EQ (ring[7].load(), 0.5f);
    EXPECT_EQ (ring[0].load(), 0.0f);
    EXPECT_EQ (ring[1].load(), -0.25f);

    // A zero-sample block must neither store nor move the index.
    writeScope (ring, writeIndex, left.data(), right.data(), 0);
    EXPECT_EQ (writeIndex.load(), 2);
}

TEST (OutputTaps, PeaksOnlyRiseUntilTaken)
{
    std::atomic<float> peak { 0.0f };
    const std::vector<float> loud { 0.1f, -0.8f, 0.3f };
    const std::vector<float> quiet { 0.2f, -0.1f };

    // The peak is taken by magnitude, so -0.8 beats 0.3, and the quieter block's 0.2 cannot lower
    // it.
    raisePeak (peak, absolutePeak (loud.data(), 3));
    EXPECT_EQ (peak.load(), 0.8f);
    raisePeak (peak, absolutePeak (quiet.data(), 2));
    EXPECT_EQ (peak.load(), 0.8f);

    // The reader takes the peak by exchanging it for zero, after which a quieter block can set a
    // new, lower peak.
    EXPECT_EQ (peak.exchange (0.0f), 0.8f);
    raisePeak (peak, absolutePeak (quiet.data(), 2));
    EXPECT_EQ (peak.load(), 0.2f);
    EXPECT_EQ (absolutePeak (quiet.data(), 0), 0.0f);
}

// A silent block stores zeros only into slots that may still hold sound; once silence has filled
// the ring, it only moves the write position on.
TEST (OutputTaps, SilentBlocksStoreOnlyWhereSoundMayRemain)
{
    std::array<std::atomic<float>, 8> ring {};
    std::atomic<int> writeIndex { 0 };
    int zerosAtEnd = 0;
    const std::vector<float> ones (8, 1.0f), zeros (8, 0.0f);
    writeScope (ring, writeIndex, zerosAtEnd, ones.data(), ones.data(), 8, false);

    // Slots 0 to 4 held ones from the sound block, so these five zeros must really be stored.
    writeScope (ring, writeIndex, zerosAtEnd, zeros.data(), zeros.data(), 5, true);
    EXPECT_EQ (writeIndex.load(), 5);
    for (size_t i = 0; i < ring.size(); ++i)
        EXPECT_EQ (ring[i].load(), i < 5 ? 0.0f : 1.0f) << i;

    // Six zeros from index 5 wrap through slots 5, 6, 7, 0, 1 and 2 to end at 3. Eleven zeros have
    // now followed the sound, more than the 8 slots, so the whole ring is silent.
    writeScope (ring, writeIndex, zerosAtEnd, zeros.data(), zeros.data(), 6, true);
    EXPECT_EQ (writeIndex.load(), 3);
    for (size_t i = 0; i < ring.size(); ++i)
        EXPECT_EQ (ring[i].load(), 0.0f) << i;

    // The ring holds only zeros now: a value planted in it shows that further silence stores nothing.
    ring[4].store (9.0f);
    // Seven zeros from index 3 end at (3 + 7) % 8 = 2 without touching slot 4.
    writeScope (ring, writeIndex, zerosAtEnd, zeros.data(), zeros.data(), 7, true);
    EXPECT_EQ (writeIndex.load(), 2);
    EXPECT_EQ (ring[4].load(), 9.0f);

    // After sound, silence stores again.
    writeScope (ring, writeIndex, zerosAtEnd, ones.data(), ones.data(), 1, false);
    EXPECT_EQ (ring[2].load(), 1.0f);
    // One sample of sound at slot 2 resets the zero count, so these two zeros overwrite slot 3 and
    // the planted value in slot 4.
    writeScope (ring, writeIndex, zerosAtEnd, zeros.data(), zeros.data(), 2, true);
    EXPECT_EQ (ring[3].load(), 0.0f);
    EXPECT_EQ (ring[4].load(), 0.0f);
}
