#include "PresetTestSupport.h"
#include "engine/SpectrumMeasures.h"
#include "presets/PresetManager.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

struct StereoRender
{
    std::vector<float> left, right;
};

// One note at velocity 100, held until the render ends.
StereoRender playNote (ZindoAudioProcessor& processor, int note, size_t samples)
{
    processor.prepareToPlay (sampleRate, blockSize);
    StereoRender render;
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    for (size_t start = 0; start < samples; start += blockSize)
    {
        const int n = (int) std::min ((size_t) blockSize, samples - start);
        midi.clear();
        if (start == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, n);
        block.clear();
        processor.processBlock (block, midi);
        render.left.insert (render.left.end(), block.getReadPointer (0), block.getReadPointer (0) + n);
        render.right.insert (render.right.end(), block.getReadPointer (1), block.getReadPointer (1) + n);
    }
    return render;
}
} // namespace

// Every factory preset built on a modal oscillator plays its key, moved only by the octave,
// semitone and fine rows of its recipe, within 5 cents. Reverb, delay and chorus are switched
// off: they retune nothing, but their delayed copies reshape a decaying line on a long spectrum
// by up to 12 cents either way.
TEST (ModalPresetTuning, EveryModalPresetPlaysItsKeyInTune)
{
    ZindoAudioProcessor processor;
    auto& presets = processor.getPresetManager();
    auto& state = processor.getValueTreeState();
    int measured = 0;

    for (int index = 0; index < presets.getFactoryCount(); ++index)
    {
        ASSERT_TRUE (presets.loadPreset (index));
        if (plainValueOf (state, "a_on") < 0.5f || plainValueOf (state, "a_type") != 1.0f)
            continue;
        ++measured;
        SCOPED_TRACE (presets.getPresets()[(size_t) index].name);
        for (const char* id : { "rv_on", "dl_on", "ch_on" })
            setPlainValueOf (state, id, 0.0f);

        const double transposition = 12.0 * plainValueOf (state, "a_oct") + plainValueOf (state, "a_semi")
                                   + plainValueOf (state, "a_fine") / 100.0;
        // A strike is measured from just after its onset while it rings; a bow or breath once it
        // has settled, over 11 s, so that its noise spreads thinly against the line.
        const bool struck = plainValueOf (state, "a_mx_exciter") == 0.0f;
        const auto start = (size_t) std::lround ((struck ? 0.02 : 0.5) * sampleRate);
        const size_t size = struck ? 1u << 16 : 1u << 19;

        for (int note : { 36, 60, 84 })
        {
            const auto render = playNote (processor, note, start + size);
            const double expectedHz = 440.0 * std::pow (2.0, (note + transposition - 69.0) / 12.0);
            EXPECT_NEAR (spectrum::fundamentalCents (render.left, render.right, start, size, sampleRate, expectedHz), 0.0, 5.0)
                << "note " << note;
        }
    }
    EXPECT_EQ (measured, 21);
}
