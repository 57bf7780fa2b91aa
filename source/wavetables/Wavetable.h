#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

// Mip layout shared by every table: level L holds 2048 >> L samples carrying harmonics 1 to
// 512 >> L, so each level is oversampled two times relative to its highest harmonic.
namespace MipLayout
{
constexpr int numLevels = 9;
constexpr int frameStride = 4088;
constexpr std::array<int, numLevels> levelOffset { 0, 2048, 3072, 3584, 3840, 3968, 4032, 4064, 4080 };
constexpr std::array<int, numLevels> levelSize { 2048, 1024, 512, 256, 128, 64, 32, 16, 8 };
constexpr int harmonicsAtLevel (int level) { return 512 >> level; }
} // namespace MipLayout

namespace WavetableCategory
{
enum : int32_t { basic = 0, spectralDigital = 1, vocalInstrument = 2, bass = 3 };
}

// One table of frames, each stored as its nine mip levels one after another. A table is written
// once when it is built and never changed afterwards.
struct Wavetable
{
    static constexpr int32_t allHarmonics = MipLayout::harmonicsAtLevel (0);

    juce::String name;
    int32_t category = WavetableCategory::basic;
    int32_t frameCount = 0;
    std::vector<float> samples;
    int32_t frameStride = MipLayout::frameStride;
    std::array<int32_t, MipLayout::numLevels> levelOffset = MipLayout::levelOffset;
    std::array<int32_t, MipLayout::numLevels> levelSize = MipLayout::levelSize;
    // Per frame, the highest harmonic its level 0 holds (measured when the table is built), so
    // that a wave with few harmonics can be read from the finest level at any pitch. A table made
    // without it counts every frame as holding all 512.
    std::vector<int32_t> topHarmonic;

    const float* frame (int index) const { return samples.data() + (size_t) index * (size_t) frameStride; }
    const float* level (int frameIndex, int levelIndex) const { return frame (frameIndex) + levelOffset[(size_t) levelIndex]; }

    // The highest harmonic held by any of the frames firstFrame..lastFrame.
    int32_t topHarmonicOf (int firstFrame, int lastFrame) const
    {
        if (topHarmonic.size() != (size_t) frameCount)
            return allHarmonics;
        int32_t top = 1;
        for (int f = std::max (firstFrame, 0); f <= std::min (lastFrame, frameCount - 1); ++f)
            top = std::max (top, topHarmonic[(size_t) f]);
        return top;
    }
};
