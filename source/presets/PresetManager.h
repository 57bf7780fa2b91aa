#pragma once

#include "ExtraState.h"
#include "PresetEntry.h"
#include "PresetLocations.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <vector>

class UserWavetable;

// Keeps the factory presets followed by the user's preset files, loads them into the processor's
// parameters and extra state, saves and deletes user presets, keeps the favourites list and tells
// whether the sound changed since the current preset was loaded. The editor uses it on the message
// thread while a host may save or restore the state on another, so the operations that touch the
// current preset, the list or the extra state take one lock. Never from the audio thread.
class PresetManager
{
public:
    // A restored state or a loaded preset that names a user wave file imports it into userWavetable.
    PresetManager (juce::AudioProcessorValueTreeState& valueTreeState, ExtraState& extraState, UserWavetable& userWavetable,
                   PresetLocations locations = PresetLocations::standard());

    const std::vector<PresetEntry>& getPresets() const { return presets; }
    int getFactoryCount() const { return factoryCount; }
    juce::String getCurrentName() const;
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

    // The current name and the extra state into a state about to be saved, a copy of the
    // value-tree state: the shared tree is never written, as a host may save on any thread. And
    // back from the value-tree state once it is restored.
    void writeToState (juce::ValueTree& state) const;
    void readFromState();
    // The editor names an imported user wave file here, not in the extra state directly: a save on
    // another thread reads the path.
    void setUserWavePath (const juce::String& path);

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
    UserWavetable& userWavetable;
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

    // Held around every use of the members above that a state save or restore also makes, never
    // while parameters change or onPresetLoaded runs: a host told of a change may call back in.
    // Recursive, as locked operations call each other.
    mutable juce::CriticalSection lock;
};
