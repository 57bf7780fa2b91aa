#pragma once

#include "Wavetable.h"

#include <algorithm>
#include <cmath>

// How every reader of a table gets a value: linear interpolation between two samples of a level,
// the index wrapping around the cycle, then between the two frames around the morph position.

inline float readLevel (const float* levelSamples, int size, float phase)
{
    const float x = phase * (float) size;
    const int i = (int) x;
    const float fraction = x - (float) i;
    const int mask = size - 1;
    const float first = levelSamples[i & mask];
    const float second = levelSamples[(i + 1) & mask];
    return first + (second - first) * fraction;
}

// Position 0..1 morphs across the frames; values outside are held at the ends.
inline float readWavetable (const Wavetable& table, int level, float position, float phase)
{
    const float p = (float) (table.frameCount - 1) * std::clamp (position, 0.0f, 1.0f);
    const int frame = std::clamp ((int) p, 0, table.frameCount - 2);
    const float frameFraction = p - (float) frame;
    const int size = table.levelSize[(size_t) level];

    const float first = readLevel (table.level (frame, level), size, phase);
    if (frameFraction <= 0.0f)
        return first;
    const float second = readLevel (table.level (frame + 1, level), size, phase);
    return first + (second - first) * frameFraction;
}

// The level to play for a wave advancing cyclesPerSample cycles per sample (already widened by
// any warp) whose frames hold harmonics up to topHarmonic: level L carries harmonics 1 to
// min(512 >> L, topHarmonic), and the choice is the lowest level whose highest one stays at or
// below 0.45 of the sample rate. A wave that fits entirely plays level 0, whose long cycle leaves
// the smallest images of linear reading. Rates above 0.49 are treated as 0.49 and saturate at
// level 8.
inline int mipLevelFor (float cyclesPerSample, int topHarmonic)
{
    const double rate = std::clamp ((double) cyclesPerSample, 0.00001, 0.49);
    if (std::clamp (topHarmonic, 1, Wavetable::allHarmonics) * rate <= 0.45)
        return 0;
    const double octavesAboveLevel0 = std::log2 (512.0 * rate / 0.45);
    return std::clamp ((int) std::ceil (octavesAboveLevel0), 0, MipLayout::numLevels - 1);
}
