#pragma once

#include <juce_core/juce_core.h>

// Loudness correction of a factory preset in dB, applied through master_trim so that presets
// play at a similar level; 0 for a name without a measured trim.
float loudnessTrimFor (const juce::String& presetName);
