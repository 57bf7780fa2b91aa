#pragma once

#include <cstdint>

// DAHDSR envelope, evaluated once per control chunk with the chunk's length as time step.

struct EnvelopeSettings
{
    float delay = 0.0f;
    float attack = 0.5f;
    float hold = 0.0f;
    float decay = 1000.0f;
    float sustain = 1.0f;
    float release = 100.0f;
    float attackCurve = 0.0f;
    float decayCurve = 0.0f;
};

namespace EnvelopeStage
{
enum : int32_t { idle = 0, delay, attack, hold, decay, sustain, release };
}

struct EnvelopeState
{
    int32_t stage = EnvelopeStage::idle;
    float value = 0.0f;
    float time = 0.0f;
    float startLevel = 0.0f;
    float releaseLevel = 0.0f;
};

// p bent by c: c > 0 moves fast at first, c < 0 slowly at first, |c| < 0.001 is a straight line.
float envelopeCurve (float p, float c);

// Reads envelope k (0..3) from a parameter array in table order.
EnvelopeSettings envelopeSettingsFromParams (const float* params, int envelopeIndex);

float advanceEnvelope (EnvelopeState& state, float dt, const EnvelopeSettings& s);

// A restart enters the delay stage from wherever the envelope is, so retriggers do not click.
void restartEnvelope (EnvelopeState& state);

// Enters the release from any running stage before it.
void releaseEnvelope (EnvelopeState& state);
