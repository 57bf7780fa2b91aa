#pragma once

#include "engine/ModSlot.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

// Keeps the list of presets the host sees as programs and the name of the current sound.
class PresetManager
{
public:
    struct PresetEntry
    {
        juce::String name;
    };

    PresetManager (juce::AudioProcessorValueTreeState& state, std::array<ModSlot, 32>& modSlots);

    int getNumPresets() const { return presets.size(); }
    juce::String getPresetName (int index) const;

    int getCurrentIndex() const;
    bool isModified() const { return false; }
    bool loadPreset (int index);

    const juce::String& getCurrentName() const { return currentName; }

    void writeToState();
    void readFromState();

private:
    juce::AudioProcessorValueTreeState& state;
    std::array<ModSlot, 32>& modSlots;
    juce::Array<PresetEntry> presets;
    juce::String currentName { "Init" };
};
