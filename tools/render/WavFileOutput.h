#pragma once

#include "RenderOptions.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

// A WAV file written block by block into a temporary sibling of the target, which replaces the
// target only when finished, so a failed render never leaves half a file behind.
class WavFileOutput
{
public:
    // Opens the output, creating its directory; on failure returns nullptr and a reason in error.
    static std::unique_ptr<WavFileOutput> open (const juce::File& target, double sampleRate, int numChannels,
                                                SampleFormat format, juce::String& error);

    bool write (const juce::AudioBuffer<float>& block);

    // Completes the header and moves the file into place.
    bool finish();

private:
    explicit WavFileOutput (const juce::File& target);

    juce::TemporaryFile temporary;
    std::unique_ptr<juce::AudioFormatWriter> writer;
};
