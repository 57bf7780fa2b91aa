#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cstdint>

// Walks a block's MIDI in buffer order, rendering the samples before each event first, so that
// every event takes effect at its own sample position. Positions outside the block are clamped.
// Messages are handed over as raw bytes: building MidiMessage objects could allocate for sysex.
template <typename RenderRange, typename HandleMessage>
void forEachMidiSegment (const juce::MidiBuffer& midi, int numSamples, RenderRange&& render, HandleMessage&& handle)
{
    int done = 0;
    for (const auto event : midi)
    {
        const int position = std::clamp (event.samplePosition, 0, numSamples);
        if (position > done)
        {
            render (done, position);
            done = position;
        }
        handle (event.data, event.numBytes, position);
    }

    if (done < numSamples)
        render (done, numSamples);
}
