#include "presets/PresetTestSupport.h"
#include "presets/SineWaveFile.h"
#include "processor/PluginProcessor.h"
#include "wavetables/WavetableBank.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

// Two instances in one project each restore a state naming a user wave file of their own. Each
// must play its own file, exactly as it would alone in the process.
namespace
{
// A sound with oscillator A alone, on the user table, naming the wave file.
juce::MemoryBlock stateNaming (const juce::File& wave)
{
    ZindoAudioProcessor source;
    auto& state = source.getValueTreeState();
    setPlainValue (state, "a_on", 1.0f);
    setPlainValue (state, "a_type", 0.0f);
    setPlainValue (state, "a_table", (float) wavetableBank().builtInCount());
    setPlainValue (state, "b_on", 0.0f);
    source.extraState().userWavePath = wave.getFullPathName();

    juce::MemoryBlock saved;
    source.getStateInformation (saved);
    return saved;
}

void restore (ZindoAudioProcessor& processor, const juce::MemoryBlock& state)
{
    processor.setStateInformation (state.getData(), (int) state.getSize());
}

// One note held for a quarter of a second at 48 kHz in blocks of 512; the left channel.
std::vector<float> render (ZindoAudioProcessor& processor)
{
    constexpr int blockSize = 512;
    processor.prepareToPlay (48000.0, blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    std::vector<float> output;
    for (int block = 0; block < 24; ++block)
    {
        midi.clear();
        if (block == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 57, (juce::uint8) 100), 0);
        processor.processBlock (buffer, midi);
        output.insert (output.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);
    }
    return output;
}

std::vector<float> renderAlone (const juce::MemoryBlock& state)
{
    ZindoAudioProcessor processor;
    restore (processor, state);
    return render (processor);
}

// The RMS of the difference relative to the RMS of the reference.
double relativeDifference (const std::vector<float>& rendered, const std::vector<float>& reference)
{
    double difference = 0.0, power = 0.0;
    for (size_t i = 0; i < reference.size(); ++i)
    {
        difference += std::pow ((double) rendered[i] - reference[i], 2.0);
        power += std::pow ((double) reference[i], 2.0);
    }
    return power > 0.0 ? std::sqrt (difference / power) : 1.0;
}
} // namespace

TEST (UserWavetableInstances, EachInstancePlaysTheWaveItsOwnStateNames)
{
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    TemporaryFolder folder;
    const auto firstState = stateNaming (writeSineWave (folder.get().getChildFile ("First.wav"), 1));
    const auto secondState = stateNaming (writeSineWave (folder.get().getChildFile ("Second.wav"), 5));

    ZindoAudioProcessor a, b;
    restore (a, firstState);
    restore (b, secondState);
    const auto renderedA = render (a);
    const auto renderedB = render (b);

    // Each reference restores its state right before it renders, so it plays its own file even if
    // the process had one user table for all instances (by then A and B would both play "Second").
    const auto firstAlone = renderAlone (firstState);
    const auto secondAlone = renderAlone (secondState);

    ASSERT_EQ (renderedA.size(), firstAlone.size());
    ASSERT_GT (relativeDifference (secondAlone, firstAlone), 0.5) << "the two waves must sound apart";
    EXPECT_LT (relativeDifference (renderedA, firstAlone), 1e-5);
    EXPECT_LT (relativeDifference (renderedB, secondAlone), 1e-5);
    EXPECT_TRUE (a.extraState().userWavePath.endsWith ("First.wav"));
    EXPECT_TRUE (b.extraState().userWavePath.endsWith ("Second.wav"));
}
