/*
 * Checks that loading a preset through the preset manager, by index or by stepping to the next
 * one, tells the processor's listeners about a program change once per load. It also checks that a
 * load that fails tells them nothing.
 */
#include "presets/PresetManager.h"
#include "processor/PluginProcessor.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

namespace
{
// Counts the program changes the processor announces to its host.
class ProgramChangeCounter : public juce::AudioProcessorListener
{
public:
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        // Only program changes are counted, so parameter or other change notifications during a
        // load do not raise the count.
        if (details.programChanged)
            ++programChanges;
    }

    int programChanges = 0;
};
} // namespace

TEST (ProgramChange, APresetLoadedFromTheEditorIsAnnouncedToTheHost)
{
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    ZindoAudioProcessor processor;
    ProgramChangeCounter host;
    processor.addListener (&host);

    auto& presets = processor.getPresetManager();
    ASSERT_TRUE (presets.loadPreset (7));
    EXPECT_EQ (host.programChanges, 1);
    // The program the host sees is the index of the preset just loaded.
    EXPECT_EQ (processor.getCurrentProgram(), 7);

    presets.loadNext();
    EXPECT_EQ (host.programChanges, 2);
    // No such index exists, so loadPreset returns false and must not notify.
    EXPECT_FALSE (presets.loadPreset (100000));
    EXPECT_EQ (host.programChanges, 2) << "a preset that does not exist changes nothing";
    processor.removeListener (&host);
}
