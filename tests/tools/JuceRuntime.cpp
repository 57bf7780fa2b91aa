#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <memory>

namespace
{
// Plug-in hosting needs JUCE's message manager with the test thread as its message thread.
// Holding it for the whole run keeps loaded plug-in modules and JUCE's singletons alive between
// tests instead of tearing them down and rebuilding them for each one.
class JuceRuntime : public ::testing::Environment
{
public:
    void SetUp() override { runtime = std::make_unique<juce::ScopedJuceInitialiser_GUI>(); }
    void TearDown() override { runtime.reset(); }

private:
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> runtime;
};

const auto* const juceRuntime = ::testing::AddGlobalTestEnvironment (new JuceRuntime);
} // namespace
