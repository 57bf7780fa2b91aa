/*
 * Renders each factory preset through the processor at 48 kHz in 512-sample blocks, using the
 * audit phrase of the preset's category, then measures the result. renderPhrase turns the phrase's
 * notes into a time-sorted list of note-on and note-off events and hands each block the events
 * that fall inside it. It collects both output channels plus one limiter gain-reduction reading
 * for each sounding block. measureAudio then yields peak and integrated loudness, and percentile95
 * reduces the limiter readings to one figure per preset.
 */
#include "AudioMeasures.h"
#include "AuditPhrase.h"
#include "presets/PresetManager.h"
#include "processor/ProcessorProbe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

// Every factory preset, played with its category's audit phrase, must sound, stay finite, land
// on the common loudness target and leave the safety limiter mostly idle.
namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr double allowedLu = 1.5;
constexpr double allowedGainReductionDb = 3.0;
// Blocks quieter than this do not count for the limiter statistics (release tails, silence).
constexpr float soundingPeak = 0.01f;

struct PresetRender
{
    std::vector<float> left, right;
    std::vector<double> gainReductionDb; // one per sounding block
};

PresetRender renderPhrase (ZindoAudioProcessor& processor, const AuditPhrase& phrase)
{
    struct Event
    {
        juce::int64 sample;
        juce::MidiMessage message;
    };
    std::vector<Event> events;
    for (const auto& note : phrase.notes)
    {
        // Seconds become sample positions by rounding, so a note starting at 0.25 s lands on
        // sample 12000.
        events.push_back ({ (juce::int64) std::llround (note.start * sampleRate),
                            juce::MidiMessage::noteOn (1, note.note, (juce::uint8) note.velocity) });
        events.push_back ({ (juce::int64) std::llround ((note.start + note.length) * sampleRate),
                            juce::MidiMessage::noteOff (1, note.note) });
    }
    // The stable sort keeps events on the same sample in the order they were pushed, so a note's
    // on still comes before its own off when both round to one sample.
    std::stable_sort (events.begin(), events.end(), [] (const Event& a, const Event& b) { return a.sample < b.sample; });

    processor.prepareToPlay (sampleRate, blockSize);
    // The render length comes from the phrase's duration, not from the last note-off, so events at
    // or after this sample are never sent.
    const auto total = (juce::int64) std::llround (phrase.seconds * sampleRate);
    PresetRender render;
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    size_t next = 0;

    for (juce::int64 start = 0; start < total; start += blockSize)
    {
        // Only the final block may be shorter; a 1000-sample phrase gives blocks of 512 and 488.
        const int n = (int) std::min ((juce::int64) blockSize, total - start);
        midi.clear();
        // next carries over between blocks, so each event is sent exactly once, in the block that
        // contains it and at its offset within that block.
        for (; next < events.size() && events[next].sample < start + n; ++next)
            midi.addEvent (events[next].message, (int) (events[next].sample - start));

        // This view over the preallocated buffer has exactly n samples, so a short final block
        // reaches the processor at its true length without a new allocation.
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, n);
        block.clear();
        processor.processBlock (block, midi);

        render.left.insert (render.left.end(), block.getReadPointer (0), block.getReadPointer (0) + n);
        render.right.insert (render.right.end(), block.getReadPointer (1), block.getReadPointer (1) + n);
        // Only the left channel's peak decides whether a block sounds; 0.01 is −40 dB.
        if (block.getMagnitude (0, n) > soundingPeak)
            render.gainReductionDb.push_back (-20.0 * std::log10 ((double) ProcessorProbe::limiter (processor).getGain()));
    }
    return render;
}

double percentile95 (std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort (values.begin(), values.end());
    // Picks the element at floor(0.95·(n−1)) after sorting; for 21 readings that is index 19. An
    // empty list gives 0, so a preset with no sounding block passes the limiter check.
    return values[(size_t) std::floor (0.95 * (double) (values.size() - 1))];
}
} // namespace

TEST (FactoryLoudness, EveryPresetSoundsOnTargetWithTheLimiterMostlyIdle)
{
    ZindoAudioProcessor processor;
    auto& presets = processor.getPresetManager();
    // The loop bound below relies on this exact bank size.
    ASSERT_EQ (presets.getFactoryCount(), 195);

    for (int index = 0; index < presets.getFactoryCount(); ++index)
    {
        ASSERT_TRUE (presets.loadPreset (index));
        const auto name = presets.getPresets()[(size_t) index].name;
        SCOPED_TRACE (name);

        const auto render = renderPhrase (processor, auditPhraseFor (factoryCategoryOf (index)));
        const auto measures = measureAudio (render.left, render.right, sampleRate);

        ASSERT_TRUE (measures.finite);
        EXPECT_GT (measures.samplePeakDb, -40.0);
        EXPECT_NEAR (measures.integratedLufs, factoryTargetLufs, allowedLu);
        EXPECT_LT (percentile95 (render.gainReductionDb), allowedGainReductionDb);
    }
}
