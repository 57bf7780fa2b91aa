#include "dsp/LaneMath.h"
#include "engine/SynthEngine.h"
#include "params/ParamSpec.h"
#include "wavetables/WavetableBank.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

// Realtime factors of the voice engine at 48 kHz in 512-sample blocks: seconds of audio rendered
// per second of CPU, reported as the "realtime" counter.
namespace
{
using Setup = std::function<void (std::array<float, numParams>&)>;

void set (std::array<float, numParams>& p, const char* id, float value) { p[(size_t) paramIndexOf (id)] = value; }

void renderWorkload (benchmark::State& state, int notes, const Setup& setup, int releasingNotes = 0)
{
    // Argument 1 runs the AVX2 kernels where the processor has them, 0 the plain x86-64 ones.
    lane::allowWideVectors (state.range (0) != 0);
    wavetableBank();
    auto params = paramDefaults();
    setup (params);
    auto engine = std::make_unique<SynthEngine>();
    engine->prepare (48000.0);

    BlockContext ctx;
    ctx.params = params.data();
    // Released notes keep their voices while the (long) release runs; held notes come after.
    for (int i = 0; i < releasingNotes; ++i)
    {
        engine->noteOn (100 + i, 0.8f, ctx);
        engine->releaseKey (100 + i, ctx);
    }
    for (int i = 0; i < notes; ++i)
        engine->noteOn (30 + (i * 7) % 60, 0.8f, ctx);
    std::array<float, 512> left {}, right {};
    for (auto _ : state)
    {
        engine->renderVoices (left.data(), right.data(), 512, ctx);
        benchmark::DoNotOptimize (left.data());
    }
    state.counters["realtime"] = benchmark::Counter ((double) state.iterations() * 512.0 / 48000.0, benchmark::Counter::kIsRate);
    lane::allowWideVectors (true);
}

void oscillatorWithUnisonAndWarps (std::array<float, numParams>& p, const char* prefix, int warps)
{
    const juce::String o (prefix);
    set (p, (o + "on").toRawUTF8(), 1.0f);
    set (p, (o + "uni").toRawUTF8(), 16.0f);
    set (p, (o + "detune").toRawUTF8(), 0.4f);
    set (p, (o + "warp1_mode").toRawUTF8(), 2.0f);
    set (p, (o + "warp1").toRawUTF8(), 0.5f);
    if (warps > 1)
    {
        set (p, (o + "warp2_mode").toRawUTF8(), 11.0f);
        set (p, (o + "warp2").toRawUTF8(), 0.3f);
    }
}
} // namespace

static void engineW1SingleSaw (benchmark::State& state)
{
    renderWorkload (state, 8, [] (auto& p)
    {
        set (p, "a_pos", 1.0f);
        set (p, "flt_on", 1.0f);
    });
}
BENCHMARK (engineW1SingleSaw)->ArgName ("wide")->Arg (1)->Arg (0);

static void engineW2UnisonAndWarp (benchmark::State& state)
{
    renderWorkload (state, 16, [] (auto& p)
    {
        oscillatorWithUnisonAndWarps (p, "a_", 1);
        oscillatorWithUnisonAndWarps (p, "b_", 1);
        set (p, "flt_on", 1.0f);
    });
}
BENCHMARK (engineW2UnisonAndWarp)->ArgName ("wide")->Arg (1)->Arg (0);

static void engineW3EverythingOn (benchmark::State& state)
{
    renderWorkload (state, 32, [] (auto& p)
    {
        oscillatorWithUnisonAndWarps (p, "a_", 2);
        oscillatorWithUnisonAndWarps (p, "b_", 2);
        set (p, "a_warp1_mode", 12.0f);
        set (p, "b_warp1_mode", 12.0f);
        set (p, "sub_on", 1.0f);
        set (p, "noise_on", 1.0f);
        set (p, "flt_on", 1.0f);
        set (p, "poly_voices", 32.0f);
        set (p, "e1_release", 30000.0f);
    }, 4);
}
BENCHMARK (engineW3EverythingOn)->ArgName ("wide")->Arg (1)->Arg (0);

// Both oscillators Modal with Bow and Double 1, the material half-way between two materials so
// both banks of each body run.
static void engineW4ModalBowDouble (benchmark::State& state)
{
    renderWorkload (state, 16, [] (auto& p)
    {
        for (const char* prefix : { "a_", "b_" })
        {
            const juce::String o (prefix);
            set (p, (o + "on").toRawUTF8(), 1.0f);
            set (p, (o + "type").toRawUTF8(), 1.0f);
            set (p, (o + "mx_exciter").toRawUTF8(), 1.0f);
            set (p, (o + "mx_double").toRawUTF8(), 1.0f);
            set (p, (o + "mx_material").toRawUTF8(), 0.5f);
        }
    });
}
BENCHMARK (engineW4ModalBowDouble)->ArgName ("wide")->Arg (1)->Arg (0);
