/*
 * Checks the sub oscillator's free functions (prepare, renderSub, reset, bandLimitedStep) by
 * rendering from a freshly prepared SubOscillatorState and comparing with values worked out here.
 * Single samples are read through valueAt, which pans hard left and relies on renderSub adding
 * into the buffers. Longer runs call renderSub in chunks of up to 32 samples, so the state must
 * carry phase and level from one chunk to the next. stepCorrection restates the step smoothing
 * independently, and splitPower sorts a run's power into harmonics and aliases, so no expected
 * value comes from the code under test.
 */
#include "engine/SubOscillator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

namespace
{
constexpr double pi = 3.14159265358979323846;

// Every test starts here; the tests treat a prepared state as phase 0 with no level started, so
// its first chunk plays at its level at once.
SubOscillatorState preparedAt (float sampleRate)
{
    SubOscillatorState state;
    prepare (state, sampleRate);
    return state;
}

// One sample at a given phase, panned hard left so that the left channel carries the value itself.
float valueAt (int32_t shape, float phase, float frequency = 1.0f, float sampleRate = 48000.0f)
{
    // At 1 Hz and 48 kHz the phase moves about 2e-5 per sample, so only phases that close to a
    // step are smoothed. The left sample starts at 0.25 and that offset is taken off again, so the
    // result is what renderSub added; pan -1 must give the right channel no gain at all.
    auto state = preparedAt (sampleRate);
    state.phase = phase;
    float left = 0.25f, right = 0.0f;
    renderSub (state, &left, &right, 1, shape, frequency, 1.0f, -1.0f);
    EXPECT_EQ (right, 0.0f);
    return left - 0.25f;
}

// A rational soft clip: z = 3 gives 3·36/108 = 1, and z = 1.5 gives 43.875/47.25 ≈ 0.9286, the
// round square's expected value at phase 1/12.
double softClipFormula (double z) { return z * (z * z + 27.0) / (9.0 * z * z + 27.0); }

// The correction written out independently: a parabola on each side of the step.
double stepCorrection (double x, double d)
{
    // x is the phase in [0, 1) and d the phase step per sample. Just after the wrap, with t = x/d,
    // 2t − t² − 1 rises from −1 to 0; just before it, with u = (x − 1)/d, (u + 1)² rises from 0 to
    // 1. Example: x = 0.95, d = 0.1 gives u = −0.5 and 0.25.
    if (x < d)
        return 2.0 * (x / d) - (x / d) * (x / d) - 1.0;
    if (x > 1.0 - d)
        return (x - 1.0) / d * ((x - 1.0) / d) + 2.0 * (x - 1.0) / d + 1.0;
    return 0.0;
}

// Power of a signal at multiples of spacing Hz (up to Nyquist) split into the bins that are
// harmonics of the fundamental and the bins that can only hold aliases.
struct HarmonicSplit
{
    // Summed squared amplitudes at probes that are whole multiples of the fundamental.
    double harmonic = 0.0;
    // Summed squared amplitudes at every other probe.
    double alias = 0.0;
    // Amplitude at the probe equal to the fundamental; stays 0 if no probe hits it.
    double fundamentalAmplitude = 0.0;
};

// Evaluates a plain DFT sum at each multiple of spacing. 2|sum|/n is the peak amplitude only for a
// sinusoid that completes whole cycles over the n samples: 4800 samples at 48 kHz hold 100 cycles
// of 1000 Hz. The 1e-9 tolerance on the ratio absorbs the rounding from adding spacing again and
// again.
HarmonicSplit splitPower (const std::vector<double>& x, double fundamental, double spacing, double sampleRate)
{
    HarmonicSplit split;
    const auto n = x.size();
    // The 1 Hz margin keeps Nyquist out, where the factor of 2 in the amplitude would not hold.
    for (double f = spacing; f < 0.5 * sampleRate - 1.0; f += spacing)
    {
        std::complex<double> sum;
        for (size_t i = 0; i < n; ++i)
            sum += x[i] * std::polar (1.0, -2.0 * pi * f * (double) i / sampleRate);
        const double amplitude = 2.0 * std::abs (sum) / (double) n;
        const double ratio = f / fundamental;
        if (std::abs (ratio - std::round (ratio)) < 1e-9)
            split.harmonic += amplitude * amplitude;
        else
            split.alias += amplitude * amplitude;
        if (std::abs (f - fundamental) < 1e-9)
            split.fundamentalAmplitude = amplitude;
    }
    return split;
}
} // namespace

// Expectations trace stepCorrection's parabolas: x = 0.999, d = 0.1 gives u = −0.01 and 0.99² =
// 0.9801; x = 0.3 with d = 0.001 lies in neither region and gives 0.
TEST (SubOscillator, BandLimitedStepIsAParabolaWithinOneSampleOfTheStep)
{
    struct Case { float x, d, expected; };
    const Case cases[] = {
        { 0.0f, 0.1f, -1.0f },  { 0.05f, 0.1f, -0.25f }, { 0.1f, 0.1f, 0.0f },    { 0.5f, 0.1f, 0.0f },
        { 0.9f, 0.1f, 0.0f },   { 0.95f, 0.1f, 0.25f },  { 0.999f, 0.1f, 0.9801f }, { 0.3f, 0.001f, 0.0f },
        { 0.0005f, 0.001f, -0.25f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (bandLimitedStep (c.x, c.d), c.expected, 1e-4f) << c.x << " " << c.d;
}

// Only phases 0 and 0.5 fall in a smoothed region at 1 Hz. At phase 0 the saw's naive −1 meets a
// correction of +1 and the square's +1 meets −1, both giving 0; the square's edge at 0.5 cancels
// the same way. Shapes 5 and −1 lie outside the named ones and must still give ±1 at the quarter
// points.
TEST (SubOscillator, ShapeValuesAtKnownPhases)
{
    struct Case { int32_t shape; float phase; double expected; };
    const Case cases[] = {
        { SubShape::sine, 0.0f, 0.0 },
        { SubShape::sine, 0.25f, 1.0 },
        { SubShape::sine, 0.75f, -1.0 },
        { SubShape::triangle, 0.0f, -1.0 },
        { SubShape::triangle, 0.25f, 0.0 },
        { SubShape::triangle, 0.5f, 1.0 },
        { SubShape::triangle, 0.875f, -0.5 },
        { SubShape::saw, 0.25f, -0.5 },
        { SubShape::saw, 0.75f, 0.5 },
        // On the step itself the corrected saw sits halfway between its two sides.
        { SubShape::saw, 0.0f, 0.0 },
        { SubShape::square, 0.25f, 1.0 },
        { SubShape::square, 0.75f, -1.0 },
        { SubShape::square, 0.0f, 0.0 },
        { SubShape::square, 0.5f, 0.0 },
        { SubShape::roundSquare, 0.25f, 1.0 },
        { SubShape::roundSquare, 0.75f, -1.0 },
        { SubShape::roundSquare, 1.0f / 12.0f, softClipFormula (1.5) },
        { SubShape::roundSquare, 0.0f, 0.0 },
        { 5, 0.25f, 1.0 },
        { -1, 0.75f, -1.0 },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (valueAt (c.shape, c.phase), c.expected, 2e-6) << "shape " << c.shape << " phase " << c.phase;
}

TEST (SubOscillator, RoundSquarePeaksAtExactlyOne)
{
    auto state = preparedAt (48000.0f);
    // 4800 samples at 100 Hz are ten cycles, split exactly into 150 chunks of 32.
    std::vector<float> left (4800, 0.0f), right (4800, 0.0f);
    for (int start = 0; start < 4800; start += 32)
        renderSub (state, left.data() + start, right.data() + start, 32, SubShape::roundSquare, 100.0f, 1.0f, -1.0f);
    const auto [low, high] = std::minmax_element (left.begin(), left.end());
    // The clip is flat at its ends, so rounding can leave the peak an ulp either side of 1.
    EXPECT_NEAR (*high, 1.0f, 2e-7f);
    EXPECT_NEAR (*low, -1.0f, 2e-7f);
}

TEST (SubOscillator, SawAndSquareCorrectOnlyTheSamplesAroundEachStep)
{
    // Where the cycle is a whole number of samples a sample can land exactly on the step, which
    // then is the only one corrected.
    struct Case { int32_t shape; float frequency; float sampleRate; bool canLandOnSteps; };
    const Case cases[] = { { SubShape::saw, 100.0f, 48000.0f, true }, { SubShape::saw, 110.0f, 48000.0f, false },
                           { SubShape::square, 110.0f, 44100.0f, false }, { SubShape::square, 1234.5f, 96000.0f, false } };
    for (const auto& c : cases)
    {
        auto state = preparedAt (c.sampleRate);
        // d is both the phase step per sample and the width of each smoothed region.
        const double d = (double) c.frequency / c.sampleRate;
        int corrected = 0, steps = 0;
        double previous = 0.0;
        for (int i = 0; i < 4000; ++i)
        {
            // Read before rendering: the sample is computed at the phase the state holds on entry.
            const double x = state.phase;
            if (i > 0)
                steps += (x < previous) + (c.shape == SubShape::square && previous < 0.5 && x >= 0.5);
            previous = x;

            float left = 0.0f, right = 0.0f;
            renderSub (state, &left, &right, 1, c.shape, c.frequency, 1.0f, -1.0f);

            // The saw drops by 2 at its wrap, so the parabola is subtracted. The square rises at 0
            // and falls at 0.5, so the parabola is added at the wrap and subtracted at the phase
            // shifted by half a cycle.
            double naive = 2.0 * x - 1.0, correction = -stepCorrection (x, d);
            if (c.shape == SubShape::square)
            {
                naive = x < 0.5 ? 1.0 : -1.0;
                correction = stepCorrection (x, d) - stepCorrection (x < 0.5 ? x + 0.5 : x - 0.5, d);
            }
            ASSERT_NEAR (left, naive + correction, 1e-5) << "sample " << i;
            corrected += correction != 0.0;
        }
        // Every step inside the run touches the sample before and the sample after it; the first
        // sample (phase 0) sits just after a step and the run may end just before one.
        EXPECT_GE (steps, (int) (4000 * d)) << c.frequency;
        // Without exact landings each step smooths one sample on each side. At 100 Hz a cycle is
        // 480 whole samples, so one sample can sit on the step and be the only one changed. The
        // step floor here is 4000 × 100/48000 ≈ 8.3, so 8.
        EXPECT_GE (corrected, c.canLandOnSteps ? steps : 2 * steps) << c.frequency;
        EXPECT_LE (corrected, 2 * steps + 2) << c.frequency;
    }
}

TEST (SubOscillator, BandLimitingLeavesFarLessAliasingThanTheNaiveWave)
{
    struct Case { int32_t shape; double frequency; double sampleRate; double spacing; };
    // Each spacing divides both frequency and sample rate (44100 = 63 × 700), so every alias lands
    // on the probe grid: harmonic 5 of 5000 Hz, 25000 Hz, folds to 23000 Hz at 48 kHz. Runs of a
    // tenth of a second hold 100 cycles at 1000 Hz and 70 at 700 Hz.
    const Case cases[] = {
        { SubShape::saw, 5000.0, 48000.0, 1000.0 },
        { SubShape::saw, 7000.0, 44100.0, 700.0 },
        { SubShape::square, 5000.0, 48000.0, 1000.0 },
        { SubShape::square, 7000.0, 96000.0, 1000.0 },
    };
    for (const auto& c : cases)
    {
        const int length = (int) (c.sampleRate / 10.0);
        auto state = preparedAt ((float) c.sampleRate);
        std::vector<float> left ((size_t) length, 0.0f), right ((size_t) length, 0.0f);
        for (int start = 0; start < length; start += 32)
            renderSub (state, left.data() + start, right.data() + start, std::min (32, length - start), c.shape,
                       (float) c.frequency, 1.0f, -1.0f);

        std::vector<double> bandLimited (left.begin(), left.end()), naive ((size_t) length);
        for (size_t i = 0; i < naive.size(); ++i)
        {
            const double x = std::fmod ((double) i * c.frequency / c.sampleRate, 1.0);
            naive[i] = c.shape == SubShape::saw ? 2.0 * x - 1.0 : (x < 0.5 ? 1.0 : -1.0);
        }

        const auto limited = splitPower (bandLimited, c.frequency, c.spacing, c.sampleRate);
        const auto reference = splitPower (naive, c.frequency, c.spacing, c.sampleRate);
        // Aliased relative to harmonic power in dB; the smoothed wave must sit at least 10 dB
        // under the naive one.
        const double limitedDb = 10.0 * std::log10 (limited.alias / limited.harmonic);
        const double naiveDb = 10.0 * std::log10 (reference.alias / reference.harmonic);
        EXPECT_LT (limitedDb, naiveDb - 10.0) << c.shape << " at " << c.frequency << ": " << limitedDb << " vs " << naiveDb;

        // The fundamental keeps nearly its ideal amplitude (2/pi for the saw, 4/pi for the square):
        // the two-sample correction only softens the top of the spectrum.
        const double ideal = (c.shape == SubShape::saw ? 2.0 : 4.0) / pi;
        EXPECT_NEAR (limited.fundamentalAmplitude, ideal, 0.1 * ideal) << c.shape << " at " << c.frequency;
    }
}

TEST (SubOscillator, LevelRampsAcrossChunksButNotIntoTheFirst)
{
    // The square holds +1 away from its steps, so the left channel shows the gain itself.
    auto state = preparedAt (48000.0f);
    // At 1 Hz from phase 0.1, the 25 samples stay far from a step, so each square sample is +1
    // times the gain.
    state.phase = 0.1f;
    struct Chunk { int n; float level; };
    const Chunk chunks[] = { { 8, 0.5f }, { 8, 1.0f }, { 4, 1.0f }, { 5, 0.0f } };
    // Equal to the first chunk's level, because the first chunk after prepare does not ramp.
    float previous = 0.5f;
    for (const auto& chunk : chunks)
    {
        float left[8] = {}, right[8] = {};
        renderSub (state, left, right, chunk.n, SubShape::square, 1.0f, chunk.level, -1.0f);
        // Each chunk ramps from the previous level and reaches its own on its last sample: the
        // second chunk gives 0.5 + 0.5·(i + 1)/8, and the last falls from 1 to exactly 0 over 5
        // samples.
        for (int i = 0; i < chunk.n; ++i)
            EXPECT_NEAR (left[i], previous + (chunk.level - previous) * (float) (i + 1) / (float) chunk.n, 1e-6f)
                << "level " << chunk.level << " sample " << i;
        previous = chunk.level;
    }

    // After reset the next chunk again starts at its level, 0.2, with no ramp from the old 0.
    reset (state);
    EXPECT_EQ (state.phase, 0.0f);
    state.phase = 0.1f;
    float left[4] = {}, right[4] = {};
    renderSub (state, left, right, 4, SubShape::square, 1.0f, 0.2f, -1.0f);
    for (const float v : left)
        EXPECT_NEAR (v, 0.2f, 1e-6f);
}

TEST (SubOscillator, PansWithConstantPower)
{
    // The expected gains follow the angle (pan + 1)·π/4: pan 0.5 gives 3π/8, left ≈ 0.383 and
    // right ≈ 0.924; pans past ±1 give the end values.
    const double q = pi / 4.0;
    struct Case { float pan; double left, right; };
    const Case cases[] = {
        { -1.0f, 1.0, 0.0 },
        { 0.0f, std::cos (q), std::sin (q) },
        { 1.0f, 0.0, 1.0 },
        { 0.5f, std::cos (1.5 * q), std::sin (1.5 * q) },
        { -0.5f, std::cos (0.5 * q), std::sin (0.5 * q) },
        { 2.0f, 0.0, 1.0 },
        { -3.0f, 1.0, 0.0 },
    };
    for (const auto& c : cases)
    {
        auto state = preparedAt (48000.0f);
        state.phase = 0.1f;
        float left = 0.0f, right = 0.0f;
        renderSub (state, &left, &right, 1, SubShape::square, 1.0f, 1.0f, c.pan);
        EXPECT_NEAR (left, c.left, 1e-6) << c.pan;
        EXPECT_NEAR (right, c.right, 1e-6) << c.pan;
        EXPECT_NEAR (left * left + right * right, 1.0, 1e-6) << c.pan;
    }
}

TEST (SubOscillator, PhaseAdvancesByFrequencyAndStaysInOneCycleForAnyFrequency)
{
    struct Case { float frequency; float sampleRate; int samples; };
    // Several frequencies reach or pass the sample rate (72000 Hz at 48 kHz, 300000 Hz at 96 kHz),
    // moving the phase a cycle or more per sample, which must still wrap into [0, 1).
    const Case cases[] = { { 480.0f, 48000.0f, 150 },      { 55.0f, 44100.0f, 1000 },   { 30000.0f, 48000.0f, 77 },
                           { 48000.0f, 48000.0f, 64 },     { 72000.0f, 48000.0f, 501 }, { 300000.0f, 96000.0f, 999 } };
    for (const auto& c : cases)
    {
        for (const int32_t shape : { SubShape::sine, SubShape::triangle, SubShape::saw, SubShape::square, SubShape::roundSquare })
        {
            auto state = preparedAt (c.sampleRate);
            std::vector<float> left ((size_t) c.samples, 0.0f), right ((size_t) c.samples, 0.0f);
            for (int start = 0; start < c.samples; start += 32)
                renderSub (state, left.data() + start, right.data() + start, std::min (32, c.samples - start), shape,
                           c.frequency, 1.0f, 0.0f);

            ASSERT_GE (state.phase, 0.0f);
            ASSERT_LT (state.phase, 1.0f);
            // For example 150 samples of 480 Hz at 48 kHz advance 1.5 cycles, leaving the phase at
            // 0.5.
            const double expected = std::fmod ((double) c.samples * c.frequency / c.sampleRate, 1.0);
            const double error = std::abs (state.phase - expected);
            // Measured around the cycle, so an end phase just under 1 matches an expected one just
            // over 0.
            EXPECT_LT (std::min (error, 1.0 - error), 1e-3) << c.frequency << " shape " << shape;
            for (const float v : left)
                ASSERT_LE (std::abs (v), 2.0f * 0.7072f) << c.frequency << " shape " << shape;
        }
    }
}

// A zero-length chunk must not move the phase, start the level ramp or write a sample, so the next
// real chunk still plays as the first.
TEST (SubOscillator, EmptyChunkChangesNothing)
{
    auto state = preparedAt (48000.0f);
    state.phase = 0.3f;
    float left = 0.5f, right = 0.5f;
    renderSub (state, &left, &right, 0, SubShape::saw, 100.0f, 1.0f, 0.0f);
    EXPECT_EQ (state.phase, 0.3f);
    EXPECT_FALSE (state.level.started);
    EXPECT_EQ (left, 0.5f);
}
