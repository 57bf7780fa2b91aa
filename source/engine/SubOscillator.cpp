/*
 * Renders the sub oscillator. renderSub picks a per-sample wave function for the shape and hands
 * it to addWave. addWave advances the one phase accumulator shared by all shapes and adds the
 * wave, scaled by the level ramp and the pan weights, into both channels. The saw and square add
 * polynomial corrections from bandLimitedStep at their jumps. The phase carries from chunk to
 * chunk, so a shape change mid-note keeps its phase.
 */
#include "SubOscillator.h"

#include "VoiceGain.h"
#include "dsp/DspPrimitives.h"

#include <cmath>

namespace
{
constexpr float twoPi = 6.283185307f;

template <typename Wave>
void addWave (SubOscillatorState& state, float* left, float* right, int n, float d, const LevelRamp& ramp,
              const PanWeights& pan, Wave wave)
{
    // Works on a local copy of the phase and stores it back once, after the chunk.
    float phase = state.phase;
    for (int i = 0; i < n; ++i)
    {
        const float y = wave (phase) * ramp.at (i);
        left[i] += y * pan.left;
        right[i] += y * pan.right;
        phase += d;
        // Subtracting the whole part (rather than 1) keeps the phase in 0..1 even when the
        // increment reaches a whole cycle per sample.
        if (phase >= 1.0f)
            phase -= std::floor (phase);
    }
    state.phase = phase;
}
} // namespace

// Just before the wrap (x > 1 - d) it rises from 0 to 1 as (e + 1)^2, just after it (x < d) from
// -1 back to 0; with d = 0.01, x = 0.995 gives 0.25 and x = 0.005 gives -0.25.
float bandLimitedStep (float x, float d)
{
    if (x < d)
    {
        const float e = x / d;
        return 2.0f * e - e * e - 1.0f;
    }
    if (x > 1.0f - d)
    {
        const float e = (x - 1.0f) / d;
        return e * e + 2.0f * e + 1.0f;
    }
    return 0.0f;
}

void prepare (SubOscillatorState& state, float sampleRate)
{
    state.sampleRate = sampleRate;
    reset (state);
}

void reset (SubOscillatorState& state)
{
    state.phase = 0.0f;
    state.level.started = false;
}

void renderSub (SubOscillatorState& state, float* left, float* right, int n, int32_t shape, float frequency,
                float level, float pan, StepSpan span)
{
    if (n <= 0)
        return;

    const auto ramp = state.level.next (level, n, span);
    const auto weights = constantPowerPan (pan);
    // Phase increment in cycles per sample; 110 Hz at 48000 Hz gives about 0.0023, so each
    // correction covers one sample on either side of an edge.
    const float d = frequency / state.sampleRate;

    switch (shape)
    {
        case SubShape::triangle:
            // -1 at phase 0 and 1, +1 at 0.5; it has no jumps and needs no correction.
            addWave (state, left, right, n, d, ramp, weights, [] (float x) { return 1.0f - 4.0f * std::abs (x - 0.5f); });
            break;
        case SubShape::saw:
            addWave (state, left, right, n, d, ramp, weights,
                     [d] (float x) { return 2.0f * x - 1.0f - bandLimitedStep (x, d); });
            break;
        case SubShape::square:
            addWave (state, left, right, n, d, ramp, weights,
                     [d] (float x)
                     {
                         // half shifts the downward edge at 0.5 to phase 0, so one correction
                         // serves both edges: added at the upward edge at 0, subtracted at the
                         // downward one.
                         const float half = x < 0.5f ? x + 0.5f : x - 0.5f;
                         return (x < 0.5f ? 1.0f : -1.0f) + bandLimitedStep (x, d) - bandLimitedStep (half, d);
                     });
            break;
        case SubShape::roundSquare:
            addWave (state, left, right, n, d, ramp, weights,
                     [] (float x) { return dsp::softClip (3.0f * std::sin (twoPi * x)); });
            break;
        default:
            addWave (state, left, right, n, d, ramp, weights, [] (float x) { return std::sin (twoPi * x); });
            break;
    }
}
