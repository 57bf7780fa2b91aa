#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

// Hosts send blocks of any size, and of varying sizes (automation splits, loop points). The same
// notes and automation must sound the same whatever the blocks were.
namespace
{
constexpr double rate = 48000.0;
constexpr int length = 48000;
// A host splits its block where automation changes a parameter.
constexpr int automationAt = 20011;

struct Note
{
    int position, note, velocity;
    bool on;
};

// Notes at odd positions, a chord, a repeated key and releases inside what would be one step.
const std::vector<Note> notes = {
    { 5, 48, 100, true },     { 1003, 55, 80, true },   { 1029, 60, 127, true },  { 7777, 48, 0, false },
    { 9001, 67, 60, true },   { 9002, 60, 0, false },   { 14000, 60, 90, true },  { 16387, 55, 0, false },
    { 21111, 72, 110, true }, { 21113, 72, 0, false },  { 21140, 72, 70, true },  { 30001, 67, 0, false },
    { 33333, 60, 0, false },  { 35000, 50, 127, true }, { 40009, 72, 0, false },  { 44444, 50, 0, false },
};

void setParam (ZindoAudioProcessor& processor, const char* id, float plainValue)
{
    auto* p = processor.getValueTreeState().getParameter (id);
    ASSERT_NE (p, nullptr) << id;
    p->setValueNotifyingHost (p->convertTo0to1 (plainValue));
}

void connect (ZindoAudioProcessor& processor, int slot, int source, const char* destination, float amount)
{
    auto& s = processor.extraState().slots[(size_t) slot];
    s.source.store (source);
    s.dest.store (paramIndexOf (destination));
    s.amount.store (amount);
    s.bipolar.store (1);
}

// A plucked arpeggio sound with voice modulation of its filter, global modulation of an effect
// and of the master volume, and running effects.
void setUp (ZindoAudioProcessor& processor)
{
    const auto& presets = processor.getPresetManager().getPresets();
    const auto pluck = std::find_if (presets.begin(), presets.end(), [] (const auto& p) { return p.name == "Pluck Arp"; });
    ASSERT_NE (pluck, presets.end());
    processor.getPresetManager().loadPreset ((int) (pluck - presets.begin()));

    setParam (processor, "l1_rate", 7.3f);
    setParam (processor, "l2_rate", 3.1f);
    setParam (processor, "l3_rate", 0.9f);
    setParam (processor, "ff_on", 1.0f);
    setParam (processor, "ff_cutoff", 1200.0f);
    setParam (processor, "ch_on", 1.0f);
    setParam (processor, "dl_on", 1.0f);
    connect (processor, 20, ModSource::lfo1, "flt_cutoff", 0.6f);
    connect (processor, 21, ModSource::lfo1 + 1, "ff_cutoff", 0.7f);
    connect (processor, 22, ModSource::lfo1 + 2, "master_vol", 0.3f);
    connect (processor, 23, ModSource::env1 + 1, "a_pos", 0.5f);
    processor.prepareToPlay (rate, 512);
}

// Renders the whole phrase in blocks of blockSize (a block also ends at the automation point).
std::vector<float> render (int blockSize)
{
    ZindoAudioProcessor processor;
    setUp (processor);

    std::vector<float> output;
    output.reserve (2 * length);
    for (int start = 0; start < length;)
    {
        if (start == automationAt)
            setParam (processor, "ff_cutoff", 3000.0f);
        int end = std::min (start + blockSize, length);
        if (start < automationAt && end > automationAt)
            end = automationAt;

        juce::AudioBuffer<float> buffer (2, end - start);
        juce::MidiBuffer midi;
        for (const auto& n : notes)
            if (n.position >= start && n.position < end)
                midi.addEvent (n.on ? juce::MidiMessage::noteOn (1, n.note, (juce::uint8) n.velocity)
                                    : juce::MidiMessage::noteOff (1, n.note),
                               n.position - start);
        processor.processBlock (buffer, midi);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            output.push_back (buffer.getSample (0, i));
            output.push_back (buffer.getSample (1, i));
        }
        start = end;
    }
    return output;
}

float peakOf (const std::vector<float>& samples)
{
    float peak = 0.0f;
    for (const float s : samples)
        peak = std::max (peak, std::abs (s));
    return peak;
}
} // namespace

TEST (BlockSize, SameOutputForEveryHostBlockSize)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const auto reference = render (512);
    const float peak = peakOf (reference);
    ASSERT_GT (peak, 0.05f) << "the phrase must sound";

    for (const int blockSize : { 1, 7, 32, 77, 333, 4096 })
    {
        const auto output = render (blockSize);
        ASSERT_EQ (output.size(), reference.size());
        float worst = 0.0f;
        size_t worstAt = 0;
        for (size_t i = 0; i < output.size(); ++i)
            if (const float d = std::abs (output[i] - reference[i]); d > worst)
                worst = d, worstAt = i;
        EXPECT_LT (worst, peak * 1e-5f) << "blocks of " << blockSize << " differ from blocks of 512 by "
                                        << juce::Decibels::gainToDecibels (worst / peak) << " dB at frame "
                                        << worstAt / 2;
    }
}
