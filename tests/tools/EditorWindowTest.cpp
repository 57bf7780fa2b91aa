#include "HostTestSupport.h"
#include "VirtualScreen.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <cstdlib>
#include <thread>

namespace
{

// Plays the hosted plug-in on its own thread, as a host's audio thread does, until stopped.
class AudioThread
{
public:
    explicit AudioThread (juce::AudioPluginInstance& p) : plugin (p)
    {
        worker = std::thread ([this]
        {
            juce::AudioBuffer<float> buffer (plugin.getTotalNumOutputChannels(), 512);
            juce::MidiBuffer midi;
            while (running.load())
            {
                midi.clear();
                if (blocks.load() % 40 == 0)
                    midi.addEvent (juce::MidiMessage::noteOn (1, 60 + (int) (blocks.load() / 40 % 12), 0.8f), 0);
                plugin.processBlock (buffer, midi);
                ++blocks;
                std::this_thread::sleep_for (std::chrono::milliseconds (2));
            }
        });
    }

    ~AudioThread()
    {
        running = false;
        worker.join();
    }

    std::atomic<long> blocks { 0 };

private:
    juce::AudioPluginInstance& plugin;
    std::atomic<bool> running { true };
    std::thread worker;
};
} // namespace

// The built VST3's own window in a real X window while audio runs: opened, shown and repainted
// by its own timer for a while, closed, ten times over. With no window-size setting on a
// 1920 x 1080 screen it opens at 2x, 1400 x 880.
TEST (EditorWindow, Vst3EditorOpensRepaintsAndClosesTenTimesWhileAudioRuns)
{
    if (! openVirtualScreen())
        GTEST_SKIP() << "needs an X display; the test command runs the tests under xvfb-run";

    ScratchDirectory settings;
    setenv ("XDG_CONFIG_HOME", settings.path().getFullPathName().toRawUTF8(), 1);

    auto plugin = loadBuiltPlugin (PluginFormatKind::vst3);
    ASSERT_NE (plugin, nullptr);
    auto& instance = plugin->instance();
    instance.prepareToPlay (48000.0, 512);

    const auto& primary = *juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    const bool fullHd = primary.totalArea.getWidth() == 1920 && primary.totalArea.getHeight() == 1080;

    {
        AudioThread audio (instance);
        for (int round = 0; round < 10; ++round)
        {
            std::unique_ptr<juce::AudioProcessorEditor> editor (instance.createEditorIfNeeded());
            ASSERT_NE (editor, nullptr) << "round " << round;
            editor->addToDesktop (0);
            editor->setVisible (true);
            juce::MessageManager::getInstance()->runDispatchLoopUntil (250);

            EXPECT_TRUE (editor->isShowing()) << "round " << round;
            if (fullHd)
            {
                EXPECT_EQ (editor->getWidth(), 1400) << "round " << round;
                EXPECT_EQ (editor->getHeight(), 880) << "round " << round;
            }
            editor.reset();
        }
        EXPECT_GT (audio.blocks.load(), 100);
    }
    instance.releaseResources();
    unsetenv ("XDG_CONFIG_HOME");
}
