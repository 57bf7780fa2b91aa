#include "Fft.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cmath>
#include <utility>

namespace
{
constexpr int numTwiddles = maxFftSize / 2;

// e^(-2πi·j/8192) for j = 0..4095; a pass of span e uses every (8192/e)-th entry.
const std::array<Complex, numTwiddles>& twiddles()
{
    static const auto table = []
    {
        std::array<Complex, numTwiddles> entries;
        const double step = -2.0 * juce::MathConstants<double>::pi / maxFftSize;
        for (int j = 0; j < numTwiddles; ++j)
            entries[(size_t) j] = { std::cos (step * j), std::sin (step * j) };
        return entries;
    }();
    return table;
}

// e^(-2πi·k/size), for k below size / 2.
Complex twiddle (int k, int size)
{
    return twiddles()[(size_t) (k * (maxFftSize / size))];
}

// Written out because std::complex multiplication carries a slow path for infinities.
Complex multiply (Complex a, Complex b)
{
    return { a.real() * b.real() - a.imag() * b.imag(), a.real() * b.imag() + a.imag() * b.real() };
}

void bitReverse (Complex* data, int size)
{
    for (int i = 1, j = 0; i < size; ++i)
    {
        int bit = size >> 1;
        for (; (j & bit) != 0; bit >>= 1)
            j ^= bit;
        j |= bit;
        if (i < j)
            std::swap (data[i], data[j]);
    }
}

// The inverse differs only in using the complex conjugate of every twiddle. The butterflies work
// on the real and imaginary parts directly: std::complex arithmetic compiles to slower code here.
template <bool Inverse>
void transform (Complex* data, int size)
{
    bitReverse (data, size);
    const auto& table = twiddles();
    auto* values = reinterpret_cast<double*> (data);

    for (int span = 2; span <= size; span <<= 1)
    {
        const int half = span / 2;
        const int stride = maxFftSize / span;
        for (int start = 0; start < size; start += span)
        {
            double* a = values + 2 * start;
            double* b = values + 2 * (start + half);
            for (int j = 0; j < half; ++j, a += 2, b += 2)
            {
                const Complex& w = table[(size_t) (j * stride)];
                const double wr = w.real();
                const double wi = Inverse ? -w.imag() : w.imag();
                const double productReal = b[0] * wr - b[1] * wi;
                const double productImag = b[0] * wi + b[1] * wr;
                const double ar = a[0], ai = a[1];
                a[0] = ar + productReal;
                a[1] = ai + productImag;
                b[0] = ar - productReal;
                b[1] = ai - productImag;
            }
        }
    }
}
} // namespace

void forwardFft (Complex* data, int size)
{
    transform<false> (data, size);
}

void inverseFft (Complex* data, int size)
{
    transform<true> (data, size);
}

// The even samples go into the real parts and the odd ones into the imaginary parts of a
// half-size transform Z; then X[k] = E[k] + e^(-2πik/size)·O[k] with E and O the spectra of the
// even and odd samples, E[k] = (Z[k] + conj Z[h-k]) / 2 and O[k] = -i·(Z[k] - conj Z[h-k]) / 2.
void realForwardFft (const double* samples, Complex* bins, int size)
{
    const int half = size / 2;
    for (int m = 0; m < half; ++m)
        bins[m] = { samples[2 * m], samples[2 * m + 1] };
    forwardFft (bins, half);

    const Complex z0 = bins[0];
    bins[0] = z0.real() + z0.imag();
    bins[half] = z0.real() - z0.imag();

    for (int k = 1; k <= half / 2; ++k)
    {
        const Complex zk = bins[k], zmk = bins[half - k];
        const Complex even = 0.5 * (zk + std::conj (zmk));
        const Complex difference = zk - std::conj (zmk);
        const Complex odd { 0.5 * difference.imag(), -0.5 * difference.real() };
        const Complex rotated = multiply (twiddle (k, size), odd);
        bins[k] = even + rotated;
        if (k != half - k)
            bins[half - k] = std::conj (even - rotated);
    }
}

// The reverse of the packing above: the half-size inverse of A[k] + i·e^(2πik/size)·B[k], with
// A[k] = X[k] + conj X[h-k] and B[k] = X[k] - conj X[h-k], yields the even samples in its real
// parts and the odd samples in its imaginary parts.
void realInverseFft (Complex* bins, double* samples, int size)
{
    const int half = size / 2;
    {
        const Complex sum = bins[0] + std::conj (bins[half]);
        const Complex difference = bins[0] - std::conj (bins[half]);
        bins[0] = sum + Complex { -difference.imag(), difference.real() };
    }

    for (int k = 1; k <= half / 2; ++k)
    {
        const Complex xk = bins[k], xmk = bins[half - k];
        const Complex sum = xk + std::conj (xmk);
        const Complex rotated = multiply (std::conj (twiddle (k, size)), xk - std::conj (xmk));
        const Complex turned { -rotated.imag(), rotated.real() };
        bins[k] = sum + turned;
        if (k != half - k)
            bins[half - k] = std::conj (sum) + Complex { rotated.imag(), rotated.real() };
    }

    inverseFft (bins, half);
    for (int m = 0; m < half; ++m)
    {
        samples[2 * m] = bins[m].real();
        samples[2 * m + 1] = bins[m].imag();
    }
}
