/*
 * Checks the three-band equaliser and the single filter effect against analogue second-order
 * prototypes. Each test sets an effect up through Settings and drives it with seeded noise or an
 * impulse. It then compares the output sample for sample, or compares its magnitude at chosen
 * frequencies with prototypeMagnitude evaluated at warpedRatio. The Eq is checked as a low shelf,
 * a peak and a high shelf in series, the shelves at Q 1/√2. FilterFx is checked for each
 * enumerated type, with Q derived from its resonance setting.
 */
#include "ShapingTestSupport.h"

#include "fx/Eq.h"
#include "fx/FilterFx.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>
#include <vector>

using namespace shapingtest;

namespace
{
// Each value is cast to float and sent as ff_type, so the effect must number its filter types in
// this order.
enum Type { lowPass, highPass, bandPass, notch, peak, lowShelf, highShelf };

// The analogue second-order prototypes of the Audio EQ Cookbook, normalised to their corner
// frequency. A cookbook biquad at corner f0 answers at f exactly as its prototype does at
// s = j · warpedRatio (f, f0).
double prototypeMagnitude (int type, double ratio, double q, double gainDb)
{
    const std::complex<double> s (0.0, ratio);
    const std::complex<double> s2 = s * s;
    // A is the square root of the linear gain: 12 dB gives A ≈ 1.995, and a peak's centre gain is
    // then A² ≈ 3.98, which is 12 dB again.
    const double A = std::pow (10.0, gainDb / 40.0);
    // With shelfQ this is √(2A), the cookbook's shelf slope term.
    const double shelfTerm = std::sqrt (A) / q;
    switch (type)
    {
        case lowPass: return std::abs (1.0 / (s2 + s / q + 1.0));
        case highPass: return std::abs (s2 / (s2 + s / q + 1.0));
        case bandPass: return std::abs ((s / q) / (s2 + s / q + 1.0));
        case notch: return std::abs ((s2 + 1.0) / (s2 + s / q + 1.0));
        case peak: return std::abs ((s2 + s * (A / q) + 1.0) / (s2 + s / (A * q) + 1.0));
        // At ratio 0 this gives A·A = A², the full gain. As the ratio grows it tends to A·1/A = 1,
        // which is 0 dB. At ratio 1 the magnitude is A·|(A−1)+j·shelfTerm| / |(1−A)+j·shelfTerm| =
        // A, half the gain in dB.
        case lowShelf: return std::abs (A * (s2 + s * shelfTerm + A) / (A * s2 + s * shelfTerm + 1.0));
        case highShelf: return std::abs (A * (A * s2 + s * shelfTerm + 1.0) / (s2 + s * shelfTerm + A));
        // Unity response, reached only by type numbers outside the enum.
        default: return 1.0;
    }
}

constexpr double shelfQ = 0.7071067811865476;
} // namespace

TEST (Eq, AllGainsAtZeroDbAreBitTransparent)
{
    struct Case
    {
        double rate;
        float low, mid, q, high;
    };
    // Corners above Nyquist (15000 Hz at 22050) and a high corner below the mid one show that 0 dB
    // gains pass the input unchanged whatever the frequencies.
    const Case cases[] = { { 48000.0, 100.0f, 1000.0f, 1.0f, 6000.0f }, { 44100.0, 20.0f, 100.0f, 0.2f, 20000.0f },
                           { 192000.0, 500.0f, 10000.0f, 8.0f, 1000.0f }, { 22050.0, 37.0f, 4321.0f, 3.3f, 15000.0f } };
    for (const auto& c : cases)
    {
        fx::Eq eq;
        eq.prepare (c.rate);
        Settings settings;
        settings.set ("eq_on", 1.0f).set ("eq_lo_freq", c.low).set ("eq_mid_freq", c.mid).set ("eq_mid_q", c.q).set ("eq_hi_freq", c.high);
        settings.set ("eq_lo_gain", 0.0f).set ("eq_mid_gain", 0.0f).set ("eq_hi_gain", 0.0f);
        // The fixed seed gives every case the same noise. The one generator fills left and then
        // right, so the two channels differ.
        std::mt19937 random (1);
        const Stereo input { noise (4096, random), noise (4096, random) };
        const auto output = run (eq, settings, input, 100);
        // EXPECT_EQ on the whole vectors demands exact equality, not closeness.
        EXPECT_EQ (output.left, input.left) << c.rate;
        EXPECT_EQ (output.right, input.right) << c.rate;
    }
}

TEST (Eq, ResponseIsTheProductOfItsThreeBands)
{
    struct Case
    {
        double rate;
        float low, lowDb, mid, midDb, q, high, highDb;
    };
    const Case cases[] = {
        { 48000.0, 100.0f, 12.0f, 1000.0f, 0.0f, 1.0f, 6000.0f, 0.0f },   // low shelf alone
        { 48000.0, 100.0f, 0.0f, 1000.0f, -18.0f, 4.0f, 6000.0f, 0.0f },  // peak alone
        { 48000.0, 100.0f, 0.0f, 1000.0f, 0.0f, 1.0f, 6000.0f, 9.0f },    // high shelf alone
        { 44100.0, 250.0f, -18.0f, 2000.0f, 18.0f, 0.2f, 12000.0f, -6.0f },
        { 96000.0, 40.0f, 6.0f, 300.0f, -9.0f, 8.0f, 3000.0f, 18.0f },
    };
    for (const auto& c : cases)
    {
        fx::Eq eq;
        eq.prepare (c.rate);
        Settings settings;
        settings.set ("eq_on", 1.0f).set ("eq_lo_freq", c.low).set ("eq_lo_gain", c.lowDb).set ("eq_mid_freq", c.mid);
        settings.set ("eq_mid_gain", c.midDb).set ("eq_mid_q", c.q).set ("eq_hi_freq", c.high).set ("eq_hi_gain", c.highDb);
        // The impulse response stands in for the transfer function, and its magnitude at each f is
        // compared with the product of the three prototypes.
        const auto response = runMono (eq, settings, impulse (1 << 16), 512);

        auto frequencies = logSpacedFrequencies (10.0, 0.48 * c.rate, 40);
        // Adds DC, the three corners and Nyquist, which the log grid, ending at 0.48 of the rate,
        // would not hit.
        frequencies.insert (frequencies.end(), { 0.0, (double) c.low, (double) c.mid, (double) c.high, 0.5 * c.rate });
        for (const double f : frequencies)
        {
            // The bands run in series, so their magnitudes multiply; in dB their gains add.
            const double expected = prototypeMagnitude (lowShelf, warpedRatio (f, c.low, c.rate), shelfQ, c.lowDb)
                                    * prototypeMagnitude (peak, warpedRatio (f, c.mid, c.rate), c.q, c.midDb)
                                    * prototypeMagnitude (highShelf, warpedRatio (f, c.high, c.rate), shelfQ, c.highDb);
            // Single-precision coefficients put low corners at high rates a few hundredths of a dB off.
            EXPECT_NEAR (toDb (magnitudeAt (response, f, c.rate)), toDb (expected), 0.05) << "case at " << c.rate << " Hz, f = " << f;
        }
    }
}

TEST (Eq, ShelvesReachHalfTheirGainAtTheCornerAndAllOfItAtTheEnds)
{
    constexpr double rate = 48000.0;
    struct Case
    {
        const char* gainId;
        float gainDb;
        double atDc, atCorner, atNyquist;
    };
    // Each shelf expects its full gain at its own end, half of it at the corner and 0 dB at the
    // far end. The peak expects its full gain at the corner and 0 dB at both ends.
    const Case cases[] = {
        { "eq_lo_gain", 12.0f, 12.0, 6.0, 0.0 }, { "eq_lo_gain", -18.0f, -18.0, -9.0, 0.0 },
        { "eq_hi_gain", 12.0f, 0.0, 6.0, 12.0 }, { "eq_hi_gain", -6.0f, 0.0, -3.0, -6.0 },
        { "eq_mid_gain", 12.0f, 0.0, 12.0, 0.0 },
    };
    for (const auto& c : cases)
    {
        fx::Eq eq;
        eq.prepare (rate);
        Settings settings;
        settings.set ("eq_on", 1.0f).set ("eq_lo_gain", 0.0f).set ("eq_mid_gain", 0.0f).set ("eq_hi_gain", 0.0f).set (c.gainId, c.gainDb);
        settings.set ("eq_lo_freq", 200.0f).set ("eq_mid_freq", 1000.0f).set ("eq_hi_freq", 5000.0f);
        // gainId[3] is the letter after "eq_": 'l' picks the low corner, 'm' the mid, anything
        // else the high one.
        const double corner = c.gainId[3] == 'l' ? 200.0 : (c.gainId[3] == 'm' ? 1000.0 : 5000.0);
        const auto response = runMono (eq, settings, impulse (1 << 15), 512);
        EXPECT_NEAR (toDb (magnitudeAt (response, 0.0, rate)), c.atDc, 0.01) << c.gainId << " " << c.gainDb;
        EXPECT_NEAR (toDb (magnitudeAt (response, corner, rate)), c.atCorner, 0.01) << c.gainId << " " << c.gainDb;
        EXPECT_NEAR (toDb (magnitudeAt (response, 0.5 * rate, rate)), c.atNyquist, 0.01) << c.gainId << " " << c.gainDb;
    }
}

TEST (FilterFx, ResponseMatchesTheCookbookPrototypeOfEachType)
{
    struct Case
    {
        double rate;
        int type;
        float cutoff, resonance, gainDb;
        double designedCorner;
    };
    const Case cases[] = {
        { 48000.0, lowPass, 1000.0f, 0.0f, 0.0f, 1000.0 },    { 48000.0, lowPass, 8000.0f, 1.0f, 0.0f, 8000.0 },
        { 44100.0, highPass, 300.0f, 0.5f, 0.0f, 300.0 },     { 96000.0, bandPass, 2000.0f, 0.2f, 0.0f, 2000.0 },
        { 48000.0, notch, 500.0f, 0.7f, 0.0f, 500.0 },        { 48000.0, peak, 3000.0f, 0.4f, -12.0f, 3000.0 },
        { 192000.0, lowShelf, 150.0f, 0.0f, 18.0f, 150.0 },   { 48000.0, highShelf, 4000.0f, 0.3f, -18.0f, 4000.0 },
        // Gain only shapes the peak and the shelves.
        { 48000.0, lowPass, 2000.0f, 0.3f, 18.0f, 2000.0 },   { 48000.0, notch, 2000.0f, 0.3f, -18.0f, 2000.0 },
        // A cutoff above 0.49 of the sample rate is designed at 0.49 of it.
        { 32000.0, lowPass, 20000.0f, 0.0f, 0.0f, 15680.0 },
    };
    for (const auto& c : cases)
    {
        fx::FilterFx filter;
        filter.prepare (c.rate);
        Settings settings;
        settings.set ("ff_on", 1.0f).set ("ff_mix", 1.0f).set ("ff_type", (float) c.type).set ("ff_cutoff", c.cutoff);
        settings.set ("ff_res", c.resonance).set ("ff_gain", c.gainDb);
        const auto response = runMono (filter, settings, impulse (1 << 16), 512);

        // Resonance maps to Q quadratically: 0 gives 0.5, 0.5 gives 14·0.25 + 0.5 = 4, and 1 gives
        // 14.5.
        const double q = 14.0 * c.resonance * c.resonance + 0.5;
        auto frequencies = logSpacedFrequencies (20.0, 0.48 * c.rate, 40);
        frequencies.push_back (c.designedCorner);
        for (const double f : frequencies)
        {
            const double expected = prototypeMagnitude (c.type, warpedRatio (f, c.designedCorner, c.rate), q, c.gainDb);
            // Within 0.02 dB, or within -66 dB of full scale where single-precision coefficients
            // limit the depth of a notch or stop band.
            const double tolerance = std::max (expected * (std::pow (10.0, 0.02 / 20.0) - 1.0), 5e-4);
            EXPECT_NEAR (magnitudeAt (response, f, c.rate), expected, tolerance) << "type " << c.type << " at " << f;
        }
    }
}

TEST (FilterFx, BandPeaksAtZeroDbAtTheCutoffAndNarrowsWithResonance)
{
    constexpr double rate = 48000.0;
    constexpr float cutoff = 1500.0f;
    // Starting at 1.0 only asks the first resonance to stay below unity. After that, each higher
    // resonance must give strictly less at twice the cutoff, which means a narrower band.
    double previousAtTwiceCutoff = 1.0;
    for (const float resonance : { 0.0f, 0.3f, 0.6f, 1.0f })
    {
        fx::FilterFx filter;
        filter.prepare (rate);
        Settings settings;
        settings.set ("ff_on", 1.0f).set ("ff_mix", 1.0f).set ("ff_type", (float) bandPass).set ("ff_cutoff", cutoff).set ("ff_res", resonance);
        const auto response = runMono (filter, settings, impulse (1 << 15), 512);
        // The band-pass prototype at ratio 1 is (j/q)/(−1 + j/q + 1) = 1, so 0 dB at the cutoff
        // for every Q.
        EXPECT_NEAR (toDb (magnitudeAt (response, cutoff, rate)), 0.0, 0.01) << resonance;
        // An octave up the prototype gives (2/q)/|−3 + 2j/q|, which falls as q rises from 0.5 to
        // 14.5.
        const double atTwiceCutoff = magnitudeAt (response, 2.0 * cutoff, rate);
        EXPECT_LT (atTwiceCutoff, previousAtTwiceCutoff) << resonance;
        previousAtTwiceCutoff = atTwiceCutoff;
    }
}
