#pragma once

#include "PresetManager.h"

#include <juce_audio_processors/juce_audio_processors.h>

// Loads "Init" and gives a dozen sound-defining parameters random values inside musically safe
// ranges: oscillator A's table, position and unison, the filter, the amplitude attack and
// release, and a little reverb. The processor's host parameters are one per parameter-table row,
// in table order. Runs on the message thread; the current preset stays "Init", now modified.
void randomizeSound (PresetManager& presets, juce::AudioProcessor& processor, juce::Random random = {});
