/*
 * Designs second-order filter coefficients for one of seven responses from a frequency, Q, gain in
 * dB and sample rate, and evaluates the magnitude response of any such set. The design works in
 * double precision, then divides every coefficient by a0, so the stored set has an implied leading
 * denominator of 1 and a1, a2 carry the signs that Biquad::process subtracts.
 */
#include "Biquad.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace dsp
{
BiquadCoefficients designBiquad (int type, float frequency, float q, float gainDb, float sampleRate)
{
    // Keeps the angle below the Nyquist frequency: at 48 kHz a request for 30 kHz becomes 23520
    // Hz.
    const float f = std::clamp (frequency, 10.0f, 0.49f * sampleRate);
    const double w0 = 2.0 * 3.141592653589793 * f / sampleRate;
    const double cosW = std::cos (w0);
    // The floor on Q keeps alpha finite: a Q of 0 would divide by zero.
    const double alpha = std::sin (w0) / (2.0 * std::max (q, 0.1f));
    // A is the square root of the linear gain, so the peak filter reaches A² at its centre: +6 dB
    // gives A ≈ 1.413 and a centre magnitude of about 1.995.
    const double A = std::pow (10.0, gainDb / 40.0);

    double b0, b1, b2, a0, a1, a2;
    switch (type)
    {
        case BiquadType::lowPass:
            b0 = (1.0 - cosW) / 2.0; b1 = 1.0 - cosW; b2 = b0;
            a0 = 1.0 + alpha; a1 = -2.0 * cosW; a2 = 1.0 - alpha;
            break;
        case BiquadType::highPass:
            b0 = (1.0 + cosW) / 2.0; b1 = -(1.0 + cosW); b2 = b0;
            a0 = 1.0 + alpha; a1 = -2.0 * cosW; a2 = 1.0 - alpha;
            break;
        case BiquadType::bandPass:
            b0 = alpha; b1 = 0.0; b2 = -alpha;
            a0 = 1.0 + alpha; a1 = -2.0 * cosW; a2 = 1.0 - alpha;
            break;
        case BiquadType::notch:
            b0 = 1.0; b1 = -2.0 * cosW; b2 = 1.0;
            a0 = 1.0 + alpha; a1 = -2.0 * cosW; a2 = 1.0 - alpha;
            break;
        case BiquadType::peak:
            b0 = 1.0 + alpha * A; b1 = -2.0 * cosW; b2 = 1.0 - alpha * A;
            a0 = 1.0 + alpha / A; a1 = -2.0 * cosW; a2 = 1.0 - alpha / A;
            break;
        case BiquadType::lowShelf:
        {
            const double s = 2.0 * std::sqrt (A) * alpha;
            b0 = A * ((A + 1.0) - (A - 1.0) * cosW + s);
            b1 = 2.0 * A * ((A - 1.0) - (A + 1.0) * cosW);
            b2 = A * ((A + 1.0) - (A - 1.0) * cosW - s);
            a0 = (A + 1.0) + (A - 1.0) * cosW + s;
            a1 = -2.0 * ((A - 1.0) + (A + 1.0) * cosW);
            a2 = (A + 1.0) + (A - 1.0) * cosW - s;
            break;
        }
        case BiquadType::highShelf:
        {
            const double s = 2.0 * std::sqrt (A) * alpha;
            b0 = A * ((A + 1.0) + (A - 1.0) * cosW + s);
            b1 = -2.0 * A * ((A - 1.0) + (A + 1.0) * cosW);
            b2 = A * ((A + 1.0) + (A - 1.0) * cosW - s);
            a0 = (A + 1.0) - (A - 1.0) * cosW + s;
            a1 = 2.0 * ((A - 1.0) - (A + 1.0) * cosW);
            a2 = (A + 1.0) - (A - 1.0) * cosW - s;
            break;
        }
        default:
            // The default-constructed coefficients are b0 = 1 with the rest 0, an identity filter.
            return {};
    }

    return { (float) (b0 / a0), (float) (b1 / a0), (float) (b2 / a0), (float) (a1 / a0), (float) (a2 / a0) };
}

// The frequency is not clamped here, so it may be probed anywhere up to and past Nyquist.
float biquadMagnitude (const BiquadCoefficients& c, float frequency, float sampleRate)
{
    const double w = 2.0 * 3.141592653589793 * frequency / sampleRate;
    const std::complex<double> z1 = std::polar (1.0, -w);
    const std::complex<double> z2 = z1 * z1;
    const auto numerator = (double) c.b0 + (double) c.b1 * z1 + (double) c.b2 * z2;
    // The leading 1 matches the normalisation by a0 in designBiquad.
    const auto denominator = 1.0 + (double) c.a1 * z1 + (double) c.a2 * z2;
    return (float) std::abs (numerator / denominator);
}
} // namespace dsp
