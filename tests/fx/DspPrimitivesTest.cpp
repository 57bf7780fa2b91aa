/*
 * Tests the small DSP building blocks on their own: delay line sizing and interpolated taps, the
 * one-pole coefficient, the soft-clip curve, and biquad design and response. The biquad tests go
 * from clamping rules, to magnitude at probe frequencies for every type, to a filtered sine whose
 * measured level must match the designed magnitude.
 */
#include "fx/Biquad.h"
#include "fx/DelayLine.h"
#include "fx/DspPrimitives.h"

#include <gtest/gtest.h>

#include <cmath>

TEST (DelayLine, SizesToAPowerOfTwoFromFour)
{
    // The size is the smallest power of two no less than the request, and never below 4.
    const std::pair<int, int> cases[] = { { 0, 4 }, { 3, 4 }, { 4, 4 }, { 5, 8 }, { 4800, 8192 }, { 8192, 8192 } };
    for (const auto& [requested, size] : cases)
    {
        fx::DelayLine line;
        line.allocate (requested);
        EXPECT_EQ (line.size(), size) << requested;
    }
}

TEST (DelayLine, TapsDelayByDAfterTheWriteAndDPlusOneBefore)
{
    fx::DelayLine line;
    line.allocate (64);
    for (int n = 0; n < 40; ++n)
    {
        // Read before the write, delay d lands one sample further back; after the write it counts
        // from the new sample.
        const float before = line.tap (5.0f);
        line.write ((float) n);
        const float after = line.tap (5.0f);
        // From n = 8 on, the tapped sample and its interpolation neighbours have all been written.
        if (n >= 8)
        {
            EXPECT_FLOAT_EQ (before, (float) (n - 6)) << n;
            EXPECT_FLOAT_EQ (after, (float) (n - 5)) << n;
            // Catmull-Rom is exact on a ramp, so a fractional tap lands between the samples.
            EXPECT_NEAR (line.tap (5.25f), (float) n - 5.25f, 1e-4f) << n;
        }
    }

    line.clear();
    // After clear, taps read zero.
    EXPECT_EQ (line.tap (3.0f), 0.0f);
}

TEST (DspPrimitives, OnePoleCoefficientClampsItsCorner)
{
    EXPECT_NEAR (fx::onePoleCoefficient (1000.0f, 48000.0f), 1.0f - std::exp (-2.0f * 3.14159265f * 1000.0f / 48000.0f), 1e-6f);
    // 1 Hz and 5 Hz give equal coefficients, and 40 kHz equals 0.49 times the rate, so the corner
    // is held inside a range.
    EXPECT_EQ (fx::onePoleCoefficient (1.0f, 48000.0f), fx::onePoleCoefficient (5.0f, 48000.0f));
    EXPECT_EQ (fx::onePoleCoefficient (40000.0f, 48000.0f), fx::onePoleCoefficient (0.49f * 48000.0f, 48000.0f));
}

TEST (DspPrimitives, SoftClipCurve)
{
    // The cases match x(x² + 27) / (9x² + 27), saturating at ±1 from |x| = 3; at 0.1 that is 0.1 ·
    // 27.01 / 27.09.
    const std::pair<float, float> cases[] = { { 0.0f, 0.0f }, { 3.0f, 1.0f }, { -3.0f, -1.0f }, { 5.0f, 1.0f },
                                              { -5.0f, -1.0f }, { 1.0f, 28.0f / 36.0f }, { 0.1f, 0.1f * 27.01f / 27.09f } };
    for (const auto& [x, y] : cases)
        EXPECT_NEAR (fx::softClip (x), y, 1e-6f) << x;
    EXPECT_NEAR (fx::softClip (0.5f), std::tanh (0.5f), 0.01f);
}

TEST (Biquad, DesignClampsAndPassesUnknownTypesThrough)
{
    const auto at5 = fx::designBiquad (fx::BiquadType::lowPass, 5.0f, 0.7f, 0.0f, 48000.0f);
    const auto at10 = fx::designBiquad (fx::BiquadType::lowPass, 10.0f, 0.7f, 0.0f, 48000.0f);
    // Equal coefficients at 5 and 10 Hz show the corner is raised to at least 10 Hz.
    EXPECT_EQ (at5.b0, at10.b0);
    EXPECT_EQ (at5.a1, at10.a1);

    const auto q001 = fx::designBiquad (fx::BiquadType::peak, 1000.0f, 0.01f, 6.0f, 48000.0f);
    const auto q01 = fx::designBiquad (fx::BiquadType::peak, 1000.0f, 0.1f, 6.0f, 48000.0f);
    // Q 0.01 and 0.1 give the same design, so Q is raised to at least 0.1.
    EXPECT_EQ (q001.b0, q01.b0);
    EXPECT_EQ (q001.a2, q01.a2);

    const auto high = fx::designBiquad (fx::BiquadType::highPass, 30000.0f, 0.7f, 0.0f, 48000.0f);
    EXPECT_EQ (high.a1, fx::designBiquad (fx::BiquadType::highPass, 0.49f * 48000.0f, 0.7f, 0.0f, 48000.0f).a1);

    // Unknown type numbers give a pass-through filter that returns each input unchanged.
    for (const int type : { 7, -1, 100 })
    {
        fx::Biquad pass { fx::designBiquad (type, 1000.0f, 1.0f, 0.0f, 48000.0f) };
        for (const float x : { 0.3f, -1.0f, 0.7f })
            EXPECT_EQ (pass.process (x), x) << type;
    }
}

TEST (Biquad, ResponsesOfEveryType)
{
    constexpr float sr = 48000.0f;
    struct Case { int type; float gainDb; float probeHz; float expectedDb; float tolerance; };
    // At Q 0.7071 the 2 kHz design... the 1 kHz designs fall about 40 dB per decade, so a probe
    // ten times above or below the corner expects about -41 dB.
    const Case cases[] = {
        { fx::BiquadType::lowPass, 0, 100, 0, 0.05f },      { fx::BiquadType::lowPass, 0, 10000, -41, 3.0f },
        { fx::BiquadType::highPass, 0, 10000, 0, 0.05f },   { fx::BiquadType::highPass, 0, 100, -41, 3.0f },
        { fx::BiquadType::bandPass, 0, 1000, 0, 0.01f },    { fx::BiquadType::notch, 0, 1000, -120, 40.0f },
        { fx::BiquadType::peak, 6, 1000, 6, 0.01f },        { fx::BiquadType::peak, -6, 1000, -6, 0.01f },
        { fx::BiquadType::lowShelf, 6, 20, 6, 0.1f },       { fx::BiquadType::lowShelf, 6, 15000, 0, 0.1f },
        { fx::BiquadType::highShelf, -6, 20000, -6, 0.2f }, { fx::BiquadType::highShelf, -6, 30, 0, 0.05f },
    };
    for (const auto& c : cases)
    {
        const auto coefficients = fx::designBiquad (c.type, 1000.0f, 0.7071f, c.gainDb, sr);
        // The 1e-9 floor turns a zero magnitude into -180 dB instead of negative infinity, which
        // the notch's wide tolerance accepts.
        const float db = 20.0f * std::log10 (std::max (fx::biquadMagnitude (coefficients, c.probeHz, sr), 1e-9f));
        EXPECT_NEAR (db, c.expectedDb, c.tolerance) << c.type << " at " << c.probeHz;
    }
}

TEST (Biquad, FilteringMatchesTheDesignedResponse)
{
    constexpr float sr = 48000.0f;
    fx::Biquad filter { fx::designBiquad (fx::BiquadType::lowPass, 2000.0f, 0.7071f, 0.0f, sr) };
    double energy = 0.0;
    for (int n = 0; n < 48000; ++n)
    {
        const float y = filter.process (std::sin (2.0f * 3.14159265f * 8000.0f * (float) n / sr));
        // The first half second is skipped so the start-up transient has decayed before measuring.
        if (n >= 24000)
            energy += (double) y * y;
    }
    const double rms = std::sqrt (energy / 24000.0);
    // A unit sine's RMS is 1/√2, so the expected RMS is the designed magnitude at 8 kHz divided by
    // √2.
    const float expected = fx::biquadMagnitude (filter.c, 8000.0f, sr) / std::sqrt (2.0f);
    EXPECT_NEAR (rms, expected, expected * 0.02);
}
