#pragma once

#include <juce_core/juce_core.h>

// Where user presets and the favourites list live: the "Presets" folder and "favorites.txt" side
// by side in one data folder.
struct PresetLocations
{
    juce::File presetFolder;
    juce::File favoritesFile;

    static PresetLocations inDataFolder (const juce::File& dataFolder);

    // <user application data>/vemo7/Zindo, or the folder a test run redirected it to.
    static PresetLocations standard();
};

// Makes standard() use another data folder from now on; an empty file returns to the user's own.
// Test programs call it before creating any processor, so they never read or write the user's
// presets and favourites.
void redirectStandardDataFolder (const juce::File& dataFolder);
