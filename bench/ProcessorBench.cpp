#include "processor/PluginProcessor.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

// Cost of one block of the processor's own work (snapshot, MIDI, modulation, chain, gain,
// limiter, scope, meters) at common host block sizes.
static void processBlockCost (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    ZindoAudioProcessor processor;
    const int blockSize = (int) state.range (0);
    processor.prepareToPlay (48000.0, blockSize);

    processor.extraState().slots[0].source.store (ModSource::lfo1);
    processor.extraState().slots[0].dest.store (paramIndexOf ("master_vol"));
    processor.extraState().slots[0].amount.store (0.2f);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    int note = 0;
    for (auto _ : state)
    {
        midi.clear();
        midi.addEvent (juce::MidiMessage::noteOn (1, 48 + note++ % 24, 0.8f), blockSize / 2);
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    state.SetItemsProcessed (state.iterations() * blockSize);
}
BENCHMARK (processBlockCost)->Arg (64)->Arg (512)->Arg (2048);

// A host opening a project with many instances: one instance from its constructor to its first
// processed block (48 kHz, 512 samples), once the process already holds one, so what the
// instances share is built already. Destroying it is not timed.
static void processorCreationAfterTheFirst (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const ZindoAudioProcessor first;
    constexpr int blockSize = 512;
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;

    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        auto processor = std::make_unique<ZindoAudioProcessor>();
        processor->prepareToPlay (48000.0, blockSize);
        processor->processBlock (buffer, midi);
        const auto end = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        state.SetIterationTime (std::chrono::duration<double> (end - start).count());
    }
}
BENCHMARK (processorCreationAfterTheFirst)->UseManualTime()->Unit (benchmark::kMillisecond);

// An idle instance: no notes, every effect off, 512-sample blocks at 48 kHz, after a second of
// blocks so that nothing is still settling.
static void idleBlockCost (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    ZindoAudioProcessor processor;
    constexpr int blockSize = 512;
    processor.prepareToPlay (48000.0, blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    for (int block = 0; block < 100; ++block)
        processor.processBlock (buffer, midi);

    for (auto _ : state)
    {
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    state.SetItemsProcessed (state.iterations() * blockSize);
}
BENCHMARK (idleBlockCost);
