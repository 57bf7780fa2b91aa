#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Helpers around the state document the host stores: the value-tree state's tree with its PARAM
// children, the preset name and the extra state.

// The same tree with its PARAM children in parameter-table order; JUCE creates them in id order.
juce::ValueTree inTableOrder (const juce::ValueTree& state);

// Whether a block holds the whole text its binary-XML header announces, and one that JUCE's
// parser can read (isParsableXmlText). JUCE's reader parses a text that was cut short as far as
// it goes, which can yield a partial state.
bool holdsReadableXml (const void* data, int sizeInBytes);

// The tree to restore from a state document. A PARAM value that is no finite number counts as
// missing (the parameter takes its default), and a parameter without a PARAM child gets one with
// its current value, so it keeps that value.
juce::ValueTree restorableState (const juce::XmlElement& xml, const juce::AudioProcessorValueTreeState& parameters);

// After a restore, sets each discrete parameter that reads a value between its steps to the step
// of its plain value. A host may have written such a value (0.3 into a switch that is off); a
// restored plain value equal to the one it snaps to changes nothing in the value tree, so JUCE
// writes nothing back and the parameter would go on reading the host's value.
void settleOnRestoredSteps (juce::AudioProcessorValueTreeState& parameters);
