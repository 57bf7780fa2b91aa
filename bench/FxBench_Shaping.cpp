#include "fx/Clipper.h"
#include "fx/Compressor.h"
#include "fx/Distortion.h"
#include "fx/Eq.h"
#include "fx/FilterFx.h"
#include "fx/Multiband.h"
#include "processor/ParamSpec.h"

#include <benchmark/benchmark.h>

#include <array>
#include <random>
#include <vector>

// process() of each shaping, dynamics and filter effect on a 512-sample stereo block at 48 kHz,
// switched on at its default settings. "realtime" is seconds of audio processed per second.
namespace
{
constexpr int blockSize = 512;
constexpr double sampleRate = 48000.0;

template <typename EffectType>
void processBlock (benchmark::State& state, const char* switchId)
{
    auto params = paramDefaults();
    params[(size_t) paramIndexOf (switchId)] = 1.0f;
    const fx::EffectContext context { params.data(), 120.0 };

    EffectType effect;
    effect.prepare (sampleRate);

    std::mt19937 random (1);
    std::uniform_real_distribution<float> uniform (-0.5f, 0.5f);
    std::array<float, blockSize> inputL {}, inputR {}, left {}, right {};
    for (int i = 0; i < blockSize; ++i)
    {
        inputL[(size_t) i] = uniform (random);
        inputR[(size_t) i] = uniform (random);
    }

    for (auto _ : state)
    {
        // A fresh copy each block keeps the level steady; it costs a few dozen nanoseconds.
        left = inputL;
        right = inputR;
        effect.process (left.data(), right.data(), blockSize, context);
        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
    }
    state.counters["realtime"] = benchmark::Counter ((double) state.iterations() * blockSize / sampleRate, benchmark::Counter::kIsRate);
}
} // namespace

static void distortionBlock (benchmark::State& state) { processBlock<fx::Distortion> (state, "dist_on"); }
static void clipperBlock (benchmark::State& state) { processBlock<fx::Clipper> (state, "cl_on"); }
static void compressorBlock (benchmark::State& state) { processBlock<fx::Compressor> (state, "cp_on"); }
static void multibandBlock (benchmark::State& state) { processBlock<fx::Multiband> (state, "mb_on"); }
static void eqBlock (benchmark::State& state) { processBlock<fx::Eq> (state, "eq_on"); }
static void filterFxBlock (benchmark::State& state) { processBlock<fx::FilterFx> (state, "ff_on"); }

BENCHMARK (distortionBlock);
BENCHMARK (clipperBlock);
BENCHMARK (compressorBlock);
BENCHMARK (multibandBlock);
BENCHMARK (eqBlock);
BENCHMARK (filterFxBlock);
