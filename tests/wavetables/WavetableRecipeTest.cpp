#include "WavetableTestSupport.h"

#include "wavetables/WavetableBank.h"
#include "wavetables/WavetableBuilder.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr double pi = 3.14159265358979323846;

const Wavetable& tableNamed (const juce::String& name)
{
    auto& bank = wavetableBank();
    for (int i = 0; i < bank.builtInCount(); ++i)
        if (bank.tableFor (i).name == name)
            return bank.tableFor (i);
    ADD_FAILURE() << "no table " << name;
    return bank.tableFor (0);
}

struct NamedTable
{
    const char* name;
    int category;
};

// Bank order is the order of the table parameter's values, which saved sounds refer to.
const NamedTable bankOrder[] = {
    { "Basic Shapes", 0 }, { "Saw Tilt", 0 }, { "Pulse Width", 0 }, { "Saw to Pulse", 0 },
    { "Triangle Fold", 0 }, { "Sine Stack", 0 }, { "Odd Rise", 0 }, { "Comb Spectrum", 0 },
    { "Saw Sync", 0 }, { "Sine Sync", 0 }, { "Square Sync", 0 }, { "Resonant Sweep", 1 },
    { "Dual Formant", 1 }, { "Phase Distort", 1 }, { "Bit Crush", 1 }, { "Sine Fold", 1 },
    { "FM 1:1", 1 }, { "FM 1:2", 1 }, { "FM 2:3", 1 }, { "FM 1:3", 1 },
    { "FM Bell 2:7", 1 }, { "FM Metal 4:5", 1 }, { "Digital Noise", 1 }, { "Glass Harmonics", 1 },
    { "Metal Cluster", 1 }, { "Organ Drawbars", 1 }, { "Pipe Organ", 1 }, { "Vowels AEIOU", 2 },
    { "Choir Ah", 2 }, { "Vox Girl", 2 }, { "Talking", 2 }, { "Growl Formants", 2 },
    { "Reed", 2 }, { "Brass Swell", 2 }, { "Strings", 2 }, { "Flute", 2 },
    { "Pluck Decay", 2 }, { "808 Sine", 3 }, { "Sub Saw", 3 }, { "Reese Core", 3 },
    { "Grit Bass", 3 }, { "Growl FM", 3 }, { "Wobble Sweep", 3 }, { "Square Bass", 3 },
    { "Pulse Bass", 3 }, { "Fat Sub", 3 },
};

// A frame whose level 0 should hold exactly the listed harmonics, as amplitudes relative to the
// first listed one; every other harmonic up to checkedUpTo should be absent.
struct SpectrumCase
{
    const char* table;
    int frame;
    std::vector<std::pair<int, double>> harmonics;
    int checkedUpTo = 512;
};

std::vector<std::pair<int, double>> partialsOneOverK (int first, int last, int step)
{
    std::vector<std::pair<int, double>> partials;
    for (int k = first; k <= last; k += step)
        partials.emplace_back (k, (double) first / k);
    return partials;
}

const std::vector<SpectrumCase> spectrumCases {
    { "Basic Shapes", 0, { { 1, 1.0 } } },
    { "Basic Shapes", 31, partialsOneOverK (1, 435, 2), 435 },
    { "Sine Stack", 0, { { 1, 1.0 } } },
    { "Sine Stack", 31, partialsOneOverK (1, 16, 1) },
    { "Odd Rise", 0, { { 1, 1.0 } } },
    { "Odd Rise", 31, partialsOneOverK (1, 61, 2) },
    { "Sine Sync", 0, { { 1, 1.0 } } },
    { "FM 1:1", 0, { { 1, 1.0 } } },
    { "FM 1:2", 0, { { 1, 1.0 } } },
    { "FM 2:3", 0, { { 2, 1.0 } } },
    { "FM 1:3", 0, { { 1, 1.0 } } },
    { "FM Bell 2:7", 0, { { 2, 1.0 } } },
    { "FM Metal 4:5", 0, { { 4, 1.0 } } },
    { "Sub Saw", 0, { { 1, 1.0 } } },
    { "Fat Sub", 0, { { 1, 1.0 } } },
    { "Flute", 0, { { 1, 1.0 }, { 2, 0.12 }, { 3, 0.05 }, { 4, 0.02 } } },
};
} // namespace

TEST (WavetableRecipes, BankHoldsTheTablesInOrderWith32FramesEach)
{
    auto& bank = wavetableBank();
    ASSERT_EQ (bank.builtInCount(), 46);
    ASSERT_EQ (std::size (bankOrder), 46u);
    for (int i = 0; i < 46; ++i)
    {
        const auto& table = bank.tableFor (i);
        EXPECT_EQ (table.name, bankOrder[i].name) << "index " << i;
        EXPECT_EQ (table.category, bankOrder[i].category) << table.name;
        EXPECT_EQ (table.frameCount, 32) << table.name;
        EXPECT_EQ (table.samples.size(), 32u * 4088u) << table.name;
        EXPECT_EQ (table.frameStride, 4088);
    }
}

TEST (WavetableRecipes, FramesHoldTheirDefiningHarmonics)
{
    for (const auto& c : spectrumCases)
    {
        SCOPED_TRACE (std::string (c.table) + " frame " + std::to_string (c.frame));
        const auto measured = measureHarmonics (tableNamed (c.table), c.frame, 0);
        const double reference = std::abs (measured[(size_t) c.harmonics.front().first]);
        ASSERT_GT (reference, 0.01);

        std::vector<double> expected ((size_t) c.checkedUpTo + 1, 0.0);
        for (const auto& [k, relative] : c.harmonics)
            expected[(size_t) k] = relative;
        for (int k = 1; k <= c.checkedUpTo; ++k)
            ASSERT_NEAR (std::abs (measured[(size_t) k]) / reference, expected[(size_t) k], 1e-5) << "harmonic " << k;
    }
}

// The waveform recipes are sampled and analysed, the spectral ones written directly; at frame 0
// the sync tables must come out as the same waves, phase included. The harmonics are compared
// relative to the fundamental's amplitude: the sampled waves carry slightly stronger top
// harmonics, which shifts the peak normalisation a little.
TEST (WavetableRecipes, SyncTablesStartAsThePlainWaves)
{
    const std::pair<const char*, std::pair<const char*, int>> sameWaves[] = {
        { "Saw Sync", { "Saw to Pulse", 0 } },
        { "Sine Sync", { "Basic Shapes", 0 } },
        { "Square Sync", { "Basic Shapes", 31 } },
    };
    for (const auto& [syncName, plain] : sameWaves)
    {
        SCOPED_TRACE (syncName);
        const auto sync = measureHarmonics (tableNamed (syncName), 0, 0);
        const auto wave = measureHarmonics (tableNamed (plain.first), plain.second, 0);
        for (size_t k = 1; k <= 32; ++k)
            ASSERT_LT (std::abs (sync[k] / std::abs (sync[1]) - wave[k] / std::abs (wave[1])), 1e-3) << "harmonic " << k;
    }
}

TEST (WavetableRecipes, TriangleFoldIsSineFold)
{
    EXPECT_EQ (tableNamed ("Triangle Fold").samples, tableNamed ("Sine Fold").samples);
}

TEST (WavetableRecipes, BasicShapesMixNeighbouringShapes)
{
    // Frame 5 (x = 5/31) lies between sine and triangle: no even harmonics, odd ones of the
    // triangle alternate in sign and fall with 1/k².
    const auto measured = measureHarmonics (tableNamed ("Basic Shapes"), 5, 0);
    const double t = 15.0 / 31.0;
    const double triangle1 = 8.0 / (pi * pi);
    const double fundamental = (1.0 - t) + t * triangle1;
    for (int k : { 2, 4, 6 })
        EXPECT_LT (std::abs (measured[(size_t) k]), 1e-6);
    EXPECT_NEAR (measured[3].imag() / measured[1].imag(), -t * triangle1 / 9.0 / fundamental, 1e-6);
    EXPECT_NEAR (measured[5].imag() / measured[1].imag(), t * triangle1 / 25.0 / fundamental, 1e-6);
}

TEST (WavetableRecipes, RandomNumbersComeFromTheStandardMersenneTwister)
{
    // Reference values from an independent MT19937 (seeded by the standard initialisation).
    const struct { uint32_t s, n; int lowBits; } cases[] = {
        { 1, 1, 11597 }, { 3, 200, 1225 }, { 5, 47, 29058 }, { 8, 80, 19897 },
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ (recipeRandom (c.s, c.n), c.lowBits / 65535.0) << c.s << ", " << c.n;
}

TEST (WavetableRecipes, CyclePointSinesMatchTheFunction)
{
    for (int multiple : { 1, 2, 3, 5, 7 })
        for (int j : { 0, 1, 1000, 2048, 4095, 8191 })
            EXPECT_NEAR ((CyclePoint { j, j / 8192.0 }).sine (multiple), std::sin (2.0 * pi * multiple * j / 8192.0), 1e-12);
}
