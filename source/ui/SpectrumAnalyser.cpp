/*
 * update copies the newest windowSize samples out of the scope ring and passes them to analyse.
 * analyse windows and transforms them, updates the smoothed per-bin levels in the view and reduces
 * those to band levels. The smoothed bins live in the caller's view and carry over from call to
 * call.
 */
#include "ui/SpectrumAnalyser.h"

#include "processor/EditorLink.h"

#include <algorithm>
#include <cmath>

namespace ui
{
namespace
{
constexpr float floorDb = -120.0f;
constexpr float fallPerFrameDb = 1.6f;
constexpr double lowestBandHz = 70.0;
constexpr double highestBandHz = 12000.0;
constexpr int numBands = 16;
constexpr double lowestUsableRate = 8000.0;

int binOf (double frequency, double sampleRate, int lowest)
{
    const int bin = (int) (frequency / sampleRate * SpectrumAnalyser::windowSize);
    return std::clamp (bin, lowest, SpectrumAnalyser::numBins - 1);
}
} // namespace

SpectrumAnalyser::SpectrumAnalyser()
{
    // A Hann window over the whole block: zero at both ends, 1 in the middle.
    for (int i = 0; i < windowSize; ++i)
        window[(size_t) i] = 0.5f - 0.5f * std::cos (juce::MathConstants<float>::twoPi * (float) i / (float) (windowSize - 1));
}

void SpectrumAnalyser::update (const EditorLink& link, double sampleRate, SpectrumView& view)
{
    // The ring is read without a lock: a frame may mix the samples of two blocks, which the eye
    // never sees in a spectrum.
    const int end = link.scopeWritePosition();
    for (int i = 0; i < windowSize; ++i)
        recent[(size_t) i] = link.scopeSample (end - windowSize + i);
    analyse (recent.data(), sampleRate, view);
}

void SpectrumAnalyser::analyse (const float* samples, double sampleRate, SpectrumView& view)
{
    // Before the host prepares the processor its rate reads 0; any rate then maps bins safely.
    if (! (sampleRate >= lowestUsableRate))
        sampleRate = lowestUsableRate;
    view.sampleRate = sampleRate;
    // The transform works in place over twice windowSize floats, so the second half is zeroed on
    // every call.
    std::fill (buffer.begin(), buffer.end(), 0.0f);
    for (int i = 0; i < windowSize; ++i)
        buffer[(size_t) i] = samples[i] * window[(size_t) i];
    fft.performFrequencyOnlyForwardTransform (buffer.data());

    for (int k = 1; k < numBins; ++k)
    {
        // 512 is 2048 points times the window's mean gain of 0.5, halved: a full-scale sine on a
        // bin centre reads about 0 dB.
        const float magnitude = buffer[(size_t) k] / 512.0f;
        const float db = 20.0f * std::log10 (std::max (magnitude, 0.0000001f));
        auto& smoothed = view.binsDb[(size_t) k];
        // Bin 0 is never written. A level above the held one replaces it at once; otherwise the
        // held one falls 1.6 dB.
        smoothed = db > smoothed ? db : smoothed - fallPerFrameDb;
    }

    for (int b = 0; b < numBands; ++b)
    {
        const double low = lowestBandHz * std::pow (highestBandHz / lowestBandHz, b / (double) numBands);
        const double high = lowestBandHz * std::pow (highestBandHz / lowestBandHz, (b + 1) / (double) numBands);
        const int lowBin = binOf (low, sampleRate, 1);
        // highBin never drops below lowBin, so a narrow band still reads one bin; at 48 kHz band 0
        // (70 to about 96 Hz) spans bins 2 to 4.
        const int highBin = binOf (high, sampleRate, lowBin);
        float loudest = floorDb;
        for (int k = lowBin; k <= highBin; ++k)
            loudest = std::max (loudest, view.binsDb[(size_t) k]);
        // -66 dB maps to 0 and -12 dB to 1; squaring bends the scale, e.g. -39 dB gives 0.5, then
        // 0.25.
        const float level = std::clamp ((loudest + 66.0f) / 54.0f, 0.0f, 1.0f);
        view.bands[(size_t) b] = level * level;
    }
}
} // namespace ui
