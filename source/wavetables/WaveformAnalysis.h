#pragma once

#include "HarmonicSpectrum.h"

#include <vector>

// A waveform is sampled at 8192 phases per cycle and analysed by FFT; harmonics above 512 are
// dropped.
constexpr int analysisSize = 8192;

// One of the analysis phases, j / 8192, with the sines of its multiples read from a table.
struct CyclePoint
{
    int index = 0;
    double phase = 0.0;

    // sin(2π·multiple·phase)
    double sine (int multiple) const;
};

// The waveform value at a point of the cycle for morph value x (0..1).
using WaveformGenerator = double (*) (const CyclePoint& point, double x);

// Holds the sampling and FFT buffers so that a table's frames reuse them.
class WaveformAnalyser
{
public:
    WaveformAnalyser();

    // Replaces bins 1 to 512 of the spectrum with those of the generated cycle.
    void analyse (WaveformGenerator generator, double x, HarmonicSpectrum& spectrum);

private:
    std::vector<double> cycle;
    std::vector<Complex> bins;
};
