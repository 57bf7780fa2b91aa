#pragma once

#include "fx/Effect.h"
#include "params/ParamSpec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <random>
#include <vector>

// Helpers shared by the tests of the shaping, dynamics and filter effects.
namespace shapingtest
{
constexpr double pi = 3.141592653589793;

// A block of parameter values at the table defaults, with settings changed by id.
struct Settings
{
    std::array<float, numParams> values = paramDefaults();

    Settings& set (const char* id, float value)
    {
        const int row = paramIndexOf (id);
        EXPECT_GE (row, 0) << id;
        if (row >= 0)
            values[(size_t) row] = value;
        return *this;
    }

    fx::EffectContext context() const { return { values.data(), 120.0 }; }
};

struct Stereo
{
    std::vector<float> left, right;
};

// Runs the effect over both channels in blocks of blockSize and returns the result.
inline Stereo run (fx::Effect& effect, const Settings& settings, Stereo signal, int blockSize = 64)
{
    const auto context = settings.context();
    const int length = (int) signal.left.size();
    for (int start = 0; start < length; start += blockSize)
    {
        const int n = std::min (blockSize, length - start);
        effect.process (signal.left.data() + start, signal.right.data() + start, n, context);
    }
    return signal;
}

// The same signal on both channels; returns the left output.
inline std::vector<float> runMono (fx::Effect& effect, const Settings& settings, const std::vector<float>& input, int blockSize = 64)
{
    return run (effect, settings, { input, input }, blockSize).left;
}

inline std::vector<float> sine (int length, double frequency, double sampleRate, float amplitude, float offset = 0.0f)
{
    std::vector<float> samples ((size_t) length);
    for (int n = 0; n < length; ++n)
        samples[(size_t) n] = offset + amplitude * (float) std::sin (2.0 * pi * frequency * n / sampleRate);
    return samples;
}

inline std::vector<float> noise (int length, std::mt19937& random, float amplitude = 1.0f)
{
    std::uniform_real_distribution<float> uniform (-amplitude, amplitude);
    std::vector<float> samples ((size_t) length);
    for (auto& x : samples)
        x = uniform (random);
    return samples;
}

inline std::vector<float> impulse (int length)
{
    std::vector<float> samples ((size_t) length, 0.0f);
    samples[0] = 1.0f;
    return samples;
}

// Magnitude of the discrete-time Fourier transform of a decayed impulse response at a frequency.
inline double magnitudeAt (const std::vector<float>& response, double frequency, double sampleRate)
{
    const std::complex<double> step = std::polar (1.0, -2.0 * pi * frequency / sampleRate);
    std::complex<double> rotation = 1.0, sum = 0.0;
    for (const float h : response)
    {
        sum += (double) h * rotation;
        rotation *= step;
    }
    return std::abs (sum);
}

inline std::vector<double> logSpacedFrequencies (double from, double to, int count)
{
    std::vector<double> frequencies;
    for (int i = 0; i < count; ++i)
        frequencies.push_back (from * std::pow (to / from, i / (count - 1.0)));
    return frequencies;
}

inline double toDb (double magnitude)
{
    return 20.0 * std::log10 (magnitude);
}

// Bilinear-transform frequency warping: the analogue prototype's frequency, relative to a corner,
// that a digital design reaches at frequency f.
inline double warpedRatio (double frequency, double corner, double sampleRate)
{
    return std::tan (pi * frequency / sampleRate) / std::tan (pi * corner / sampleRate);
}

inline float peakOf (const std::vector<float>& samples, size_t from = 0)
{
    float peak = 0.0f;
    for (size_t i = from; i < samples.size(); ++i)
        peak = std::max (peak, std::abs (samples[i]));
    return peak;
}
} // namespace shapingtest
