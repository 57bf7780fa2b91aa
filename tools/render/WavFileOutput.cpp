/*
 * Writes WAV audio through a writer over a temporary file, then on finish flushes it and swaps the
 * temporary over the target. write and finish need an open that succeeded, and finish releases the
 * writer, so nothing may be written after it.
 */
#include "WavFileOutput.h"

WavFileOutput::WavFileOutput (const juce::File& target) : temporary (target) {}

std::unique_ptr<WavFileOutput> WavFileOutput::open (const juce::File& target, double sampleRate, int numChannels,
                                                    SampleFormat format, juce::String& error)
{
    // Set first so every early return carries a reason; it is cleared only on success.
    error = "cannot write output: " + target.getFullPathName();

    if (target.isDirectory() || ! target.getParentDirectory().createDirectory())
        return nullptr;

    std::unique_ptr<WavFileOutput> output (new WavFileOutput (target));
    auto stream = output->temporary.getFile().createOutputStream();
    if (stream == nullptr)
        return nullptr;

    const int bitsPerSample = format == SampleFormat::pcm24 ? 24 : 32;
    juce::WavAudioFormat wav;
    output->writer.reset (wav.createWriterFor (stream.get(), sampleRate, (unsigned int) numChannels,
                                               bitsPerSample, {}, 0));
    if (output->writer == nullptr)
        return nullptr;

    // The writer owns the stream from here on.
    stream.release();
    error.clear();
    return output;
}

bool WavFileOutput::write (const juce::AudioBuffer<float>& block)
{
    return writer->writeFromAudioSampleBuffer (block, 0, block.getNumSamples());
}

bool WavFileOutput::finish()
{
    const bool flushed = writer->flush();
    // Resetting the writer closes the stream it owns before the temporary file is moved, and the
    // target is replaced only if the flush also succeeded.
    writer.reset();
    return flushed && temporary.overwriteTargetFileWithTemporary();
}
