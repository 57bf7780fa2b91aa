#pragma once

#include <juce_core/juce_core.h>

// A folder path under the system's temporary folder that no other test process picks. Test
// processes run side by side: two asking for the first free fixed name at the same moment get the
// same folder, and the first to finish deletes the other's files.
inline juce::File freshTemporaryFolder (const juce::String& prefix)
{
    return juce::File::getSpecialLocation (juce::File::tempDirectory)
        .getNonexistentChildFile (prefix + "-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()), "", false);
}
