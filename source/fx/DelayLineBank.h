#pragma once

#include <algorithm>
#include <array>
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

    using Frame = std::array<float, numLines>;

    // `count` frames, one sample for each line, in writing order.
    void writeBlock (const Frame* frames, int count)
    {
        for (int i = 0; i < count; ++i)
        {
            std::copy_n (frames[i].begin(), numLines, &buffer[(size_t) (writeIndex * numLines)]);
            if (writeIndex < guardLength)
                std::copy_n (frames[i].begin(), numLines, &buffer[(size_t) ((writeIndex + size()) * numLines)]);
            writeIndex = (writeIndex + 1) & mask;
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
