#include "dsp/LaneMath.h"
#include "engine/WavetableOscillator.h"
#include "wavetables/Wavetable.h"
#include "wavetables/WavetableBank.h"
#include "wavetables/WavetableRead.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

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
    // The oscillator's own choice agrees with the read rule's for every pitch and top harmonic.
    for (const int top : { 1, 4, 64, 300, 512 })
        for (const float increment : { 0.0001f, 0.00087f, 0.00088f, 0.001f, 0.003f, 0.0071f, 0.01f, 0.02f, 0.1f, 0.2f, 0.3f, 0.45f, 0.46f, 2.0f })
            EXPECT_EQ (oscillatorMipLevel (increment, top), mipLevelFor (increment, top)) << increment << " " << top;

    // The warps widen the rate before the choice: the frame's top harmonic times the widened
    // rate must stay at or below 0.45 for level 0, otherwise the pitch decides.
    struct Case { float increment; int top; int32_t mode; float amount; int level; };
    const Case cases[] = {
        // A sine synced sixteen times still fits (0.32), two harmonics no longer (0.64) and
        // saturate; without the warp both fit.
        { 0.02f, 1, WarpMode::sync, 1.0f, 0 },
        { 0.02f, 2, WarpMode::sync, 1.0f, 8 },
        { 0.02f, 2, WarpMode::off, 1.0f, 0 },
        // Eight harmonics folded five times: 0.4 fits, 0.48 takes level 7 (four harmonics, 0.24).
        { 0.01f, 8, WarpMode::fold, 1.0f, 0 },
        { 0.012f, 8, WarpMode::fold, 1.0f, 7 },
        // Every harmonic: sync at amount 1 moves four levels up from level 0.
        { 0.0005f, 512, WarpMode::off, 0.0f, 0 },
        { 0.0005f, 512, WarpMode::sync, 1.0f, 4 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (oscillatorMipLevel (c.increment * warpBandwidth (c.mode, c.amount), c.top), c.level)
            << c.increment << " " << c.top << " " << c.mode;
}

namespace
{
// Five frames whose every sample of level L holds L + 1, so the output names the level read;
// frame 2 holds every harmonic, the others a single one.
Wavetable levelNamingTable()
{
    Wavetable t;
    t.frameCount = 5;
    t.samples.assign ((size_t) (5 * t.frameStride), 0.0f);
    for (int f = 0; f < 5; ++f)
        for (int level = 0; level < MipLayout::numLevels; ++level)
            std::fill_n (t.samples.begin() + f * t.frameStride + t.levelOffset[(size_t) level], t.levelSize[(size_t) level],
                         (float) (level + 1));
    t.topHarmonic = { 1, 1, 512, 1, 1 };
    return t;
}
} // namespace

TEST (WavetableOscillator, MipLevelFollowsTheRichestFrameReadInTheChunk)
{
    // 0.1 cycles per sample: frames holding one harmonic play level 0, frame 2 level 7. Position
    // k / 4 is frame k exactly; the first chunk holds the start position, the second moves.
    const auto table = levelNamingTable();
    struct Case { float from, to; int level; };
    const Case cases[] = {
        { 0.0f, 0.0f, 0 },     { 0.25f, 0.25f, 0 },  { 0.125f, 0.125f, 0 }, { 0.375f, 0.375f, 7 },
        { 0.5f, 0.5f, 7 },     { 0.0f, 0.25f, 0 },   { 0.75f, 1.0f, 0 },
        // Frame 2 is read during the chunk, so its level holds for the whole chunk.
        { 0.25f, 0.5f, 7 },    { 0.5f, 0.75f, 7 },   { 0.0f, 1.0f, 7 },
    };
    for (const auto& c : cases)
    {
        WavetableOscState state;
        auto s = settings (1, 0.0f, 0.0f, -1.0f);
        s.frequency = 4800.0f;
        s.position = c.from;
        renderChunk (state, table, s);
        s.position = c.to;
        const auto r = renderChunk (state, table, s);
        for (int j = 0; j < 32; ++j)
            ASSERT_NEAR (r.left[(size_t) j], (float) (c.level + 1), 1e-5f) << c.from << " to " << c.to << " sample " << j;
    }

    // A table without the measurement is read as if every frame held every harmonic.
    auto unmeasured = table;
    unmeasured.topHarmonic.clear();
    WavetableOscState state;
    auto s = settings (1, 0.0f, 0.0f, -1.0f);
    s.frequency = 4800.0f;
    EXPECT_NEAR (renderChunk (state, unmeasured, s).left[0], 8.0f, 1e-5f);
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

namespace
{
// The single-copy algorithm written out plainly from its definition, to hold the vectorised
// oscillator to: every copy, every sample, the warps by branching formulas, the table by the
// read rule, sums in copy order.
struct ReferenceOscillator
{
    std::array<float, 16> phases {};
    WavetableOscSettings previous {};
    bool started = false;
    // With a warp on, each channel passes a high-pass at 5 Hz (at 48 kHz) before its level.
    std::array<float, 2> dcInput {}, dcOutput {};

    float withoutDc (int channel, float x)
    {
        const float r = 1.0f - 2.0f * 3.14159265f * 5.0f / 48000.0f;
        const float y = x - dcInput[(size_t) channel] + r * dcOutput[(size_t) channel];
        dcInput[(size_t) channel] = x;
        dcOutput[(size_t) channel] = y;
        return y;
    }

    static float phaseWarpOf (int mode, float t, float x, float v)
    {
        const auto bent = [x] (float u) { return u + x * (u * u * u - u); };
        switch (mode)
        {
            case WarpMode::sync: { const float y = (15.0f * x + 1.0f) * t; return y - std::floor (y); }
            case WarpMode::bendUp: return bent (t);
            case WarpMode::bendDown: return 1.0f - bent (1.0f - t);
            case WarpMode::bendBoth: return t < 0.5f ? bent (2.0f * t) / 2.0f : 1.0f - bent (2.0f * (1.0f - t)) / 2.0f;
            case WarpMode::pwm:
            {
                const float w = (1.0f - 0.9f * x) / 2.0f;
                return t < w ? 0.5f * t / w : 0.5f + 0.5f * (t - w) / (1.0f - w);
            }
            case WarpMode::mirror: return t < 0.5f ? t + x * t : t + x * (2.0f - 3.0f * t);
            case WarpMode::fm: { const float y = t + 3.0f * x * v; return y - std::floor (y); }
            default: return t;
        }
    }

    static float amplitudeWarpOf (int mode, float s, float x, float t, float v)
    {
        switch (mode)
        {
            case WarpMode::asymUp: return s > 0.0f ? (1.0f + x) * s : (1.0f - 0.7f * x) * s;
            case WarpMode::asymDown: return s < 0.0f ? (1.0f + x) * s : (1.0f - 0.7f * x) * s;
            case WarpMode::flip: return t > 0.5f ? (1.0f - 2.0f * x) * s : s;
            case WarpMode::quantize:
            {
                const float q = (1.0f - x) * (1.0f - x) * 254.0f + 2.0f;
                return std::round (s * q / 2.0f) * 2.0f / q;
            }
            case WarpMode::fold:
            {
                float y = (5.0f * x + 1.0f) * s;
                y = y - 4.0f * std::floor (y / 4.0f);
                return y <= 1.0f ? y : (y <= 3.0f ? 2.0f - y : y - 4.0f);
            }
            case WarpMode::am: return s * ((0.5f * v + 0.5f) * x + 1.0f - x);
            case WarpMode::rm: return s * (1.0f + x * (v - 1.0f));
            default: return s;
        }
    }

    static float widening (int mode, float x)
    {
        switch (mode)
        {
            case WarpMode::sync: return 15.0f * x + 1.0f;
            case WarpMode::bendUp: case WarpMode::bendDown: case WarpMode::bendBoth: return 2.0f * x + 1.0f;
            case WarpMode::pwm: return 1.0f / (1.0f - 0.9f * x);
            case WarpMode::asymUp: case WarpMode::asymDown: case WarpMode::flip: case WarpMode::quantize: return x + 1.0f;
            case WarpMode::fold: return 4.0f * x + 1.0f;
            case WarpMode::fm: return 3.0f * x + 1.0f;
            default: return 1.0f;
        }
    }

    void render (const Wavetable& table, float* left, float* right, int n, const WavetableOscSettings& s,
                 const float* modulator, float* mono)
    {
        if (! started)
        {
            previous = s;
            started = true;
        }
        const int u = std::clamp (s.unison, 1, 16);
        const float span = 1.2f * std::pow (s.detune, 1.6f);
        const float k = std::clamp (widening (s.warp1Mode, s.warp1Amount) * widening (s.warp2Mode, s.warp2Amount), 1.0f, 32.0f);
        const bool warped = s.warp1Mode != 0 || s.warp2Mode != 0;
        const auto takesModulator = [] (int m) { return m == WarpMode::fm || m == WarpMode::am || m == WarpMode::rm; };
        const bool modulated = modulator != nullptr && (takesModulator (s.warp1Mode) || takesModulator (s.warp2Mode));

        // The richest of the frames read at any sample of the chunk decides the levels.
        int top = 1;
        for (int j = 0; j < n; ++j)
        {
            const float r = (float) (j + 1) / (float) n;
            const float p = (float) (table.frameCount - 1) * std::clamp (previous.position + (s.position - previous.position) * r, 0.0f, 1.0f);
            const int f = std::clamp ((int) p, 0, table.frameCount - 2);
            top = std::max (top, table.topHarmonic[(size_t) f]);
            if (p > (float) f)
                top = std::max (top, table.topHarmonic[(size_t) f + 1]);
        }

        std::array<float, 16> increment {}, gain {}, cosine {}, sine {};
        std::array<int, 16> level {};
        float squares = 0.0f;
        for (int i = 0; i < u; ++i)
        {
            const float c = u == 1 ? 0.0f : 2.0f * (float) i / (float) (u - 1) - 1.0f;
            increment[(size_t) i] = std::exp2 (c * span / 12.0f) * s.frequency / 48000.0f;
            level[(size_t) i] = mipLevelFor (increment[(size_t) i] * k, top);
            const bool middle = u % 2 == 1 ? i == u / 2 : (i == u / 2 - 1 || i == u / 2);
            gain[(size_t) i] = u == 1 || middle ? 1.0f : s.blend;
            squares += gain[(size_t) i] * gain[(size_t) i];
            const float theta = (std::clamp (c * s.width + s.pan, -1.0f, 1.0f) + 1.0f) * pi / 4.0f;
            cosine[(size_t) i] = std::cos (theta);
            sine[(size_t) i] = std::sin (theta);
        }
        const float norm = 1.0f / std::sqrt (std::max (squares, 0.000001f));

        for (int j = 0; j < n; ++j)
        {
            const float r = (float) (j + 1) / (float) n;
            const float position = previous.position + (s.position - previous.position) * r;
            const float x1 = previous.warp1Amount + (s.warp1Amount - previous.warp1Amount) * r;
            const float x2 = previous.warp2Amount + (s.warp2Amount - previous.warp2Amount) * r;
            const float gainNow = (previous.level + (s.level - previous.level) * r) * norm;
            const float v = modulated ? modulator[j] : 0.0f;
            float sumLeft = 0.0f, sumRight = 0.0f, sumMono = 0.0f;
            for (int i = 0; i < u; ++i)
            {
                const float phase = phases[(size_t) i];
                float t = phase;
                float value;
                if (warped)
                {
                    t = phaseWarpOf (s.warp2Mode, phaseWarpOf (s.warp1Mode, t, x1, v), x2, v);
                    t -= std::floor (t);
                    value = readWavetable (table, level[(size_t) i], position, t);
                    value = amplitudeWarpOf (s.warp2Mode, amplitudeWarpOf (s.warp1Mode, value, x1, t, v), x2, t, v);
                }
                else
                    value = readWavetable (table, level[(size_t) i], position, t);
                sumLeft += value * gain[(size_t) i] * cosine[(size_t) i];
                sumRight += value * gain[(size_t) i] * sine[(size_t) i];
                sumMono += value * 0.5f * gain[(size_t) i] * (cosine[(size_t) i] + sine[(size_t) i]);
                // One subtraction below a cycle per sample; above, whole cycles are dropped.
                float next = phase + increment[(size_t) i];
                if (next >= 1.0f)
                    next -= std::floor (next);
                phases[(size_t) i] = next;
            }
            if (s.warp1Mode != WarpMode::off || s.warp2Mode != WarpMode::off)
            {
                sumLeft = withoutDc (0, sumLeft);
                sumRight = withoutDc (1, sumRight);
            }
            left[j] += sumLeft * gainNow;
            right[j] += sumRight * gainNow;
            mono[j] = norm * sumMono;
        }
        previous = s;
    }
};
} // namespace

TEST (WavetableOscillator, MatchesThePlainAlgorithmForEveryWarpAndUnison)
{
    const auto& table = wavetableBank().tableFor (1);
    struct Case { int unison; int warp1, warp2; bool withModulator; };
    std::vector<Case> cases;
    for (int mode = 0; mode < WarpMode::count; ++mode)
        cases.push_back ({ 1 + mode % 16, mode, WarpMode::off, mode % 2 == 0 });
    const Case pairs[] = {
        { 16, WarpMode::fm, WarpMode::fold, true },      { 7, WarpMode::sync, WarpMode::quantize, false },
        { 4, WarpMode::pwm, WarpMode::am, true },         { 2, WarpMode::mirror, WarpMode::rm, true },
        { 12, WarpMode::bendBoth, WarpMode::flip, false }, { 3, WarpMode::asymUp, WarpMode::bendDown, false },
        { 16, WarpMode::off, WarpMode::fm, false },       { 9, WarpMode::asymDown, WarpMode::sync, true },
    };
    cases.insert (cases.end(), std::begin (pairs), std::end (pairs));

    const int chunkSizes[] = { 32, 17, 1, 32, 29, 32, 8, 32 };
    // Both the plain and (where the processor has it) the AVX2 version of the kernels.
    for (const bool wide : { false, true })
    {
        lane::allowWideVectors (wide);
        for (const auto& c : cases)
        {
            WavetableOscState state;
            state.sampleRate = 48000.0f;
            ReferenceOscillator reference;
            juce::Random random (11);
            drawPhases (state, 0.3f, 0.8f, random);
            std::copy (state.phases.begin(), state.phases.end(), reference.phases.begin());

            for (int chunk = 0; chunk < 8; ++chunk)
            {
                WavetableOscSettings s;
                s.frequency = 150.0f * (float) (1 + chunk);
                s.unison = c.unison;
                s.detune = 0.35f;
                s.blend = 0.6f;
                s.width = 0.8f;
                s.pan = -0.2f;
                // Position, level and both amounts move between chunks, so every ramp is exercised.
                s.position = 0.1f + 0.11f * (float) chunk;
                s.level = 0.9f - 0.1f * (float) (chunk % 3);
                s.warp1Mode = c.warp1;
                s.warp2Mode = c.warp2;
                s.warp1Amount = 0.2f + 0.09f * (float) chunk;
                s.warp2Amount = 0.7f - 0.05f * (float) chunk;

                const int n = chunkSizes[chunk];
                std::array<float, 32> modulator {};
                for (int j = 0; j < 32; ++j)
                    modulator[(size_t) j] = std::sin (0.37f * (float) (j + 32 * chunk));
                const float* m = c.withModulator ? modulator.data() : nullptr;

                Rendered fast, plain;
                renderWavetableOscillator (state, table, fast.left.data(), fast.right.data(), n, s, m, fast.mono.data());
                reference.render (table, plain.left.data(), plain.right.data(), n, s, m, plain.mono.data());
                for (int j = 0; j < n; ++j)
                {
                    EXPECT_NEAR (fast.left[(size_t) j], plain.left[(size_t) j], 2e-5f) << c.warp1 << "/" << c.warp2 << " chunk " << chunk << " sample " << j;
                    EXPECT_NEAR (fast.right[(size_t) j], plain.right[(size_t) j], 2e-5f) << c.warp1 << "/" << c.warp2 << " chunk " << chunk;
                    EXPECT_NEAR (fast.mono[(size_t) j], plain.mono[(size_t) j], 2e-5f) << c.warp1 << "/" << c.warp2 << " chunk " << chunk;
                }
                for (int i = 0; i < c.unison; ++i)
                    EXPECT_EQ (state.phases[(size_t) i], reference.phases[(size_t) i]) << "copy " << i << " chunk " << chunk;
            }
        }
    }
    lane::allowWideVectors (true);
}

TEST (WavetableOscillator, SingleCopyAtASteadyPositionMatchesThePlainAlgorithm)
{
    // A single copy without warps whose morph position holds from one chunk to the next takes a
    // shorter path that keeps its reading between chunks: every change of table, position, pitch
    // or level must still give the plain algorithm's output.
    const auto& bank = wavetableBank();
    const Wavetable* tables[] = { &bank.tableFor (0), &bank.tableFor (1) };
    struct Step { int table; float position, frequency, level; int n; bool mono; };
    const Step steps[] = {
        { 0, 0.0f, 220.0f, 0.8f, 32, true },    // the sine frame: level 0 at any pitch
        { 0, 0.0f, 220.0f, 0.8f, 32, false },   // the same reading again, no mono output
        { 0, 0.0f, 4186.0f, 0.8f, 17, true },   // a new pitch
        { 0, 0.0f, 4186.0f, 0.3f, 32, true },   // the level ramps
        { 0, 0.5f, 4186.0f, 0.3f, 32, true },   // the position moves (the general path) ...
        { 0, 0.5f, 4186.0f, 0.3f, 32, true },   // ... and holds between two frames
        { 1, 0.5f, 4186.0f, 0.3f, 32, true },   // another table at the same position
        { 1, 0.5f, 1000.0f, 0.3f, 1, true },
        { 1, 1.0f, 1000.0f, 0.3f, 32, true },
        { 1, 1.0f, 1000.0f, 0.3f, 32, true },   // on the last frame
        { 1, 1.0f, 60000.0f, 0.9f, 32, true },  // above the sample rate: the phase wraps by whole cycles
        { 1, 1.0f, 60000.0f, 0.9f, 32, true },
        { 0, 0.25f, 330.0f, 0.0f, 32, true },   // silent, yet the mono output sounds
        { 0, 0.25f, 330.0f, 0.0f, 32, true },
    };

    for (const bool wide : { false, true })
    {
        lane::allowWideVectors (wide);
        WavetableOscState state;
        state.sampleRate = 48000.0f;
        ReferenceOscillator reference;
        juce::Random random (5);
        drawPhases (state, 0.7f, 0.0f, random);
        std::copy (state.phases.begin(), state.phases.end(), reference.phases.begin());

        for (size_t k = 0; k < std::size (steps); ++k)
        {
            const auto& step = steps[k];
            WavetableOscSettings s;
            s.position = step.position;
            s.frequency = step.frequency;
            s.level = step.level;
            s.pan = 0.3f;
            Rendered fast, plain;
            renderWavetableOscillator (state, *tables[step.table], fast.left.data(), fast.right.data(), step.n, s, nullptr,
                                       step.mono ? fast.mono.data() : nullptr);
            reference.render (*tables[step.table], plain.left.data(), plain.right.data(), step.n, s, nullptr, plain.mono.data());
            for (int j = 0; j < step.n; ++j)
            {
                EXPECT_NEAR (fast.left[(size_t) j], plain.left[(size_t) j], 2e-5f) << "step " << k << " sample " << j;
                EXPECT_NEAR (fast.right[(size_t) j], plain.right[(size_t) j], 2e-5f) << "step " << k << " sample " << j;
                if (step.mono)
                {
                    EXPECT_NEAR (fast.mono[(size_t) j], plain.mono[(size_t) j], 2e-5f) << "step " << k << " sample " << j;
                }
            }
            EXPECT_EQ (state.phases[0], reference.phases[0]) << "step " << k;
        }
    }
    lane::allowWideVectors (true);
}
