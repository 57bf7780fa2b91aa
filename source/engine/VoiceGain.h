#pragma once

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

// Sample i of a chunk of n plays start + delta * (i + 1) / n, reaching the new level on the
// chunk's last sample.
struct LevelRamp
{
    float start;
    float delta;
    float perSample;

    float at (int i) const { return start + delta * ((float) (i + 1) * perSample); }
};

// The first chunk after a start plays at the full level: the amplitude envelope does the fade-in.
inline LevelRamp beginLevelRamp (float& previousLevel, bool& started, float level, int n)
{
    if (! started)
    {
        previousLevel = level;
        started = true;
    }
    const LevelRamp ramp { previousLevel, level - previousLevel, 1.0f / (float) n };
    previousLevel = level;
    return ramp;
}
