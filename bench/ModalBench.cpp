#include "engine/ModalOscillator.h"

#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <vector>

// Modal oscillators rendering voice chunks (32 samples, stereo, 48 kHz) with the gate held.
// "realtime" is the rendered audio time per second of work.

namespace
{
constexpr int chunk = 32;
constexpr float rate = 48000.0f;

ModalSettings heavySettings (int32_t exciter, float doubleAmount)
{
    ModalSettings s;
    s.exciter = exciter;
    s.material = 1.5f; // halfway between Crystal and Tube: both banks of each body run
    s.doubleAmount = doubleAmount;
    return s;
}

void renderOscillators (benchmark::State& state, int count, const ModalSettings& base)
{
    std::vector<ModalOscState> oscillators ((size_t) count);
    std::vector<ModalSettings> settings ((size_t) count, base);
    std::vector<char> pending ((size_t) count, 1);
    for (int i = 0; i < count; ++i)
    {
        prepare (oscillators[(size_t) i], rate, (uint32_t) (i + 3));
        settings[(size_t) i].pitch = 48.0f + (float) (i / 2) * 2.0f;
    }
    std::array<float, chunk> left {}, right {}, mono {};
    for (auto _ : state)
    {
        for (size_t i = 0; i < (size_t) count; ++i)
        {
            bool trigger = pending[i] != 0;
            renderModal (oscillators[i], settings[i], trigger, true, (int32_t) settings[i].pitch, 0.8f, left.data(),
                         right.data(), mono.data(), chunk);
            pending[i] = trigger ? 1 : 0;
        }
        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
        benchmark::DoNotOptimize (mono.data());
    }
    state.counters["realtime"] = benchmark::Counter ((double) chunk / rate, benchmark::Counter::kIsIterationInvariantRate);
}
} // namespace

// One oscillator chunk; realtime / 32 is the figure for 16 notes of two such oscillators.
static void modalChunk (benchmark::State& state)
{
    renderOscillators (state, 1, heavySettings ((int32_t) state.range (0), (float) state.range (1)));
}
BENCHMARK (modalChunk)
    ->ArgNames ({ "exciter", "double" })
    ->Args ({ ModalExciter::bow, 1 })
    ->Args ({ ModalExciter::bow, 0 })
    ->Args ({ ModalExciter::strike, 1 })
    ->Args ({ ModalExciter::breath, 1 });

// 16 notes with two oscillators each: Modal, Bow, Double 1, in a material crossfade.
static void modalSixteenNotesTwoOscillators (benchmark::State& state)
{
    renderOscillators (state, 32, heavySettings (ModalExciter::bow, 1.0f));
}
BENCHMARK (modalSixteenNotesTwoOscillators);
