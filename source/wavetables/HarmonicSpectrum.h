#pragma once

#include "Fft.h"

#include <array>
#include <cmath>

// Complex amplitudes of harmonics 0 to 512 of one cycle: bin k holding a·e^(iθ) stands for the
// partial a·cos(2πkφ + θ), so a sine partial of amplitude a has θ = -π/2. Bin 0 (DC) is cleared
// before rendering.
struct HarmonicSpectrum
{
    static constexpr int highestHarmonic = 512;

    std::array<Complex, highestHarmonic + 1> bins {};

    void clear() { bins.fill ({}); }

    // Harmonics outside 1..512 are skipped.
    void add (int harmonic, Complex value)
    {
        if (harmonic >= 1 && harmonic <= highestHarmonic)
            bins[(size_t) harmonic] += value;
    }
};

// The complex number amplitude·e^(i·phase); the amplitude may be negative.
inline Complex partial (double amplitude, double phase)
{
    return { amplitude * std::cos (phase), amplitude * std::sin (phase) };
}
