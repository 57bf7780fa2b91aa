#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

struct RenderSettings
{
    double sampleRate = 48000.0;
    int blockSize = 512;
    juce::int64 totalSamples = 0;
    double tempoBpm = 120.0;
};

// Receives each rendered block: only the processor's output channels, only the valid samples.
using BlockSink = std::function<void (const juce::AudioBuffer<float>& block)>;

// Receives the fraction of the render done after each block.
using ProgressSink = std::function<void (double fraction)>;

// Plays the events (timed in seconds) through the processor in blocks of at most blockSize
// samples, each event at its own sample offset inside its block, with silent inputs and a
// playing transport. Returns the seconds spent inside processBlock.
double renderOffline (juce::AudioProcessor& processor, const juce::MidiMessageSequence& events,
                      const RenderSettings& settings, const BlockSink& consumeBlock,
                      const ProgressSink& reportProgress = {});
