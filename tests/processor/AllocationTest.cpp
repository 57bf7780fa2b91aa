/*
 * Checks that processBlock makes no heap allocation. allocationCount moves only for allocations
 * made on the counting thread while a CountedScope is alive, which the second test proves. The
 * first test turns every feature on, fills every modulation slot and renders 240 blocks of
 * changing size, with dense MIDI and parameter changes between blocks. The third renders on its
 * own thread while this thread loads each preset and restores a saved state. In both rendering
 * tests only the span inside the scope is counted, so setup and event building may allocate
 * freely.
 */
#include "AllocationCounting.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <thread>
#include <utility>

namespace
{
// Reports a tempo and a playing transport. The first test raises bpm each block, so
// tempo-dependent code sees a changing tempo.
class TempoPlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (bpm);
        info.setIsPlaying (true);
        return info;
    }

    double bpm = 128.0;
};

// Converts a plain value to 0..1. There is no null check, so every id must exist.
void setPlain (juce::AudioProcessorValueTreeState& state, const char* id, float value)
{
    auto* p = state.getParameter (id);
    p->setValueNotifyingHost (p->convertTo0to1 (value));
}
} // namespace

TEST (ProcessorRealtime, ProcessBlockNeverAllocates)
{
    juce::ScopedJuceInitialiser_GUI juce;
    ZindoAudioProcessor processor;
    TempoPlayHead playHead;
    processor.setPlayHead (&playHead);
    processor.prepareToPlay (44100.0, 512);

    auto& state = processor.getValueTreeState();
    // Every feature on: all twelve effects, both oscillators with unison and warps (FM, AM and RM
    // among them, so each oscillator feeds the other), sub, noise, the filter, portamento.
    for (const char* id : { "hd_on", "dist_on", "fl_on", "ph_on", "ch_on", "dl_on", "cp_on", "eq_on", "ff_on", "rv_on",
                            "cl_on", "mb_on", "a_on", "b_on", "sub_on", "noise_on", "flt_on" })
        setPlain (state, id, 1.0f);
    const std::pair<const char*, float> features[] = {
        { "a_uni", 16.0f }, { "a_warp1_mode", 12.0f }, { "a_warp1", 0.6f }, { "a_warp2_mode", 13.0f }, { "a_warp2", 0.5f },
        { "a_pos", 0.4f },  { "b_uni", 5.0f },         { "b_warp1_mode", 14.0f }, { "b_warp1", 0.7f }, { "b_warp2_mode", 11.0f },
        { "b_warp2", 0.3f }, { "b_filter", 0.0f },     { "sub_shape", 3.0f },  { "noise_type", 1.0f }, { "flt_type", 1.0f },
        { "flt_drive", 0.4f }, { "flt_res", 0.7f },    { "porta_time", 120.0f }, { "porta_mode", 1.0f }, { "poly_voices", 32.0f },
    };
    for (const auto& [id, value] : features)
        setPlain (state, id, value);

    // All 32 slots act: global rows from the processor's sources, per-voice rows for the voices,
    // and one NaN amount that must be kept away from the audio.
    const auto& targets = modTargetList();
    // Sources cycle from 1 to 18 and never stay at 0. Destinations step by 37 through the target
    // list. Amounts fall by 0.03 per slot, so slot 31 gets 0.5 - 0.93 = -0.43, and slot 7 gets
    // NaN.
    for (int i = 0; i < numModSlots; ++i)
    {
        auto& slot = processor.extraState().slots[(size_t) i];
        slot.source.store (1 + i % 18);
        slot.dest.store (targets[(size_t) (i * 37) % targets.size()]);
        slot.bipolar.store (i % 2);
        slot.amount.store (i == 7 ? std::numeric_limits<float>::quiet_NaN() : 0.5f - 0.03f * (float) i);
    }

    // Sized for the largest block. view below refers to its channels for n samples and is built
    // outside the counted scope.
    juce::AudioBuffer<float> buffer (2, 2048);
    juce::MidiBuffer midi;
    midi.ensureSize (4096);
    const juce::uint8 sysex[300] = {};
    // block % 6 cycles through these sizes, including 0 and 1, so the 240 blocks make 40 full
    // cycles.
    const int blockSizes[] = { 512, 0, 1, 2048, 333, 64 };

    long allocationsInBlocks = 0;
    for (int block = 0; block < 240; ++block)
    {
        const int n = blockSizes[block % 6];

        midi.clear();
        midi.addEvent (juce::MidiMessage::noteOn (1, 36 + block % 48, (juce::uint8) (1 + block % 127)), 0);
        // Positions derive from n and include n itself and n + 5, past the block's end. For n = 0
        // every event sits at 0 except the pressure change at 5.
        midi.addEvent (juce::MidiMessage::noteOff (1, 36 + (block + 7) % 48), n / 2);
        midi.addEvent (juce::MidiMessage::pitchWheel (1, (block * 97) % 16384), n / 3);
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, block % 128), n);
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, block % 2 == 0 ? 127 : 0), n / 4);
        midi.addEvent (juce::MidiMessage::channelPressureChange (1, block % 128), n + 5);
        midi.addEvent (juce::MidiMessage::createSysExMessage (sysex, (int) sizeof (sysex)), n / 5);
        if (block % 50 == 49)
            midi.addEvent (juce::MidiMessage::allNotesOff (1), n / 2);

        // Keys 60 to 71 are pressed in turn, and every third block releases instead.
        processor.queueKeyEvent (60 + block % 12, 0.5f, block % 3 != 0);
        // Poly, Mono and Legato in turn, changing between blocks while notes sound.
        setPlain (state, "voice_mode", (float) (block / 7 % 3));
        setPlain (state, "b_type", (float) (block / 11 % 2));
        setPlain (state, "macro1", (float) (block % 10) / 10.0f);
        setPlain (state, "master_trim", (float) (block % 5) - 2.0f);
        playHead.bpm = 60.0 + block;
        // Block 20 of every 40 writes a single entry alone, as an edit in progress would. Block 30
        // sets the default order again.
        if (block % 40 == 20)
            processor.extraState().fxOrder[4].store (0);
        if (block % 40 == 30)
            processor.setFxOrder (fx::defaultEffectOrder);
        if (block % 60 == 59)
            processor.requestAllSoundOff();

        juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), 2, n);
        // Per-block differences are summed, so one allocation in any block fails the test.
        const long before = allocationCount.load();
        {
            const CountedScope counted;
            processor.processBlock (view, midi);
        }
        allocationsInBlocks += allocationCount.load() - before;
    }

    EXPECT_EQ (allocationsInBlocks, 0);
    processor.setPlayHead (nullptr);
}

TEST (ProcessorRealtime, TheCounterSeesAllocationsOnlyInsideACountedScope)
{
    long before = allocationCount.load();
    {
        const CountedScope counted;
        delete new juce::String ("makes the counter move");
    }
    EXPECT_GT (allocationCount.load() - before, 0);

    before = allocationCount.load();
    // The other thread allocates while this thread holds a scope, and the allocation after the
    // scope is also outside it. A zero difference shows that counting is limited to the scope's
    // own thread.
    std::thread other ([] { delete new juce::String ("allocated on another thread"); });
    {
        const CountedScope counted;
        other.join();
    }
    delete new juce::String ("allocated outside the scope");
    EXPECT_EQ (allocationCount.load() - before, 0);
}

TEST (ProcessorRealtime, LoadingPresetsOnTheMessageThreadAllocatesNothingInProcessBlock)
{
    juce::ScopedJuceInitialiser_GUI juce;
    ZindoAudioProcessor processor;
    auto& presets = processor.getPresetManager();
    const auto presetFolder = presets.getPresetFolder();
    auto& state = processor.getValueTreeState();

    // A user preset with connections, its own effect order and drawn shapes.
    const auto& targets = modTargetList();
    // Every slot gets a source from 1 to 18 and a destination stepping by 11 through the targets.
    for (int i = 0; i < numModSlots; ++i)
    {
        auto& slot = processor.extraState().slots[(size_t) i];
        slot.source.store (1 + i % 18);
        slot.dest.store (targets[(size_t) (i * 11) % targets.size()]);
        slot.amount.store (0.3f);
    }
    processor.setFxOrder ({ 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0 });
    for (auto& shape : processor.extraState().lfoShapes)
        shape.fill (0.5f);
    for (const char* id : { "rv_on", "dl_on", "ch_on", "flt_on" })
        setPlain (state, id, 1.0f);
    setPlain (state, "l1_shape", 0.0f);   // Custom: the drawn shape
    ASSERT_TRUE (presets.savePreset ("Allocation Check").wasOk());
    juce::MemoryBlock savedState;
    // Taken after saving, so restoring it brings back these connections, this order and these
    // shapes.
    processor.getStateInformation (savedState);

    processor.prepareToPlay (48000.0, 256);
    std::atomic<bool> loading { true };
    std::atomic<long> blocks { 0 };
    long allocationsInBlocks = 0;

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        midi.ensureSize (1024);
        // The loop renders while loading lasts and always at least 50 blocks, so the zero count
        // below covers real work.
        for (int block = 0; loading.load() || block < 50; ++block)
        {
            midi.clear();
            midi.addEvent (juce::MidiMessage::noteOn (1, 40 + block % 40, (juce::uint8) 100), block % 256);
            midi.addEvent (juce::MidiMessage::noteOff (1, 40 + (block + 20) % 40), 128);
            const long before = allocationCount.load();
            {
                const CountedScope counted;
                processor.processBlock (buffer, midi);
            }
            allocationsInBlocks += allocationCount.load() - before;
            ++blocks;
        }
    });

    // The message thread's side: every preset of the list in turn, the user preset with its
    // connections, and a restored host state.
    for (int round = 0; round < 3; ++round)
    {
        for (int i = 0; i < (int) presets.getPresets().size(); ++i)
        {
            presets.loadPreset (i);
            // Yielding between loads lets the audio thread render in between.
            juce::Thread::yield();
        }
        // The last entry of the list is loaded again, then the state saved above is restored.
        presets.loadPreset ((int) presets.getPresets().size() - 1);
        processor.setStateInformation (savedState.getData(), (int) savedState.getSize());
    }
    // After the join, the audio thread's sum is read on this thread.
    loading = false;
    audio.join();

    // Removes the preset folder that the save above wrote into.
    presetFolder.deleteRecursively();
    EXPECT_GE (blocks.load(), 50);
    EXPECT_EQ (allocationsInBlocks, 0);
}
