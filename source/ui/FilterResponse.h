#pragma once

#include <complex>

namespace ui
{
// The response the filter display draws for a filter type (the index of the Filter Type choice)
// at cutoff fc (Hz), resonance r (0..1) and frequency f (Hz). It models each type's character
// with simple analogue prototypes rather than running the voice filter, so the picture is cheap
// and steady; unknown types answer 1.
std::complex<double> filterDisplayResponse (int type, double fc, double r, double f);
} // namespace ui
