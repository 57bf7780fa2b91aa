/*
 * Designs the Butterworth sections of a three-band split and resets, flushes and checks all six
 * Linkwitz-Riley filters of the crossover as one unit. designCrossover turns two crossover
 * frequencies into four coefficient sets, and setDesign hands them out, reusing the second
 * crossover's low- and high-pass for the all-pass pair. Because of that reuse, the low band gets
 * the same phase shift as the mid and high bands, which are split by those same filters.
 */
#include "ThreeBandCrossover.h"

#include "StateFlush.h"

#include <cmath>
#include <initializer_list>

namespace fx
{
namespace
{
// The cookbook low- or high-pass at Q 1/√2, that is α = sin(w0) / √2.
ButterworthCoefficients butterworth (bool highPass, double frequency, double sampleRate)
{
    // Normalised angular frequency; for example, 1 kHz at 48 kHz gives w0 ≈ 0.1309 rad.
    const double w0 = 2.0 * 3.141592653589793 * frequency / sampleRate;
    const double cosW = std::cos (w0);
    const double alpha = std::sin (w0) / std::sqrt (2.0);
    const double a0 = 1.0 + alpha;
    // The numerators differ only in the sign of cos(w0), and b1 is +2·b0 for the low-pass and
    // −2·b0 for the high-pass, with everything divided by a0.
    const double b0 = (highPass ? 1.0 + cosW : 1.0 - cosW) / 2.0 / a0;
    return { b0, highPass ? -2.0 * b0 : 2.0 * b0, b0, -2.0 * cosW / a0, (1.0 - alpha) / a0 };
}
} // namespace

void LinkwitzRiley::reset()
{
    // Assigning {} zeroes both channels of every state of both sections.
    first.z1 = first.z2 = second.z1 = second.z2 = {};
}

void LinkwitzRiley::flushInaudibleStates()
{
    // Each state is a StereoValue, so both the left and the right value are flushed.
    for (auto* state : { &first.z1, &first.z2, &second.z1, &second.z2 })
        for (double& value : *state)
            flushInaudible (value);
}

bool LinkwitzRiley::isSilent() const
{
    for (const auto* state : { &first.z1, &first.z2, &second.z1, &second.z2 })
        for (const double value : *state)
            if (value != 0.0)
                return false;
    return true;
}

CrossoverDesign designCrossover (double frequency1, double frequency2, double sampleRate)
{
    return { butterworth (false, frequency1, sampleRate), butterworth (true, frequency1, sampleRate),
             butterworth (false, frequency2, sampleRate), butterworth (true, frequency2, sampleRate) };
}

void ThreeBandCrossover::setDesign (const CrossoverDesign& design)
{
    lowSplit.setCoefficients (design.lowPass1);
    highSplit.setCoefficients (design.highPass1);
    midSplit.setCoefficients (design.lowPass2);
    topSplit.setCoefficients (design.highPass2);
    // The low band passes through the same low- and high-pass pair as the second split, so their
    // sum matches the phase that midSplit plus topSplit give the rest.
    allPassLow.setCoefficients (design.lowPass2);
    allPassHigh.setCoefficients (design.highPass2);
}

void ThreeBandCrossover::reset()
{
    for (auto* filter : { &lowSplit, &highSplit, &midSplit, &topSplit, &allPassLow, &allPassHigh })
        filter->reset();
}

void ThreeBandCrossover::flushInaudibleStates()
{
    for (auto* filter : { &lowSplit, &highSplit, &midSplit, &topSplit, &allPassLow, &allPassHigh })
        filter->flushInaudibleStates();
}

bool ThreeBandCrossover::isSilent() const
{
    for (const auto* filter : { &lowSplit, &highSplit, &midSplit, &topSplit, &allPassLow, &allPassHigh })
        if (! filter->isSilent())
            return false;
    return true;
}
} // namespace fx
