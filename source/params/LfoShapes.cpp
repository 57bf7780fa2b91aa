/*
 * Evaluates the LFO waveforms at a phase within one cycle. The two random shapes draw from an
 * integer hash keyed by step number and seed, so the same cycle, phase and seed always give the
 * same value.
 */
#include "LfoShapes.h"

#include "BlockTypes.h"

#include <cmath>

float lfoHash (uint32_t n, uint32_t seed)
{
    // Mixes step and seed with odd multipliers and xor-shifts, so neighbouring steps give
    // unrelated values.
    uint32_t h = n * 374761393u + seed * 668265263u;
    h ^= h >> 13;
    h *= 1274126177u;
    h ^= h >> 16;
    // Keeps the low 24 bits and divides by 2^24 − 1, so the result spans 0..1 with both ends
    // included.
    return (float) (h & 0xFFFFFFu) / 16777215.0f;
}

float shapeValue (int32_t shape, const float* custom, int64_t cycle, float x, uint32_t seed)
{
    constexpr float twoPi = 6.283185307179586f;
    // Each cycle owns eight consecutive hash steps, and the cast to 32 bits wraps very large cycle
    // numbers.
    const auto step = (uint32_t) (8 * cycle);

    switch (shape)
    {
        case LfoShape::custom:
        {
            if (custom == nullptr)
                return 0.0f;
            const float y = (float) customShapePoints * x;
            const int i = (int) y;
            // The masks need the point count to be a power of two; near x = 1 the next index wraps
            // to point 0, so the last segment leads back to the first point.
            const float a = custom[i & (customShapePoints - 1)];
            const float b = custom[(i + 1) & (customShapePoints - 1)];
            return a + (b - a) * (y - (float) i);
        }
        case LfoShape::sine:     return std::sin (twoPi * x);
        // Starts at 0, reaches 1 at x = 0.25 and −1 at x = 0.75, then returns to 0.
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
            // The smoothstep weight w²(3 − 2w) eases between neighbouring hashes with zero slope
            // at each step.
            return 2.0f * (a + (b - a) * w * w * (3.0f - 2.0f * w)) - 1.0f;
        }
        default: return 0.0f;
    }
}
