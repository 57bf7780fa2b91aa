#pragma once

#include <array>
#include <cstddef>

namespace fx
{
// The crossover runs in double precision: at a 40 Hz crossover and 192 kHz the poles sit so close
// to z = 1 that rounding the coefficients to single precision alone bends the summed bands by 0.2 dB.
struct ButterworthCoefficients
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
};

// A left and a right value, filtered side by side.
using StereoValue = std::array<double, 2>;

// Transposed direct form II, as the effects' single-precision biquad, on both channels.
struct ButterworthSection
{
    ButterworthCoefficients c;
    StereoValue z1 {}, z2 {};

    StereoValue process (const StereoValue& x)
    {
        StereoValue y;
        for (std::size_t channel = 0; channel < 2; ++channel)
        {
            y[channel] = c.b0 * x[channel] + z1[channel];
            z1[channel] = c.b1 * x[channel] - c.a1 * y[channel] + z2[channel];
            z2[channel] = c.b2 * x[channel] - c.a2 * y[channel];
        }
        return y;
    }
};

// Two identical Butterworth sections in series: a fourth-order Linkwitz-Riley filter, whose
// low- and high-pass outputs are in phase at every frequency and add up to an all-pass.
struct LinkwitzRiley
{
    ButterworthSection first, second;

    void setCoefficients (const ButterworthCoefficients& c) { first.c = second.c = c; }
    StereoValue process (const StereoValue& x) { return second.process (first.process (x)); }
    void reset();
    void flushInaudibleStates();
    bool isSilent() const;
};

// The Butterworth low- and high-passes a three-band split needs, designed once per block for both
// channels. The frequencies must already lie within 10 Hz..0.49 of the sample rate.
struct CrossoverDesign
{
    ButterworthCoefficients lowPass1, highPass1, lowPass2, highPass2;
};

CrossoverDesign designCrossover (double frequency1, double frequency2, double sampleRate);

// One channel's share of a sample in each band.
struct BandValues
{
    float low = 0.0f, mid = 0.0f, high = 0.0f;
};

// Splits both channels into low, mid and high bands that sum to an all-pass version of the input:
// the low band passes an all-pass at the second crossover, so its phase matches the other two.
class ThreeBandCrossover
{
public:
    void setDesign (const CrossoverDesign& design);
    void reset();
    void flushInaudibleStates();
    // Whether every filter state is zero, so silent input gives silent bands.
    bool isSilent() const;

    std::array<BandValues, 2> process (float left, float right)
    {
        const StereoValue x { left, right };
        const StereoValue low = lowSplit.process (x);
        const StereoValue rest = highSplit.process (x);
        const StereoValue lowLow = allPassLow.process (low), lowHigh = allPassHigh.process (low);
        const StereoValue mid = midSplit.process (rest), high = topSplit.process (rest);
        return { BandValues { (float) (lowLow[0] + lowHigh[0]), (float) mid[0], (float) high[0] },
                 BandValues { (float) (lowLow[1] + lowHigh[1]), (float) mid[1], (float) high[1] } };
    }

private:
    LinkwitzRiley lowSplit, highSplit; // first crossover
    LinkwitzRiley midSplit, topSplit;  // second crossover, on what lies above the first
    LinkwitzRiley allPassLow, allPassHigh;
};
} // namespace fx
