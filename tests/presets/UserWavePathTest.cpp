#include "PresetTestSupport.h"
#include "processor/PluginProcessor.h"
#include "wavetables/WavetableBank.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cmath>

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
 #include <sys/stat.h>
#endif

// A restored state or preset names its user wave by a path that may point anywhere. Only a
// regular file is imported: a pipe also "exists as a file" for JUCE, and opening one to read it
// waits for a writer that never comes, hanging the host's message thread.
namespace
{
void writeWave (const juce::File& file)
{
    juce::AudioBuffer<float> wave (1, 4096);
    for (int i = 0; i < 4096; ++i)
        wave.setSample (0, i, std::sin (juce::MathConstants<float>::twoPi * (float) i / 2048.0f));
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), 48000.0, 1, 16, {}, 0));
    ASSERT_NE (writer, nullptr);
    writer->writeFromAudioSampleBuffer (wave, 0, 4096);
}

// Restores a fresh instance's state with "userWave" set to the path.
void restoreWithUserWave (ZindoAudioProcessor& processor, const juce::String& path)
{
    processor.extraState.userWavePath = path;
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    processor.extraState.userWavePath = {};
    processor.setStateInformation (state.getData(), (int) state.getSize());
}

const Wavetable* currentUserTable()
{
    return &wavetableBank().tableFor (wavetableBank().builtInCount());
}
} // namespace

TEST (UserWavePath, OnlyARegularFileIsImportedWhenAStateIsRestored)
{
    const juce::ScopedJuceInitialiser_GUI juceRuntime;
    TemporaryFolder folder;
    ZindoAudioProcessor processor;

    const auto wave = folder.get().getChildFile ("Restored Wave.wav");
    writeWave (wave);
    restoreWithUserWave (processor, wave.getFullPathName());
    EXPECT_EQ (currentUserTable()->name, "Restored Wave");

    const Wavetable* before = currentUserTable();
    restoreWithUserWave (processor, folder.get().getFullPathName());
    EXPECT_EQ (currentUserTable(), before);
    EXPECT_EQ (processor.extraState.userWavePath, folder.get().getFullPathName());

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
    const auto pipe = folder.get().getChildFile ("pipe.wav");
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);
    ASSERT_TRUE (pipe.existsAsFile());
    restoreWithUserWave (processor, pipe.getFullPathName());
    EXPECT_EQ (currentUserTable(), before);
    EXPECT_EQ (processor.extraState.userWavePath, pipe.getFullPathName());
#endif
}
