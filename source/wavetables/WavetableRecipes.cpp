/*
 * Builds the bank of built-in table recipes, each turning a morph value x from 0 to 1 into one
 * frame: spectral recipes add partials into a HarmonicSpectrum, and waveform recipes return the
 * sample at a point of the cycle. Helpers supply saw, pulse and basic-shape partials, resonance
 * curves, formants interpolated along vowel sequences, and fixed pseudo-random rows from
 * recipeRandom, so every build of a table is identical. builtInRecipes keeps the list that
 * makeRecipes returns in a function-local static.
 */
#include "WavetableRecipes.h"

#include "Wavetable.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <random>

namespace
{
constexpr double pi = juce::MathConstants<double>::pi;
constexpr double twoPi = 2.0 * pi;
constexpr double sinePhase = -pi / 2.0;

double frac (double v)
{
    // Always in [0, 1) for finite input, negatives included: frac(-0.25) = -0.25 + 1 = 0.75.
    return v - std::floor (v);
}

double square (double v)
{
    return v * v;
}

// A resonance of height 1 centred on harmonic `centre`, falling to half at `width` either side.
double peak (double k, double centre, double width)
{
    // Example with centre 6 and width 2: k = 8 gives 1 / (1 + 1) = 0.5 and k = 10 gives 1 / (4 +
    // 1) = 0.2, so the curve never reaches zero.
    return 1.0 / (square ((k - centre) / width) + 1.0);
}

Complex saw (int k)
{
    return partial (2.0 / (pi * k), pi / 2.0);
}

Complex pulse (int k, double width)
{
    // The sin(πkw) factor silences every harmonic where k·w is a whole number: width 0.5 drops all
    // even k, as a square does, and width 0.25 drops every fourth harmonic.
    return partial (2.0 / (pi * k) * std::sin (pi * k * width), -pi * k * width);
}

// Sine, triangle, saw and square, as partial k of shape 0..3.
Complex basicShape (int shape, int k)
{
    const bool odd = k % 2 == 1;
    switch (shape)
    {
        case 0: return k == 1 ? partial (1.0, sinePhase) : Complex {};
        case 1:
        {
            // Signs alternate over the odd harmonics: k = 1 gives (0/2) % 2 = 0 and +1, k = 3
            // gives 1 and −1, and k = 5 gives +1 again.
            const double sign = ((k - 1) / 2) % 2 == 0 ? 1.0 : -1.0;
            return odd ? partial (8.0 / (pi * pi) / (k * k) * sign, sinePhase) : Complex {};
        }
        case 2: return saw (k);
        default: return odd ? partial (4.0 / pi / k, sinePhase) : Complex {};
    }
}

// R(s, n) for n = 0..last, computed once per table: seeding a Mersenne Twister costs microseconds.
std::vector<double> randomRow (uint32_t s, int last)
{
    // The row has last + 1 entries so that index last is valid. Recipes index it by harmonic
    // number, so last must be the highest harmonic a recipe reaches at x = 1. Entry 0 is computed
    // but never read.
    std::vector<double> row ((size_t) last + 1);
    for (int n = 0; n <= last; ++n)
        row[(size_t) n] = recipeRandom (s, (uint32_t) n);
    return row;
}

struct Formants
{
    std::array<double, 3> centre, width, gain;
};

enum class Vowel { A, E, I, O, U };

// Rows in the order of Vowel.
constexpr std::array<Formants, 5> vowels { {
    { { 6.6, 9.9, 22.2 }, { 0.9, 1.0, 1.5 }, { 1.0, 0.7, 0.3 } },
    { { 4.8, 16.7, 22.5 }, { 0.9, 1.1, 1.4 }, { 1.0, 0.6, 0.35 } },
    { { 2.5, 20.8, 27.4 }, { 0.7, 1.0, 1.6 }, { 1.0, 0.55, 0.3 } },
    { { 5.2, 7.6, 21.9 }, { 0.8, 0.9, 1.4 }, { 1.0, 0.55, 0.25 } },
    { { 2.7, 7.9, 20.4 }, { 0.7, 0.9, 1.3 }, { 1.0, 0.4, 0.2 } },
} };

// Formant centres are in harmonic numbers.
double formantSum (double k, const Formants& f)
{
    // The 0.03 term lifts every harmonic between the formants, so with positive gains no harmonic
    // is zero before the tilt.
    return f.gain[0] * peak (k, f.centre[0], f.width[0]) + 0.03
         + f.gain[1] * peak (k, f.centre[1], f.width[1])
         + f.gain[2] * peak (k, f.centre[2], f.width[2]);
}

// The formants at morph x along a sequence of vowels, each value interpolated linearly between
// the two vowels around x.
template <size_t N>
Formants vowelPath (const std::array<Vowel, N>& path, double x)
{
    // x must lie in 0..1. j is held at N − 2, so x = 1 gives t = 1 on the last pair instead of
    // reading past the path. Example with five vowels and x = 0.6: p = 2.4, j = 2, t = 0.4, which
    // is 40% of the way from the third vowel to the fourth.
    const double p = (double) (N - 1) * x;
    const int j = std::min ((int) std::floor (p), (int) N - 2);
    const double t = p - j;
    const Formants& from = vowels[(size_t) path[(size_t) j]];
    const Formants& to = vowels[(size_t) path[(size_t) j + 1]];

    Formants result;
    for (size_t n = 0; n < 3; ++n)
    {
        result.centre[n] = from.centre[n] + (to.centre[n] - from.centre[n]) * t;
        result.width[n] = from.width[n] + (to.width[n] - from.width[n]) * t;
        result.gain[n] = from.gain[n] + (to.gain[n] - from.gain[n]) * t;
    }
    return result;
}

constexpr std::array<Vowel, 5> aeiouPath { Vowel::A, Vowel::E, Vowel::I, Vowel::O, Vowel::U };
constexpr std::array<Vowel, 4> voxGirlPath { Vowel::A, Vowel::I, Vowel::E, Vowel::O };
constexpr std::array<Vowel, 9> talkingPath { Vowel::A, Vowel::O, Vowel::U, Vowel::I, Vowel::E,
                                             Vowel::A, Vowel::O, Vowel::I, Vowel::A };

// A tilt of 0.7 divides harmonic 10 by 10^0.7 ≈ 5, leaving about 0.2 of its formant value.
void addFormantSines (HarmonicSpectrum& spectrum, const Formants& formants, int lastHarmonic, double tiltExponent)
{
    for (int k = 1; k <= lastHarmonic; ++k)
        spectrum.add (k, partial (formantSum (k, formants) / std::pow (k, tiltExponent), sinePhase));
}

constexpr std::array<int, 9> drawbarHarmonics { 1, 2, 3, 4, 5, 6, 8, 10, 12 };
constexpr std::array<std::array<int, 9>, 4> registrations { {
    { 8, 8, 8, 0, 0, 0, 0, 0, 0 },
    { 8, 0, 8, 8, 0, 4, 0, 0, 2 },
    { 8, 8, 6, 8, 5, 6, 3, 2, 1 },
    { 0, 8, 0, 8, 0, 8, 0, 8, 8 },
} };

constexpr std::array<int, 8> pipeRanks { 1, 2, 3, 4, 6, 8, 10, 12 };

double sineFold (const CyclePoint& point, double x)
{
    // sine(1), the first harmonic, is driven by a gain of 1 to 8, shifted up by one and then
    // folded into −1..1 with period 4. At x = 0, v spans 0..2, y = v, and the output is the plain
    // sine.
    const double v = point.sine (1) * (7.0 * x + 1.0) + 1.0;
    double y = std::fmod (v, 4.0);
    // std::fmod keeps the sign of v, so negative remainders are moved into 0..4 here.
    if (y < 0.0)
        y += 4.0;
    // This forms a triangle over the period: 0..2 rises from −1 to 1 and 2..4 falls back. Example:
    // v = 2.5 gives 3 − 2.5 = 0.5.
    return y < 2.0 ? y - 1.0 : 3.0 - y;
}

// Phase modulation: sin(2π·carrier·φ + index·sin(2π·modulator·φ)).
template <int Carrier, int Modulator>
double fm (const CyclePoint& point, double index)
{
    return std::sin (twoPi * Carrier * point.phase + index * point.sine (Modulator));
}

WavetableRecipe spectralRecipe (const char* name, int32_t category, SpectralGenerator generator)
{
    return { name, category, generator, nullptr };
}

WavetableRecipe waveformRecipe (const char* name, int32_t category, WaveformGenerator generator)
{
    return { name, category, nullptr, generator };
}

std::vector<WavetableRecipe> makeRecipes()
{
    using namespace WavetableCategory;

    // The list order is the bank order. Inserting, removing or reordering entries changes which
    // recipe each value of the table parameter selects.
    return {
        spectralRecipe ("Basic Shapes", basic, [] (HarmonicSpectrum& s, double x)
        {
            // Crossfades between neighbouring shapes in thirds of the range. b is held at 2, so x
            // = 1 gives t = 1, which is the square. Example: x = 0.5 gives b = 1 and t = 0.5, half
            // triangle and half saw.
            const int b = std::min ((int) std::floor (3.0 * x), 2);
            const double t = 3.0 * x - b;
            for (int k = 1; k <= 512; ++k)
                s.add (k, (1.0 - t) * basicShape (b, k) + t * basicShape (b + 1, k));
        }),
        spectralRecipe ("Saw Tilt", basic, [] (HarmonicSpectrum& s, double x)
        {
            // Low-passes the saw with a corner that moves from harmonic 2 to 252. Harmonic a
            // itself is halved, since (k/a)² + 1 = 2 there.
            const double a = 250.0 * x * x + 2.0;
            for (int k = 1; k <= 512; ++k)
                s.add (k, saw (k) / (square (k / a) + 1.0));
        }),
        spectralRecipe ("Pulse Width", basic, [] (HarmonicSpectrum& s, double x)
        {
            const double w = 0.5 - 0.45 * x;
            for (int k = 1; k <= 512; ++k)
                s.add (k, pulse (k, w));
        }),
        spectralRecipe ("Saw to Pulse", basic, [] (HarmonicSpectrum& s, double x)
        {
            for (int k = 1; k <= 512; ++k)
                s.add (k, (1.0 - x) * saw (k) + x * pulse (k, 0.12));
        }),
        waveformRecipe ("Triangle Fold", basic, sineFold),
        spectralRecipe ("Sine Stack", basic, [] (HarmonicSpectrum& s, double x)
        {
            // Harmonic c + 1 fades in with t, so the stack grows smoothly. Example: x = 0.5 gives
            // c = 8 and t = 0.5, putting harmonic 9 at half of 1/9; x = 1 gives sixteen full
            // harmonics.
            const int c = 1 + (int) std::floor (15.0 * x);
            const double t = 15.0 * x - std::floor (15.0 * x);
            for (int k = 1; k <= c; ++k)
                s.add (k, partial (1.0 / k, sinePhase));
            s.add (c + 1, partial (t / (c + 1), sinePhase));
        }),
        spectralRecipe ("Odd Rise", basic, [] (HarmonicSpectrum& s, double x)
        {
            // Only odd harmonics are used. x = 0 gives c = 2, which leaves harmonic 1 alone; x = 1
            // gives c = 62, which gives the odd harmonics up to 61. The count steps with no fade.
            const int c = 2 + 2 * (int) std::floor (30.0 * x);
            for (int k = 1; k <= c; k += 2)
                s.add (k, partial (1.0 / k, sinePhase));
        }),
        spectralRecipe ("Comb Spectrum", basic, [] (HarmonicSpectrum& s, double x)
        {
            // The weight is 1 where k is a multiple of a and 0 halfway between. At x = 0, a = 2,
            // so all odd harmonics vanish and the even ones keep their saw level.
            const double a = 7.0 * x + 2.0;
            for (int k = 1; k <= 512; ++k)
                s.add (k, saw (k) * std::pow (0.5 * std::cos (twoPi * k / a) + 0.5, 1.5));
        }),
        waveformRecipe ("Saw Sync", basic, [] (const CyclePoint& p, double x)
        {
            // The ramp restarts 7x + 1 times per cycle, which is once at x = 0 (a plain saw). At
            // ratios that are not whole numbers the cycle ends mid-ramp and jumps.
            return 2.0 * frac (p.phase * (7.0 * x + 1.0)) - 1.0;
        }),
        waveformRecipe ("Sine Sync", basic, [] (const CyclePoint& p, double x)
        {
            return std::sin (twoPi * frac (p.phase * (9.0 * x + 1.0)));
        }),
        waveformRecipe ("Square Sync", basic, [] (const CyclePoint& p, double x)
        {
            return frac (p.phase * (7.0 * x + 1.0)) < 0.5 ? 1.0 : -1.0;
        }),
        spectralRecipe ("Resonant Sweep", spectralDigital, [] (HarmonicSpectrum& s, double x)
        {
            const double a = 38.0 * x + 2.0;
            for (int k = 1; k <= 512; ++k)
            {
                const double r = k / a;
                // This is a resonant low-pass at harmonic a. At r = 1 the first term vanishes and
                // the gain is 1 / (1/6) = 6, so at x = 0 harmonic 2 is six times its saw level.
                s.add (k, saw (k) / std::sqrt (square (1.0 - r * r) + square (r / 6.0)));
            }
        }),
        spectralRecipe ("Dual Formant", spectralDigital, [] (HarmonicSpectrum& s, double x)
        {
            const double a = 18.0 * x + 2.0, b = 30.0 - 14.0 * x;
            for (int k = 1; k <= 512; ++k)
                s.add (k, saw (k) * (peak (k, a, 1.6) + 0.06 + 0.7 * peak (k, b, 2.4)));
        }),
        waveformRecipe ("Phase Distort", spectralDigital, [] (const CyclePoint& p, double x)
        {
            return std::sin (twoPi * std::pow (p.phase, 6.0 * x + 1.0));
        }),
        waveformRecipe ("Bit Crush", spectralDigital, [] (const CyclePoint& p, double x)
        {
            // q is the number of steps per unit of amplitude: 256 at x = 0, down to 2^1.5 ≈ 2.8 at
            // x = 1.
            const double q = std::pow (2.0, 8.0 - 6.5 * x);
            return std::round (p.sine (1) * q) / q;
        }),
        waveformRecipe ("Sine Fold", spectralDigital, sineFold),
        waveformRecipe ("FM 1:1", spectralDigital, [] (const CyclePoint& p, double x) { return fm<1, 1> (p, 6.0 * x); }),
        waveformRecipe ("FM 1:2", spectralDigital, [] (const CyclePoint& p, double x) { return fm<1, 2> (p, 6.0 * x); }),
        waveformRecipe ("FM 2:3", spectralDigital, [] (const CyclePoint& p, double x) { return fm<2, 3> (p, 5.0 * x); }),
        waveformRecipe ("FM 1:3", spectralDigital, [] (const CyclePoint& p, double x) { return fm<1, 3> (p, 5.0 * x); }),
        waveformRecipe ("FM Bell 2:7", spectralDigital, [] (const CyclePoint& p, double x) { return fm<2, 7> (p, 4.0 * x); }),
        waveformRecipe ("FM Metal 4:5", spectralDigital, [] (const CyclePoint& p, double x) { return fm<4, 5> (p, 4.5 * x); }),
        spectralRecipe ("Digital Noise", spectralDigital, [] (HarmonicSpectrum& s, double x)
        {
            // These rows are built on the first call and shared by every frame. Amplitudes
            // crossfade between two fixed rows while the phases stay put, and 201 entries cover k
            // = 200.
            static const auto from = randomRow (1, 200), to = randomRow (2, 200), phase = randomRow (3, 200);
            for (size_t k = 1; k <= 200; ++k)
            {
                const double amplitude = ((1.0 - x) * from[k] + x * to[k]) / std::pow ((double) k, 0.55);
                s.add ((int) k, partial (amplitude, twoPi * phase[k]));
            }
        }),
        spectralRecipe ("Glass Harmonics", spectralDigital, [] (HarmonicSpectrum& s, double x)
        {
            static const auto phase = randomRow (4, 29);
            // Twenty partials sit on a window that shifts up by as many as six harmonics, and
            // accent picks which third of them get full weight. Example: x = 0.5 gives shift 3 and
            // accent 4, so the partials are 7..26; k = 8 has (8 + 4) % 3 = 0, giving 1 / sqrt(2).
            const int shift = (int) std::floor (6.0 * x), accent = (int) std::floor (8.0 * x);
            for (int k = 4 + shift; k <= 23 + shift; ++k)
            {
                const double m = (k + accent) % 3 == 0 ? 1.0 : 0.35;
                s.add (k, partial (m / std::sqrt (k - 3 - shift), twoPi * phase[(size_t) k]));
            }
        }),
        spectralRecipe ("Metal Cluster", spectralDigital, [] (HarmonicSpectrum& s, double x)
        {
            static const auto phase = randomRow (5, 47);
            // Seven partials start at harmonic 3 at x = 0 and cover 41..47 at x = 1, which is why
            // the phase row ends at 47.
            const int first = 3 + (int) std::floor (38.0 * x);
            for (int k = first; k <= first + 6; ++k)
                s.add (k, partial (1.0, twoPi * phase[(size_t) k]));
            s.add (1, partial (0.5, 0.0));
        }),
        spectralRecipe ("Organ Drawbars", spectralDigital, [] (HarmonicSpectrum& s, double x)
        {
            // Uses the same thirds crossfade as Basic Shapes, over the four registrations.
            // Dividing by 8 makes a full drawbar equal to 1. At x = 0.5 the result is the mean of
            // the second and third rows.
            const int a = std::min ((int) std::floor (3.0 * x), 2);
            const double t = 3.0 * x - a;
            for (size_t d = 0; d < drawbarHarmonics.size(); ++d)
            {
                const double level = (1.0 - t) * registrations[(size_t) a][d] + t * registrations[(size_t) a + 1][d];
                s.add (drawbarHarmonics[d], partial (level / 8.0, sinePhase));
            }
        }),
        spectralRecipe ("Pipe Organ", spectralDigital, [] (HarmonicSpectrum& s, double x)
        {
            static const auto phase = randomRow (6, 39);
            for (size_t r = 0; r < pipeRanks.size(); ++r)
                s.add (pipeRanks[r], partial (std::pow (0.78 - (double) r * x / 16.0, (double) r), sinePhase));
            for (int k = 5; k <= 39; ++k)
                s.add (k, partial (0.05 * x / std::sqrt (k), twoPi * phase[(size_t) k]));
        }),
        spectralRecipe ("Vowels AEIOU", vocalInstrument, [] (HarmonicSpectrum& s, double x)
        {
            addFormantSines (s, vowelPath (aeiouPath, x), 120, 0.7);
        }),
        spectralRecipe ("Choir Ah", vocalInstrument, [] (HarmonicSpectrum& s, double x)
        {
            static const auto phase = randomRow (7, 120);
            // The formant centres rise by up to 15% and the tilt eases from 0.75 to 0.55. All
            // phases are zero at x = 0.
            const double scale = 1.0 + 0.15 * x, tilt = 0.75 - 0.2 * x;
            const Formants ah { { 6.6 * scale, 9.9 * scale, 22.2 * scale }, { 0.9, 1.0, 1.5 }, { 1.0, 0.7, 0.3 } };
            for (int k = 1; k <= 120; ++k)
                s.add (k, partial (formantSum (k, ah) / std::pow (k, tilt), 0.8 * x * phase[(size_t) k]));
        }),
        spectralRecipe ("Vox Girl", vocalInstrument, [] (HarmonicSpectrum& s, double x)
        {
            auto formants = vowelPath (voxGirlPath, x);
            for (auto& centre : formants.centre)
                centre /= 2.0;
            addFormantSines (s, formants, 100, 0.6);
        }),
        spectralRecipe ("Talking", vocalInstrument, [] (HarmonicSpectrum& s, double x)
        {
            addFormantSines (s, vowelPath (talkingPath, x), 120, 0.7);
        }),
        spectralRecipe ("Growl Formants", vocalInstrument, [] (HarmonicSpectrum& s, double x)
        {
            static const auto phase = randomRow (8, 80);
            const double high = 10.0 * (1.0 - x) + 3.0, low = 6.0 * x + 1.5;
            for (int k = 1; k <= 80; ++k)
            {
                const double amplitude = (peak (k, low, 0.8) + 0.05 + 0.8 * peak (k, high, 1.2)) / std::sqrt (k);
                s.add (k, partial (amplitude, 1.2 * phase[(size_t) k]));
            }
        }),
        spectralRecipe ("Reed", vocalInstrument, [] (HarmonicSpectrum& s, double x)
        {
            const double a = 12.0 * x + 3.0;
            for (int k = 1; k <= 99; k += 2)
                s.add (k, partial ((peak (k, a, 2.5) + 0.3) / k, sinePhase));
            for (int k = 2; k <= 100; k += 2)
                s.add (k, partial (0.04 / k, sinePhase));
        }),
        spectralRecipe ("Brass Swell", vocalInstrument, [] (HarmonicSpectrum& s, double x)
        {
            const double a = 12.0 * x + 2.0, b = 0.4 * a + 2.0;
            for (int k = 1; k <= 120; ++k)
                s.add (k, partial ((peak (k, a, b) + 0.15) / std::pow (k, 0.6), sinePhase));
        }),
        spectralRecipe ("Strings", vocalInstrument, [] (HarmonicSpectrum& s, double x)
        {
            // cos(k·a) ripples the saw between 0.3 and 1.0 of its level. The last factor rolls off
            // above harmonic 60, where it equals 1/sqrt(2).
            const double a = 0.6 * x + 0.35;
            for (int k = 1; k <= 512; ++k)
                s.add (k, saw (k) * (0.35 * std::cos (k * a) + 0.65) / std::sqrt (square (k / 60.0) + 1.0));
        }),
        spectralRecipe ("Flute", vocalInstrument, [] (HarmonicSpectrum& s, double x)
        {
            s.add (1, partial (1.0, sinePhase));
            s.add (2, partial (0.4 * x + 0.12, sinePhase));
            s.add (3, partial (0.28 * x + 0.05, sinePhase));
            s.add (4, partial (0.12 * x + 0.02, sinePhase));
            s.add (5, partial (0.1 * x, sinePhase));
        }),
        spectralRecipe ("Pluck Decay", vocalInstrument, [] (HarmonicSpectrum& s, double x)
        {
            // a = 0.01 barely shapes the 160 harmonics, while a = 0.36 leaves harmonic 10 at
            // exp(−3.6) ≈ 0.027 of its 1/k.
            const double a = 0.35 * x * x + 0.01;
            for (int k = 1; k <= 160; ++k)
                s.add (k, partial (std::exp (-a * k) / k, sinePhase));
        }),
        waveformRecipe ("808 Sine", bass, [] (const CyclePoint& p, double x)
        {
            const double c = 12.0 * x + 1.0;
            // The drive c runs from 1 to 13. Dividing by tanh(c) maps a sine peak of 1 back to
            // exactly 1 for every x.
            return std::tanh (c * p.sine (1)) / std::tanh (c);
        }),
        spectralRecipe ("Sub Saw", bass, [] (HarmonicSpectrum& s, double x)
        {
            s.add (1, partial (1.0, sinePhase));
            s.add (2, partial (0.55 * x, sinePhase + 0.5));
            s.add (3, partial (0.4 * x, sinePhase));
            s.add (4, partial (0.18 * x * x, sinePhase));
        }),
        spectralRecipe ("Reese Core", bass, [] (HarmonicSpectrum& s, double x)
        {
            const double a = 10.0 * x + 3.0;
            for (int k = 1; k <= 512; ++k)
                s.add (k, saw (k) / (square (k / a) + 1.0));
        }),
        waveformRecipe ("Grit Bass", bass, [] (const CyclePoint& p, double x)
        {
            return std::clamp ((2.0 * p.phase - 1.0) * (7.0 * x + 1.0), -1.0, 1.0);
        }),
        waveformRecipe ("Growl FM", bass, [] (const CyclePoint& p, double x)
        {
            // e is a sine whose phase is bent by the second harmonic. e then modulates the outer
            // sine with an index of up to 7, and the tanh keeps the result within ±tanh(1.6) ≈
            // 0.92.
            const double e = std::sin (twoPi * p.phase + 0.6 * x * p.sine (2));
            return std::tanh (1.6 * std::sin (twoPi * p.phase + 7.0 * x * e));
        }),
        spectralRecipe ("Wobble Sweep", bass, [] (HarmonicSpectrum& s, double x)
        {
            const double a = 9.0 * x + 1.4;
            for (int k = 1; k <= 512; ++k)
            {
                const double r = k / a;
                // Works as Resonant Sweep does, but with r/9, so the peak gain is 9.
                s.add (k, saw (k) / std::sqrt (square (1.0 - r * r) + square (r / 9.0)));
            }
        }),
        spectralRecipe ("Square Bass", bass, [] (HarmonicSpectrum& s, double x)
        {
            const double a = 14.0 * x + 2.0;
            for (int k = 1; k <= 511; k += 2)
                s.add (k, partial (4.0 / pi / k, sinePhase) / (square (k / a) + 1.0));
        }),
        spectralRecipe ("Pulse Bass", bass, [] (HarmonicSpectrum& s, double x)
        {
            const double a = 8.0 * (1.0 - x) + 6.0, w = 0.5 - 0.3 * x;
            for (int k = 1; k <= 512; ++k)
                s.add (k, pulse (k, w) / (square (k / a) + 1.0));
        }),
        spectralRecipe ("Fat Sub", bass, [] (HarmonicSpectrum& s, double x)
        {
            s.add (1, partial (1.0, sinePhase));
            s.add (2, partial (0.45 * x, 1.2 * x + sinePhase));
            s.add (3, partial (0.2 * x, sinePhase));
        }),
    };
}
} // namespace

const std::vector<WavetableRecipe>& builtInRecipes()
{
    // A function-local static is initialised once, even when threads call at the same time. The
    // returned reference stays valid for the whole program.
    static const auto recipes = makeRecipes();
    return recipes;
}

double recipeRandom (uint32_t s, uint32_t n)
{
    // The unsigned products wrap modulo 2^32, which is defined behaviour, so any s and n give a
    // seed.
    std::mt19937 generator (s * 7919u + n * 104729u);
    return (double) (generator() & 0xffffu) / 65535.0;
}
