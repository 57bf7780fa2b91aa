#pragma once

#include "ControlStep.h"
#include "VoiceGain.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>

// The voice's noise generator: six colours of noise with a tilt control, added into a stereo pair
// per chunk. Each channel draws its own noise.

namespace NoiseType
{
enum : int32_t { white = 0, pink, brown, crackle, hiss, rumble };
}

struct NoiseChannel
{
    std::array<float, 7> pink {};
    float brown = 0.0f;
    float lowPass = 0.0f;
    float colourLowPass = 0.0f;
    float crackle = 0.0f;
};

struct NoiseState
{
    float sampleRate = 48000.0f;
    StepLevel level;
    std::array<NoiseChannel, 2> channels {};
    juce::Random random { 1 };
};

// Stores the sample rate, seeds the generator (with the voice id, so a voice's noise repeats after
// every prepare) and resets.
void prepare (NoiseState& state, float sampleRate, int seed);

// Clears the filter states and crackles and the level ramp, as for a voice starting from silence.
void reset (NoiseState& state);

// Adds n samples of noise of the type (a value outside the list plays white noise), tilted by
// colour (-1 darker .. 1 brighter), ramping from the previous step's level to level across the
// step and panning with constant power.
void renderNoise (NoiseState& state, float* left, float* right, int n, int32_t type, float level, float pan,
                  float colour, StepSpan span = {});
