#pragma once

#include "FreshTemporaryFolder.h"
#include "HostedPlugin.h"

#include <gtest/gtest.h>

#include <memory>

// Loads a freshly built bundle at 48 kHz, failing the current test with the host's reason if it cannot.
inline std::unique_ptr<HostedPlugin> loadBuiltPlugin (PluginFormatKind format)
{
    const juce::File bundle (format == PluginFormatKind::lv2 ? ZINDO_LV2_PATH : ZINDO_VST3_PATH);
    juce::String error;
    auto plugin = HostedPlugin::load (bundle, format, 48000.0, 512, error);
    EXPECT_NE (plugin, nullptr) << error;
    return plugin;
}

// A fresh directory under the system's temporary folder, removed with its contents afterwards.
class ScratchDirectory
{
public:
    ScratchDirectory()
        : directory (freshTemporaryFolder ("zindo-host-test"))
    {
        directory.createDirectory();
    }

    ~ScratchDirectory() { directory.deleteRecursively(); }

    juce::File file (const juce::String& name) const { return directory.getChildFile (name); }
    const juce::File& path() const { return directory; }

private:
    juce::File directory;
};
