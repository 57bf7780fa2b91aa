#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <vector>

// One preset of the list the host sees as programs: factory presets are built in code, user
// presets are read from files. `extra` is an "Extra" tree, or invalid when the preset has none.
struct PresetEntry
{
    struct ParamValue
    {
        juce::String id;
        float value = 0.0f;
    };

    juce::String name;
    juce::String category;
    juce::String description;
    bool isFactory = false;
    std::vector<ParamValue> params;
    juce::ValueTree extra;
};
