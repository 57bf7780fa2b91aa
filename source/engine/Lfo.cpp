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

void fillShape (float* points, int32_t shape)
{
    const int32_t preset = shape == LfoShape::custom ? LfoShape::sine : shape;
    for (int i = 0; i < customShapePoints; ++i)
        points[i] = shapeValue (preset, nullptr, 0, (float) i / (float) customShapePoints, 0);
}

namespace
{
// A phase as a whole number of cycles and the position in the cycle. A transport time or tempo
// out of any sensible range can make the phase huge or not finite: a non-finite one counts as 0,
// and the cycle count is kept modulo 2^32, all the random shapes use of it.
void splitPhase (double phase, double& cycle, double& x)
{
    if (! std::isfinite (phase))
    {
        cycle = 0.0;
        x = 0.0;
        return;
    }
    cycle = std::floor (phase);
    x = phase - cycle;
    cycle = std::fmod (cycle, 4294967296.0);
}
} // namespace

float lfoRawValue (float elapsed, uint32_t stateSeed, const LfoSettings& s, const float* custom, double time, double tempo)
{
    // A clock that ran away (never in normal use) restarts rather than poisoning the output.
    if (! std::isfinite (elapsed))
        elapsed = 0.0f;
    const double frequency = s.sync ? tempo / 60.0 / std::max ((double) s.beats, 0.001) : (double) s.rate;
    const double delaySeconds = s.delay / 1000.0;

    double cycle = 0.0;
    double x = 0.0;
    uint32_t seed = stateSeed;

    if (s.mode == LfoMode::free)
    {
        splitPhase (frequency * time + s.phase, cycle, x);
        seed = 0;
    }
    else
    {
        const double t = std::max ((double) elapsed - delaySeconds, 0.0);
        if (s.mode == LfoMode::oneShot)
        {
            const double p = std::min (t * frequency, 1.0) + s.phase;
            x = p >= 1.0 ? 0.9999 : (std::isfinite (p) ? p - std::floor (p) : 0.0);
        }
        else
        {
            splitPhase (t * frequency + s.phase, cycle, x);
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
