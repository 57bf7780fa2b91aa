#pragma once

#include <cstdint>

// The waveforms an LFO's Shape choice names, as the voice plays them and the editor draws them.
namespace LfoShape
{
enum : int32_t { custom = 0, sine, triangle, sawUp, sawDown, square, pulse, stepRandom, smoothRandom };
}

// Hash behind the two random shapes: 0..1 for step n under a seed.
float lfoHash (uint32_t n, uint32_t seed);

// The shape's value (-1..1) at phase x (0..1) of cycle number `cycle`. The random shapes step
// eight times per cycle; Custom reads the 256 drawn points with linear interpolation and is 0
// without them.
float shapeValue (int32_t shape, const float* custom, int64_t cycle, float x, uint32_t seed);
