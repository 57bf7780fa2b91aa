#include "fx/EffectChain.h"
#include "params/ParamSpec.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

// All twelve effects on in the default order at 48 kHz stereo, in blocks of 512: on noise, on the
// first two seconds of silence after it, while the tails decay (where denormals would show as a
// slowdown), and on the silence after the tails have ended, where every effect is passed over. The
// "realtime" counter is seconds of audio per second of CPU.
namespace
{
constexpr int blockSize = 512;
constexpr double sampleRate = 48000.0;

std::array<float, numParams> everyEffectOn()
{
    auto params = paramDefaults();
    for (const char* id : { "hd_on", "dist_on", "fl_on", "ph_on", "ch_on", "dl_on", "cp_on", "eq_on", "ff_on", "rv_on", "mb_on", "cl_on" })
        params[(size_t) paramIndexOf (id)] = 1.0f;
    return params;
}

struct ChainRig
{
    ChainRig()
    {
        chain.prepare (sampleRate);
        std::minstd_rand random (1);
        for (auto& x : noise)
            x = std::uniform_real_distribution<float> (-0.5f, 0.5f) (random);
    }

    // Returns whether the output is silent.
    bool run (bool silence)
    {
        if (silence)
            std::fill (left.begin(), left.end(), 0.0f), std::fill (right.begin(), right.end(), 0.0f);
        else
            left = noise, right = noise;
        return chain.run (left.data(), right.data(), blockSize, context, fx::defaultEffectOrder);
    }

    fx::EffectChain chain { fx::createEffects() };
    const std::array<float, numParams> params = everyEffectOn();
    const fx::EffectContext context { params.data(), 120.0 };
    std::vector<float> noise = std::vector<float> (blockSize);
    std::vector<float> left = std::vector<float> (blockSize), right = std::vector<float> (blockSize);
};

void setRealtime (benchmark::State& state, double blocks)
{
    state.counters["realtime"] = benchmark::Counter (blocks * blockSize / sampleRate, benchmark::Counter::kIsRate);
}
} // namespace

static void allEffectsOnNoise (benchmark::State& state)
{
    ChainRig rig;
    for (auto _ : state)
    {
        rig.run (false);
        benchmark::DoNotOptimize (rig.left.data());
    }
    setRealtime (state, (double) state.iterations());
}
BENCHMARK (allEffectsOnNoise);

// Each iteration: two seconds of noise (not timed), then two seconds of silence.
static void allEffectsDecayingTail (benchmark::State& state)
{
    ChainRig rig;
    constexpr int twoSeconds = (int) (2.0 * sampleRate / blockSize);
    for (auto _ : state)
    {
        state.PauseTiming();
        for (int block = 0; block < twoSeconds; ++block)
            rig.run (false);
        state.ResumeTiming();
        for (int block = 0; block < twoSeconds; ++block)
            rig.run (true);
        benchmark::DoNotOptimize (rig.left.data());
    }
    setRealtime (state, (double) state.iterations() * twoSeconds);
}
BENCHMARK (allEffectsDecayingTail)->Unit (benchmark::kMillisecond);

// Once the output has fallen silent, ten seconds more, longer than the longest delay line, so every
// effect holds silence.
static void allEffectsSilentTail (benchmark::State& state)
{
    ChainRig rig;
    for (int block = 0; block < 200; ++block)
        rig.run (false);
    constexpr int secondOfBlocks = (int) (sampleRate / blockSize);
    int block = 0;
    while (! rig.run (true) && block++ < 60 * secondOfBlocks)
    {
    }
    if (block >= 60 * secondOfBlocks)
        state.SkipWithError ("the tails did not end");
    for (block = 0; block < 10 * secondOfBlocks; ++block)
        rig.run (true);

    for (auto _ : state)
    {
        rig.run (true);
        benchmark::DoNotOptimize (rig.left.data());
    }
    setRealtime (state, (double) state.iterations());
}
BENCHMARK (allEffectsSilentTail);
