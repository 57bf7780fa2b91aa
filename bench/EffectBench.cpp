#include "fx/Effects.h"
#include "params/ParamSpec.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

// process() of one effect on a 512-sample stereo block of noise at 48 kHz, switched on at its
// default settings. The input is restored before each block so feedback cannot build up over
// runs. "realtime" is seconds of audio processed per second.
namespace
{
constexpr int blockSize = 512;
constexpr double sampleRate = 48000.0;

void effectBlockCost (benchmark::State& state, int effectIndex, const char* switchId)
{
    auto params = paramDefaults();
    params[(size_t) paramIndexOf (switchId)] = 1.0f;
    const fx::EffectContext context { params.data(), 120.0 };

    auto effects = fx::createEffects();
    auto& effect = *effects[(size_t) effectIndex];
    effect.prepare (sampleRate);

    std::mt19937 random (1);
    std::uniform_real_distribution<float> uniform (-0.5f, 0.5f);
    std::vector<float> inputL (blockSize), inputR (blockSize);
    for (int i = 0; i < blockSize; ++i)
    {
        inputL[(size_t) i] = uniform (random);
        inputR[(size_t) i] = uniform (random);
    }

    std::vector<float> left (blockSize), right (blockSize);
    for (auto _ : state)
    {
        left = inputL;
        right = inputR;
        effect.process (left.data(), right.data(), blockSize, context);
        benchmark::DoNotOptimize (left.data());
    }
    state.counters["realtime"] = benchmark::Counter ((double) state.iterations() * blockSize / sampleRate, benchmark::Counter::kIsRate);
}
} // namespace

BENCHMARK_CAPTURE (effectBlockCost, HyperDim, 0, "hd_on");
BENCHMARK_CAPTURE (effectBlockCost, Distortion, 1, "dist_on");
BENCHMARK_CAPTURE (effectBlockCost, Flanger, 2, "fl_on");
BENCHMARK_CAPTURE (effectBlockCost, Phaser, 3, "ph_on");
BENCHMARK_CAPTURE (effectBlockCost, Chorus, 4, "ch_on");
BENCHMARK_CAPTURE (effectBlockCost, Delay, 5, "dl_on");
BENCHMARK_CAPTURE (effectBlockCost, Compressor, 6, "cp_on");
BENCHMARK_CAPTURE (effectBlockCost, Eq, 7, "eq_on");
BENCHMARK_CAPTURE (effectBlockCost, FilterFx, 8, "ff_on");
BENCHMARK_CAPTURE (effectBlockCost, Reverb, 9, "rv_on");
BENCHMARK_CAPTURE (effectBlockCost, Multiband, 10, "mb_on");
BENCHMARK_CAPTURE (effectBlockCost, Clipper, 11, "cl_on");
