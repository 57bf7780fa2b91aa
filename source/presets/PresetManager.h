#pragma once

#include "ExtraState.h"
#include "PresetEntry.h"
#include "PresetLocations.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <vector>

// Keeps the factory presets followed by the user's preset files, loads them into the processor's
// parameters and extra state, saves and deletes user presets, keeps the favourites list and tells
// whether the sound changed since the current preset was loaded. Message thread only.
class PresetManager
{
public:
    PresetManager (juce::AudioProcessorValueTreeState& valueTreeState, ExtraState& extraState,
                   PresetLocations locations = PresetLocations::standard());

    const std::vector<PresetEntry>& getPresets() const { return presets; }
    int getFactoryCount() const { return factoryCount; }
    const juce::String& getCurrentName() const { return currentName; }
    const juce::StringArray& getFavorites() const { return favorites; }
    const juce::File& getPresetFolder() const { return presetFolder; }
    const juce::File& getFavoritesFile() const { return favoritesFile; }

    // Index of the first preset named exactly like the current one, or -1.
    int getCurrentIndex() const;
    bool isModified() const;

    bool loadPreset (int index);
    // The host's program change: loads the preset unless it is the current one and the sound is
    // edited or restored from a state.
    void selectProgram (int index);
    void loadNext();
    void loadPrevious();

    juce::Result savePreset (const juce::String& text);
    juce::Result deletePreset (int index);
    void rescanUserPresets();

    bool isFavorite (const juce::String& name) const;
    void toggleFavorite (const juce::String& name);

    // The current name and the extra state into the state tree, and back.
    void writeToState();
    void readFromState();

    // Called after a preset is loaded, so the processor can tell the host its program changed.
    std::function<void()> onPresetLoaded;

    // Every ranged host parameter except the master volume, in parameter order.
    const std::vector<juce::RangedAudioParameter*>& presetParameters() const { return presetParams; }
    void applyPreset (const PresetEntry& entry);
    std::vector<float> snapshotParameters() const;
    juce::String extraSignature() const;

private:
    void loadFavorites();
    void takeBaseline();
    void loadUserWavetable();
    juce::File presetFileFor (const juce::String& name) const;

    juce::AudioProcessorValueTreeState& valueTreeState;
    ExtraState& extraState;
    std::vector<juce::RangedAudioParameter*> presetParams;

    std::vector<PresetEntry> presets;
    int factoryCount = 0;

    juce::File presetFolder;
    juce::File favoritesFile;
    juce::StringArray favorites;

    juce::String currentName { "Init" };
    std::vector<float> baselineParams;
    juce::String baselineExtra;
    // From a state restore until a preset is loaded, saved or the current one deleted. The restored
    // sound may hold edits saved on top of the preset, which the baseline taken then cannot show.
    bool soundRestored = false;
};
