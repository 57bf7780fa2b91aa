#include "wavetables/UserWavetable.h"
#include "wavetables/WavetableBank.h"

#include <benchmark/benchmark.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>

// The whole built-in bank, as a plug-in's first instance builds it while the host loads it.
static void wavetableBankBuild (benchmark::State& state)
{
    const int workers = (int) state.range (0);
    for (auto _ : state)
    {
        auto tables = buildBuiltInTables (workers);
        benchmark::DoNotOptimize (tables.data());
    }
}
BENCHMARK (wavetableBankBuild)->Arg (1)->Arg (bankWorkerCount())->Unit (benchmark::kMillisecond)->UseRealTime();

// One import of a 64-cycle mono WAV file, from opening the file to publication.
static void wavetableImport (benchmark::State& state)
{
    const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getNonexistentChildFile ("zindo-bench", ".wav");
    {
        juce::AudioBuffer<float> cycles (1, 64 * 2048);
        for (int i = 0; i < cycles.getNumSamples(); ++i)
            cycles.setSample (0, i, (float) std::sin (0.003 * i * (1.0 + i / 131072.0)));
        auto stream = std::make_unique<juce::FileOutputStream> (file);
        std::unique_ptr<juce::AudioFormatWriter> writer (
            juce::WavAudioFormat().createWriterFor (stream.get(), 48000.0, 1, 16, {}, 0));
        if (writer == nullptr)
        {
            state.SkipWithError ("cannot write the test file");
            return;
        }
        stream.release();
        writer->writeFromAudioSampleBuffer (cycles, 0, cycles.getNumSamples());
    }

    // Each import also frees the table it replaces.
    UserWavetable user;
    for (auto _ : state)
        benchmark::DoNotOptimize (user.importFile (file));
    file.deleteFile();
}
BENCHMARK (wavetableImport)->Unit (benchmark::kMillisecond);
