/*
 * Checks the delay-line ring, the bank of lines that share one ring, the one-pole coefficient, the
 * soft clip and biquad design and filtering against expected values. The delay tests write ramps
 * in which each sample's value is its own index, so any read shows exactly which sample it came
 * from. The filter tests turn measured magnitudes into decibels and compare them with figures that
 * allow for the slope of each response.
 */
#include "dsp/Biquad.h"
#include "dsp/DelayLine.h"
#include "fx/DelayLineBank.h"
#include "dsp/DspPrimitives.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

TEST (DelayLine, SizesToAPowerOfTwoFromFour)
{
    // Each pair is a requested length and the ring size it must give: a power of two, at least 4,
    // so 0 and 3 give 4 and 4800 gives 8192.
    const std::pair<int, int> cases[] = { { 0, 4 }, { 3, 4 }, { 4, 4 }, { 5, 8 }, { 4800, 8192 }, { 8192, 8192 } };
    for (const auto& [requested, size] : cases)
    {
        dsp::DelayLine line;
        line.allocate (requested);
        EXPECT_EQ (line.size(), size) << requested;
    }
}

TEST (DelayLine, TapsDelayByDAfterTheWriteAndDPlusOneBefore)
{
    dsp::DelayLine line;
    line.allocate (64);
    for (int n = 0; n < 40; ++n)
    {
        // Before the write the latest sample is n - 1, so a delay of 5 reads n - 6; after the
        // write it reads n - 5.
        const float before = line.tap (5.0f);
        line.write ((float) n);
        const float after = line.tap (5.0f);
        // From n = 8 on, every sample the taps and their interpolation neighbours reach is part of
        // the ramp; earlier reads would take in the ring's initial zeros.
        if (n >= 8)
        {
            EXPECT_FLOAT_EQ (before, (float) (n - 6)) << n;
            EXPECT_FLOAT_EQ (after, (float) (n - 5)) << n;
            // Catmull-Rom is exact on a ramp, so a fractional tap lands between the samples.
            EXPECT_NEAR (line.tap (5.25f), (float) n - 5.25f, 1e-4f) << n;
        }
    }

    // Clearing must zero the contents, not just move the write position, so every later tap reads
    // 0 until new samples arrive.
    line.clear();
    EXPECT_EQ (line.tap (3.0f), 0.0f);
}

// A ramp written in blocks of varying sizes, so that blocks and taps straddle the end of the ring
// again and again: each sample's value is its index, and the latest is index `written - 1`.
TEST (DelayLine, BlockWritesFramesAndCopiesHoldAcrossTheEndOfTheRing)
{
    dsp::DelayLine line;
    line.allocate (16);
    // Sizes 13 and 16 against a 16-sample ring force blocks to wrap past its end, and the uneven
    // sizes move that wrap to a new place on each pass.
    const int blocks[] = { 1, 3, 7, 13, 2, 16, 5 };
    int written = 0;
    for (int b = 0; b < 40; ++b)
    {
        const int count = blocks[b % 7];
        std::vector<float> ramp;
        for (int i = 0; i < count; ++i)
            ramp.push_back ((float) (written + i));
        // Even blocks go through writeBlock and odd ones through single writes, so both paths must
        // leave the ring in the same state.
        if (b % 2 == 0)
            line.writeBlock (ramp.data(), count);
        else
            for (const float x : ramp)
                line.write (x);
        written += count;
        // Until 16 samples are in, a frame or copy could reach slots that were never written.
        if (written < 16)
            continue;

        for (int whole = 1; whole <= 12; ++whole)
        {
            // A frame is the four samples around delay `whole`, oldest first. For example, after
            // 20 writes and whole 1, it holds 16, 17, 18, 19, and tap (1.25) lands on 17.75.
            const float* frame = line.frame (whole);
            for (int i = 0; i < 4; ++i)
                ASSERT_EQ (frame[i], (float) (written - whole - 3 + i)) << "after " << written << ", delay " << whole;
            ASSERT_NEAR (line.tap ((float) whole + 0.25f), (float) (written - 1 - whole) - 0.25f, 1e-4f);
        }
        for (const int ago : { 1, 5, 16 })
        {
            // Taking at most `ago` samples keeps the copy from running past the latest one. For
            // example, ago 5 after 20 writes copies 15 to 19, and ago 16 copies the six oldest
            // samples in the ring.
            const int count = std::min (ago, 6);
            std::vector<float> copy ((size_t) count);
            line.copyWritten (ago, copy.data(), count);
            for (int i = 0; i < count; ++i)
                ASSERT_EQ (copy[(size_t) i], (float) (written - ago + i)) << "after " << written << ", from " << ago << " back";
        }
    }
}

// Line k of the bank carries 100 k plus the sample index; every tap frame of every line reads back
// its own line's four samples, across the end of the ring too.
TEST (DelayLineBank, FramesReadEachLineAcrossTheEndOfTheRing)
{
    constexpr int lines = 3;
    fx::DelayLineBank<lines> bank;
    // Nine samples round up to a 16-sample ring, as a single line does.
    bank.allocate (9);
    EXPECT_EQ (bank.size(), 16);
    int written = 0;
    for (const int count : { 5, 11, 1, 16, 7, 9, 3, 14, 6 })
    {
        // A Frame holds one sample for each of the three lines at one time step.
        std::vector<fx::DelayLineBank<lines>::Frame> frames ((size_t) count);
        for (int i = 0; i < count; ++i)
            for (int k = 0; k < lines; ++k)
                frames[(size_t) i][(size_t) k] = (float) (100 * k + written + i);
        bank.writeBlock (frames.data(), count);
        written += count;
        // Delays stop where a frame's oldest sample, written - whole - 3, would fall before the
        // first write.
        for (int whole = 1; whole <= 12 && whole + 3 <= written; ++whole)
            for (int k = 0; k < lines; ++k)
                for (int i = 0; i < 4; ++i)
                    ASSERT_EQ (bank.frames (whole)[i * lines + k], (float) (100 * k + written - whole - 3 + i))
                        << "after " << written << ", delay " << whole << ", line " << k;
    }
    bank.clear();
    EXPECT_EQ (bank.frames (1)[0], 0.0f);
}

TEST (DspPrimitives, OnePoleCoefficientClampsItsCorner)
{
    // Mid-range corners follow 1 - exp(-2π fc / fs). A 1 Hz corner gives what 5 Hz gives, and 40
    // kHz at 48 kHz what 0.49 of the rate gives, so the corner is clamped at both ends.
    EXPECT_NEAR (dsp::onePoleCoefficient (1000.0f, 48000.0f), 1.0f - std::exp (-2.0f * 3.14159265f * 1000.0f / 48000.0f), 1e-6f);
    EXPECT_EQ (dsp::onePoleCoefficient (1.0f, 48000.0f), dsp::onePoleCoefficient (5.0f, 48000.0f));
    EXPECT_EQ (dsp::onePoleCoefficient (40000.0f, 48000.0f), dsp::onePoleCoefficient (0.49f * 48000.0f, 48000.0f));
}

TEST (DspPrimitives, SoftClipCurve)
{
    // The finite cases fit x (27 + x²) / (27 + 9x²), which reaches exactly ±1 at ±3; beyond that
    // the output holds at ±1.
    const std::pair<float, float> cases[] = { { 0.0f, 0.0f }, { 3.0f, 1.0f }, { -3.0f, -1.0f }, { 5.0f, 1.0f },
                                              { -5.0f, -1.0f }, { 1.0f, 28.0f / 36.0f }, { 0.1f, 0.1f * 27.01f / 27.09f } };
    for (const auto& [x, y] : cases)
        EXPECT_NEAR (dsp::softClip (x), y, 1e-6f) << x;
    // Near zero the curve stays within 0.01 of tanh.
    EXPECT_NEAR (dsp::softClip (0.5f), std::tanh (0.5f), 0.01f);
}

TEST (Biquad, DesignClampsAndPassesUnknownTypesThrough)
{
    // Equal coefficients at 5 Hz and 10 Hz show that the frequency has a floor; the Q pair and the
    // high-pass pair below show floors on Q and an upper frequency clamp.
    const auto at5 = dsp::designBiquad (dsp::BiquadType::lowPass, 5.0f, 0.7f, 0.0f, 48000.0f);
    const auto at10 = dsp::designBiquad (dsp::BiquadType::lowPass, 10.0f, 0.7f, 0.0f, 48000.0f);
    EXPECT_EQ (at5.b0, at10.b0);
    EXPECT_EQ (at5.a1, at10.a1);

    const auto q001 = dsp::designBiquad (dsp::BiquadType::peak, 1000.0f, 0.01f, 6.0f, 48000.0f);
    const auto q01 = dsp::designBiquad (dsp::BiquadType::peak, 1000.0f, 0.1f, 6.0f, 48000.0f);
    EXPECT_EQ (q001.b0, q01.b0);
    EXPECT_EQ (q001.a2, q01.a2);

    const auto high = dsp::designBiquad (dsp::BiquadType::highPass, 30000.0f, 0.7f, 0.0f, 48000.0f);
    EXPECT_EQ (high.a1, dsp::designBiquad (dsp::BiquadType::highPass, 0.49f * 48000.0f, 0.7f, 0.0f, 48000.0f).a1);

    // Type values outside the known types must give a filter whose output equals its input, sample
    // for sample.
    for (const int type : { 7, -1, 100 })
    {
        dsp::Biquad pass { dsp::designBiquad (type, 1000.0f, 1.0f, 0.0f, 48000.0f) };
        for (const float x : { 0.3f, -1.0f, 0.7f })
            EXPECT_EQ (pass.process (x), x) << type;
    }
}

TEST (Biquad, ResponsesOfEveryType)
{
    constexpr float sr = 48000.0f;
    struct Case { int type; float gainDb; float probeHz; float expectedDb; float tolerance; };
    const Case cases[] = {
        { dsp::BiquadType::lowPass, 0, 100, 0, 0.05f },      { dsp::BiquadType::lowPass, 0, 10000, -41, 3.0f },
        { dsp::BiquadType::highPass, 0, 10000, 0, 0.05f },   { dsp::BiquadType::highPass, 0, 100, -41, 3.0f },
        { dsp::BiquadType::bandPass, 0, 1000, 0, 0.01f },    { dsp::BiquadType::notch, 0, 1000, -120, 40.0f },
        { dsp::BiquadType::peak, 6, 1000, 6, 0.01f },        { dsp::BiquadType::peak, -6, 1000, -6, 0.01f },
        { dsp::BiquadType::lowShelf, 6, 20, 6, 0.1f },       { dsp::BiquadType::lowShelf, 6, 15000, 0, 0.1f },
        { dsp::BiquadType::highShelf, -6, 20000, -6, 0.2f }, { dsp::BiquadType::highShelf, -6, 30, 0, 0.05f },
    };
    for (const auto& c : cases)
    {
        // Every filter is centred at 1000 Hz with Q 0.7071. A low-pass probed a decade above falls
        // about 41 dB, as a second-order slope gives. The notch's depth at its centre is only
        // loosely bounded.
        const auto coefficients = dsp::designBiquad (c.type, 1000.0f, 0.7071f, c.gainDb, sr);
        // The floor of 1e-9 keeps the logarithm finite (at most -180 dB) when the notch magnitude
        // comes out at zero.
        const float db = 20.0f * std::log10 (std::max (dsp::biquadMagnitude (coefficients, c.probeHz, sr), 1e-9f));
        EXPECT_NEAR (db, c.expectedDb, c.tolerance) << c.type << " at " << c.probeHz;
    }
}

TEST (Biquad, FilteringMatchesTheDesignedResponse)
{
    constexpr float sr = 48000.0f;
    dsp::Biquad filter { dsp::designBiquad (dsp::BiquadType::lowPass, 2000.0f, 0.7071f, 0.0f, sr) };
    double energy = 0.0;
    for (int n = 0; n < 48000; ++n)
    {
        const float y = filter.process (std::sin (2.0f * 3.14159265f * 8000.0f * (float) n / sr));
        // The first half second is skipped so the start-up transient settles before energy is
        // measured.
        if (n >= 24000)
            energy += (double) y * y;
    }
    const double rms = std::sqrt (energy / 24000.0);
    // A sine of amplitude A has an RMS of A / √2, so the steady output's RMS must match the
    // designed magnitude at 8 kHz divided by √2, within 2 %.
    const float expected = dsp::biquadMagnitude (filter.c, 8000.0f, sr) / std::sqrt (2.0f);
    EXPECT_NEAR (rms, expected, expected * 0.02);
}
