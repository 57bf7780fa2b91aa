/*
 * Opens the processor's editor on a virtual screen ten times while a second thread renders blocks
 * in a loop. Each round shows the editor, holds one key down over eight ticked and repainted
 * frames, then destroys it. The audio thread's allocation and block counts reach the main thread
 * only after the stop flag and the join.
 */
#include "AllocationCounting.h"
#include "VirtualScreen.h"
#include "processor/PluginProcessor.h"
#include "ui/PluginEditor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>

// The editor in a real window, repainting while an audio thread plays notes, ten times over: the
// audio thread allocates nothing, and the sanitizer build checks that nothing leaks.
TEST (EditorWindow, OpensRepaintsAndClosesTenTimesWhileAudioRunsWithoutAllocating)
{
    if (! openVirtualScreen())
        GTEST_SKIP() << "needs an X display; the test command runs the tests under xvfb-run";

    const juce::ScopedJuceInitialiser_GUI juceRuntime;
    ZindoAudioProcessor processor ([] (ZindoAudioProcessor& p) { return new ZindoAudioProcessorEditor (p); });
    processor.prepareToPlay (48000.0, 256);

    std::atomic<bool> running { true };
    std::atomic<long> blocks { 0 };
    long audioAllocations = 0;
    std::thread audio ([&]
    {
        // The buffer and the MIDI buffer are made before the count starts, so their allocations
        // stay out of the figure.
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        const long before = allocationCount.load();
        {
            const CountedScope counted;
            while (running.load())
            {
                processor.processBlock (buffer, midi);
                ++blocks;
            }
        }
        audioAllocations = allocationCount.load() - before;
    });

    for (int round = 0; round < 10; ++round)
    {
        std::unique_ptr<juce::AudioProcessorEditor> window (processor.createEditorIfNeeded());
        auto* editor = dynamic_cast<ZindoAudioProcessorEditor*> (window.get());
        ASSERT_NE (editor, nullptr);
        editor->addToDesktop (0);
        editor->setVisible (true);

        // Each round presses a different key and releases it after its frames.
        processor.queueKeyEvent (60 + round, 0.8f, true);
        for (int frame = 0; frame < 8; ++frame)
        {
            editor->tick();
            if (auto* peer = editor->getPeer())
                peer->performAnyPendingRepaintsNow();
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }
        processor.queueKeyEvent (60 + round, 0.0f, false);

        EXPECT_TRUE (editor->isShowing()) << "round " << round;
        // Each round builds a new editor, so its counter must show exactly the eight ticks.
        EXPECT_EQ (editor->getUi().frameCounter, 8) << "round " << round;
        window.reset();
    }

    running = false;
    // The join orders the audio thread's write of audioAllocations, a plain long, before the reads
    // below.
    audio.join();
    EXPECT_GT (blocks.load(), 0);
    EXPECT_EQ (audioAllocations, 0);
}
