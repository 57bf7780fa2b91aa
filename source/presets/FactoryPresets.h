#pragma once

#include "PresetBuilder.h"

#include <vector>

// Each function appends one category's factory presets to the bank, in bank order.
void addInitPresets (std::vector<PresetEntry>& bank);
void add808Presets (std::vector<PresetEntry>& bank);
void addBassPresets (std::vector<PresetEntry>& bank);
void addLeadPresets (std::vector<PresetEntry>& bank);
void addPluckPresets (std::vector<PresetEntry>& bank);
void addKeysPresets (std::vector<PresetEntry>& bank);
void addPadPresets (std::vector<PresetEntry>& bank);
void addArpPresets (std::vector<PresetEntry>& bank);
void addFxPresets (std::vector<PresetEntry>& bank);
void addVocalPresets (std::vector<PresetEntry>& bank);
void addModalPresets (std::vector<PresetEntry>& bank);
void addDrumsPresets (std::vector<PresetEntry>& bank);

// The Init sound under another name: where a recipe starts until its own sound is designed.
inline PresetBuilder initSound (const juce::String& name, const juce::String& category, const juce::String& description)
{
    return PresetBuilder (name, category, description).set ("a_table", 0.0f).set ("a_pos", 0.667f);
}
