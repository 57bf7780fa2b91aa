#include "Lfo.h"

#include "params/BlockTypes.h"
#include "params/ParamIds.h"

#include <algorithm>
#include <cmath>

LfoSettings lfoSettingsFromParams (const float* params, int lfoIndex)
{
    const float* p = params + pid::lfos[lfoIndex];

    LfoSettings s;
    s.rate = p[pid::lfo::rate];
    s.sync = p[pid::lfo::sync] >= 0.5f;
    s.beats = divisionBeats (p[pid::lfo::div]);
    s.mode = (int32_t) p[pid::lfo::mode];
    s.shape = (int32_t) p[pid::lfo::shape];
    s.rise = p[pid::lfo::rise];
    s.delay = p[pid::lfo::delay];
    s.smooth = p[pid::lfo::smooth];
    s.phase = p[pid::lfo::phase];
    return s;
}

float lfoHash (uint32_t n, uint32_t seed)
{
    uint32_t h = n * 374761393u + seed * 668265263u;
    h ^= h >> 13;
    h *= 1274126177u;
    h ^= h >> 16;
    return (float) (h & 0xFFFFFFu) / 16777215.0f;
}

float shapeValue (int32_t shape, const float* custom, int64_t cycle, float x, uint32_t seed)
{
    constexpr float twoPi = 6.283185307179586f;
    const auto step = (uint32_t) (8 * cycle);

    switch (shape)
    {
        case LfoShape::custom:
        {
            if (custom == nullptr)
                return 0.0f;
            const float y = (float) customShapePoints * x;
            const int i = (int) y;
            const float a = custom[i & (customShapePoints - 1)];
            const float b = custom[(i + 1) & (customShapePoints - 1)];
            return a + (b - a) * (y - (float) i);
        }
        case LfoShape::sine:     return std::sin (twoPi * x);
        case LfoShape::triangle: return x < 0.25f ? 4.0f * x : (x < 0.75f ? 2.0f - 4.0f * x : 4.0f * x - 4.0f);
        case LfoShape::sawUp:    return 2.0f * x - 1.0f;
        case LfoShape::sawDown:  return 1.0f - 2.0f * x;
        case LfoShape::square:   return x < 0.5f ? 1.0f : -1.0f;
        case LfoShape::pulse:    return x < 0.25f ? 1.0f : -1.0f;
        case LfoShape::stepRandom:
            return 2.0f * lfoHash (step + (uint32_t) (8.0f * x), seed) - 1.0f;
        case LfoShape::smoothRandom:
        {
            const float y = 8.0f * x;
            const auto k = (uint32_t) y;
            const float w = y - (float) k;
            const float a = lfoHash (step + k, seed);
            const float b = lfoHash (step + k + 1, seed);
            return 2.0f * (a + (b - a) * w * w * (3.0f - 2.0f * w)) - 1.0f;
        }
        default: return 0.0f;
    }
}

void fillShape (float* points, int32_t shape)
{
    const int32_t preset = shape == LfoShape::custom ? LfoShape::sine : shape;
    for (int i = 0; i < customShapePoints; ++i)
        points[i] = shapeValue (preset, nullptr, 0, (float) i / (float) customShapePoints, 0);
}

float lfoRawValue (float elapsed, uint32_t stateSeed, const LfoSettings& s, const float* custom, double time, double tempo)
{
    const double frequency = s.sync ? tempo / 60.0 / std::max ((double) s.beats, 0.001) : (double) s.rate;
    const double delaySeconds = s.delay / 1000.0;

    double cycle = 0.0;
    double x = 0.0;
    uint32_t seed = stateSeed;

    if (s.mode == LfoMode::free)
    {
        const double p = frequency * time + s.phase;
        cycle = std::floor (p);
        x = p - cycle;
        seed = 0;
    }
    else
    {
        const double t = std::max ((double) elapsed - delaySeconds, 0.0);
        if (s.mode == LfoMode::oneShot)
        {
            const double p = std::min (t * frequency, 1.0) + s.phase;
            x = p >= 1.0 ? 0.9999 : p - std::floor (p);
        }
        else
        {
            const double p = t * frequency + s.phase;
            cycle = std::floor (p);
            x = p - cycle;
        }
    }

    float v = shapeValue (s.shape, custom, (int64_t) cycle, (float) x, seed);

    if (s.mode != LfoMode::free)
    {
        if ((double) elapsed < delaySeconds)
            v = 0.0f;
        else if (s.rise > 1.0f)
            v *= (float) std::clamp (((double) elapsed - delaySeconds) / (s.rise / 1000.0), 0.0, 1.0);
    }
    return v;
}

float evaluateLfo (LfoState& state, float dt, const LfoSettings& s, const float* custom, double time, double tempo)
{
    state.elapsed += dt;
    const float v = lfoRawValue (state.elapsed, state.seed, s, custom, time, tempo);

    if (! state.started)
    {
        state.held = v;
        state.started = true;
    }

    if (s.smooth <= 0.001f)
        state.held = v;
    else
    {
        const float tau = 0.25f * s.smooth * s.smooth + 0.0005f;
        state.held += (1.0f - std::exp (-dt / tau)) * (v - state.held);
    }
    return state.held;
}
