#pragma once

#include "dsp/DelayLine.h"

#include <array>
#include <cstddef>

namespace fx
{
// The effects work through each block in chunks of at most this many samples: per-sample values
// such as modulated delays and gains are computed a chunk at a time in loops that vectorise, and
// taps that reach back further than a chunk are all taken before the chunk's writes.
constexpr int maxChunkLength = 64;

template <std::size_t tapsPerSample>
using ChunkValues = std::array<std::array<float, tapsPerSample>, maxChunkLength>;

// An LFO phase in [0, 1) one sample on.
inline float advancePhase (float phase, float increment)
{
    phase += increment;
    return phase >= 1.0f ? phase - 1.0f : phase;
}

// The phase `count` samples on, stepped sample by sample as the effects step it while they run,
// so passing silence leaves the phase where processing would, to the bit.
inline float phaseAfter (float phase, float increment, int count)
{
    for (int n = 0; n < count; ++n)
        phase = advancePhase (phase, increment);
    return phase;
}

// The LFO phases of a stereo sweep for each sample of a chunk: left at the running phase, right
// ahead by the stereo offset (unwrapped; the sine reads whole cycles). Advances the running phase.
inline void fillStereoPhases (ChunkValues<2>& values, int count, float& phase, float rightOffset, float increment)
{
    for (int n = 0; n < count; ++n)
    {
        values[(size_t) n] = { phase, phase + rightOffset };
        phase = advancePhase (phase, increment);
    }
}

// Catmull-Rom taps for `count` samples of a chunk. On entry each value is a delay (>= 1), on return
// the tapped sample. frameOf (n, k, whole) points at the oldest of the four samples around the
// whole delay of tap k of sample n; the other three follow `stride` apart. The samples are gathered
// first and interpolated in a second pass, which vectorises.
template <std::size_t tapsPerSample, std::size_t stride = 1, class FrameOf>
void tapChunk (ChunkValues<tapsPerSample>& values, int count, FrameOf&& frameOf)
{
    ChunkValues<tapsPerSample> p3, p2, p1, p0;
    for (int n = 0; n < count; ++n)
        for (std::size_t k = 0; k < tapsPerSample; ++k)
        {
            const auto i = (std::size_t) n;
            const float d = values[i][k];
            const int whole = (int) d;
            const float* f = frameOf (n, k, whole);
            p3[i][k] = f[0];
            p2[i][k] = f[stride];
            p1[i][k] = f[2 * stride];
            p0[i][k] = f[3 * stride];
            values[i][k] = d - (float) whole;
        }
    for (int n = 0; n < count; ++n)
        for (std::size_t k = 0; k < tapsPerSample; ++k)
        {
            const auto i = (std::size_t) n;
            values[i][k] = dsp::catmullRom (p3[i][k], p2[i][k], p1[i][k], p0[i][k], values[i][k]);
        }
}
} // namespace fx
