#pragma once

// Last stage of the output: instant attack, 50 ms exponential release, ceiling 0.99 on the
// sample peak, no look-ahead.
class SafetyLimiter
{
public:
    static constexpr float ceiling = 0.99f;

    void prepare (double sampleRate);
    void process (float* left, float* right, int numSamples);

    float getGain() const { return gain; }
    float getCoefficient() const { return coefficient; }

private:
    float coefficient = 0.001f;
    float gain = 1.0f;
};
