#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

// A note-on that restarts a voice still sounding (the same key again in Poly, a detached note in
// Mono or Legato) starts the new attack from the same phases every time; the switch from the old
// waveform to the new one must not click.
namespace
{
constexpr double rate = 48000.0;
constexpr int retriggerAt = 14400; // 0.3 s

struct RetriggerCase
{
    const char* preset;
    int voiceMode; // -1: as the preset has it
    bool releaseFirst;
    int secondNote;
};

struct Steps
{
    float before = 0.0f; // the largest sample-to-sample step in the 20 ms before the note-on
    float around = 0.0f; // ... in the 2 ms from the note-on
    float ownAttack = 0.0f; // ... in the first 2 ms of the first note, the sound's own attack
};

void setParam (ZindoAudioProcessor& processor, const char* id, float plainValue)
{
    auto* p = processor.getValueTreeState().getParameter (id);
    p->setValueNotifyingHost (p->convertTo0to1 (plainValue));
}

Steps renderRetrigger (const RetriggerCase& c)
{
    ZindoAudioProcessor processor;
    const auto& presets = processor.getPresetManager().getPresets();
    const auto found = std::find_if (presets.begin(), presets.end(), [&] (const auto& p) { return p.name == c.preset; });
    EXPECT_NE (found, presets.end()) << c.preset;
    if (found == presets.end())
        return {};
    processor.getPresetManager().loadPreset ((int) (found - presets.begin()));
    if (c.voiceMode >= 0)
        setParam (processor, "voice_mode", (float) c.voiceMode);
    processor.prepareToPlay (rate, 512);

    const int total = retriggerAt + 2400;
    std::vector<float> left, right;
    for (int start = 0; start < total; start += 512)
    {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        const auto at = [&] (int sample) { return sample >= start && sample < start + 512; };
        if (at (0))
            midi.addEvent (juce::MidiMessage::noteOn (1, 48, (juce::uint8) 110), 0);
        if (c.releaseFirst && at (retriggerAt - 2400))
            midi.addEvent (juce::MidiMessage::noteOff (1, 48), retriggerAt - 2400 - start);
        if (at (retriggerAt))
            midi.addEvent (juce::MidiMessage::noteOn (1, c.secondNote, (juce::uint8) 110), retriggerAt - start);
        processor.processBlock (buffer, midi);
        left.insert (left.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + 512);
        right.insert (right.end(), buffer.getReadPointer (1), buffer.getReadPointer (1) + 512);
    }

    const auto largestStep = [&] (int from, int to)
    {
        float largest = 0.0f;
        for (int i = from; i < to; ++i)
            largest = std::max ({ largest, std::abs (left[(size_t) i] - left[(size_t) i - 1]),
                                  std::abs (right[(size_t) i] - right[(size_t) i - 1]) });
        return largest;
    };
    return { largestStep (retriggerAt - 960, retriggerAt), largestStep (retriggerAt, retriggerAt + 96), largestStep (1, 96) };
}
} // namespace

TEST (Retrigger, RestartingASoundingVoiceDoesNotClick)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const RetriggerCase cases[] = {
        { "Kick Trap", 0, false, 48 },     { "Kick Trap", 0, true, 48 },     { "808 Long Tail", 0, true, 48 },
        { "808 Long Tail", 1, true, 43 },  { "Ethereal Lead", 1, true, 55 }, { "Ethereal Lead", 2, true, 55 },
        { "Neo Soul Keys", 0, false, 48 }, { "Neo Soul Keys", 0, true, 48 },
    };
    for (const auto& c : cases)
    {
        const auto steps = renderRetrigger (c);
        SCOPED_TRACE (juce::String (c.preset) + " mode " + juce::String (c.voiceMode)
                      + (c.releaseFirst ? " after a release" : " while held"));
        ASSERT_GT (steps.before, 0.0f) << "the old note must still sound";
        // Neither the old sound nor the new attack on its own may be outdone by a jump: a margin
        // of 0.02 of full scale is far below the 0.1 to 0.17 steps a hard switch makes.
        EXPECT_LE (steps.around, std::max (steps.before, steps.ownAttack) + 0.02f)
            << "steps before " << steps.before << ", own attack " << steps.ownAttack << ", around " << steps.around;
    }
}
