#include "FreshTemporaryFolder.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace
{
// Plug-in hosting needs JUCE's message manager with the test thread as its message thread.
// Holding it for the whole run keeps loaded plug-in modules and JUCE's singletons alive between
// tests instead of tearing them down and rebuilding them for each one.
// The run gets a home folder of its own: JUCE's LV2 host prefers bundles in ~/.lv2, so copies the
// user has installed would otherwise stand in for the freshly built ones.
class JuceRuntime : public ::testing::Environment
{
public:
    void SetUp() override
    {
        originalHome = juce::SystemStats::getEnvironmentVariable ("HOME", {});
        home = freshTemporaryFolder ("zindo-host-home");
        home.createDirectory();
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        runtime = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    }

    void TearDown() override
    {
        runtime.reset();
        setenv ("HOME", originalHome.toRawUTF8(), 1);
        home.deleteRecursively();
    }

private:
    juce::String originalHome;
    juce::File home;
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> runtime;
};

const auto* const juceRuntime = ::testing::AddGlobalTestEnvironment (new JuceRuntime);
} // namespace
