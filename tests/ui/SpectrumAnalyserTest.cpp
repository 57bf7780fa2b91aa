#include "ui/SpectrumAnalyser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr int probeBin = 100; // 2343.75 Hz at 48 kHz: a whole number of cycles per 2048 samples

std::vector<float> sineAtBin (int bin, float amplitude)
{
    std::vector<float> samples (ui::SpectrumAnalyser::windowSize);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = amplitude * (float) std::sin (2.0 * M_PI * bin * (double) i / ui::SpectrumAnalyser::windowSize);
    return samples;
}

float decibels (float amplitude) { return 20.0f * std::log10 (amplitude); }
} // namespace

// A sine at a bin's centre reads its own level in dB there; a lower level falls 1.6 dB per frame
// instead of dropping, a higher one shows at once.
TEST (SpectrumAnalyser, BinsRiseAtOnceAndFallByASteadyStep)
{
    ui::SpectrumAnalyser analyser;
    ui::SpectrumView view;
    view.binsDb.fill (-120.0f);

    analyser.analyse (sineAtBin (probeBin, 0.1f).data(), rate, view);
    EXPECT_NEAR (view.binsDb[probeBin], -20.0f, 0.02f);
    EXPECT_LT (view.binsDb[probeBin + 40], -60.0f) << "far from the sine";

    const float first = view.binsDb[probeBin];
    analyser.analyse (sineAtBin (probeBin, std::pow (10.0f, -20.5f / 20.0f)).data(), rate, view);
    EXPECT_NEAR (view.binsDb[probeBin], first - 1.6f, 1e-4f) << "-20 dB falling to -20.5 dB shows -21.6 dB";

    analyser.analyse (sineAtBin (probeBin, 0.2f).data(), rate, view);
    EXPECT_NEAR (view.binsDb[probeBin], decibels (0.2f), 0.02f);
}

// Bands span 70 Hz to 12 kHz in 16 equal ratios; a band's level is ((loudest bin + 66) / 54)^2.
TEST (SpectrumAnalyser, BandsTakeTheLoudestBinOfTheirRange)
{
    ui::SpectrumAnalyser analyser;
    ui::SpectrumView view;
    view.binsDb.fill (-120.0f);
    analyser.analyse (sineAtBin (probeBin, 0.1f).data(), rate, view);

    const double frequency = probeBin * rate / ui::SpectrumAnalyser::windowSize;
    const int band = (int) std::floor (16.0 * std::log (frequency / 70.0) / std::log (12000.0 / 70.0));
    const float level = (view.binsDb[probeBin] + 66.0f) / 54.0f;
    EXPECT_NEAR (view.bands[(size_t) band], level * level, 1e-4f);
    EXPECT_EQ (view.bands[0], 0.0f);
    EXPECT_EQ (view.bands[15], 0.0f);
}

// A processor the host has not prepared reports rate 0 (and a broken host may send anything): the
// analysis still maps its bands, to the lowest usable rate.
TEST (SpectrumAnalyser, AnUnusableRateIsTreatedAsTheLowestUsableOne)
{
    for (const double unusable : { 0.0, -48000.0, std::nan (""), 100.0 })
    {
        ui::SpectrumAnalyser analyser;
        ui::SpectrumView view;
        view.binsDb.fill (-120.0f);
        analyser.analyse (sineAtBin (probeBin, 0.1f).data(), unusable, view);
        EXPECT_EQ (view.sampleRate, 8000.0) << unusable;
        for (const float band : view.bands)
            EXPECT_TRUE (band >= 0.0f && band <= 1.0f) << unusable;
    }
}
