/*
 * Evaluates LFOs through evaluateLfo with a fresh state, or through lfoRawValue, and checks
 * tempo-synced divisions, the three modes, delay and rise, and smoothing. It also covers shape
 * tables, settings read from parameter rows, and clocks that are out of range. Saw Up is used
 * wherever the phase must be read off, since it gives 2 · phase - 1.
 */
#include "engine/Lfo.h"
#include "params/BlockTypes.h"
#include "params/ParamSpec.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

namespace
{
// Only shape, mode and rate are set; every other field keeps its default.
LfoSettings lfo (int shape, int mode = LfoMode::trig, float rate = 1.0f)
{
    LfoSettings s;
    s.shape = shape;
    s.mode = mode;
    s.rate = rate;
    return s;
}

// A new LfoState on each call means no smoothing history carries over, and no custom shape table
// is passed.
float evaluateOnce (const LfoSettings& s, float elapsed, double time = 0.0, double tempo = 120.0)
{
    LfoState state;
    return evaluateLfo (state, elapsed, s, nullptr, time, tempo);
}
} // namespace

TEST (Lfo, SyncDivisionsFollowTheTempo)
{
    EXPECT_EQ (syncDivisions.size(), 18u);
    EXPECT_STREQ (syncDivisions[10].name, "1/4");
    // Division indices are clamped to the table: -3 reads the first entry and 99 the last. The
    // fractional 17.9 reads entry 17, which is 6 beats.
    EXPECT_EQ (divisionBeats (10.0f), 1.0f);
    EXPECT_EQ (divisionBeats (17.9f), 6.0f);
    EXPECT_FLOAT_EQ (divisionBeats (-3.0f), 1.0f / 12.0f);
    EXPECT_EQ (divisionBeats (99.0f), 6.0f);

    // At 120 bpm "1/4" is 2 Hz and "1/1 D" a third of a hertz: Saw Up shows the phase.
    struct Case { float division; float elapsed; float expected; };
    // At 120 bpm a beat is 0.5 s, so "1/4" cycles every 0.5 s and 0.125 s is phase 0.25. Six beats
    // take 3 s, so 0.75 s is also phase 0.25. Division 4 reaches phase 0.5 at 0.0625 s, a cycle of
    // an eighth of a second.
    const Case cases[] = {
        { 10.0f, 0.125f, 2.0f * 0.25f - 1.0f },
        { 17.0f, 0.75f, 2.0f * 0.25f - 1.0f },
        { 4.0f, 0.0625f, 2.0f * 0.5f - 1.0f },
    };
    for (const auto& c : cases)
    {
        auto s = lfo (LfoShape::sawUp);
        s.sync = true;
        s.beats = divisionBeats (c.division);
        EXPECT_NEAR (evaluateOnce (s, c.elapsed), c.expected, 1e-5f) << c.division;
    }
}

TEST (Lfo, OneShotRunsOnceAndHolds)
{
    auto s = lfo (LfoShape::sawUp, LfoMode::oneShot);
    EXPECT_NEAR (evaluateOnce (s, 0.5f), 0.0f, 1e-6f);
    EXPECT_NEAR (evaluateOnce (s, 3.0f), 2.0f * 0.9999f - 1.0f, 1e-5f);

    // With a start phase of 0.5, the single run ends once the phase reaches the end of the cycle.
    // At 1 Hz that takes 0.5 s, after which the value holds just short of the cycle's end.
    s.phase = 0.5f;
    EXPECT_NEAR (evaluateOnce (s, 0.25f), 2.0f * 0.75f - 1.0f, 1e-5f);
    EXPECT_NEAR (evaluateOnce (s, 0.5f), 2.0f * 0.9999f - 1.0f, 1e-5f);
    EXPECT_NEAR (evaluateOnce (s, 0.9f), 2.0f * 0.9999f - 1.0f, 1e-5f);
}

TEST (Lfo, DelayThenRise)
{
    auto s = lfo (LfoShape::square, LfoMode::trig, 0.1f);
    s.delay = 500.0f;
    s.rise = 1000.0f;
    // The square stays at +1 for the first half of its 10 s cycle. It is silent for the 500 ms
    // delay and then fades in over the 1 s rise, so at 1.0 s it gives 0.5 and at 1.5 s it is full.
    const std::pair<float, float> cases[] = { { 0.3f, 0.0f }, { 0.5f, 0.0f }, { 1.0f, 0.5f }, { 1.5f, 1.0f }, { 4.0f, 1.0f } };
    for (const auto& [elapsed, expected] : cases)
        EXPECT_NEAR (evaluateOnce (s, elapsed), expected, 1e-5f) << elapsed;

    // A rise of 1 ms or less is no fade-in; Free mode ignores delay and rise.
    s.rise = 1.0f;
    EXPECT_EQ (evaluateOnce (s, 0.6f), 1.0f);
    s.mode = LfoMode::free;
    s.rise = 1000.0f;
    EXPECT_EQ (evaluateOnce (s, 0.1f, 0.0), 1.0f);
}

TEST (Lfo, FreeModeFollowsTheClock)
{
    const auto s = lfo (LfoShape::sawUp, LfoMode::free, 2.0f);
    // Free mode reads the transport time, not the elapsed time: at 2 Hz, 10.1 s is 20.2 cycles,
    // giving phase 0.2 in both calls.
    EXPECT_NEAR (evaluateOnce (s, 0.0f, 10.1), 2.0f * 0.2f - 1.0f, 1e-5f);
    EXPECT_NEAR (evaluateOnce (s, 5.0f, 10.1), 2.0f * 0.2f - 1.0f, 1e-5f);
}

TEST (Lfo, SmoothingTimeConstant)
{
    auto s = lfo (LfoShape::square, LfoMode::trig, 1.0f);
    s.smooth = 1.0f;
    LfoState state;
    EXPECT_EQ (evaluateLfo (state, 0.1f, s, nullptr, 0.0, 120.0), 1.0f) << "starts on the raw value";

    const float dt = 0.5f;
    // The first call returns the raw +1. The second call's target is the square's -1, and the
    // value moves toward it by 1 - exp(-dt / 0.2505), as this expected figure is built.
    const float expected = 1.0f + (1.0f - std::exp (-dt / 0.2505f)) * (-1.0f - 1.0f);
    EXPECT_NEAR (evaluateLfo (state, dt, s, nullptr, 0.0, 120.0), expected, 1e-5f);
}

TEST (Lfo, FillShapeWritesThePresetShapeAndSineForCustom)
{
    std::array<float, customShapePoints> points {};
    fillShape (points.data(), LfoShape::custom);
    // For the custom shape the table is filled with a sine, peaking at index 64 and bottoming at
    // 192.
    EXPECT_NEAR (points[64], 1.0f, 1e-6f);
    EXPECT_NEAR (points[192], -1.0f, 1e-6f);
    fillShape (points.data(), LfoShape::stepRandom);
    EXPECT_NEAR (points[40], 2.0f * lfoHash (1, 0) - 1.0f, 1e-6f);
}

TEST (Lfo, SettingsComeFromTheirRows)
{
    auto params = paramDefaults();
    // The "l3" names belong to row index 2, and division 16 is 4 beats long; the rates checked are
    // the defaults of rows 2 and 3.
    params[(size_t) paramIndexOf ("l3_sync")] = 1.0f;
    params[(size_t) paramIndexOf ("l3_div")] = 16.0f;
    params[(size_t) paramIndexOf ("l3_phase")] = 0.25f;
    const auto s = lfoSettingsFromParams (params.data(), 2);
    EXPECT_EQ (s.rate, 0.5f);
    EXPECT_TRUE (s.sync);
    EXPECT_EQ (s.beats, 4.0f);
    EXPECT_EQ (s.shape, LfoShape::sine);
    EXPECT_EQ (s.phase, 0.25f);
    EXPECT_EQ (lfoSettingsFromParams (params.data(), 3).rate, 4.0f);
}

// A host may send a transport time or tempo far out of range, and a clock may run away: the LFO
// then still gives a value in -1..1 (the phase starts over) rather than a NaN or undefined maths.
TEST (Lfo, OutOfRangeClocksStillGiveAValueInRange)
{
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        int mode;
        bool sync;
        float elapsed;
        double time, tempo;
    };
    const Case cases[] = {
        { LfoMode::free, false, 0.0f, (double) nan, 120.0 },   { LfoMode::free, false, 0.0f, (double) inf, 120.0 },
        { LfoMode::free, false, 0.0f, 1.0e300, 120.0 },        { LfoMode::free, true, 0.0f, 10.0, (double) inf },
        { LfoMode::trig, false, nan, 0.0, 120.0 },             { LfoMode::trig, false, inf, 0.0, 120.0 },
        { LfoMode::trig, true, 1.0f, 0.0, (double) nan },      { LfoMode::oneShot, false, nan, 0.0, 120.0 },
        { LfoMode::oneShot, true, 0.0f, 0.0, (double) inf },
    };
    for (const int shape : { (int) LfoShape::stepRandom, (int) LfoShape::smoothRandom, (int) LfoShape::custom, (int) LfoShape::sine })
        for (const auto& c : cases)
        {
            auto s = lfo (shape, c.mode);
            s.sync = c.sync;
            s.rise = 100.0f;
            std::array<float, customShapePoints> points {};
            // The triangle table is what the custom shape reads from; the other shapes are
            // evaluated with it present too.
            fillShape (points.data(), LfoShape::triangle);
            const float v = lfoRawValue (c.elapsed, 5, s, points.data(), c.time, c.tempo);
            EXPECT_TRUE (v >= -1.0f && v <= 1.0f) << "shape " << shape << ", mode " << c.mode << ", elapsed " << c.elapsed
                                                 << ", time " << c.time << ", tempo " << c.tempo << ": " << v;
        }
}
