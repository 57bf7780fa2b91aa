#pragma once

#include "dsp/SafetyLimiter.h" // absolutePeak, which the meters share with the limiter

#include <algorithm>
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

// The same for a block that is known to be silent or not. `zerosAtEnd`, kept by the caller from 0,
// counts how many of the ring's newest values are zeros: a silent block stores zeros only into
// slots that may still hold sound, so once a silence has filled the ring it just moves the write
// position on.
template <std::size_t Size>
void writeScope (std::array<std::atomic<float>, Size>& ring, std::atomic<int>& writeIndex, int& zerosAtEnd,
                 const float* left, const float* right, int numSamples, bool silent)
{
    if (! silent)
    {
        writeScope (ring, writeIndex, left, right, numSamples);
        zerosAtEnd = 0;
        return;
    }
    const int start = writeIndex.load (std::memory_order_relaxed);
    const int mayHoldSound = std::min (numSamples, (int) Size - zerosAtEnd);
    for (int i = 0; i < mayHoldSound; ++i)
        ring[(std::size_t) ((start + i) & (int) (Size - 1))].store (0.0f, std::memory_order_relaxed);
    writeIndex.store ((start + numSamples) & (int) (Size - 1), std::memory_order_relaxed);
    zerosAtEnd = std::min (zerosAtEnd + numSamples, (int) Size);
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
