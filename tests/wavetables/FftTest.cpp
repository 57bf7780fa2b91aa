/*
 * Tests the complex and real FFTs against the textbook transform. Inputs come from seeded random
 * generators, so every run sees the same numbers. The forward and inverse complex transforms must
 * match the unscaled defining sum, with exponent signs −1 and +1. The real transforms must agree
 * with the complex ones on half spectra of size/2 + 1 bins.
 */
#include "wavetables/Fft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{
constexpr double pi = 3.14159265358979323846;

// O(n²) reference; reducing k·m modulo n keeps the angle below 2π, so the large products do not
// lose precision in the polar phase.
std::vector<Complex> naiveDft (const std::vector<Complex>& input, double sign)
{
    const size_t n = input.size();
    std::vector<Complex> output (n);
    for (size_t k = 0; k < n; ++k)
        for (size_t m = 0; m < n; ++m)
            output[k] += input[m] * std::polar (1.0, sign * 2.0 * pi * (double) ((k * m) % n) / (double) n);
    return output;
}

std::vector<double> randomSignal (size_t size, unsigned seed)
{
    std::mt19937 generator (seed);
    std::uniform_real_distribution<double> uniform (-1.0, 1.0);
    std::vector<double> values (size);
    for (auto& value : values)
        value = uniform (generator);
    return values;
}

// Compares only as many elements as the shorter vector holds, which lets the full complex spectrum
// be compared after it is cut to the half spectrum's length.
double largestDifference (const std::vector<Complex>& a, const std::vector<Complex>& b)
{
    double largest = 0.0;
    for (size_t i = 0; i < std::min (a.size(), b.size()); ++i)
        largest = std::max (largest, std::abs (a[i] - b[i]));
    return largest;
}
} // namespace

TEST (WavetableFft, BothDirectionsMatchTheDefiningSumWithoutScaling)
{
    for (int size : { 2, 4, 8, 64, 512, 1024 })
    {
        SCOPED_TRACE (size);
        const auto re = randomSignal ((size_t) size, 1), im = randomSignal ((size_t) size, 2);
        std::vector<Complex> input ((size_t) size);
        for (size_t i = 0; i < input.size(); ++i)
            input[i] = { re[i], im[i] };

        auto forward = input;
        forwardFft (forward.data(), size);
        EXPECT_LT (largestDifference (forward, naiveDft (input, -1.0)), 1e-9);

        auto inverse = input;
        inverseFft (inverse.data(), size);
        EXPECT_LT (largestDifference (inverse, naiveDft (input, 1.0)), 1e-9);
    }
}

TEST (WavetableFft, LargestSizeResolvesATonePerfectly)
{
    constexpr int size = maxFftSize;
    for (int tone : { 1, 777, 4095, 4096, 8191 })
    {
        SCOPED_TRACE (tone);
        std::vector<Complex> data ((size_t) size);
        for (int m = 0; m < size; ++m)
            data[(size_t) m] = std::polar (1.0, 2.0 * pi * (double) ((long) tone * m % size) / size);
        forwardFft (data.data(), size);
        for (int k = 0; k < size; ++k)
            ASSERT_NEAR (std::abs (data[(size_t) k]), k == tone ? size : 0.0, 1e-7) << "bin " << k;
    }
}

TEST (WavetableFft, RealTransformsEqualTheComplexOnes)
{
    for (int size : { 4, 8, 16, 2048, 8192 })
    {
        SCOPED_TRACE (size);
        const auto samples = randomSignal ((size_t) size, 3);

        // The real samples become complex values with zero imaginary parts, giving the reference
        // spectrum for the real forward transform.
        std::vector<Complex> complexSpectrum (samples.begin(), samples.end());
        forwardFft (complexSpectrum.data(), size);
        std::vector<Complex> halfSpectrum ((size_t) size / 2 + 1);
        realForwardFft (samples.data(), halfSpectrum.data(), size);
        complexSpectrum.resize (halfSpectrum.size());
        EXPECT_LT (largestDifference (halfSpectrum, complexSpectrum), 1e-9);

        // A Hermitian spectrum with every bin in use, DC and Nyquist real.
        const auto re = randomSignal ((size_t) size / 2 + 1, 4), im = randomSignal ((size_t) size / 2 + 1, 5);
        std::vector<Complex> bins ((size_t) size / 2 + 1), full ((size_t) size);
        for (int k = 0; k <= size / 2; ++k)
        {
            // DC and Nyquist must be real for the spectrum to stay Hermitian, and (size − k) %
            // size maps bin 0 onto itself, so no write lands out of range.
            const bool realOnly = k == 0 || k == size / 2;
            bins[(size_t) k] = { re[(size_t) k], realOnly ? 0.0 : im[(size_t) k] };
            full[(size_t) k] = bins[(size_t) k];
            full[(size_t) ((size - k) % size)] = std::conj (bins[(size_t) k]);
        }
        inverseFft (full.data(), size);
        std::vector<double> output ((size_t) size);
        realInverseFft (bins.data(), output.data(), size);
        for (int m = 0; m < size; ++m)
        {
            // A Hermitian spectrum must invert to a real signal, and realInverseFft must give the
            // same unscaled samples.
            ASSERT_NEAR (full[(size_t) m].imag(), 0.0, 1e-9);
            ASSERT_NEAR (output[(size_t) m], full[(size_t) m].real(), 1e-9) << "sample " << m;
        }
    }
}
