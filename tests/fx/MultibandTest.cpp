/*
 * Checks the three-band compressor fx::Multiband against analytic fourth-order Linkwitz-Riley band
 * sums. neutralMultiband builds a baseline in which no band compresses or changes gain. Each case
 * copies that baseline and overrides the crossovers, the band gains, or one band's threshold and
 * ratio. It then runs a freshly prepared effect on an impulse or a sine through runMono from the
 * shapingtest support. Magnitudes read from the impulse response, or the RMS change of a tone, are
 * compared in decibels with the expected values.
 */
#include "ShapingTestSupport.h"

#include "fx/Multiband.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace shapingtest;

namespace
{
// Fourth-order Linkwitz-Riley magnitudes from the analogue prototype: with r the warped frequency
// over the corner, the low-pass is 1 / (1 + r^4) and the high-pass r^4 / (1 + r^4). Both are in
// phase at every frequency, so band magnitudes add like plain numbers.
double lowPassMagnitude (double frequency, double corner, double rate)
{
    // At the corner r is 1, so r4 is 1 and the low-pass passes half the amplitude (about -6 dB);
    // near an octave above, r is about 2 and r4 16, giving 1/17.
    const double r4 = std::pow (warpedRatio (frequency, corner, rate), 4.0);
    return 1.0 / (1.0 + r4);
}

double highPassMagnitude (double frequency, double corner, double rate)
{
    // r^4 / (1 + r^4) equals 1 minus the low-pass value, so the two bands of one crossover sum to
    // exactly 1.
    return 1.0 - lowPassMagnitude (frequency, corner, rate);
}

// Settings that make every band's compressor inert: ratio 1 never reduces.
Settings neutralMultiband()
{
    Settings settings;
    settings.set ("mb_on", 1.0f).set ("mb_mix", 1.0f);
    for (const char* id : { "mb_t1", "mb_t2", "mb_t3", "mb_g1", "mb_g2", "mb_g3" })
        settings.set (id, 0.0f);
    for (const char* id : { "mb_r1", "mb_r2", "mb_r3" })
        settings.set (id, 1.0f);
    return settings;
}

double rmsOf (const std::vector<float>& samples, size_t from)
{
    double sum = 0.0;
    for (size_t i = from; i < samples.size(); ++i)
        sum += (double) samples[i] * samples[i];
    // from must be below the length; the mean is taken over the samples from it to the end.
    return std::sqrt (sum / (double) (samples.size() - from));
}
} // namespace

TEST (Multiband, NeutralSettingsGiveAFlatMagnitudeResponse)
{
    struct Case
    {
        double rate;
        float crossover1, crossover2;
    };
    const Case cases[] = { { 48000.0, 150.0f, 2500.0f }, { 44100.0, 40.0f, 500.0f }, { 96000.0, 500.0f, 8000.0f },
                           { 192000.0, 40.0f, 8000.0f }, { 22050.0, 300.0f, 500.0f } };
    for (const auto& c : cases)
    {
        fx::Multiband multiband;
        multiband.prepare (c.rate);
        auto settings = neutralMultiband();
        settings.set ("mb_xo1", c.crossover1).set ("mb_xo2", c.crossover2);
        // A 2^17-sample impulse run in blocks of 512. With every gain at 0 dB, the low band plus
        // the split upper bands sum to 1 at every frequency, so each reading must stay within 0.1
        // dB of flat.
        const auto response = runMono (multiband, settings, impulse (1 << 17), 512);
        for (const double f : logSpacedFrequencies (20.0, 0.45 * c.rate, 60))
            EXPECT_NEAR (toDb (magnitudeAt (response, f, c.rate)), 0.0, 0.1) << c.rate << " Hz, crossovers " << c.crossover1 << "/" << c.crossover2 << ", at " << f;
    }
}

TEST (Multiband, BandGainsFollowTheLinkwitzRileyBands)
{
    struct Case
    {
        double rate;
        float crossover1, crossover2, lowDb, midDb, highDb;
    };
    const Case cases[] = {
        { 48000.0, 150.0f, 2500.0f, 6.0f, 0.0f, 0.0f },  { 48000.0, 150.0f, 2500.0f, 0.0f, -12.0f, 0.0f },
        { 48000.0, 150.0f, 2500.0f, 0.0f, 0.0f, 9.0f },  { 44100.0, 40.0f, 8000.0f, -12.0f, 12.0f, -6.0f },
        // The second crossover is held at 1.5 times the first: 750 Hz here, not 500.
        { 48000.0, 500.0f, 500.0f, 0.0f, 0.0f, -12.0f }, { 96000.0, 400.0f, 550.0f, 12.0f, -12.0f, 3.0f },
    };
    for (const auto& c : cases)
    {
        fx::Multiband multiband;
        multiband.prepare (c.rate);
        auto settings = neutralMultiband();
        settings.set ("mb_xo1", c.crossover1).set ("mb_xo2", c.crossover2);
        settings.set ("mb_g1", c.lowDb).set ("mb_g2", c.midDb).set ("mb_g3", c.highDb);
        const auto response = runMono (multiband, settings, impulse (1 << 16), 512);

        // Applies the same floor the effect keeps for the second crossover: 500/500 becomes
        // 500/750, and 400/550 becomes 400/600.
        const double f1 = c.crossover1, f2 = std::max (c.crossover2, 1.5f * c.crossover1);
        const double g1 = std::pow (10.0, c.lowDb / 20.0), g2 = std::pow (10.0, c.midDb / 20.0), g3 = std::pow (10.0, c.highDb / 20.0);
        for (const double f : logSpacedFrequencies (20.0, 0.45 * c.rate, 50))
        {
            // The low band is the low-pass at f1; the rest is the high-pass at f1 split again at
            // f2, each part scaled by its linear gain. Example: 12 dB gives g = 3.98, and far
            // below f1 the sum tends to g1 alone.
            const double expected = g1 * lowPassMagnitude (f, f1, c.rate)
                                    + highPassMagnitude (f, f1, c.rate) * (g2 * lowPassMagnitude (f, f2, c.rate) + g3 * highPassMagnitude (f, f2, c.rate));
            EXPECT_NEAR (toDb (magnitudeAt (response, f, c.rate)), toDb (expected), 0.05)
                << "crossovers " << c.crossover1 << "/" << c.crossover2 << " gains " << c.lowDb << "/" << c.midDb << "/" << c.highDb << " at " << f;
        }
    }
}

TEST (Multiband, EachBandIsCompressedOnlyByItsOwnSettings)
{
    constexpr double rate = 48000.0;
    // One test tone well inside each band of the 150 Hz / 2500 Hz split.
    const double tones[] = { 50.0, 700.0, 9000.0 };
    const char* thresholds[] = { "mb_t1", "mb_t2", "mb_t3" };
    const char* ratios[] = { "mb_r1", "mb_r2", "mb_r3" };

    for (int band = 0; band < 3; ++band)
    {
        auto settings = neutralMultiband();
        settings.set ("mb_xo1", 150.0f).set ("mb_xo2", 2500.0f).set ("mb_attack", 1.0f).set ("mb_release", 500.0f);
        // Only this band gets the -36 threshold and ratio 20; the other two keep ratio 1 and must
        // pass their tones unchanged.
        settings.set (thresholds[band], -36.0f).set (ratios[band], 20.0f);

        for (int toneBand = 0; toneBand < 3; ++toneBand)
        {
            fx::Multiband multiband;
            multiband.prepare (rate);
            const auto output = runMono (multiband, settings, sine (24000, tones[toneBand], rate, 0.5f), 256);
            // The last 9600 samples hold whole periods of every tone.
            const double changeDb = toDb (rmsOf (output, 24000 - 9600) * std::sqrt (2.0) / 0.5);
            // A 0.5-amplitude sine has RMS 0.5/√2, so changeDb is the output level relative to the
            // input, with 0 dB meaning untouched. The 0.2 s window holds 10, 140 and 1800 periods
            // of the three tones at 48 kHz. The compressed band must drop by more than 20 dB; the
            // others must stay within 0.2 dB.
            if (toneBand == band)
                EXPECT_LT (changeDb, -20.0) << "band " << band + 1 << " tone " << tones[toneBand];
            else
                EXPECT_NEAR (changeDb, 0.0, 0.2) << "band " << band + 1 << " tone " << tones[toneBand];
        }
    }
}
