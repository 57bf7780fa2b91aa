#include "BackgroundAudio.h"
#include "presets/PresetTestSupport.h"
#include "presets/SineWaveFile.h"
#include "wavetables/UserWavetable.h"
#include "wavetables/WavetableBank.h"

#include <gtest/gtest.h>

#include <thread>

// Two instances play on audio threads of their own, both on their user tables, while this thread
// imports wave after wave into one of them and restores a state naming a wave into it. Under
// ThreadSanitizer the run must report no data race, under AddressSanitizer no use of a freed
// table; in any build the output stays finite and limited and the other instance keeps its table.
TEST (UserWavetableConcurrency, ImportIntoOneInstanceWhileAnotherPlays)
{
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    TemporaryFolder folder;
    const juce::File waves[] = { writeSineWave (folder.get().getChildFile ("Low.wav"), 1),
                                 writeSineWave (folder.get().getChildFile ("High.wav"), 4) };

    ZindoAudioProcessor importing, other;
    for (auto* processor : { &importing, &other })
    {
        setPlainValue (processor->getValueTreeState(), "a_table", (float) wavetableBank().builtInCount());
        processor->prepareToPlay (48000.0, 256);
    }

    constexpr int minimumImports = 16;
    constexpr int minimumBlocks = 60;
    BackgroundAudio importingAudio (importing);
    BackgroundAudio otherAudio (other);
    int imports = 0;
    for (; imports < minimumImports || importingAudio.blocksRendered() < minimumBlocks || otherAudio.blocksRendered() < minimumBlocks;
         ++imports)
    {
        const auto& wave = waves[imports % 2];
        if (imports % 4 == 3)
        {
            importing.extraState().userWavePath = wave.getFullPathName();
            juce::MemoryBlock saved;
            importing.getStateInformation (saved);
            importing.setStateInformation (saved.getData(), (int) saved.getSize());
        }
        else
        {
            ASSERT_EQ (importing.userWavetable().importFile (wave), wave.getFileNameWithoutExtension());
        }
        std::this_thread::yield();
    }
    importingAudio.stop();
    otherAudio.stop();

    EXPECT_TRUE (importingAudio.outputStayedFiniteAndLimited());
    EXPECT_TRUE (otherAudio.outputStayedFiniteAndLimited());
    const auto nameOf = [] (ZindoAudioProcessor& processor)
    { return processor.userWavetable().withCurrent ([] (const Wavetable& table) { return table.name; }); };
    EXPECT_EQ (nameOf (importing), waves[(imports - 1) % 2].getFileNameWithoutExtension());
    EXPECT_EQ (nameOf (other), "User");
}
