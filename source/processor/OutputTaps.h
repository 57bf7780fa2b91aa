#pragma once

#include <array>
#include <atomic>
#include <cstddef>

// What the processor leaves behind for the editor after each block: a mono scope ring and peak
// maxima. Every value is a single atomic word, so the editor reads them without a lock.

template <std::size_t Size>
void writeScope (std::array<std::atomic<float>, Size>& ring, std::atomic<int>& writeIndex,
                 const float* left, const float* right, int numSamples)
{
    static_assert ((Size & (Size - 1)) == 0, "the ring wraps with a mask");
    int index = writeIndex.load (std::memory_order_relaxed);
    for (int i = 0; i < numSamples; ++i)
    {
        ring[(std::size_t) index].store ((left[i] + right[i]) * 0.5f, std::memory_order_relaxed);
        index = (index + 1) & (int) (Size - 1);
    }
    writeIndex.store (index, std::memory_order_relaxed);
}

// Raises the stored maximum, never lowers it: the editor takes it with an exchange against 0,
// so no peak between two of its reads is lost.
inline void raisePeak (std::atomic<float>& stored, float value)
{
    float current = stored.load();
    while (value > current && ! stored.compare_exchange_weak (current, value))
    {
    }
}

float absolutePeak (const float* samples, int numSamples);
