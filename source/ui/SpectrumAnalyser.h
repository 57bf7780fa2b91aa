#pragma once

#include "ui/Ui.h"

#include <juce_dsp/juce_dsp.h>

#include <array>

class EditorLink;

namespace ui
{
// The output spectrum behind the scope and the stage: every frame, the newest 2048 samples of the
// processor's scope ring through a Hann window and a 2048-point transform, smoothed so peaks rise
// at once and fall 1.6 dB per frame, and summed into 16 bands from 70 Hz to 12 kHz.
class SpectrumAnalyser
{
public:
    static constexpr int windowSize = 2048;
    static constexpr int fftOrder = 11; // 2048 points
    static constexpr int numBins = 1024;

    SpectrumAnalyser();

    // Writes the smoothed bins and the bands into view. sampleRate is the processor's rate.
    void update (const EditorLink& link, double sampleRate, SpectrumView& view);

    // The same from samples already in the order oldest first (windowSize of them).
    void analyse (const float* samples, double sampleRate, SpectrumView& view);

private:
    juce::dsp::FFT fft { fftOrder };
    std::array<float, windowSize> window {};
    std::array<float, 2 * (1 << fftOrder)> buffer {};
    std::array<float, windowSize> recent {};
};
} // namespace ui
