#include "fx/EffectChain.h"
#include "params/ParamSpec.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

// All twelve effects on in the default order at 48 kHz stereo, on noise and on the silent tail
// after it (where denormals would show as a slowdown). The "realtime" counter is seconds of audio
// per second of CPU.
namespace
{
std::array<float, numParams> everyEffectOn()
{
    auto params = paramDefaults();
    for (const char* id : { "hd_on", "dist_on", "fl_on", "ph_on", "ch_on", "dl_on", "cp_on", "eq_on", "ff_on", "rv_on", "mb_on", "cl_on" })
        params[(size_t) paramIndexOf (id)] = 1.0f;
    return params;
}

void runChain (benchmark::State& state, bool silentTail)
{
    fx::EffectChain chain (fx::createEffects());
    chain.prepare (48000.0);
    const auto params = everyEffectOn();
    const fx::EffectContext context { params.data(), 120.0 };

    std::minstd_rand random (1);
    std::vector<float> noise (512);
    for (auto& x : noise)
        x = std::uniform_real_distribution<float> (-0.5f, 0.5f) (random);

    std::vector<float> left (512), right (512);
    if (silentTail)
        for (int block = 0; block < 200; ++block)
        {
            std::copy (noise.begin(), noise.end(), left.begin());
            std::copy (noise.begin(), noise.end(), right.begin());
            chain.run (left.data(), right.data(), 512, context, fx::defaultEffectOrder);
        }

    for (auto _ : state)
    {
        if (silentTail)
            std::fill (left.begin(), left.end(), 0.0f), std::fill (right.begin(), right.end(), 0.0f);
        else
            left = noise, right = noise;
        chain.run (left.data(), right.data(), 512, context, fx::defaultEffectOrder);
        benchmark::DoNotOptimize (left.data());
    }
    state.counters["realtime"] = benchmark::Counter ((double) state.iterations() * 512.0 / 48000.0, benchmark::Counter::kIsRate);
}
} // namespace

static void allEffectsOnNoise (benchmark::State& state) { runChain (state, false); }
BENCHMARK (allEffectsOnNoise);

static void allEffectsSilentTail (benchmark::State& state) { runChain (state, true); }
BENCHMARK (allEffectsSilentTail)->MinTime (3.0);
