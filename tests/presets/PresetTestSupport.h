#pragma once

#include "FreshTemporaryFolder.h"
#include "params/ParamSpec.h"

#include <juce_audio_processors/juce_audio_processors.h>

// A fresh folder under the system's temporary folder, deleted with everything in it.
class TemporaryFolder
{
public:
    TemporaryFolder()
        : folder (freshTemporaryFolder ("zindo-test"))
    {
        folder.createDirectory();
    }

    ~TemporaryFolder()
    {
        makeWritable (folder);
        folder.deleteRecursively();
    }

    const juce::File& get() const { return folder; }

    // Read-only folders must become writable again before they can be emptied.
    static void makeWritable (const juce::File& root)
    {
        root.setReadOnly (false, true);
    }

private:
    juce::File folder;
};

// Whether this process may still create files in a folder the owner cannot write to: true for
// root, who ignores permissions, so tests of failing writes cannot run.
inline bool permissionsAreIgnored (const juce::File& readOnlyFolder)
{
    const auto probe = readOnlyFolder.getChildFile ("write-probe");
    if (! probe.replaceWithText ("probe"))
        return false;
    probe.deleteFile();
    return true;
}

inline void setPlainValue (juce::AudioProcessorValueTreeState& state, const juce::String& id, float plainValue)
{
    auto* parameter = state.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

inline float plainValue (juce::AudioProcessorValueTreeState& state, const juce::String& id)
{
    return state.getRawParameterValue (id)->load();
}

inline float defaultValue (const juce::String& id)
{
    return paramSpecs()[(size_t) paramIndexOf (id)].defaultValue;
}

// A parameter's value in its own plain units, and setting one through the host interface.
inline float plainValueOf (juce::AudioProcessorValueTreeState& state, const juce::String& id)
{
    auto* p = state.getParameter (id);
    return p->convertFrom0to1 (p->getValue());
}

inline void setPlainValueOf (juce::AudioProcessorValueTreeState& state, const juce::String& id, float value)
{
    auto* p = state.getParameter (id);
    p->setValueNotifyingHost (p->convertTo0to1 (value));
}
