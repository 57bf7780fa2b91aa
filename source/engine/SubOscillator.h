#pragma once

#include "ControlStep.h"
#include "VoiceGain.h"

#include <cstdint>

// The voice's sub oscillator: one of five basic shapes, added into a stereo pair per chunk.

namespace SubShape
{
enum : int32_t { sine = 0, triangle, saw, square, roundSquare };
}

struct SubOscillatorState
{
    float sampleRate = 48000.0f;
    float phase = 0.0f;
    StepLevel level;
};

// Polynomial band-limited step correction for a unit-height step at phase 0 (wrapping from 1),
// with d the phase increment per sample; non-zero only within one sample of the step.
float bandLimitedStep (float x, float d);

// Stores the sample rate and resets.
void prepare (SubOscillatorState& state, float sampleRate);

// Phase 0 and no level ramp on the next chunk, as at every retriggered voice start.
void reset (SubOscillatorState& state);

// Adds n samples of the shape (a value outside the list plays a sine) at frequency Hz, ramping
// from the previous step's level to level across the step and panning with constant power.
void renderSub (SubOscillatorState& state, float* left, float* right, int n, int32_t shape, float frequency,
                float level, float pan, StepSpan span = {});
