#include "fx/EffectChain.h"
#include "fx/Silence.h"
#include "params/ParamSpec.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

// One effect on a 512-sample stereo block at 48 kHz, switched on at its default settings: on noise
// through process(), and on the silent tail after the noise once the tail has ended, as the chain
// runs it (passed over while it holds silence). The noise input is restored before each block so
// feedback cannot build up over runs. "realtime" is seconds of audio processed per second.
namespace
{
constexpr int blockSize = 512;
constexpr double sampleRate = 48000.0;

struct OneEffect
{
    OneEffect (int effectIndex, const char* switchId) : effects (fx::createEffects()), effect (*effects[(size_t) effectIndex])
    {
        params[(size_t) paramIndexOf (switchId)] = 1.0f;
        effect.prepare (sampleRate);

        std::mt19937 random (1);
        std::uniform_real_distribution<float> uniform (-0.5f, 0.5f);
        for (int i = 0; i < blockSize; ++i)
        {
            noiseL[(size_t) i] = uniform (random);
            noiseR[(size_t) i] = uniform (random);
        }
    }

    void processNoise()
    {
        left = noiseL;
        right = noiseR;
        effect.process (left.data(), right.data(), blockSize, context);
    }

    // Returns whether the effect ran.
    bool processOrPassSilence()
    {
        std::fill (left.begin(), left.end(), 0.0f);
        std::fill (right.begin(), right.end(), 0.0f);
        return fx::processOrPass (effect, left.data(), right.data(), blockSize, context, fx::isSilence (left.data(), right.data(), blockSize));
    }

    fx::EffectSet effects;
    fx::Effect& effect;
    std::array<float, numParams> params = paramDefaults();
    const fx::EffectContext context { params.data(), 120.0 };
    std::vector<float> noiseL = std::vector<float> (blockSize), noiseR = std::vector<float> (blockSize);
    std::vector<float> left = std::vector<float> (blockSize), right = std::vector<float> (blockSize);
};

void setRealtime (benchmark::State& state)
{
    state.counters["realtime"] = benchmark::Counter ((double) state.iterations() * blockSize / sampleRate, benchmark::Counter::kIsRate);
}

void effectBlockCost (benchmark::State& state, int effectIndex, const char* switchId)
{
    OneEffect rig (effectIndex, switchId);
    for (auto _ : state)
    {
        rig.processNoise();
        benchmark::DoNotOptimize (rig.left.data());
    }
    setRealtime (state);
}

// "tailSeconds" is how long the silence ran before the effect was first passed over for a second.
void effectSilentTailCost (benchmark::State& state, int effectIndex, const char* switchId)
{
    OneEffect rig (effectIndex, switchId);
    for (int block = 0; block < 200; ++block)
        rig.processNoise();

    constexpr int secondOfBlocks = (int) (sampleRate / blockSize);
    constexpr int longestTail = 120 * secondOfBlocks;
    int blocks = 0;
    for (int passedInARow = 0; passedInARow < secondOfBlocks && blocks < longestTail; ++blocks)
        passedInARow = rig.processOrPassSilence() ? 0 : passedInARow + 1;
    if (blocks == longestTail)
        state.SkipWithError ("the tail did not end");

    for (auto _ : state)
    {
        rig.processOrPassSilence();
        benchmark::DoNotOptimize (rig.left.data());
    }
    setRealtime (state);
    state.counters["tailSeconds"] = (double) (blocks - secondOfBlocks) * blockSize / sampleRate;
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

BENCHMARK_CAPTURE (effectSilentTailCost, HyperDim, 0, "hd_on");
BENCHMARK_CAPTURE (effectSilentTailCost, Distortion, 1, "dist_on");
BENCHMARK_CAPTURE (effectSilentTailCost, Flanger, 2, "fl_on");
BENCHMARK_CAPTURE (effectSilentTailCost, Phaser, 3, "ph_on");
BENCHMARK_CAPTURE (effectSilentTailCost, Chorus, 4, "ch_on");
BENCHMARK_CAPTURE (effectSilentTailCost, Delay, 5, "dl_on");
BENCHMARK_CAPTURE (effectSilentTailCost, Compressor, 6, "cp_on");
BENCHMARK_CAPTURE (effectSilentTailCost, Eq, 7, "eq_on");
BENCHMARK_CAPTURE (effectSilentTailCost, FilterFx, 8, "ff_on");
BENCHMARK_CAPTURE (effectSilentTailCost, Reverb, 9, "rv_on");
BENCHMARK_CAPTURE (effectSilentTailCost, Multiband, 10, "mb_on");
BENCHMARK_CAPTURE (effectSilentTailCost, Clipper, 11, "cl_on");
