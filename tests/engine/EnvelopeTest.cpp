/*
 * Drives an envelope through restartEnvelope, advanceEnvelope and releaseEnvelope, checking its
 * stage and value after each step. Steps are durations in seconds, while settings are in
 * milliseconds. The settings also come from parameter rows, and the attack and decay shape comes
 * from envelopeCurve.
 */
#include "engine/Envelope.h"
#include "params/ParamSpec.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Arguments follow the order of EnvelopeSettings; the curves default to 0, which the curve test
// shows is a straight line.
EnvelopeSettings settings (float delayMs, float attackMs, float holdMs, float decayMs, float sustain, float releaseMs,
                           float attackCurve = 0.0f, float decayCurve = 0.0f)
{
    return { delayMs, attackMs, holdMs, decayMs, sustain, releaseMs, attackCurve, decayCurve };
}

// A freshly restarted envelope, in the state a new note begins from.
EnvelopeState started()
{
    EnvelopeState e;
    restartEnvelope (e);
    return e;
}
} // namespace

TEST (Envelope, CurveExponents)
{
    struct Case { float p, c, expected; };
    // Each case is a position p, a curve c and the shaped result. A tiny curve counts as straight,
    // and positive curves bend p with exponents below 1 and negative ones above 1. The end points
    // 0 and 1 stay fixed.
    const Case cases[] = {
        { 0.5f, 0.0f, 0.5f },
        { 0.5f, 0.0009f, 0.5f },
        { 0.5f, 1.0f, std::pow (0.5f, 0.176777f) },
        { 0.5f, -1.0f, std::pow (0.5f, 5.656854f) },
        { 0.25f, 0.4f, std::pow (0.25f, 0.5f) },
        { 0.0f, 1.0f, 0.0f },
        { 1.0f, -1.0f, 1.0f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (envelopeCurve (c.p, c.c), c.expected, 1e-5f) << c.p << " " << c.c;
}

TEST (Envelope, DefaultAmplitudeEnvelopeIsFullWithinTheFirstChunk)
{
    std::array<float, numParams> params {};
    params = paramDefaults();
    const auto s = envelopeSettingsFromParams (params.data(), 0);
    EXPECT_EQ (s.attack, 0.5f);
    EXPECT_EQ (s.decay, 1000.0f);
    EXPECT_EQ (s.sustain, 1.0f);
    EXPECT_EQ (envelopeSettingsFromParams (params.data(), 3).release, 200.0f);

    auto e = started();
    // A 32-sample chunk at 48 kHz lasts about 0.67 ms, which is longer than the default 0.5 ms
    // attack. The sustain of 1 then holds the value at full.
    const float chunk = 32.0f / 48000.0f;
    EXPECT_EQ (advanceEnvelope (e, chunk, s), 1.0f);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ (advanceEnvelope (e, chunk, s), 1.0f);
}

TEST (Envelope, StagesCarryExcessTimeIntoTheNext)
{
    struct Case { float dt; int stage; float value; };
    const auto s = settings (10, 10, 10, 10, 0.5f, 10);
    // With every time at 10 ms, 0.015 s is 5 ms into the attack, giving 0.5. Likewise 0.035 s is 5
    // ms into the decay toward 0.5, giving 0.75.
    const Case cases[] = {
        { 0.005f, EnvelopeStage::delay, 0.0f },
        { 0.015f, EnvelopeStage::attack, 0.5f },
        { 0.025f, EnvelopeStage::hold, 1.0f },
        { 0.035f, EnvelopeStage::decay, 0.75f },
        { 0.100f, EnvelopeStage::sustain, 0.5f },
    };
    for (const auto& c : cases)
    {
        auto e = started();
        EXPECT_NEAR (advanceEnvelope (e, c.dt, s), c.value, 1e-4f) << c.dt;
        EXPECT_EQ (e.stage, c.stage) << c.dt;
    }

    // One long chunk through attack, hold and decay lands in the decay's remainder.
    auto e = started();
    advanceEnvelope (e, 0.034f, s);
    EXPECT_EQ (e.stage, EnvelopeStage::decay);
    // Delay, attack and hold use 30 ms of the 34, so the stage time e.time holds the 4 ms that are
    // left.
    EXPECT_NEAR (e.time, 0.004f, 1e-6f);
}

TEST (Envelope, ReleaseStartsFromWhereTheAttackGot)
{
    const auto s = settings (0, 100, 0, 100, 1, 100);
    auto e = started();
    EXPECT_NEAR (advanceEnvelope (e, 0.05f, s), 0.5f, 1e-5f);

    releaseEnvelope (e);
    EXPECT_EQ (e.stage, EnvelopeStage::release);
    // The release falls from 0.5 to 0 over 100 ms, so 50 ms in the value is 0.25; the next 60 ms
    // pass its end and leave the envelope idle.
    EXPECT_NEAR (advanceEnvelope (e, 0.05f, s), 0.25f, 1e-5f);
    EXPECT_EQ (advanceEnvelope (e, 0.06f, s), 0.0f);
    EXPECT_EQ (e.stage, EnvelopeStage::idle);

    // Releasing an idle envelope changes nothing.
    releaseEnvelope (e);
    EXPECT_EQ (e.stage, EnvelopeStage::idle);
}

TEST (Envelope, RetriggerRisesFromTheCurrentValue)
{
    const auto s = settings (0, 100, 0, 1000, 0.6f, 100);
    auto e = started();
    advanceEnvelope (e, 2.0f, s);
    ASSERT_NEAR (e.value, 0.6f, 1e-6f);

    restartEnvelope (e);
    // The attack starts from the sustain value of 0.6, so halfway through it gives 0.6 + 0.4 ×
    // 0.5. At 99.9 ms it is 0.1 % short of 1.
    EXPECT_NEAR (advanceEnvelope (e, 0.05f, s), 0.8f, 1e-5f);
    EXPECT_NEAR (advanceEnvelope (e, 0.0499f, s), 1.0f - 0.4f * 0.001f, 1e-4f);
}

TEST (Envelope, ShortTimesHaveFloors)
{
    // Attack under 0.2 ms counts as 0.2 ms; decay and release under 1 ms as 1 ms.
    auto e = started();
    // 0.1 ms into a 0.5 ms attack gives 0.2; with a 0.01 ms attack floored to 0.2 ms, the same
    // step gives 0.5.
    EXPECT_NEAR (advanceEnvelope (e, 0.0001f, settings (0, 0.5f, 0, 1, 0, 1)), 0.2f, 1e-4f);
    e = started();
    EXPECT_NEAR (advanceEnvelope (e, 0.0001f, settings (0, 0.01f, 0, 1, 0, 1)), 0.5f, 1e-4f);
    // Of the next 0.6 ms, 0.1 ms ends the attack and 0.5 ms is spent in a decay floored to 1 ms
    // toward 0, which leaves 0.5.
    EXPECT_NEAR (advanceEnvelope (e, 0.0006f, settings (0, 0.01f, 0, 0.01f, 0, 1)), 0.5f, 1e-3f);
}

TEST (Envelope, OneLongStepPassesEveryStageUpToSustain)
{
    auto e = started();
    // With every time zero, the floors keep the stages brief, so a 10 s step runs through all of
    // them to the sustain level.
    const float v = advanceEnvelope (e, 10.0f, settings (0, 0, 0, 0, 0.3f, 0));
    EXPECT_EQ (e.stage, EnvelopeStage::sustain);
    EXPECT_FLOAT_EQ (v, 0.3f);
}
