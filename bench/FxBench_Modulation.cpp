#include "fx/Chorus.h"
#include "fx/Flanger.h"
#include "fx/HyperDim.h"
#include "fx/Phaser.h"
#include "processor/ParamSpec.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

// One 512-sample stereo block at 48 kHz through a switched-on effect at its default settings.
// "realtime" is the realtime factor: seconds of audio processed per second. Each block starts from
// the same input (the copy costs a few tens of nanoseconds), so feedback cannot build up over runs.
static void processBlockCost (benchmark::State& state, fx::Effect&& effect, const char* switchId)
{
    constexpr int blockSize = 512;
    constexpr double sampleRate = 48000.0;
    auto params = paramDefaults();
    params[(size_t) paramIndexOf (switchId)] = 1.0f;
    const fx::EffectContext context { params.data(), 120.0 };

    effect.prepare (sampleRate);
    std::vector<float> inputL (blockSize), inputR (blockSize);
    for (int n = 0; n < blockSize; ++n)
    {
        inputL[(size_t) n] = 0.5f * std::sin (0.05f * (float) n);
        inputR[(size_t) n] = 0.5f * std::sin (0.07f * (float) n);
    }

    std::vector<float> left (blockSize), right (blockSize);
    for (auto _ : state)
    {
        std::copy (inputL.begin(), inputL.end(), left.begin());
        std::copy (inputR.begin(), inputR.end(), right.begin());
        effect.process (left.data(), right.data(), blockSize, context);
        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed (state.iterations() * blockSize);
    state.counters["realtime"] = benchmark::Counter ((double) state.iterations() * blockSize / sampleRate, benchmark::Counter::kIsRate);
}
BENCHMARK_CAPTURE (processBlockCost, HyperDim, fx::HyperDim(), "hd_on");
BENCHMARK_CAPTURE (processBlockCost, Chorus, fx::Chorus(), "ch_on");
BENCHMARK_CAPTURE (processBlockCost, Flanger, fx::Flanger(), "fl_on");
BENCHMARK_CAPTURE (processBlockCost, Phaser, fx::Phaser(), "ph_on");
