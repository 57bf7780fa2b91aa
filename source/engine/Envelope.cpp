/*
 * Advances a delay, attack, hold, decay, sustain, release envelope by a time step in seconds, with
 * durations read from parameters in milliseconds. Time left over when a stage ends is carried into
 * the next, so one long step can cross several stages in a single call. Restart and release both
 * begin from the envelope's current value, so retriggering or releasing mid-stage moves on from
 * where the level was rather than jumping.
 */
#include "Envelope.h"

#include "params/ParamIds.h"

#include <algorithm>
#include <cmath>

namespace
{
// Bounds the work of one call; if the cap is reached the unconsumed time stays in e.time for the
// next call.
constexpr int maxStageChangesPerCall = 8;
} // namespace

// A curve of 0 is linear; c = 1 gives an exponent of 2^-2.5 ≈ 0.177, so halfway through a stage
// 0.5 becomes about 0.885, a fast early rise, while negative c slows it.
float envelopeCurve (float p, float c)
{
    if (std::abs (c) < 0.001f)
        return p;
    return std::pow (p, std::exp2 (-2.5f * c));
}

EnvelopeSettings envelopeSettingsFromParams (const float* params, int envelopeIndex)
{
    const float* p = params + pid::envelopes[envelopeIndex];
    return { p[pid::env::delay], p[pid::env::attack],  p[pid::env::hold],      p[pid::env::decay],
             p[pid::env::sustain], p[pid::env::release], p[pid::env::atk_curve], p[pid::env::dec_curve] };
}

float advanceEnvelope (EnvelopeState& e, float dt, const EnvelopeSettings& s)
{
    using namespace EnvelopeStage;
    e.time += dt;

    for (int change = 0; change < maxStageChangesPerCall; ++change)
    {
        switch (e.stage)
        {
            case idle:
                e.value = 0.0f;
                return 0.0f;

            case delay:
                if (e.time < s.delay / 1000.0f)
                    return e.value;
                // Subtracting rather than zeroing keeps the overshoot, so the attack starts
                // partway in.
                e.time -= s.delay / 1000.0f;
                e.stage = attack;
                break;

            case attack:
            {
                // The minimum length keeps the division below finite when the attack is set to 0.
                const float a = std::max (s.attack / 1000.0f, 0.0002f);
                if (e.time < a)
                {
                    // Rises from the level held at restart, not from 0.
                    e.value = e.startLevel + (1.0f - e.startLevel) * envelopeCurve (e.time / a, s.attackCurve);
                    return e.value;
                }
                e.time -= a;
                e.value = 1.0f;
                e.stage = hold;
                break;
            }

            case hold:
                e.value = 1.0f;
                if (e.time < s.hold / 1000.0f)
                    return 1.0f;
                e.time -= s.hold / 1000.0f;
                e.stage = decay;
                break;

            case decay:
            {
                const float d = std::max (s.decay / 1000.0f, 0.001f);
                if (e.time < d)
                {
                    e.value = 1.0f + (s.sustain - 1.0f) * envelopeCurve (e.time / d, s.decayCurve);
                    return e.value;
                }
                e.time -= d;
                e.value = s.sustain;
                e.stage = sustain;
                break;
            }

            case sustain:
                e.value = s.sustain;
                return e.value;

            case release:
            {
                const float r = std::max (s.release / 1000.0f, 0.001f);
                if (e.time < r)
                {
                    e.value = e.releaseLevel * (1.0f - envelopeCurve (e.time / r, s.decayCurve));
                    return e.value;
                }
                // Time is not reduced here because idle ignores it.
                e.stage = idle;
                e.value = 0.0f;
                return 0.0f;
            }

            // An unknown stage value is treated as finished.
            default:
                e.stage = idle;
                e.value = 0.0f;
                return 0.0f;
        }
    }
    return e.value;
}

void restartEnvelope (EnvelopeState& e)
{
    e.stage = EnvelopeStage::delay;
    e.time = 0.0f;
    // Keeping the current value as the start level lets a retriggered note rise from where it was.
    e.startLevel = e.value;
}

void releaseEnvelope (EnvelopeState& e)
{
    // By the stages' numeric order, only those from delay through sustain enter release; any other
    // stage returns unchanged.
    if (e.stage < EnvelopeStage::delay || e.stage > EnvelopeStage::sustain)
        return;
    e.stage = EnvelopeStage::release;
    e.time = 0.0f;
    // The release fades from the current value, so releasing mid-attack starts below 1.
    e.releaseLevel = e.value;
}
