#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace fx
{
// Delay lines that are always written together, kept as one power-of-two ring of frames that hold
// one sample of every line, so a write is a single contiguous store. Taps are found as DelayLine's.
template <int numLines>
class DelayLineBank
{
public:
    // Allocates: call from prepare only. The size is the smallest power of two from 4 that holds the request.
    void allocate (int requestedLength)
    {
        int length = 4;
        while (length < requestedLength)
            length <<= 1;
        buffer.assign ((size_t) ((length + guardLength) * numLines), 0.0f);
        mask = length - 1;
        writeIndex = 0;
    }

    void clear()
    {
        std::fill (buffer.begin(), buffer.end(), 0.0f);
        writeIndex = 0;
    }

    int size() const { return mask + 1; }

    // `count` frames of one sample for each line, in writing order.
    void writeBlock (const float* frames, int count)
    {
        while (count > 0)
        {
            const int run = std::min (count, size() - writeIndex);
            std::copy_n (frames, run * numLines, &buffer[(size_t) (writeIndex * numLines)]);
            for (int i = writeIndex; i < std::min (writeIndex + run, guardLength); ++i)
                std::copy_n (&buffer[(size_t) (i * numLines)], numLines, &buffer[(size_t) ((i + size()) * numLines)]);
            writeIndex = (writeIndex + run) & mask;
            frames += run * numLines;
            count -= run;
        }
    }

    // The four frames a tap at a delay of whole + t (0 <= t < 1) interpolates, oldest first, each
    // numLines samples after the one before. whole >= 1.
    const float* frames (int whole) const { return &buffer[(size_t) (((writeIndex - whole - 3) & mask) * numLines)]; }

private:
    // The first frames of the ring are repeated past its end, so a tap's four frames never wrap.
    static constexpr int guardLength = 3;

    std::vector<float> buffer = std::vector<float> ((size_t) ((4 + guardLength) * numLines), 0.0f);
    int mask = 3;
    int writeIndex = 0;
};
} // namespace fx
