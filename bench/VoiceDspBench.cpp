/*
 * Times one 32-sample stereo chunk at 48 kHz of each voice building block on its own: the sub
 * oscillator per shape, the noise generator per type, one voice filter per type, the wavetable
 * oscillator at three unison and warp workloads, and eight ladder filters run together through
 * processAll. Each benchmark prepares its state once, outside the timed loop, and then renders one
 * chunk per iteration. The filter benchmarks feed windows of a fixed noise buffer that move every
 * chunk, so the filters always see changing input.
 */
#include "engine/NoiseGenerator.h"
#include "engine/SubOscillator.h"
#include "engine/VoiceFilter.h"
#include "engine/WavetableOscillator.h"
#include "wavetables/WavetableBank.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

// One voice chunk (32 samples, stereo, 48 kHz) of each building block: the figure per iteration
// is the cost per voice per chunk.

namespace
{
constexpr int chunk = 32;
}

static void subChunk (benchmark::State& state)
{
    SubOscillatorState sub;
    prepare (sub, 48000.0f);
    std::array<float, chunk> left {}, right {};
    // The shape comes from the benchmark argument, one run per SubShape value registered below.
    const auto shape = (int32_t) state.range (0);
    for (auto _ : state)
    {
        renderSub (sub, left.data(), right.data(), chunk, shape, 110.0f, 0.8f, 0.1f);
        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
    }
}
BENCHMARK (subChunk)->ArgName ("shape")->Arg (SubShape::sine)->Arg (SubShape::saw)->Arg (SubShape::square)->Arg (SubShape::roundSquare);

static void noiseChunk (benchmark::State& state)
{
    NoiseState noise;
    prepare (noise, 48000.0f, 1);
    std::array<float, chunk> left {}, right {};
    const auto type = (int32_t) state.range (0);
    for (auto _ : state)
    {
        renderNoise (noise, left.data(), right.data(), chunk, type, 0.8f, -0.2f, 0.3f);
        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
    }
}
BENCHMARK (noiseChunk)->ArgName ("type")->Arg (NoiseType::white)->Arg (NoiseType::pink)->Arg (NoiseType::crackle);

static void filterChunk (benchmark::State& state)
{
    auto filter = std::make_unique<FilterState>();
    prepare (*filter, 48000.0f);
    // Only the filter type varies between runs; every other setting is fixed, so runs differ by
    // type alone.
    const FilterSettings settings { (int32_t) state.range (0), 1200.0f, 0.6f, 0.3f, 0.2f, 1.0f, 0.0f };

    // Fresh noise for every chunk; copying it in costs a few nanoseconds of the figure.
    constexpr int sourceLength = 4096;
    std::vector<float> source (sourceLength);
    juce::Random random (3);
    for (auto& x : source)
        x = random.nextFloat() - 0.5f;

    std::array<float, chunk> left {}, right {};
    int position = 0;
    for (auto _ : state)
    {
        std::copy_n (source.begin() + position, chunk, left.begin());
        // The right channel reads a mirrored window: at position 0, left takes samples 0 to 31 and
        // right takes 4064 to 4095, so the two channels differ.
        std::copy_n (source.begin() + (sourceLength - chunk - position), chunk, right.begin());
        // Wrapping modulo 4064 keeps both windows inside the 4096-sample source. For example, 4032
        // + 32 = 4064 wraps to 0.
        position = (position + chunk) % (sourceLength - chunk);
        process (*filter, left.data(), right.data(), chunk, settings);
        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
    }
}
BENCHMARK (filterChunk)
    ->ArgName ("type")
    ->Arg (FilterType::mgLow24)
    ->Arg (FilterType::low12)
    ->Arg (FilterType::combPlus)
    ->Arg (FilterType::formant);

// One oscillator chunk: arguments unison count and warp set (0 none, 1 Bend +, 2 FM and Fold with
// a modulator), the three workload shapes of the engine benchmarks.
static void oscillatorChunk (benchmark::State& state)
{
    const auto& table = wavetableBank().tableFor (0);
    WavetableOscState osc;
    juce::Random random (5);
    // The unison phases are drawn once from a fixed seed, so every run starts from the same
    // phases.
    drawPhases (osc, 0.0f, 1.0f, random);

    WavetableOscSettings s;
    s.frequency = 220.0f;
    s.unison = (int32_t) state.range (0);
    s.detune = 0.4f;
    s.blend = 0.75f;
    s.width = 0.75f;
    s.level = 0.75f;
    // A warp set of 0 leaves the warp settings as WavetableOscSettings defaults them.
    const auto warps = state.range (1);
    if (warps == 1)
    {
        s.warp1Mode = WarpMode::bendUp;
        s.warp1Amount = 0.5f;
    }
    else if (warps == 2)
    {
        s.warp1Mode = WarpMode::fm;
        s.warp1Amount = 0.5f;
        s.warp2Mode = WarpMode::fold;
        s.warp2Amount = 0.3f;
    }

    std::array<float, chunk> left {}, right {}, mono {}, modulator {};
    // The modulator is a fixed sine advancing 0.3 radians per sample, filled before timing starts.
    for (int i = 0; i < chunk; ++i)
        modulator[(size_t) i] = std::sin (0.3f * (float) i);
    for (auto _ : state)
    {
        renderWavetableOscillator (osc, table, left.data(), right.data(), chunk, s, modulator.data(), mono.data());
        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (mono.data());
    }
}
BENCHMARK (oscillatorChunk)->ArgNames ({ "unison", "warps" })->Args ({ 1, 0 })->Args ({ 16, 1 })->Args ({ 16, 2 });

// The filters of eight voices of one chunk run together, as the engine runs them; the figure is
// for all eight.
static void ladderBatchChunk (benchmark::State& state)
{
    constexpr int voices = 8;
    std::vector<std::unique_ptr<FilterState>> filters;
    std::array<std::array<float, chunk>, voices> left {}, right {};
    std::array<FilterJob, voices> jobs;
    constexpr int sourceLength = 4096;
    std::vector<float> source (sourceLength);
    juce::Random random (3);
    for (auto& x : source)
        x = random.nextFloat() - 0.5f;
    for (int v = 0; v < voices; ++v)
    {
        filters.push_back (std::make_unique<FilterState>());
        prepare (*filters.back(), 48000.0f);
        // Each voice gets its own setting, stepping 300 from 1000 (voice 7 gets 3100), so the
        // batch does not run eight identical filters.
        jobs[(size_t) v] = { filters.back().get(), left[(size_t) v].data(), right[(size_t) v].data(),
                             { FilterType::mgLow24, 1000.0f + 300.0f * (float) v, 0.2f, 0.0f, 0.0f, 1.0f, 0.0f } };
    }
    int position = 0;
    for (auto _ : state)
    {
        for (int v = 0; v < voices; ++v)
        {
            // Offsets of v on the left and 2v on the right give each voice and channel a different
            // window of the same noise.
            std::copy_n (source.begin() + position + v, chunk, left[(size_t) v].begin());
            std::copy_n (source.begin() + position + 2 * v, chunk, right[(size_t) v].begin());
        }
        // The modulus 4048 leaves room for the widest offset: position + 14 + 32 stays below 4096.
        // The windows drift rather than repeat, because 4032 + 32 = 4064 wraps to 16, not 0.
        position = (position + chunk) % (sourceLength - chunk - 2 * voices);
        processAll (jobs.data(), voices, chunk);
        benchmark::DoNotOptimize (left.data());
    }
}
BENCHMARK (ladderBatchChunk);
