#pragma once

namespace dsp
{
namespace BiquadType
{
enum : int { lowPass = 0, highPass, bandPass, notch, peak, lowShelf, highShelf };
}

struct BiquadCoefficients
{
    float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
};

// Audio EQ Cookbook designs; the frequency is kept within 10 Hz..0.49 of the sample rate and Q
// at 0.1 or more. An unknown type passes the signal through.
BiquadCoefficients designBiquad (int type, float frequency, float q, float gainDb, float sampleRate);

// Magnitude of the response at a frequency, for displays and tests.
float biquadMagnitude (const BiquadCoefficients& c, float frequency, float sampleRate);

// Transposed direct form II.
struct Biquad
{
    BiquadCoefficients c;
    float z1 = 0.0f, z2 = 0.0f;

    float process (float x)
    {
        const float y = c.b0 * x + z1;
        z1 = c.b1 * x - c.a1 * y + z2;
        z2 = c.b2 * x - c.a2 * y;
        return y;
    }

    void reset() { z1 = z2 = 0.0f; }
};
} // namespace dsp
