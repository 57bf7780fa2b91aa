#pragma once

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <vector>

// Measures on long spectra (beyond the wavetable FFT's largest size): a struck body's energy
// below a frequency, and where a note's fundamental lies.
namespace spectrum
{
constexpr double pi = 3.14159265358979323846;

inline void transform (std::vector<std::complex<double>>& a)
{
    const size_t n = a.size();
    for (size_t i = 1, j = 0; i < n; ++i)
    {
        size_t bit = n >> 1;
        for (; (j & bit) != 0; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap (a[i], a[j]);
    }
    for (size_t length = 2; length <= n; length <<= 1)
    {
        const std::complex<double> step = std::polar (1.0, -2.0 * pi / (double) length);
        for (size_t i = 0; i < n; i += length)
        {
            std::complex<double> w (1.0);
            for (size_t k = 0; k < length / 2; ++k, w *= step)
            {
                const auto u = a[i + k], v = a[i + k + length / 2] * w;
                a[i + k] = u + v;
                a[i + k + length / 2] = u - v;
            }
        }
    }
}

// Power in bins 0 .. size / 2 of `size` samples from `start` (size a power of two), zero past the
// signal's end, optionally under a Hann window.
inline std::vector<double> power (const std::vector<float>& x, size_t start, size_t size, bool hann)
{
    std::vector<std::complex<double>> bins (size);
    for (size_t i = 0; i < size && start + i < x.size(); ++i)
        bins[i] = x[start + i] * (hann ? 0.5 - 0.5 * std::cos (2.0 * pi * (double) i / (double) size) : 1.0);
    transform (bins);
    std::vector<double> result (size / 2 + 1);
    for (size_t k = 0; k < result.size(); ++k)
        result[k] = std::norm (bins[k]);
    return result;
}

inline size_t powerOfTwoAtLeast (size_t n)
{
    size_t p = 1;
    while (p < n)
        p <<= 1;
    return p;
}

// The share of a whole signal's energy below `hz`, in dB: its spectrum is taken over twice its
// length, so nothing wraps around.
inline double energyBelowDb (const std::vector<float>& x, double rate, double hz)
{
    const size_t size = 2 * powerOfTwoAtLeast (x.size());
    const auto p = power (x, 0, size, false);
    double below = 0.0, total = 0.0;
    for (size_t k = 0; k < p.size(); ++k)
    {
        total += p[k];
        if ((double) k * rate / (double) size < hz)
            below += p[k];
    }
    return 10.0 * std::log10 (std::max (below, 1e-300) / total);
}

// The fundamental's distance from `expectedHz` in cents, over `size` samples from `start` of a
// stereo signal. The partial is the strongest band of +-50 cents centred between 0.3 and 1.5
// times the expected frequency, so one an octave low is found and a missing one is not stood in
// for by the next partial. Its frequency is the power-weighted mean of the bins within 50 cents
// of the band's strongest bin that are at most 6 dB under it: exact for a steady or decaying line
// (the Hann lobe is symmetric) and the mean under vibrato, while the breath or bow noise around
// the line stays out. The channels are measured apart and averaged: a Double body leans left at
// -d cents and right at +d, so the strongest bins of one channel are one body's.
inline double channelFundamentalCents (const std::vector<float>& x, size_t start, size_t size, double rate,
                                       double expectedHz)
{
    const auto p = power (x, start, size, true);
    const double binHz = rate / (double) size;
    const auto binsAround = [&] (double hz, size_t& first, size_t& last)
    {
        first = (size_t) std::ceil (hz * std::pow (2.0, -50.0 / 1200.0) / binHz);
        last = std::min ((size_t) std::floor (hz * std::pow (2.0, 50.0 / 1200.0) / binHz), p.size() - 1);
    };

    double strongestBand = -1.0, bandHz = expectedHz;
    for (double hz = 0.3 * expectedHz; hz < 1.5 * expectedHz; hz *= std::pow (2.0, 5.0 / 1200.0))
    {
        size_t first, last;
        binsAround (hz, first, last);
        double sum = 0.0;
        for (size_t k = first; k <= last; ++k)
            sum += p[k];
        if (sum > strongestBand)
        {
            strongestBand = sum;
            bandHz = hz;
        }
    }
    size_t first, last;
    binsAround (bandHz, first, last);
    size_t peak = first;
    for (size_t k = first; k <= last; ++k)
        if (p[k] > p[peak])
            peak = k;

    binsAround ((double) peak * binHz, first, last);
    double weight = 0.0, moment = 0.0;
    for (size_t k = first; k <= last; ++k)
        if (p[k] >= 0.25 * p[peak])
        {
            weight += p[k];
            moment += p[k] * (double) k;
        }
    return 1200.0 * std::log2 (moment / weight * binHz / expectedHz);
}

inline double fundamentalCents (const std::vector<float>& left, const std::vector<float>& right, size_t start,
                                size_t size, double rate, double expectedHz)
{
    return 0.5 * (channelFundamentalCents (left, start, size, rate, expectedHz)
                  + channelFundamentalCents (right, start, size, rate, expectedHz));
}
} // namespace spectrum
