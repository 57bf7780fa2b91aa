/*
 * Checks the fast wavetable renderer against a slow reference copy of the same maths, and checks
 * the properties every stored table must have. The reference turns each frame's harmonic spectrum
 * into nine mip levels with one complex inverse FFT per level, applying a cosine roll-off to the
 * top harmonics. It renders each frame twice so the frame can be scaled to a 0.98 peak. Built-in
 * tables get their spectra from a recipe, and user tables get theirs from a forward FFT of raw
 * cycles. The band-limit tests read each stored level back by FFT and compare it with level 0.
 */
#include "WavetableTestSupport.h"

#include "wavetables/UserWavetable.h"
#include "wavetables/WavetableBank.h"
#include "wavetables/WavetableBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace
{
constexpr double pi = 3.14159265358979323846;

// Weight is 1 up to c = 0.85·kept, then falls along half a raised cosine that stays above zero at
// k = kept. For kept = 512, c = 435.2, so harmonics 1..435 are unweighted. For kept = 2, c = 1.7,
// harmonic 1 gets 1 and harmonic 2 gets (1 + cos(0.3π/1.3))/2.
double rollOffWeight (int k, int kept)
{
    const double c = 0.85 * kept;
    return k <= c ? 1.0 : (1.0 + std::cos ((k - c) * pi / (kept - c + 1.0))) / 2.0;
}

// The renderer in its plainest form, against which the faster one is held: a full complex inverse
// FFT per level, and every frame rendered twice, once to measure its peak and once to store it.
double plainRenderLevels (const HarmonicSpectrum& spectrum, float* destination, double gain, bool measureOnly)
{
    double peak = 0.0;
    for (int level = 0; level < MipLayout::numLevels; ++level)
    {
        // Both sizes halve per level, so kept is always n/4, well under the n/2 limit. Level 0 has
        // 2048 samples and keeps 512 harmonics; level 8 has 8 samples and keeps 2.
        const int n = 2048 >> level, kept = 512 >> level;
        std::vector<Complex> buffer ((size_t) n);
        for (int k = 1; k <= kept; ++k)
        {
            // Writing half of each bin at k and its conjugate at n−k makes the spectrum Hermitian,
            // so the inverse FFT's result is real. Bin 0, the DC term, is never written and stays
            // zero.
            buffer[(size_t) k] = rollOffWeight (k, kept) / 2.0 * spectrum.bins[(size_t) k];
            buffer[(size_t) (n - k)] = std::conj (buffer[(size_t) k]);
        }
        inverseFft (buffer.data(), n);
        for (int m = 0; m < n; ++m)
        {
            if (! measureOnly)
                destination[MipLayout::levelOffset[(size_t) level] + m] = (float) (buffer[(size_t) m].real() * gain);
            // Only level 0 sets the peak. Every level is then stored with that one gain, so the
            // harmonics of smaller levels keep their level-0 amplitudes times the roll-off weight.
            if (level == 0)
                peak = std::max (peak, std::abs (buffer[(size_t) m].real()));
        }
    }
    return peak;
}

void plainRenderFrame (HarmonicSpectrum spectrum, float* destination)
{
    spectrum.bins[0] = {};
    const double peak = plainRenderLevels (spectrum, nullptr, 1.0, true);
    // The first pass only measures the peak; the second stores samples scaled to a 0.98 peak. For
    // example, a peak of 0.5 gives a gain of 1.96. A peak at or below 1e-9 keeps a gain of 1, so a
    // silent frame stays zero instead of having its rounding noise blown up.
    plainRenderLevels (spectrum, destination, peak > 1e-9 ? 0.98 / peak : 1.0, false);
}

HarmonicSpectrum plainAnalysis (WaveformGenerator generator, double x)
{
    // One cycle is sampled at 8192 points. The factor 2^-12 used below is 2/8192, the same 2/size
    // scaling measureHarmonics uses to turn a bin into a partial's amplitude.
    std::vector<Complex> buffer (8192);
    for (int j = 0; j < 8192; ++j)
        buffer[(size_t) j] = generator (CyclePoint { j, j / 8192.0 }, x);
    forwardFft (buffer.data(), 8192);
    HarmonicSpectrum spectrum;
    for (int k = 1; k <= 512; ++k)
        spectrum.bins[(size_t) k] = buffer[(size_t) k] * std::pow (2.0, -12);
    return spectrum;
}

std::vector<float> plainBuiltInSamples (const WavetableRecipe& recipe)
{
    // Each frame holds 4088 floats, the sum 2048 + 1024 + … + 8 of the nine level sizes. The 32
    // built-in frames take x = i/31, so the morph position runs from 0 at frame 0 to 1 at frame
    // 31.
    std::vector<float> samples (32 * 4088);
    for (int i = 0; i < 32; ++i)
    {
        const double x = i / 31.0;
        HarmonicSpectrum spectrum;
        // A recipe either fills the spectrum directly or supplies a waveform that is sampled and
        // analysed by FFT.
        if (recipe.spectral != nullptr)
            recipe.spectral (spectrum, x);
        else
            spectrum = plainAnalysis (recipe.waveform, x);
        plainRenderFrame (spectrum, samples.data() + i * 4088);
    }
    return samples;
}

std::vector<float> plainUserSamples (const std::vector<SourceFrame>& frames, int frameCount)
{
    std::vector<float> samples ((size_t) frameCount * 4088);
    for (int i = 0; i < frameCount; ++i)
    {
        // When there are fewer source frames than output frames, the last source frame is
        // repeated. For example, one source frame rendered as two output frames gives the same
        // frame twice.
        const auto& source = frames[(size_t) std::min (i, (int) frames.size() - 1)];
        std::vector<Complex> buffer (source.begin(), source.end());
        forwardFft (buffer.data(), 2048);
        HarmonicSpectrum spectrum;
        for (int k = 1; k <= 512; ++k)
            spectrum.bins[(size_t) k] = buffer[(size_t) k] * std::pow (2.0, -10);
        plainRenderFrame (spectrum, samples.data() + (size_t) i * 4088);
    }
    return samples;
}

// Expects b to be at least as long as a.
float largestDifference (const std::vector<float>& a, const std::vector<float>& b)
{
    float largest = 0.0f;
    for (size_t i = 0; i < a.size(); ++i)
        largest = std::max (largest, std::abs (a[i] - b[i]));
    return largest;
}

std::vector<SourceFrame> noisyFrames (size_t count)
{
    // The fixed seed gives the same noise frames on every run, so any failure can be reproduced.
    std::mt19937 generator (7);
    std::uniform_real_distribution<double> uniform (-1.0, 1.0);
    std::vector<SourceFrame> frames (count);
    for (auto& frame : frames)
        for (auto& sample : frame)
            sample = uniform (generator);
    return frames;
}

// Every built-in table and the initial user table.
std::vector<const Wavetable*> everyTable()
{
    auto& bank = wavetableBank();
    std::vector<const Wavetable*> tables;
    for (int i = 0; i < bank.builtInCount(); ++i)
        tables.push_back (&bank.tableFor (i));
    tables.push_back (&initialUserTable());
    return tables;
}
} // namespace

TEST (WavetableRender, BuiltInTablesEqualThePlainAlgorithm)
{
    const auto& recipes = builtInRecipes();
    for (size_t i = 0; i < recipes.size(); ++i)
    {
        SCOPED_TRACE (recipes[i].name);
        const auto& table = wavetableBank().tableFor ((int) i);
        ASSERT_EQ (table.samples.size(), 32u * 4088u);
        EXPECT_LE (largestDifference (table.samples, plainBuiltInSamples (recipes[i])), 1e-6f);
    }
}

TEST (WavetableRender, TablesFromFramesEqualThePlainAlgorithm)
{
    // These counts exercise the frame-count clamp: 1 becomes 2, 3 and 64 stay as they are, and 70
    // is cut to 64, dropping the last six source frames.
    for (size_t count : { 1u, 3u, 64u, 70u })
    {
        SCOPED_TRACE (count);
        const auto frames = noisyFrames (count);
        const auto table = buildFromFrames (frames, "noise");
        const int expectedFrames = std::clamp ((int) count, 2, 64);
        EXPECT_EQ (table.name, "noise");
        EXPECT_EQ (table.category, 1);
        ASSERT_EQ (table.frameCount, expectedFrames);
        ASSERT_EQ (table.samples.size(), (size_t) expectedFrames * 4088u);
        EXPECT_LE (largestDifference (table.samples, plainUserSamples (frames, expectedFrames)), 1e-6f);
    }
}

TEST (WavetableRender, EveryFramePeaksAt098AndASilentFrameStaysZero)
{
    for (const auto* table : everyTable())
        for (int frame = 0; frame < table->frameCount; ++frame)
            ASSERT_NEAR (levelPeak (*table, frame, 0), 0.98f, 1e-6f) << table->name << " frame " << frame;

    // A silent cycle between two loud ones: the loud frames are normalised, the silent one is not
    // blown up from rounding noise.
    auto frames = noisyFrames (3);
    // Makes the middle of three frames an all-zero cycle.
    frames[1].fill (0.0);
    const auto table = buildFromFrames (frames, "gap");
    EXPECT_NEAR (levelPeak (table, 0, 0), 0.98f, 1e-6f);
    EXPECT_NEAR (levelPeak (table, 2, 0), 0.98f, 1e-6f);
    const float* silent = table.frame (1);
    EXPECT_TRUE (std::all_of (silent, silent + 4088, [] (float s) { return s == 0.0f; }));

    // With no source frames at all, the result is the minimum two frames, both entirely zero.
    EXPECT_EQ (buildFromFrames ({}, "none").samples, std::vector<float> (2 * 4088, 0.0f));
}

// Each level is measured by FFT: no harmonic above its limit, and every kept harmonic is the
// level-0 harmonic times the level's roll-off weight (level 0 keeps harmonics 1..435 unweighted,
// which covers every harmonic of the smaller levels).
TEST (WavetableRender, EachLevelCarriesItsHarmonicsAndNothingAbove)
{
    for (const auto* table : everyTable())
    {
        SCOPED_TRACE (table->name);
        for (int frame = 0; frame < table->frameCount; ++frame)
        {
            const auto reference = measureHarmonics (*table, frame, 0);
            for (int level = 0; level < MipLayout::numLevels; ++level)
            {
                const int kept = 512 >> level;
                const auto measured = measureHarmonics (*table, frame, level);
                // Entries run up to each level's limit (n/2). Above kept, every harmonic must be
                // absent. At or below kept, each harmonic must equal the level-0 value times its
                // weight. Level 0 is skipped because it is the reference itself.
                for (size_t k = 1; k < measured.size(); ++k)
                {
                    if ((int) k > kept)
                    {
                        ASSERT_LT (std::abs (measured[k]), 2e-6) << "frame " << frame << " level " << level << " harmonic " << k;
                    }
                    else if (level > 0)
                    {
                        ASSERT_LT (std::abs (measured[k] - reference[k] * rollOffWeight ((int) k, kept)), 2e-6)
                            << "frame " << frame << " level " << level << " harmonic " << k;
                    }
                }
                // No level may carry a DC offset.
                ASSERT_LT (std::abs (measured[0]), 2e-6) << "DC, frame " << frame << " level " << level;
            }
        }
    }
}

TEST (WavetableRender, Level8HoldsHarmonicsOneAndTwoOnly)
{
    // The harmonic-2 weight at level 8, where kept = 2 and c = 1.7, traced through rollOffWeight.
    // Harmonic 1 lies below c and keeps weight 1.
    const double secondWeight = (1.0 + std::cos (0.3 * pi / 1.3)) / 2.0;
    for (const auto* table : everyTable())
    {
        SCOPED_TRACE (table->name);
        // Level 8 is the last 8 floats of the 4088-float frame: 4088 − 8 = 4080.
        ASSERT_EQ (table->levelSize[8], 8);
        ASSERT_EQ (table->levelOffset[8], 4080);
        for (int frame = 0; frame < table->frameCount; ++frame)
        {
            const auto top = measureHarmonics (*table, frame, 0);
            const auto level8 = measureHarmonics (*table, frame, 8);
            ASSERT_LT (std::abs (level8[1] - top[1]), 2e-6);
            ASSERT_LT (std::abs (level8[2] - top[2] * secondWeight), 2e-6);
            ASSERT_LT (std::abs (level8[3]), 2e-6);
            ASSERT_LT (std::abs (level8[4]), 2e-6);
        }
    }
}
