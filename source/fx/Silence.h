#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace fx
{
// Silence is what a cleared buffer holds: every value +0.0, all bits clear. A -0.0 counts as sound,
// because an effect's arithmetic may turn it into +0.0, and passing silence must leave exactly
// what processing would.
inline bool isSilentValue (float x)
{
    std::uint32_t bits;
    std::memcpy (&bits, &x, sizeof (bits));
    return bits == 0;
}

// Whether both channels of a run are silent. Sound nearly always shows in the last sample, which
// spares the scan; the scan ors all bits together, which vectorises.
inline bool isSilence (const float* left, const float* right, int numSamples)
{
    if (numSamples > 0 && ! (isSilentValue (left[numSamples - 1]) && isSilentValue (right[numSamples - 1])))
        return false;
    std::uint32_t any = 0;
    for (int i = 0; i < numSamples; ++i)
    {
        std::uint32_t l, r;
        std::memcpy (&l, left + i, sizeof (l));
        std::memcpy (&r, right + i, sizeof (r));
        any |= l | r;
    }
    return any == 0;
}

// The index of the last value of a run that is not silent, or -1. Searches from the end, so it
// returns at once on sound.
inline int lastSound (const float* values, int count)
{
    for (int i = count - 1; i >= 0; --i)
        if (! isSilentValue (values[i]))
            return i;
    return -1;
}

// The same over a run of frames, one value for each of several lines: the index of the last frame
// that holds sound in any line, or -1.
template <std::size_t width>
int lastSound (const std::array<float, width>* frames, int count)
{
    for (int n = count - 1; n >= 0; --n)
        if (lastSound (frames[n].data(), (int) width) >= 0)
            return n;
    return -1;
}

// Counts the samples written to an effect's delay lines since the last one that held sound. Once
// the count reaches a line's length, every slot of that line was written with silence since, so
// the line holds nothing else, however far its taps reach.
class SilentWrites
{
public:
    // The lines were cleared.
    void reset() { count = plenty; }

    // After writing `samples` samples to the lines, of which the one at `lastSoundAt` held sound in
    // some line (-1 for none).
    void wrote (int samples, int lastSoundAt)
    {
        count = lastSoundAt >= 0 ? samples - 1 - lastSoundAt : std::min (count + samples, plenty);
    }

    bool cover (int lineLength) const { return count >= lineLength; }

private:
    // Longer than any line; the count stops there.
    static constexpr int plenty = 1 << 30;
    int count = plenty;
};
} // namespace fx
