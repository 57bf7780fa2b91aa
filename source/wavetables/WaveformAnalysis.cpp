/*
 * Samples a waveform generator at 8192 phases of one cycle, runs a real FFT over them and stores
 * harmonics 1 to 512 as complex amplitudes in a spectrum. The sine table lets generators read
 * sines of any integer multiple of a phase without calling std::sin. The analyser keeps its
 * buffers, so the frames of a table reuse them.
 */
#include "WaveformAnalysis.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cmath>

namespace
{
const std::array<double, analysisSize>& cycleSines()
{
    static const auto table = []
    {
        std::array<double, analysisSize> values;
        for (int j = 0; j < analysisSize; ++j)
            values[(size_t) j] = std::sin (2.0 * juce::MathConstants<double>::pi * j / analysisSize);
        return values;
    }();
    return table;
}
} // namespace

double CyclePoint::sine (int multiple) const
{
    // The mask wraps the product into one cycle because analysisSize is a power of two: index 3000
    // with multiple 3 gives 9000 & 8191 = 808, the same point.
    return cycleSines()[(size_t) ((index * multiple) & (analysisSize - 1))];
}

WaveformAnalyser::WaveformAnalyser() : cycle ((size_t) analysisSize), bins ((size_t) analysisSize / 2 + 1)
{
}

void WaveformAnalyser::analyse (WaveformGenerator generator, double x, HarmonicSpectrum& spectrum)
{
    CyclePoint point;
    for (int j = 0; j < analysisSize; ++j)
    {
        point.index = j;
        point.phase = (double) j / analysisSize;
        cycle[(size_t) j] = generator (point, x);
    }

    realForwardFft (cycle.data(), bins.data(), analysisSize);

    // A cosine of amplitude a lands in the unscaled FFT as a bin of magnitude a·8192/2 = 4096a, so
    // this scale turns bins back into partial amplitudes.
    const double scale = 1.0 / 4096.0;
    for (int k = 1; k <= HarmonicSpectrum::highestHarmonic; ++k)
        spectrum.bins[(size_t) k] = bins[(size_t) k] * scale;
}
