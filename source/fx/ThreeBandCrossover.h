#pragma once

namespace fx
{
// The crossover runs in double precision: at a 40 Hz crossover and 192 kHz the poles sit so close
// to z = 1 that rounding the coefficients to single precision alone bends the summed bands by 0.2 dB.
struct ButterworthCoefficients
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
};

// Transposed direct form II, as the effects' single-precision biquad.
struct ButterworthSection
{
    ButterworthCoefficients c;
    double z1 = 0.0, z2 = 0.0;

    double process (double x)
    {
        const double y = c.b0 * x + z1;
        z1 = c.b1 * x - c.a1 * y + z2;
        z2 = c.b2 * x - c.a2 * y;
        return y;
    }
};

// Two identical Butterworth sections in series: a fourth-order Linkwitz-Riley filter, whose
// low- and high-pass outputs are in phase at every frequency and add up to an all-pass.
struct LinkwitzRiley
{
    ButterworthSection first, second;

    void setCoefficients (const ButterworthCoefficients& c) { first.c = second.c = c; }
    double process (double x) { return second.process (first.process (x)); }
    void reset();
    void flushInaudibleStates();
};

// The Butterworth low- and high-passes a three-band split needs, designed once per block for both
// channels. The frequencies must already lie within 10 Hz..0.49 of the sample rate.
struct CrossoverDesign
{
    ButterworthCoefficients lowPass1, highPass1, lowPass2, highPass2;
};

CrossoverDesign designCrossover (double frequency1, double frequency2, double sampleRate);

struct BandValues
{
    float low = 0.0f, mid = 0.0f, high = 0.0f;
};

// Splits one channel into low, mid and high bands that sum to an all-pass version of the input:
// the low band passes an all-pass at the second crossover, so its phase matches the other two.
class ThreeBandCrossover
{
public:
    void setDesign (const CrossoverDesign& design);
    void reset();
    void flushInaudibleStates();

    BandValues process (float x)
    {
        const double low = lowSplit.process (x);
        const double rest = highSplit.process (x);
        return { (float) (allPassLow.process (low) + allPassHigh.process (low)), (float) midSplit.process (rest),
                 (float) topSplit.process (rest) };
    }

private:
    LinkwitzRiley lowSplit, highSplit; // first crossover
    LinkwitzRiley midSplit, topSplit;  // second crossover, on what lies above the first
    LinkwitzRiley allPassLow, allPassHigh;
};
} // namespace fx
