#include "HostedPlugin.h"

#include "params/ParamSpec.h"

#include <algorithm>
#include <unordered_map>

namespace
{
std::unique_ptr<juce::AudioPluginFormat> makeFormat (PluginFormatKind format)
{
    if (format == PluginFormatKind::lv2)
        return std::make_unique<juce::LV2PluginFormat>();
    return std::make_unique<juce::VST3PluginFormat>();
}

std::optional<juce::PluginDescription> findVst3Description (juce::AudioPluginFormat& format, const juce::File& bundle)
{
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, bundle.getFullPathName());

    if (found.isEmpty())
        return std::nullopt;
    return *found.getFirst();
}

bool declaresZindo (const juce::File& lv2Bundle)
{
    return lv2Bundle.getChildFile ("manifest.ttl").loadFileAsString().contains ("<" + juce::String (zindoLv2Uri) + ">");
}

// JUCE's LV2 host loads the standard LV2 folders when it starts and ignores any later bundle
// with a URI it already knows, so an installed copy would silently stand in for the bundle asked for.
std::optional<juce::File> findShadowingBundle (juce::AudioPluginFormat& format, const juce::File& bundle)
{
    const auto locations = format.getDefaultLocationsToSearch();

    for (int i = 0; i < locations.getNumPaths(); ++i)
        for (const auto& entry : juce::RangedDirectoryIterator (locations[i], false, "*.lv2", juce::File::findDirectories))
            if (entry.getFile() != bundle && declaresZindo (entry.getFile()))
                return entry.getFile();

    return std::nullopt;
}

// JUCE's LV2 host finds plug-ins by URI in the bundles of the directories it scans, so the
// bundle's directory is scanned and the plug-in picked by its URI.
std::optional<juce::PluginDescription> findLv2Description (juce::AudioPluginFormat& format, const juce::File& bundle,
                                                           juce::String& error)
{
    if (! declaresZindo (bundle))
    {
        error << " (no plug-in with the URI " << zindoLv2Uri << ")";
        return std::nullopt;
    }

    if (const auto shadow = findShadowingBundle (format, bundle))
    {
        error << " (JUCE's LV2 host would load " << shadow->getFullPathName()
              << " instead, which has the same URI; pass that bundle or remove it)";
        return std::nullopt;
    }

    const juce::FileSearchPath searchPath (bundle.getParentDirectory().getFullPathName());
    if (! format.searchPathsForPlugins (searchPath, false).contains (zindoLv2Uri))
        return std::nullopt;

    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, zindoLv2Uri);

    if (found.isEmpty())
        return std::nullopt;
    return *found.getFirst();
}
} // namespace

juce::String hostedParameterId (PluginFormatKind format, const juce::String& paramId)
{
    if (format == PluginFormatKind::lv2)
        return "des:" + juce::String (zindoLv2Uri) + ":" + paramId;

    // The plug-in numbers its VST3 parameters by table row: hashes of the ids collide.
    return juce::String (paramIndexOf (paramId));
}

std::unique_ptr<HostedPlugin> HostedPlugin::load (const juce::File& bundle, PluginFormatKind format,
                                                  double sampleRate, int blockSize, juce::String& error)
{
    error = "cannot load plug-in: " + bundle.getFullPathName();

    if (! bundle.isDirectory())
        return nullptr;

    auto pluginFormat = makeFormat (format);
    const auto description = format == PluginFormatKind::lv2 ? findLv2Description (*pluginFormat, bundle, error)
                                                             : findVst3Description (*pluginFormat, bundle);
    if (! description)
        return nullptr;

    juce::String reason;
    auto instance = pluginFormat->createInstanceFromDescription (*description, sampleRate, blockSize, reason);
    if (instance == nullptr)
    {
        if (reason.isNotEmpty())
            error << " (" << reason << ")";
        return nullptr;
    }

    error.clear();
    return std::unique_ptr<HostedPlugin> (
        new HostedPlugin (std::move (pluginFormat), format, *description, std::move (instance), sampleRate, blockSize));
}

HostedPlugin::HostedPlugin (std::unique_ptr<juce::AudioPluginFormat> formatToKeep, PluginFormatKind formatKind,
                            const juce::PluginDescription& description,
                            std::unique_ptr<juce::AudioPluginInstance> instance, double rate, int samplesPerBlock)
    : pluginFormat (std::move (formatToKeep)),
      kind (formatKind),
      pluginDescription (description),
      plugin (std::move (instance)),
      sampleRate (rate),
      blockSize (samplesPerBlock),
      rowParameters ((size_t) numParams, nullptr)
{
    std::unordered_map<juce::String, juce::AudioProcessorParameter*> byHostedId;
    for (int i = 0; i < plugin->getParameters().size(); ++i)
        if (auto* hosted = plugin->getHostedParameter (i))
            byHostedId.emplace (hosted->getParameterID(), hosted);

    for (int row = 0; row < numParams; ++row)
    {
        const auto it = byHostedId.find (hostedParameterId (kind, paramSpecs()[(size_t) row].id));
        if (it != byHostedId.end())
            rowParameters[(size_t) row] = it->second;
    }
}

juce::AudioProcessorParameter* HostedPlugin::parameterFor (int row) const
{
    if (! juce::isPositiveAndBelow (row, numParams))
        return nullptr;
    return rowParameters[(size_t) row];
}

float HostedPlugin::hostValueFor (int row, float plainValue) const
{
    const auto& spec = paramSpecs()[(size_t) row];

    if (kind == PluginFormatKind::lv2)
        return juce::jlimit (0.0f, 1.0f, (plainValue - spec.min) / (spec.max - spec.min));
    return toNormalised (spec, plainValue);
}

float HostedPlugin::plainValue (int row) const
{
    const auto& spec = paramSpecs()[(size_t) row];
    const auto* parameter = parameterFor (row);
    if (parameter == nullptr)
        return spec.defaultValue;

    const float value = parameter->getValue();

    if (kind == PluginFormatKind::lv2)
        return spec.min + value * (spec.max - spec.min);
    return fromNormalised (spec, value);
}

bool HostedPlugin::setPlainValue (int row, float plainValue)
{
    auto* parameter = parameterFor (row);
    if (parameter == nullptr)
        return false;

    parameter->setValue (hostValueFor (row, plainValue));
    return true;
}

int HostedPlugin::findProgram (const juce::String& name)
{
    for (int i = 0; i < plugin->getNumPrograms(); ++i)
        if (plugin->getProgramName (i).trim().equalsIgnoreCase (name.trim()))
            return i;
    return -1;
}

void HostedPlugin::selectProgram (int index)
{
    // The host passes on no change to the program it already stands at, and a fresh instance
    // stands at program 0 without having loaded it: step away first so the program loads.
    if (plugin->getCurrentProgram() == index && plugin->getNumPrograms() > 1)
        plugin->setCurrentProgram ((index + 1) % plugin->getNumPrograms());
    plugin->setCurrentProgram (index);
    collectParameterReports();
    if (kind == PluginFormatKind::vst3)
        refreshHostValues();
}

void HostedPlugin::collectParameterReports()
{
    // A JUCE plug-in reports parameter changes made outside its own message thread (on Linux, any
    // host thread while no editor is open) with its next processing call, where the host passes
    // them on to the plug-in's controller. Left for the first rendered block, the program's values
    // would arrive after, and overwrite, values set in between. An empty block collects them now.
    plugin->prepareToPlay (sampleRate, blockSize);
    juce::AudioBuffer<float> noSamples (std::max (plugin->getTotalNumInputChannels(), plugin->getTotalNumOutputChannels()), 0);
    juce::MidiBuffer noEvents;
    plugin->processBlock (noSamples, noEvents);
    plugin->releaseResources();
}

void HostedPlugin::refreshHostValues()
{
    // JUCE's VST3 host hands the values a plug-in reports to the plug-in's controller but not to
    // its own parameters, which it reads back from the controller only when it restores a state.
    // Restoring the plug-in's current state leaves the sound as it is and the host's values right.
    juce::MemoryBlock state;
    plugin->getStateInformation (state);
    plugin->setStateInformation (state.getData(), (int) state.getSize());
}

void HostedPlugin::restoreState (const juce::MemoryBlock& data)
{
    const auto xml = juce::AudioProcessor::getXmlFromBinary (data.getData(), (int) data.getSize());
    const bool isHostState = xml != nullptr && xml->hasTagName ("VST3PluginState");

    if (kind == PluginFormatKind::vst3 && ! isHostState)
    {
        // JUCE's VST3 host keeps the plug-in's own state as the component state inside its XML.
        juce::XmlElement wrapper ("VST3PluginState");
        wrapper.createNewChildElement ("IComponent")->addTextElement (data.toBase64Encoding());

        juce::MemoryBlock hostState;
        juce::AudioProcessor::copyXmlToBinary (wrapper, hostState);
        plugin->setStateInformation (hostState.getData(), (int) hostState.getSize());
        return;
    }

    plugin->setStateInformation (data.getData(), (int) data.getSize());
}
