#pragma once

#include <cstddef>
#include <vector>

namespace dsp
{
// Catmull-Rom cubic between p1 and p2 at t in [0, 1), over four samples from the oldest, p3, to the
// newest, p0.
inline float catmullRom (float p3, float p2, float p1, float p0, float t)
{
    return p1 + t * (0.5f * (p2 - p0) + t * ((p0 - 2.5f * p1 + 2.0f * p2 - 0.5f * p3) + t * (1.5f * (p1 - p2) + 0.5f * (p3 - p0))));
}

// The same over four consecutive samples in memory, oldest first.
inline float catmullRom (const float* samples, float t)
{
    return catmullRom (samples[0], samples[1], samples[2], samples[3], t);
}

// Power-of-two ring buffer with a Catmull-Rom tap. A tap taken after the current sample was
// written returns the input delayed by d samples; taken before the write, by d + 1.
class DelayLine
{
public:
    // Allocates: call from prepare only. The size is the smallest power of two from 4 that holds the request.
    void allocate (int requestedLength);
    void clear();

    int size() const { return mask + 1; }

    void write (float x)
    {
        buffer[(std::size_t) writeIndex] = x;
        if (writeIndex < guardLength)
            buffer[(std::size_t) (writeIndex + size())] = x;
        writeIndex = (writeIndex + 1) & mask;
    }

    // The four samples a tap at a delay of whole + t (0 <= t < 1) interpolates, oldest first, next to
    // each other in memory. whole >= 1.
    const float* frame (int whole) const { return &buffer[(std::size_t) ((writeIndex - whole - 3) & mask)]; }

    // d >= 1 samples.
    float tap (float d) const
    {
        const int whole = (int) d;
        return catmullRom (frame (whole), d - (float) whole);
    }

    // Copies `count` consecutive samples, oldest first, starting with the one written `ago` writes back.
    // count <= ago <= size.
    void copyWritten (int ago, float* destination, int count) const;

    void writeBlock (const float* x, int count);

private:
    // The first samples of the ring are repeated past its end, so a tap's four samples never wrap.
    static constexpr int guardLength = 3;

    std::vector<float> buffer = std::vector<float> (4 + guardLength, 0.0f);
    int mask = 3;
    int writeIndex = 0;
};
} // namespace dsp
