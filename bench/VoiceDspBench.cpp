#include "engine/NoiseGenerator.h"
#include "engine/SubOscillator.h"
#include "engine/VoiceFilter.h"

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
        std::copy_n (source.begin() + (sourceLength - chunk - position), chunk, right.begin());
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
