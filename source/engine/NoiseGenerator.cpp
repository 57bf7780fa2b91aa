/*
 * Generates stereo noise of a chosen type. For each sample, a white value from the shared
 * generator is shaped by typedValue and tilted by colouredValue around a one-pole low-pass. It is
 * then scaled by the step's level ramp and added with constant-power pan weights. Each channel
 * keeps its own filter and crackle state, and the two channels draw from the one generator in
 * turn, left first, so their signals differ and the whole sequence follows from the seed and the
 * order of calls.
 */
#include "NoiseGenerator.h"

#include "VoiceGain.h"

#include <cmath>

namespace
{
// The pan weights are scaled so that a centred noise plays at about unity in each channel.
constexpr float centreCompensation = 1.414f;
constexpr float outputGain = 0.6f;
constexpr float crackleProbability = 0.0009f;
constexpr float crackleDecay = 0.985f;

// Uniform in -1..1, mapped from the generator's 0..1 float.
float whiteValue (juce::Random& random) { return 2.0f * random.nextFloat() - 1.0f; }

// Sums of leaky integrators whose corners are spread so that the sum falls at 3 dB per octave.
float pinkValue (NoiseChannel& c, float w)
{
    auto& p = c.pink;
    p[0] = 0.99886f * p[0] + 0.0555179f * w;
    p[1] = 0.99332f * p[1] + 0.0750759f * w;
    p[2] = 0.969f * p[2] + 0.153852f * w;
    p[3] = 0.8665f * p[3] + 0.3104856f * w;
    p[4] = 0.55f * p[4] + 0.5329522f * w;
    p[5] = -0.7616f * p[5] - 0.016898f * w;
    const float v = 0.11f * (p[0] + p[1] + p[2] + p[3] + p[4] + p[5] + p[6] + 0.5362f * w);
    p[6] = 0.115926f * w;
    return v;
}

float brownStep (NoiseChannel& c, float w)
{
    // A leaky integration of white noise: dividing by 1.02 pulls the sum back towards zero so it
    // stays bounded.
    c.brown = (c.brown + 0.02f * w) / 1.02f;
    return c.brown;
}

float typedValue (NoiseChannel& c, juce::Random& random, int32_t type, float colourCoefficient)
{
    const float w = whiteValue (random);
    switch (type)
    {
        case NoiseType::pink:
            return pinkValue (c, w);
        case NoiseType::brown:
            return 3.5f * brownStep (c, w);
        case NoiseType::crackle:
        {
            // A new crackle replaces whatever is still decaying instead of adding to it, with a
            // random sign and a height of up to 1.2.
            if (random.nextFloat() < crackleProbability)
                c.crackle = 1.2f * whiteValue (random);
            const float v = c.crackle;
            c.crackle *= crackleDecay;
            return v;
        }
        case NoiseType::hiss:
            // The hiss shares the colour filter's 2500 Hz corner.
            c.lowPass += (w - c.lowPass) * colourCoefficient;
            // Subtracting the low-passed value leaves what lies above the corner, a one-pole
            // high-pass.
            return 0.8f * (w - c.lowPass);
        case NoiseType::rumble:
            // A second one-pole low-pass with coefficient 0.01 darkens the brown noise further
            // before it is scaled by 3.
            c.lowPass += (3.5f * brownStep (c, w) - c.lowPass) * 0.01f;
            return 3.0f * c.lowPass;
        default:
            return w;
    }
}

float colouredValue (NoiseChannel& c, float v, float colour, float colourCoefficient)
{
    c.colourLowPass += (v - c.colourLowPass) * colourCoefficient;
    // Tilts around the low-passed value: colour -1 gives v + (lp - v) = lp, the low-pass alone;
    // colour 1 gives 2v - lp, the input plus its high part; colour 0 leaves v.
    const float tilted = colour < 0.0f ? v - (c.colourLowPass - v) * colour : v + (v - c.colourLowPass) * colour;
    return outputGain * tilted;
}
} // namespace

void prepare (NoiseState& state, float sampleRate, int seed)
{
    state.sampleRate = sampleRate;
    state.random.setSeed (seed);
    reset (state);
}

void reset (NoiseState& state)
{
    // With level.started cleared, the next chunk does not ramp from the previous level.
    state.channels.fill (NoiseChannel {});
    state.level.started = false;
}

void renderNoise (NoiseState& state, float* left, float* right, int n, int32_t type, float level, float pan,
                  float colour, StepSpan span)
{
    if (n <= 0)
        return;

    // Computed once per call and read per sample through ramp.at.
    const auto ramp = state.level.next (level, n, span);
    const auto weights = constantPowerPan (pan);
    const float leftGain = weights.left * centreCompensation;
    const float rightGain = weights.right * centreCompensation;
    // One pole at 2500 Hz: 1 - exp(-2 pi 2500 / sample rate).
    const float colourCoefficient = 1.0f - std::exp (-15707.964f / state.sampleRate);

    auto& [leftChannel, rightChannel] = state.channels;
    for (int i = 0; i < n; ++i)
    {
        const float g = ramp.at (i);
        const float l = colouredValue (leftChannel, typedValue (leftChannel, state.random, type, colourCoefficient), colour,
                                       colourCoefficient);
        const float r = colouredValue (rightChannel, typedValue (rightChannel, state.random, type, colourCoefficient),
                                       colour, colourCoefficient);
        left[i] += l * g * leftGain;
        right[i] += r * g * rightGain;
    }
}
