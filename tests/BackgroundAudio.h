/*
 * Drives a processor's processBlock from a background thread with a repeating pattern of note-ons
 * and note-offs. Meanwhile the test thread reads the block count and whether every sample stayed
 * finite and within SafetyLimiter::ceiling. The thread starts in the constructor and runs until
 * stop or destruction. Its results are atomics, so the test can read them while the thread runs.
 */
#pragma once

#include "dsp/SafetyLimiter.h"
#include "processor/PluginProcessor.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cmath>
#include <thread>

// Renders blocks with notes coming and going on its own thread until stopped, and watches the output.
class BackgroundAudio
{
public:
    explicit BackgroundAudio (ZindoAudioProcessor& p) : processor (p), thread ([this] { run(); }) {}
    ~BackgroundAudio() { stop(); }

    void stop()
    {
        running = false;
        // The joinable check makes a second call harmless, so stop can be called explicitly and
        // then again from the destructor.
        if (thread.joinable())
            thread.join();
    }

    int blocksRendered() const { return blocks.load(); }
    bool outputStayedFiniteAndLimited() const { return finiteAndLimited.load(); }

private:
    void run()
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        midi.ensureSize (256);
        for (int block = 0; running.load(); ++block)
        {
            midi.clear();
            // Each note-on at block b is released at block b + 4 with the same note number. For
            // example, block 12 starts note 52 and block 16 stops 40 + 12 = 52. Notes cycle
            // through 40..75.
            if (block % 6 == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 40 + block % 36, (juce::uint8) 100), 17);
            if (block % 6 == 4)
                midi.addEvent (juce::MidiMessage::noteOff (1, 40 + (block - 4) % 36), 100);
            processor.processBlock (buffer, midi);

            for (int c = 0; c < buffer.getNumChannels(); ++c)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    if (! std::isfinite (buffer.getSample (c, i)) || std::abs (buffer.getSample (c, i)) > SafetyLimiter::ceiling)
                        finiteAndLimited = false;
            ++blocks;
        }
    }

    ZindoAudioProcessor& processor;
    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };
    std::atomic<bool> finiteAndLimited { true };
    std::thread thread; // last, so it starts once everything it uses exists
};
