#include "PresetManager.h"

PresetManager::PresetManager (juce::AudioProcessorValueTreeState& s, std::array<ModSlot, 32>& slots)
    : state (s), modSlots (slots)
{
}

juce::String PresetManager::getPresetName (int index) const
{
    return juce::isPositiveAndBelow (index, presets.size()) ? presets.getReference (index).name : juce::String();
}

int PresetManager::getCurrentIndex() const
{
    for (int i = 0; i < presets.size(); ++i)
        if (presets.getReference (i).name == currentName)
            return i;
    return -1;
}

bool PresetManager::loadPreset (int index)
{
    if (! juce::isPositiveAndBelow (index, presets.size()))
        return false;
    currentName = presets.getReference (index).name;
    writeToState();
    return true;
}

void PresetManager::writeToState()
{
    state.state.setProperty ("presetName", currentName, nullptr);
}

void PresetManager::readFromState()
{
    currentName = state.state.getProperty ("presetName", "Init").toString();
}
