#pragma once

#include <juce_core/juce_core.h>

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
    juce::String name;
    int32_t category = WavetableCategory::basic;
    int32_t frameCount = 0;
    std::vector<float> samples;
    int32_t frameStride = MipLayout::frameStride;
    std::array<int32_t, MipLayout::numLevels> levelOffset = MipLayout::levelOffset;
    std::array<int32_t, MipLayout::numLevels> levelSize = MipLayout::levelSize;

    const float* frame (int index) const { return samples.data() + (size_t) index * (size_t) frameStride; }
    const float* level (int frameIndex, int levelIndex) const { return frame (frameIndex) + levelOffset[(size_t) levelIndex]; }
};
