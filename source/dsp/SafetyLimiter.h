#pragma once

// Last stage of the output: instant attack, 50 ms exponential release, ceiling 0.99 on the
// sample peak, no look-ahead.
class SafetyLimiter
{
public:
    static constexpr float ceiling = 0.99f;

    void prepare (double sampleRate);
    void process (float* left, float* right, int numSamples);

    // Stands in for process() on a block of zeros, which it would leave as they are: the gain
    // recovers exactly as it would there, and not at all once it is back at unity.
    void passSilence (int numSamples);

    float getGain() const { return gain; }
    float getCoefficient() const { return coefficient; }

private:
    // The gain after one sample whose peak asks for `target`.
    float nextGain (float target) const;

    float coefficient = 0.001f;
    float gain = 1.0f;
};

// The largest magnitude in a run of samples; NaNs are passed over, as comparisons pass them over.
// Works on the bit patterns, which order like the magnitudes, so the loop vectorises.
float absolutePeak (const float* samples, int numSamples);
