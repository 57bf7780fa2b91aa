#include "WavetableImport.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <memory>

namespace
{
// JUCE's WAV and AIFF readers never finish a read whose frame is wider than their read buffer
// (5760 bytes); no file meant for a wavetable comes near this many channels.
constexpr unsigned int maxChannels = 64;

bool storesPlainSamples (const juce::AudioFormatReader& reader)
{
    const auto format = reader.getFormatName();
    return format == juce::WavAudioFormat().getFormatName() || format == juce::AiffAudioFormat().getFormatName();
}

// The WAV and AIFF readers fill whatever a file lacks with silence, so a header that promises
// more samples than the file holds, or a sample width they cannot decode, is caught here.
bool plainSamplesArePresent (const juce::AudioFormatReader& reader, int numFrames)
{
    const auto bits = reader.bitsPerSample;
    if (bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return false;
    const auto bytesNeeded = (juce::int64) numFrames * reader.numChannels * (bits / 8);
    return reader.input != nullptr && reader.input->getTotalLength() >= bytesNeeded;
}

SourceFrame resampledCycle (const std::vector<float>& samples)
{
    const int n = (int) samples.size();
    SourceFrame frame;
    for (int i = 0; i < sourceFrameSize; ++i)
    {
        const double p = (double) i * (n - 1) / sourceFrameSize;
        const int j = (int) p;
        const double t = p - j;
        frame[(size_t) i] = samples[(size_t) j] * (1.0 - t) + samples[(size_t) std::min (j + 1, n - 1)] * t;
    }
    return frame;
}

std::vector<SourceFrame> consecutiveCycles (const std::vector<float>& samples)
{
    const size_t count = samples.size() / sourceFrameSize;
    std::vector<SourceFrame> frames (count);
    for (size_t k = 0; k < count; ++k)
        std::copy_n (samples.begin() + (std::ptrdiff_t) (k * sourceFrameSize), sourceFrameSize, frames[k].begin());
    return frames;
}
} // namespace

std::vector<SourceFrame> readSourceFrames (juce::AudioFormatReader& reader)
{
    if (reader.numChannels < 1 || reader.numChannels > maxChannels || reader.lengthInSamples < minImportFrames)
        return {};

    const int numFrames = (int) std::min (reader.lengthInSamples, (juce::int64) maxImportFrames);
    if (storesPlainSamples (reader) && ! plainSamplesArePresent (reader, numFrames))
        return {};

    std::vector<float> samples ((size_t) numFrames);
    float* firstChannel = samples.data();
    if (! reader.read (&firstChannel, 1, 0, numFrames))
        return {};

    // A damaged float file must not put NaN or infinity into every frame through the FFT.
    for (auto& sample : samples)
        if (! std::isfinite (sample))
            sample = 0.0f;

    if (numFrames < 2 * sourceFrameSize)
    {
        const auto cycle = resampledCycle (samples);
        return { cycle, cycle };
    }
    return consecutiveCycles (samples);
}

namespace
{
// JUCE's WAV reader turns metadata chunks (cue points, sample loops, ...) into one text entry per
// record, as many as the chunk's declared length allows. A damaged length far past the end of
// the file makes that millions of entries and seconds of work, so such a file is refused before
// JUCE reads it. The sample data chunk is exempt: truncated recordings often overstate it, and
// the reader copes.
bool hasMetadataChunkPastTheEnd (const juce::File& file)
{
    juce::FileInputStream in (file);
    char riff[4], wave[4];
    if (! in.openedOk() || in.read (riff, 4) != 4)
        return false;
    in.readInt();
    if (in.read (wave, 4) != 4 || std::memcmp (riff, "RIFF", 4) != 0 || std::memcmp (wave, "WAVE", 4) != 0)
        return false;

    const auto total = in.getTotalLength();
    while (in.getPosition() + 8 <= total)
    {
        char id[4];
        in.read (id, 4);
        const auto length = (juce::int64) (juce::uint32) in.readInt();
        const auto end = in.getPosition() + length;
        if (end > total)
            return std::memcmp (id, "data", 4) != 0;
        in.setPosition (end + (length & 1));
    }
    return false;
}
} // namespace

std::vector<SourceFrame> readSourceFrames (const juce::File& file)
{
    if (! file.existsAsFile() || hasMetadataChunkPastTheEnd (file))
        return {};

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr)
        return {};
    return readSourceFrames (*reader);
}
