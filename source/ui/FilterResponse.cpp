/*
 * Computes complex responses for the filter display from closed-form prototypes.
 * filterDisplayResponse normalises frequency to the cutoff, builds two-pole denominators whose Q
 * grows with resonance, and picks a formula by type. The comb, phaser and formant shapes are
 * delegated to helpers.
 */
#include "ui/FilterResponse.h"

#include <algorithm>
#include <cmath>

namespace ui
{
namespace
{
using Complex = std::complex<double>;
constexpr double pi = 3.14159265358979323846;
constexpr Complex j { 0.0, 1.0 };

// Formants of the vowels the Formant type morphs through, in Hz.
constexpr double vowelFormants[5][3] = {
    { 730, 1090, 2440 }, { 530, 1840, 2480 }, { 270, 2290, 3010 }, { 570, 840, 2410 }, { 300, 870, 2240 },
};

Complex comb (double g, double theta)
{
    // With g 0.96 the peak is 0.568 / 0.04 ≈ 14 instead of 25, so the 0.45 |g| trim keeps resonant
    // combs in range.
    return (1.0 - 0.45 * std::abs (g)) / (1.0 - g * std::exp (-j * theta));
}

Complex phaser (double fc, double r, double f)
{
    // This is the allpass coefficient at a 48 kHz rate: fc 12 kHz gives tan (π/4) = 1, so a = 0.
    const double t = std::tan (pi * std::clamp (fc, 16.0, 20000.0) / 48000.0);
    const double a = (t - 1.0) / (t + 1.0);
    const Complex z = std::exp (-j * (2.0 * pi * f / 48000.0));
    const Complex p = std::pow ((z + a) / (1.0 + a * z), 6);
    // Six allpass stages run with 0.9 r feedback and are mixed half and half with the dry signal.
    return 0.5 * (1.0 + p / (1.0 - 0.9 * r * z * p));
}

Complex formant (double fc, double r, double f)
{
    // The cutoff on the 20 Hz..20 kHz log axis becomes 0..4 across the vowels. 632 Hz gives v 2,
    // exactly the third row; 20 kHz gives i 3 and u 1, the last row.
    const double v = 4.0 * std::clamp (std::log (std::max (fc, 20.0) / 20.0) / std::log (1000.0), 0.0, 1.0);
    const int i = std::min ((int) v, 3);
    const double u = v - i;
    const double gains[] = { 1.0, 0.7, 0.4 };
    Complex sum = 0.0;
    for (int k = 0; k < 3; ++k)
    {
        const double centre = vowelFormants[i][k] + (vowelFormants[i + 1][k] - vowelFormants[i][k]) * u;
        // Q runs from 3 at r 0 to 21 at r 1, scaled by 1, 1.3 and 1.6 for the higher formants.
        const double q = (1.0 + 0.3 * k) * (18.0 * r + 3.0);
        const double wk = f / centre;
        sum += gains[k] * (j * wk / q) / (1.0 - wk * wk + j * wk / q);
    }
    return 1.2 * sum;
}
} // namespace

std::complex<double> filterDisplayResponse (int type, double fc, double r, double f)
{
    const double w = f / std::max (fc, 1.0);
    const Complex s = j * w;
    // The four-pole Q rises less because its section is squared.
    const double q2 = 24.0 * r * r + 0.55, q4 = 9.0 * r * r + 0.6;
    const Complex d2 = 1.0 - w * w + j * w / q2;
    const Complex d4 = 1.0 - w * w + j * w / q4;
    const double theta = 2.0 * pi * f / std::max (fc, 16.0);

    switch (type)
    {
        case 0:  return 1.0 / (std::pow (1.0 + s, 4) + 3.95 * r);
        case 1:  return (1.0 + 0.6 * r) / (std::pow (1.0 + s, 2) * (1.0 + 3.95 * r / std::pow (1.0 + s, 4)));
        case 2:  return 1.0 / d2;
        case 3:  return std::pow (1.0 / d4, 2);
        case 4:  return -w * w / d2;
        case 5:  return std::pow (-w * w / d4, 2);
        case 6:  return (j * w / q2) / d2;
        case 7:  return std::pow ((j * w / q4) / d4, 2);
        case 8:  return (1.0 - w * w) / d2;
        case 9:  return (1.0 + w * w) / d2;
        case 10: return comb (0.96 * r, theta);
        case 11: return comb (-0.96 * r, theta);
        case 12:
        {
            const Complex delay = std::exp (-j * theta);
            return 0.5 * (1.0 + delay / (1.0 - 0.96 * r * delay));
        }
        case 13: return phaser (fc, r, f);
        case 14: return formant (fc, r, f);
        default: return 1.0;
    }
}
} // namespace ui
