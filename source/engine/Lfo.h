#pragma once

#include "params/LfoShapes.h"
#include "params/SyncDivisions.h"

#include <array>
#include <cstdint>

struct LfoSettings
{
    float rate = 1.0f;
    bool sync = false;
    float beats = 1.0f;
    int32_t mode = 0;
    int32_t shape = 1;
    float rise = 0.0f;
    float delay = 0.0f;
    float smooth = 0.0f;
    float phase = 0.0f;
};

struct LfoState
{
    float elapsed = 0.0f;
    float held = 0.0f;
    uint32_t seed = 1;
    bool started = false;
};

namespace LfoMode
{
enum : int32_t { trig = 0, free = 1, oneShot = 2 };
}

// Reads LFO number k (0..3) from a parameter array in table order.
LfoSettings lfoSettingsFromParams (const float* params, int lfoIndex);

void fillShape (float* points, int32_t shape);

// The waveform value before smoothing, for an LFO whose clock reads `elapsed` seconds.
float lfoRawValue (float elapsed, uint32_t seed, const LfoSettings& s, const float* custom, double time, double tempo);

float evaluateLfo (LfoState& state, float dt, const LfoSettings& s, const float* custom, double time, double tempo);
