#pragma once

#include "wavetables/Fft.h"
#include "wavetables/Wavetable.h"

#include <algorithm>
#include <cmath>
#include <vector>

// Complex amplitudes of the harmonics held by one stored level, measured by FFT: entry k is
// a·e^(iθ) for the partial a·cos(2πkφ + θ), entries 0 to size / 2.
inline std::vector<Complex> measureHarmonics (const Wavetable& table, int frame, int level)
{
    const int size = table.levelSize[(size_t) level];
    const float* samples = table.level (frame, level);
    std::vector<Complex> bins ((size_t) size);
    for (int i = 0; i < size; ++i)
        bins[(size_t) i] = samples[i];
    forwardFft (bins.data(), size);
    bins.resize ((size_t) size / 2 + 1);
    for (auto& bin : bins)
        bin *= 2.0 / size;
    return bins;
}

inline float levelPeak (const Wavetable& table, int frame, int level)
{
    float peak = 0.0f;
    const float* samples = table.level (frame, level);
    for (int i = 0; i < table.levelSize[(size_t) level]; ++i)
        peak = std::max (peak, std::abs (samples[i]));
    return peak;
}
