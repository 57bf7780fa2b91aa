#pragma once

#include "RenderOptions.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

// The LV2 URI the plug-in is published under; an LV2 bundle is searched for this plug-in.
inline const char* const zindoLv2Uri = "https://vemo7.com/plugins/zindo";

// The id a JUCE host reports for one of the plug-in's parameters. A VST3 host sees the decimal
// VST3 parameter id, which is the parameter's row in the table; an LV2 host sees the parameter's
// URI, the plug-in URI and the id joined by a colon, behind a "des:" prefix.
juce::String hostedParameterId (PluginFormatKind format, const juce::String& paramId);

// A Zindo binary loaded through JUCE's plug-in hosting, with its parameters looked up by the ids
// of the parameter table.
class HostedPlugin
{
public:
    // Loads the plug-in in a VST3 or LV2 bundle; on failure returns nullptr and a reason in error.
    static std::unique_ptr<HostedPlugin> load (const juce::File& bundle, PluginFormatKind format,
                                               double sampleRate, int blockSize, juce::String& error);

    juce::AudioPluginInstance& instance() { return *plugin; }
    const juce::PluginDescription& description() const { return pluginDescription; }
    PluginFormatKind format() const { return kind; }

    // The hosted parameter behind a row of the parameter table, or nullptr if the host lacks it.
    juce::AudioProcessorParameter* parameterFor (int row) const;

    // The value a row's hosted parameter takes for a plain value. VST3 hosts see the plug-in's
    // own normalisation; JUCE's LV2 host maps 0..1 linearly onto the declared minimum..maximum.
    float hostValueFor (int row, float plainValue) const;

    // The plain value a row's hosted parameter stands at, the inverse of hostValueFor; the row's
    // default if the host lacks it.
    float plainValue (int row) const;

    // Returns false if the host lacks the row's parameter.
    bool setPlainValue (int row, float plainValue);

    // Index of the host program with this name, ignoring case, or -1.
    int findProgram (const juce::String& name);

    // Loads a host program (even the one the plug-in already stands at) so that parameter values
    // set afterwards apply on top of it. Meant for setting the plug-in up: it prepares, runs and
    // releases the plug-in once, so call it while the plug-in is not prepared to play.
    void selectProgram (int index);

    // Accepts a state saved by this host's format, or, for VST3, the plug-in's own state data.
    void restoreState (const juce::MemoryBlock& data);

private:
    HostedPlugin (std::unique_ptr<juce::AudioPluginFormat> pluginFormat, PluginFormatKind kind,
                  const juce::PluginDescription& description, std::unique_ptr<juce::AudioPluginInstance> plugin,
                  double sampleRate, int blockSize);

    void collectParameterReports();
    void refreshHostValues();

    // The format outlives the instance it created.
    std::unique_ptr<juce::AudioPluginFormat> pluginFormat;
    PluginFormatKind kind;
    juce::PluginDescription pluginDescription;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    double sampleRate;
    int blockSize;
    std::vector<juce::AudioProcessorParameter*> rowParameters;
};
