/*
 * Works out the preset folder and the favourites file from one data folder. standard() uses the
 * redirect folder when one is set and the user's application-data folder otherwise. A mutex guards
 * the redirect because processors may be created on several threads.
 */
#include "PresetLocations.h"

#include <mutex>

namespace
{
std::mutex redirectLock;
juce::File redirectedDataFolder;
} // namespace

PresetLocations PresetLocations::inDataFolder (const juce::File& dataFolder)
{
    return { dataFolder.getChildFile ("Presets"), dataFolder.getChildFile ("favorites.txt") };
}

PresetLocations PresetLocations::standard()
{
    const std::lock_guard<std::mutex> guard (redirectLock);
    // A default-constructed File stands for no redirect, so redirecting to an empty File returns
    // to the user's folder.
    if (redirectedDataFolder != juce::File())
        return inDataFolder (redirectedDataFolder);
    return inDataFolder (juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                             .getChildFile ("vemo7")
                             .getChildFile ("Zindo"));
}

void redirectStandardDataFolder (const juce::File& dataFolder)
{
    const std::lock_guard<std::mutex> guard (redirectLock);
    redirectedDataFolder = dataFolder;
}
