/*
 * Plays a seconds-timed event sequence through an audio processor offline. The events are first
 * converted to absolute sample positions. The render loop then walks the total length block by
 * block, gives each block the events that fall inside it, calls processBlock, and passes the
 * output channels to the sink. Before preparing, the processor gets a fixed-tempo play head and
 * non-realtime mode; at the end it is released and detached from that play head.
 */
#include "OfflineRender.h"

#include "FixedTempoPlayHead.h"

#include <cmath>
#include <vector>

namespace
{
struct ScheduledMessage
{
    juce::int64 sample;
    juce::MidiMessage message;
};

std::vector<ScheduledMessage> scheduleAtSamples (const juce::MidiMessageSequence& events, double sampleRate)
{
    std::vector<ScheduledMessage> schedule;
    schedule.reserve ((size_t) events.getNumEvents());

    for (const auto* holder : events)
    {
        // Times round to the nearest sample and negative times clamp to sample 0; at 48000 Hz an
        // event at 0.5 s lands on sample 24000.
        const auto sample = (juce::int64) std::llround (holder->message.getTimeStamp() * sampleRate);
        schedule.push_back ({ juce::jmax ((juce::int64) 0, sample), holder->message });
    }
    return schedule;
}
} // namespace

double renderOffline (juce::AudioProcessor& processor, const juce::MidiMessageSequence& events,
                      const RenderSettings& settings, const BlockSink& consumeBlock,
                      const ProgressSink& reportProgress)
{
    const auto schedule = scheduleAtSamples (events, settings.sampleRate);
    const int numOutputs = processor.getTotalNumOutputChannels();
    // The buffer has as many channels as the larger of the input and output counts, so
    // processBlock can use them for both; clearing it before each block keeps the inputs silent.
    const int numChannels = juce::jmax (processor.getTotalNumInputChannels(), numOutputs);

    FixedTempoPlayHead playHead (settings.tempoBpm, settings.sampleRate);
    processor.setPlayHead (&playHead);
    processor.setNonRealtime (true);
    processor.prepareToPlay (settings.sampleRate, settings.blockSize);

    juce::AudioBuffer<float> buffer (numChannels, settings.blockSize);
    juce::MidiBuffer midi;
    size_t nextEvent = 0;
    juce::int64 processTicks = 0;

    for (juce::int64 start = 0; start < settings.totalSamples; start += settings.blockSize)
    {
        const int numSamples = (int) juce::jmin ((juce::int64) settings.blockSize, settings.totalSamples - start);

        midi.clear();
        // The schedule keeps the sequence order, so one cursor moves forward across blocks. With
        // 512-sample blocks, an event at sample 1000 goes into the block starting at 512, at
        // offset 488.
        for (; nextEvent < schedule.size() && schedule[nextEvent].sample < start + numSamples; ++nextEvent)
            midi.addEvent (schedule[nextEvent].message, (int) (schedule[nextEvent].sample - start));

        buffer.clear();
        // block points into the first numSamples of buffer without copying, so the final block can
        // be shorter than blockSize.
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), numChannels, numSamples);
        playHead.setSamplePosition (start);

        const auto before = juce::Time::getHighResolutionTicks();
        processor.processBlock (block, midi);
        processTicks += juce::Time::getHighResolutionTicks() - before;

        // Only the first numOutputs channels reach the sink, so any extra input channels are not
        // written out.
        consumeBlock (juce::AudioBuffer<float> (block.getArrayOfWritePointers(), numOutputs, numSamples));

        if (reportProgress)
            reportProgress ((double) (start + numSamples) / (double) settings.totalSamples);
    }

    processor.releaseResources();
    processor.setPlayHead (nullptr);
    return juce::Time::highResolutionTicksToSeconds (processTicks);
}
