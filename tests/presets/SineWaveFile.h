#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <memory>

// Writes two cycles of 2048 samples each, as a mono 16-bit WAV file: a file that imports as the
// user wavetable. Each cycle is a sine at the given harmonic. Gives back the file.
inline juce::File writeSineWave (const juce::File& file, int harmonic = 1)
{
    constexpr int numSamples = 4096;
    juce::AudioBuffer<float> wave (1, numSamples);
    for (int i = 0; i < numSamples; ++i)
        wave.setSample (0, i, 0.5f * std::sin (juce::MathConstants<float>::twoPi * (float) (harmonic * i) / 2048.0f));

    juce::WavAudioFormat wav;
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), 48000.0, 1, 16, {}, 0));
    if (writer != nullptr)
    {
        stream.release();
        writer->writeFromAudioSampleBuffer (wave, 0, numSamples);
    }
    return file;
}
