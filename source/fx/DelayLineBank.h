#pragma once

#include <algorithm>
#include <array>
#include <cstring>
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
        // A host that prepares again at the same rate gets the same lines, cleared.
        if (buffer.size() != (size_t) ((length + guardLength) * numLines))
            buffer.assign ((size_t) ((length + guardLength) * numLines), 0.0f);
        else
            clear();
        mask = length - 1;
        writeIndex = 0;
    }

    void clear()
    {
        std::memset (buffer.data(), 0, buffer.size() * sizeof (float));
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
