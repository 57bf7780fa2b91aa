#pragma once

#include "ControlStep.h"

#include <algorithm>
#include <cmath>

// Gain helpers shared by the voice's sound sources, evaluated once per chunk.

struct PanWeights
{
    float left;
    float right;
};

// Constant power: both weights are cos(pi/4) at the centre, one of them 0 at either end.
inline PanWeights constantPowerPan (float pan)
{
    const float theta = (std::clamp (pan, -1.0f, 1.0f) + 1.0f) * 0.785398163f;
    return { std::cos (theta), std::sin (theta) };
}

// Sample i of a call plays start + delta * (offset + i + 1) / length: a step of `length` samples
// reaches the new level on its last sample however many calls it takes.
struct LevelRamp
{
    float start;
    float delta;
    float perSample;
    int offset;

    float at (int i) const { return start + delta * ((float) (offset + i + 1) * perSample); }
};

// A source's level across control steps: each step ramps from where the previous one got to.
struct StepLevel
{
    float from = 0.0f;
    float to = 0.0f;
    int rendered = 0;
    int length = 1;
    bool started = false;

    // A level resting at zero, from which the first step ramps up.
    static StepLevel fromSilence()
    {
        StepLevel level;
        level.started = true;
        return level;
    }

    // Unless it rests somewhere, the first step after a start plays at the full level: the amplitude envelope does the fade-in.
    LevelRamp next (float level, int n, StepSpan span)
    {
        span = span.forCall (n);
        if (span.startsStep())
        {
            from = started ? reachedValue (from, to, rendered, length) : level;
            to = level;
            length = span.length;
            started = true;
        }
        rendered = span.done + n;
        return { from, to - from, 1.0f / (float) length, span.done };
    }
};
