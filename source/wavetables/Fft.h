#pragma once

#include <complex>

using Complex = std::complex<double>;

// In-place radix-2 complex FFT for power-of-two sizes from 2 to maxFftSize. Neither direction
// scales: an inverse of a forward transform returns the input times the size.
constexpr int maxFftSize = 8192;

void forwardFft (Complex* data, int size);
void inverseFft (Complex* data, int size);

// Transforms of real signals (power-of-two sizes from 4 to maxFftSize) through a complex FFT of
// half the size. A spectrum is given by its bins 0 to size / 2, so `bins` holds size / 2 + 1
// values; the bins above are the complex conjugates of those below.
void realForwardFft (const double* samples, Complex* bins, int size);

// Unscaled like inverseFft; the bins are overwritten.
void realInverseFft (Complex* bins, double* samples, int size);
