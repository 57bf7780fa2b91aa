#include "engine/WavetableOscillator.h"
#include "wavetables/Wavetable.h"
#include "wavetables/WavetableRead.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

namespace
{
constexpr float pi = 3.14159265358979f;

// A two-frame table whose every level holds the same value everywhere: reading it returns that
// value, so the output shows gains, pans and levels directly.
Wavetable constantTable (float value)
{
    Wavetable t;
    t.frameCount = 2;
    t.samples.assign ((size_t) (2 * t.frameStride), value);
    return t;
}

// Level L of frame f holds one cycle of the ramp 0..1 (so reads show the phase).
Wavetable rampTable()
{
    Wavetable t;
    t.frameCount = 2;
    t.samples.assign ((size_t) (2 * t.frameStride), 0.0f);
    for (int f = 0; f < 2; ++f)
        for (int level = 0; level < MipLayout::numLevels; ++level)
        {
            const int size = t.levelSize[(size_t) level];
            float* data = t.samples.data() + f * t.frameStride + t.levelOffset[(size_t) level];
            for (int i = 0; i < size; ++i)
                data[i] = (float) i / (float) size;
        }
    return t;
}

struct Rendered
{
    std::array<float, 32> left {}, right {}, mono {};
};

Rendered renderChunk (WavetableOscState& state, const Wavetable& table, const WavetableOscSettings& s, int n = 32,
                      const float* modulator = nullptr)
{
    Rendered r;
    renderWavetableOscillator (state, table, r.left.data(), r.right.data(), n, s, modulator, r.mono.data());
    return r;
}

WavetableOscSettings settings (int unison, float blend, float width, float pan, float level = 1.0f)
{
    WavetableOscSettings s;
    s.frequency = 100.0f;
    s.unison = unison;
    s.blend = blend;
    s.width = width;
    s.pan = pan;
    s.level = level;
    return s;
}
} // namespace

TEST (WavetableOscillator, UnisonGainsPansAndNormalisation)
{
    const auto table = constantTable (1.0f);
    struct Case { int unison; float blend, width, pan; float left, right; };
    const float c45 = std::cos (pi / 4.0f);
    const Case cases[] = {
        // One copy: gain 1, pan as set, norm 1.
        { 1, 0.3f, 1.0f, 0.0f, c45, c45 },
        { 1, 0.3f, 1.0f, -1.0f, 1.0f, 0.0f },
        // Two copies, blend 0: both middle copies at gain 1, norm 1/sqrt 2, hard left and right at width 1.
        { 2, 0.0f, 1.0f, 0.0f, 1.0f / std::sqrt (2.0f), 1.0f / std::sqrt (2.0f) },
        // Three copies, blend 0: only the middle copy sounds, at full level.
        { 3, 0.0f, 1.0f, 0.0f, c45, c45 },
        // Three copies, blend 1, width 0: three centred copies normalised by sqrt 3.
        { 3, 1.0f, 0.0f, 0.0f, 3.0f * c45 / std::sqrt (3.0f), 3.0f * c45 / std::sqrt (3.0f) },
    };
    for (const auto& c : cases)
    {
        WavetableOscState state;
        const auto r = renderChunk (state, table, settings (c.unison, c.blend, c.width, c.pan));
        EXPECT_NEAR (r.left[31], c.left, 1e-5f) << c.unison << " " << c.blend << " " << c.pan;
        EXPECT_NEAR (r.right[31], c.right, 1e-5f) << c.unison << " " << c.blend << " " << c.pan;
    }

    // Unison 2 at width 1: the first copy alone is hard left, so blend is irrelevant here.
    WavetableOscState state;
    const auto wide = renderChunk (state, table, settings (2, 0.5f, 1.0f, 0.0f));
    EXPECT_NEAR (wide.left[0], wide.right[0], 1e-6f);
}

TEST (WavetableOscillator, MonoOutputIgnoresTheLevel)
{
    const auto table = constantTable (0.5f);
    WavetableOscState state;
    const auto r = renderChunk (state, table, settings (1, 0.0f, 0.0f, 0.0f, 0.0f));
    for (int j = 0; j < 32; ++j)
    {
        EXPECT_EQ (r.left[(size_t) j], 0.0f);
        EXPECT_EQ (r.right[(size_t) j], 0.0f);
        EXPECT_NEAR (r.mono[(size_t) j], 0.5f * 0.5f * 2.0f * std::cos (pi / 4.0f), 1e-6f);
    }
}

TEST (WavetableOscillator, LevelRampsAcrossTheChunkFromThePreviousSettings)
{
    const auto table = constantTable (1.0f);
    WavetableOscState state;
    renderChunk (state, table, settings (1, 0, 0, -1.0f, 0.0f));
    const auto r = renderChunk (state, table, settings (1, 0, 0, -1.0f, 1.0f), 16);
    for (int j = 0; j < 16; ++j)
        EXPECT_NEAR (r.left[(size_t) j], (float) (j + 1) / 16.0f, 1e-6f) << j;
}

TEST (WavetableOscillator, DetuneSpreadsTheOuterCopies)
{
    // With detune 1 and sixteen copies, the first copy runs 1.2 semitones flat: its phase after one
    // chunk shows its increment.
    const auto table = constantTable (1.0f);
    WavetableOscState state;
    auto s = settings (16, 1.0f, 0.0f, 0.0f);
    s.detune = 1.0f;
    s.frequency = 480.0f;
    renderChunk (state, table, s);
    EXPECT_NEAR (state.phases[0], 32.0f * 0.01f * std::exp2 (-1.2f / 12.0f), 1e-5f);
    EXPECT_NEAR (state.phases[15], 32.0f * 0.01f * std::exp2 (1.2f / 12.0f), 1e-5f);
}

TEST (WavetableOscillator, MipLevelKeepsTheHighestHarmonicBelowTheLimit)
{
    // The chosen level is the first whose top harmonic (512 >> L) times the increment stays at or
    // below 0.45 cycles per sample.
    for (const float increment : { 0.0001f, 0.00087f, 0.00088f, 0.001f, 0.003f, 0.01f, 0.02f, 0.1f, 0.2f, 0.3f, 0.45f, 2.0f })
    {
        const int level = mipLevelFor (increment);
        const float e = std::min (increment, 0.49f);
        EXPECT_LE ((float) (512 >> level) * e, 0.45f * 1.0001f + (level == 8 ? 1.0f : 0.0f)) << increment;
        if (level > 0)
            EXPECT_GT ((float) (512 >> (level - 1)) * e, 0.45f * 0.9999f) << increment;
    }

    // Sync at amount 1 widens the spectrum sixteen times: four levels up.
    const float inc = 0.0005f;
    EXPECT_EQ (mipLevelFor (inc * warpBandwidth (WarpMode::sync, 1.0f)), mipLevelFor (inc) + 4);
}

TEST (WavetableOscillator, PhaseWarpFormulas)
{
    struct Case { int mode; float t, x, v, expected; };
    const Case cases[] = {
        { WarpMode::sync, 0.1f, 1.0f, 0, 0.6f },
        { WarpMode::sync, 0.5f, 0.0f, 0, 0.5f },
        { WarpMode::bendUp, 0.5f, 1.0f, 0, 0.125f },
        { WarpMode::bendDown, 0.5f, 1.0f, 0, 0.875f },
        { WarpMode::bendBoth, 0.25f, 1.0f, 0, 0.0625f },
        { WarpMode::bendBoth, 0.75f, 1.0f, 0, 0.9375f },
        { WarpMode::pwm, 0.05f, 1.0f, 0, 0.5f },
        { WarpMode::pwm, 0.525f, 1.0f, 0, 0.75f },
        { WarpMode::mirror, 0.25f, 1.0f, 0, 0.5f },
        { WarpMode::mirror, 0.75f, 1.0f, 0, 0.5f },
        { WarpMode::fm, 0.2f, 0.5f, 0.2f, 0.5f },
        { WarpMode::fm, 0.2f, 1.0f, -0.5f, 0.7f },
        { WarpMode::fm, 0.2f, 1.0f, 0.0f, 0.2f },
        { WarpMode::fold, 0.3f, 1.0f, 0.5f, 0.3f },
        { WarpMode::off, 0.3f, 1.0f, 0.5f, 0.3f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (phaseWarp (c.mode, c.t, c.x, c.v), c.expected, 1e-5f) << c.mode << " " << c.t;
}

TEST (WavetableOscillator, AmplitudeWarpFormulas)
{
    struct Case { int mode; float s, x, t, v, expected; };
    const Case cases[] = {
        { WarpMode::asymUp, 0.5f, 1.0f, 0, 0, 1.0f },
        { WarpMode::asymUp, -0.5f, 1.0f, 0, 0, -0.15f },
        { WarpMode::asymDown, -0.5f, 1.0f, 0, 0, -1.0f },
        { WarpMode::asymDown, 0.5f, 0.5f, 0, 0, 0.325f },
        { WarpMode::flip, 0.4f, 1.0f, 0.75f, 0, -0.4f },
        { WarpMode::flip, 0.4f, 1.0f, 0.25f, 0, 0.4f },
        { WarpMode::quantize, 0.3f, 1.0f, 0, 0, 0.0f },
        { WarpMode::quantize, 0.6f, 1.0f, 0, 0, 1.0f },
        { WarpMode::quantize, -0.6f, 1.0f, 0, 0, -1.0f },
        { WarpMode::quantize, 0.0117f, 0.0f, 0, 0, 1.0f / 128.0f },
        { WarpMode::fold, 0.5f, 1.0f, 0, 0, -1.0f },
        { WarpMode::fold, 0.3f, 1.0f, 0, 0, 0.2f },
        { WarpMode::fold, -0.9f, 1.0f, 0, 0, -0.6f },
        { WarpMode::am, 0.8f, 1.0f, 0, 0.0f, 0.4f },
        { WarpMode::am, 0.8f, 0.5f, 0, 0.0f, 0.6f },
        { WarpMode::rm, 0.8f, 1.0f, 0, 0.0f, 0.0f },
        { WarpMode::rm, 0.8f, 0.5f, 0, -1.0f, 0.0f },
        { WarpMode::sync, 0.8f, 1.0f, 0, 0, 0.8f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (amplitudeWarp (c.mode, c.s, c.x, c.t, c.v), c.expected, 1e-5f) << c.mode << " " << c.s;

    // Bandwidth factors of the mip choice.
    const std::pair<int, float> widths[] = { { WarpMode::sync, 16.0f }, { WarpMode::bendBoth, 3.0f }, { WarpMode::pwm, 10.0f },
                                             { WarpMode::quantize, 2.0f }, { WarpMode::fold, 5.0f }, { WarpMode::fm, 4.0f },
                                             { WarpMode::mirror, 1.0f }, { WarpMode::rm, 1.0f } };
    for (const auto& [mode, w] : widths)
        EXPECT_NEAR (warpBandwidth (mode, 1.0f), w, 1e-4f) << mode;
}

TEST (WavetableOscillator, ReadsWrapAroundTheCycleAndFollowPhase)
{
    const auto table = rampTable();
    WavetableOscState state;
    auto s = settings (1, 0, 0, -1.0f);
    s.frequency = 4800.0f;     // 0.1 cycles per sample at 48 kHz
    const auto r = renderChunk (state, table, s, 12);
    // The ramp read at phase 0.1 (after the first step the copy has advanced) gives the phase back.
    EXPECT_NEAR (r.left[0], 0.0f, 1e-3f);
    EXPECT_NEAR (r.left[5], 0.5f, 2e-3f);
    EXPECT_NEAR (state.phases[0], 0.2f, 1e-4f);
}

TEST (WavetableOscillator, DrawnPhasesFollowStartPhaseAndRandomness)
{
    WavetableOscState state;
    juce::Random random (42);
    drawPhases (state, 0.25f, 0.0f, random);
    for (const float phase : state.phases)
        EXPECT_NEAR (phase, 0.25f, 1e-6f);

    drawPhases (state, 0.75f, 0.5f, random);
    for (size_t i = 0; i < state.phases.size(); ++i)
    {
        const float expected = 0.75f + 0.5f * state.randomDraws[i];
        EXPECT_NEAR (state.phases[i], expected - std::floor (expected), 1e-6f);
    }
    EXPECT_FALSE (state.started);

    // Far above the sample rate the phase still stays inside one cycle.
    const auto table = constantTable (1.0f);
    auto s = settings (1, 0, 0, 0);
    s.frequency = 1.0e6f;
    for (int chunk = 0; chunk < 100; ++chunk)
        renderChunk (state, table, s);
    EXPECT_LT (state.phases[0], 1.0f);
    EXPECT_GE (state.phases[0], 0.0f);
}
