#pragma once

#include <cstddef>
#include <vector>

namespace fx
{
// Power-of-two ring buffer with a Catmull-Rom tap. A tap taken after the current sample was
// written returns the input delayed by d samples; taken before the write, by d + 1.
class DelayLine
{
public:
    // Allocates: call from prepare only. The size is the smallest power of two from 4 that holds the request.
    void allocate (int requestedLength);
    void clear();

    int size() const { return (int) buffer.size(); }

    void write (float x)
    {
        buffer[(std::size_t) writeIndex] = x;
        writeIndex = (writeIndex + 1) & mask;
    }

    // d >= 1 samples.
    float tap (float d) const
    {
        const int i = (int) d;
        const float t = d - (float) i;
        const int base = writeIndex - i;
        const float p0 = buffer[(std::size_t) (base & mask)];
        const float p1 = buffer[(std::size_t) ((base - 1) & mask)];
        const float p2 = buffer[(std::size_t) ((base - 2) & mask)];
        const float p3 = buffer[(std::size_t) ((base - 3) & mask)];
        return p1 + t * (0.5f * (p2 - p0) + t * ((p0 - 2.5f * p1 + 2.0f * p2 - 0.5f * p3) + t * (1.5f * (p1 - p2) + 0.5f * (p3 - p0))));
    }

private:
    std::vector<float> buffer = std::vector<float> (4, 0.0f);
    int mask = 3;
    int writeIndex = 0;
};
} // namespace fx
