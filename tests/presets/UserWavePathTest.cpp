#include "PresetTestSupport.h"
#include "SineWaveFile.h"
#include "processor/PluginProcessor.h"
#include "wavetables/UserWavetable.h"

#include <gtest/gtest.h>

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
 #include <sys/stat.h>
#endif

// A restored state or preset names its user wave by a path that may point anywhere. Only a
// regular file is imported: a pipe also "exists as a file" for JUCE, and opening one to read it
// waits for a writer that never comes, hanging the host's message thread.
namespace
{
// Restores a fresh instance's state with "userWave" set to the path.
void restoreWithUserWave (ZindoAudioProcessor& processor, const juce::String& path)
{
    processor.extraState().userWavePath = path;
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    processor.extraState().userWavePath = {};
    processor.setStateInformation (state.getData(), (int) state.getSize());
}

const Wavetable* currentUserTable (ZindoAudioProcessor& processor)
{
    return processor.userWavetable().withCurrent ([] (const Wavetable& table) { return &table; });
}
} // namespace

TEST (UserWavePath, OnlyARegularFileIsImportedWhenAStateIsRestored)
{
    const juce::ScopedJuceInitialiser_GUI juceRuntime;
    TemporaryFolder folder;
    ZindoAudioProcessor processor;

    const auto wave = folder.get().getChildFile ("Restored Wave.wav");
    writeSineWave (wave);
    restoreWithUserWave (processor, wave.getFullPathName());
    EXPECT_EQ (currentUserTable (processor)->name, "Restored Wave");

    const Wavetable* before = currentUserTable (processor);
    restoreWithUserWave (processor, folder.get().getFullPathName());
    EXPECT_EQ (currentUserTable (processor), before);
    EXPECT_EQ (processor.extraState().userWavePath, folder.get().getFullPathName());

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
    const auto pipe = folder.get().getChildFile ("pipe.wav");
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);
    ASSERT_TRUE (pipe.existsAsFile());
    restoreWithUserWave (processor, pipe.getFullPathName());
    EXPECT_EQ (currentUserTable (processor), before);
    EXPECT_EQ (processor.extraState().userWavePath, pipe.getFullPathName());
#endif
}
