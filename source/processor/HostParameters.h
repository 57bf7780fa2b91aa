#pragma once

#include "params/ParamSpec.h"

#include <juce_audio_processors/juce_audio_processors.h>

// The host parameters built from the table, with the table's names, ranges and value texts.
// Integer, switch and choice rows are discrete, with as many steps as they have values.
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
