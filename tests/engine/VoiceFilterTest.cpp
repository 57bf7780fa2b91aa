/*
 * Checks the voice filter against closed-form models and against itself. Each test gets its states
 * from preparedFilter and feeds signals through process, either in chunks via run or one call at a
 * time. Frequency tests take an impulse response and evaluate its spectrum at single frequencies
 * with responseAt, comparing it with referenceResponse or with hand-derived bounds. The other
 * tests compare two runs exactly, to show that chunk sizes, reset and processAll leave results
 * unchanged, and that drive, fat, mix and balance follow simple formulas.
 */
#include "dsp/LaneMath.h"
#include "engine/VoiceFilter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <memory>
#include <random>
#include <vector>

namespace
{
constexpr double pi = 3.14159265358979323846;
using Complex = std::complex<double>;

// Heap-allocates a state and runs prepare on it at the given rate; every state used by the tests
// comes from here before process, reset or processAll touch it.
std::unique_ptr<FilterState> preparedFilter (float sampleRate)
{
    auto state = std::make_unique<FilterState>();
    prepare (*state, sampleRate);
    return state;
}

// Brace initialisation fills the fields in declaration order: type, cutoff, resonance, drive, fat,
// mix, pan. The defaults mean no drive, no fat, a fully wet mix and centred balance, so a call
// naming only three values sees the plain filter type.
FilterSettings settingsFor (int32_t type, float cutoff, float resonance, float drive = 0.0f, float fat = 0.0f,
                            float mix = 1.0f, float pan = 0.0f)
{
    return { type, cutoff, resonance, drive, fat, mix, pan };
}

// Runs both channels through the filter in chunks of at most 32 samples.
void run (FilterState& state, const FilterSettings& s, std::vector<float>& left, std::vector<float>& right)
{
    // The last chunk takes the remainder, e.g. 100 samples go as 32, 32, 32 and 4; right must be
    // at least as long as left.
    const int length = (int) left.size();
    for (int start = 0; start < length; start += 32)
        process (state, left.data() + start, right.data() + start, std::min (32, length - start), s);
}

// A fixed seed makes the noise repeatable, so two copies of one call's output are identical inputs
// for the exact comparisons.
std::vector<float> whiteNoise (int length, float amplitude, unsigned seed)
{
    std::mt19937 generator (seed);
    std::uniform_real_distribution<float> uniform (-amplitude, amplitude);
    std::vector<float> x ((size_t) length);
    for (auto& v : x)
        v = uniform (generator);
    return x;
}

// The phase i * frequency / sampleRate is wrapped to [0, 1) and the first half of each period is
// +amplitude; at 110 Hz and 48 kHz a period is about 436 samples.
std::vector<float> square (int length, float amplitude, double frequency, double sampleRate)
{
    std::vector<float> x ((size_t) length);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = std::fmod ((double) i * frequency / sampleRate, 1.0) < 0.5 ? amplitude : -amplitude;
    return x;
}

// Left-channel response to an impulse of the given height, divided by that height. A small
// impulse keeps the ladder's saturation in its linear range.
std::vector<double> impulseResponse (const FilterSettings& s, float sampleRate, int length, float height = 1.0f)
{
    auto state = preparedFilter (sampleRate);
    std::vector<float> left ((size_t) length, 0.0f), right ((size_t) length, 0.0f);
    // Both channels get the impulse, but only the left output is returned.
    left[0] = right[0] = height;
    run (*state, s, left, right);
    std::vector<double> h ((size_t) length);
    for (size_t i = 0; i < h.size(); ++i)
        h[i] = left[i] / height;
    return h;
}

// Evaluates the discrete-time Fourier transform of h at one frequency, sum of h[n] e^(-j 2 pi f n
// / r), advancing the phasor by repeated multiplication rather than a new exp per sample. At f = 0
// the step is 1 and the result is the plain sum of h, the DC gain.
Complex responseAt (const std::vector<double>& h, double frequency, double sampleRate)
{
    Complex sum;
    const auto step = std::polar (1.0, -2.0 * pi * frequency / sampleRate);
    Complex z = 1.0;
    for (const double v : h)
    {
        sum += v * z;
        z *= step;
    }
    return sum;
}

// Magnitude 0 gives minus infinity, which still satisfies the "below -55 dB" checks.
double decibels (double magnitude) { return 20.0 * std::log10 (magnitude); }

// Expected drive curve, x (x^2 + 27) / (9 x^2 + 27), a rational tanh approximation. The clamp at 3
// is where it reaches exactly 1: 3 * 36 / 108 = 1, so every input beyond 3 maps to 1.
double softClipFormula (double x)
{
    x = std::clamp (x, -3.0, 3.0);
    return x * (x * x + 27.0) / (9.0 * x * x + 27.0);
}

// Formant centres (Hz) for A, E, I, O, U.
constexpr double vowels[5][3] = { { 730, 1090, 2440 }, { 530, 1840, 2480 }, { 270, 2290, 3010 },
                                  { 570, 840, 2410 },  { 300, 870, 2240 } };

// Transfer functions of the structures each type is built from. The state-variable sections and
// the ladder are trapezoidal, so they are their analog prototypes at the prewarped frequency
// s = j tan(pi f / r) / tan(pi fc / r). The delay, phaser and formant types are written in z.
Complex referenceResponse (int32_t type, double rho, double f, double fc, double r)
{
    const double warped = std::tan (pi * f / r);
    // s is prewarped relative to the cutoff, so each prototype has its corner at s = j exactly
    // when f = fc, with no bilinear frequency error.
    const Complex s (0.0, warped / std::tan (pi * fc / r));
    const Complex zInverse = std::polar (1.0, -2.0 * pi * f / r);

    // Second-order sections with damping k = 1 / Q. The band-pass has unit gain at s = j, since k
    // j / (-1 + k j + 1) = 1.
    const auto lowPass = [] (Complex s, double k) { return 1.0 / (s * s + k * s + 1.0); };
    const auto bandPass = [] (Complex s, double k) { return k * s / (s * s + k * s + 1.0); };
    const auto highPass = [] (Complex s, double k) { return s * s / (s * s + k * s + 1.0); };
    // Resonance 0 gives k12 = 1 / 0.55 (Q 0.55), resonance 1 gives 1 / 24.55 (Q 24.55). The 24 dB
    // types cascade two equal sections with the gentler k24, whose Q runs from 0.6 to 9.6.
    const double k12 = 1.0 / (24.0 * rho * rho + 0.55);
    const double k24 = 1.0 / (9.0 * rho * rho + 0.6);

    const Complex onePole = 1.0 / (1.0 + s);
    // Four equal one-poles inside feedback 3.95 rho. At s = j each pole is 1 / (1 + j), and (1 +
    // j)^4 = -4, so the loop is 1 - 3.95 rho / 4. At rho 1 that is 0.0125, and the gain is 0.25 /
    // 0.0125 = 20.
    const double ladderFeedback = 3.95 * rho;
    const Complex ladderLoop = 1.0 + ladderFeedback * std::pow (onePole, 4);

    // Delay in samples, r / fc: 48 at 1000 Hz and 48 kHz. A non-integer power of z^-1 is a pure
    // phase shift, so it matches an interpolated delay line only at whole-sample delays, hence the
    // chosen setups.
    const double delay = r / fc;
    const Complex delayed = std::pow (zInverse, delay);

    switch (type)
    {
        case FilterType::mgLow24: return std::pow (onePole, 4) / ladderLoop;
        // The 12 dB tap is the second pole inside the same four-pole loop, scaled by 1 + 0.6 rho.
        case FilterType::mgLow12: return (1.0 + 0.6 * rho) * onePole * onePole / ladderLoop;
        case FilterType::low12: return lowPass (s, k12);
        case FilterType::low24: return std::pow (lowPass (s, k24), 2);
        case FilterType::high12: return highPass (s, k12);
        case FilterType::high24: return std::pow (highPass (s, k24), 2);
        case FilterType::band12: return bandPass (s, k12);
        case FilterType::band24: return std::pow (bandPass (s, k24), 2);
        // (s^2 + 1) puts a true zero at the cutoff. The peak's (1 - s^2) equals 2 there, so its
        // gain at the cutoff is 2Q.
        case FilterType::notch: return (s * s + 1.0) * lowPass (s, k12);
        case FilterType::peak: return (1.0 - s * s) * lowPass (s, k12);
        case FilterType::combPlus:
        case FilterType::combMinus:
        {
            // Negative feedback moves the peaks to odd multiples of half the comb frequency. The
            // numerator scales the peak: at rho 1 it is 1 - 0.432 = 0.568, and 0.568 / 0.04 =
            // 14.2, or 23 dB.
            const double feedback = (type == FilterType::combMinus ? -0.96 : 0.96) * rho;
            return (1.0 - 0.45 * std::abs (feedback)) / (1.0 - feedback * delayed);
        }
        // Half dry plus half a feedback delay; at rho 0 it is (1 + z^-D) / 2, which cancels where
        // the delay is half a period, e.g. fc / 2.
        case FilterType::flanger: return 0.5 * (1.0 + delayed / (1.0 - 0.96 * rho * delayed));
        case FilterType::phaser:
        {
            // The first-order all-pass coefficient comes from the prewarped cutoff. At f = fc each
            // section turns the phase by -90 degrees, and six give -540. The chain feeds back
            // through one extra sample, scaled by 0.9 rho.
            const double g = std::tan (pi * fc / r);
            const double a = (g - 1.0) / (g + 1.0);
            const Complex chain = std::pow ((a + zInverse) / (1.0 + a * zInverse), 6);
            return 0.5 * (1.0 + chain / (1.0 - 0.9 * rho * zInverse * chain));
        }
        case FilterType::formant:
        {
            // The cutoff maps logarithmically from 20 Hz to 20 kHz onto a position 0 to 4 across
            // the vowel rows. E.g. 632.456 Hz is log(31.62) / log(1000) = 0.5, so v = 2: row 2,
            // vowel I, with w = 0.
            const double v = std::clamp (std::log (fc / 20.0) / std::log (1000.0), 0.0, 1.0) * 4.0;
            // Capping the row at 3 keeps row + 1 inside the table; v = 4 gives row 3 with w = 1,
            // exactly U.
            const int row = std::min ((int) v, 3);
            const double w = v - row;
            Complex sum;
            const double weights[3] = { 1.2, 1.2 * 0.7, 1.2 * 0.4 };
            for (int j = 0; j < 3; ++j)
            {
                const double centre = vowels[row][j] + (vowels[row + 1][j] - vowels[row][j]) * w;
                const Complex sj (0.0, warped / std::tan (pi * centre / r));
                // Each formant is a unit-peak band-pass at its interpolated centre, weighted 1.2,
                // 0.84 and 0.48. Its damping falls as resonance rises and grows by 30 percent per
                // higher formant.
                sum += weights[j] * bandPass (sj, 1.0 / ((1.0 + 0.3 * j) * (18.0 * rho + 3.0)));
            }
            return sum;
        }
        // Unlisted types are unit gain, matching the pass-through that the drive and balance tests
        // expect of type count.
        default: return 1.0;
    }
}
} // namespace

// Sweeps every type, both setups and three resonances, comparing the measured response at nine
// frequencies with the prototype to within 0.05 dB. Where the prototype lies below -60 dB, only a
// depth below -55 dB is required, because deep nulls are too sensitive to compare in decibels.
TEST (VoiceFilter, EveryTypeMatchesItsTransferFunction)
{
    // Cutoffs that give whole-sample comb delays (48 and 32 samples).
    struct Setup { double cutoff, sampleRate; };
    const Setup setups[] = { { 1000.0, 48000.0 }, { 3000.0, 96000.0 } };
    // Ratios span three octaves either side and crowd around the cutoff, where resonance changes
    // the response most.
    const double probes[] = { 0.125, 0.5, 0.9, 1.0, 1.1, 1.5, 2.0, 2.5, 8.0 };
    for (const auto& setup : setups)
        for (int32_t type = 0; type < FilterType::count; ++type)
            for (const float rho : { 0.0f, 0.5f, 1.0f })
            {
                // Ladders saturate, so they get a 1e-4 impulse to stay linear; every response is
                // one second long.
                const bool ladder = type == FilterType::mgLow24 || type == FilterType::mgLow12;
                const auto h = impulseResponse (settingsFor (type, (float) setup.cutoff, rho), (float) setup.sampleRate,
                                                (int) setup.sampleRate, ladder ? 1e-4f : 1.0f);
                for (const double ratio : probes)
                {
                    const double f = ratio * setup.cutoff;
                    const double expected = decibels (std::abs (referenceResponse (type, rho, f, setup.cutoff, setup.sampleRate)));
                    const double measured = decibels (std::abs (responseAt (h, f, setup.sampleRate)));
                    if (expected > -60.0)
                        EXPECT_NEAR (measured, expected, 0.05)
                            << "type " << type << " res " << rho << " at " << f << " Hz, rate " << setup.sampleRate;
                    else
                        EXPECT_LT (measured, -55.0) << "type " << type << " res " << rho << " at " << f << " Hz";
                }
            }
}

TEST (VoiceFilter, EachTypeShapesTheSpectrumAsNamed)
{
    // Bounds read off the prototypes: a two-pole falls 12 dB per octave (36 dB over three), a
    // four-pole twice that; at resonance 1 the state-variable Q is 24.55, so the peak type gives
    // 2Q (34 dB) at the cutoff; a feedback comb with 0.96 peaks at 0.568 / 0.04 (23 dB) where its
    // echo is in phase and dips to 0.568 / 1.96 (-10.8 dB) where it is in antiphase.
    struct Case { int32_t type; float rho; double ratio; double atLeastDb; double atMostDb; };
    // The mgLow24 window at the cutoff is -12 dB: with no feedback each pole has magnitude 1 /
    // sqrt 2, and four of them give 1/4, or -12.04 dB. A lower bound of -1e9 leaves only the upper
    // limit.
    const Case cases[] = {
        { FilterType::mgLow24, 0.0f, 0.05, -0.1, 0.0 },  { FilterType::mgLow24, 0.0f, 8.0, -1e9, -60 },
        { FilterType::mgLow24, 0.0f, 1.0, -12.1, -11.9 },  { FilterType::mgLow12, 0.0f, 8.0, -1e9, -30 },
        { FilterType::low12, 0.0f, 0.05, -0.1, 0.1 },     { FilterType::low12, 0.0f, 8.0, -1e9, -30 },
        { FilterType::low24, 0.0f, 8.0, -1e9, -60 },      { FilterType::high12, 0.0f, 0.125, -1e9, -30 },
        { FilterType::high12, 0.0f, 8.0, -0.5, 0.1 },     { FilterType::high24, 0.0f, 0.125, -1e9, -60 },
        { FilterType::band12, 0.0f, 1.0, -0.01, 0.01 },   { FilterType::band12, 1.0f, 1.0, -0.01, 0.01 },
        { FilterType::band12, 0.0f, 0.125, -1e9, -10 },   { FilterType::band12, 0.0f, 8.0, -1e9, -10 },
        { FilterType::band24, 0.5f, 1.0, -0.01, 0.01 },   { FilterType::band24, 0.5f, 2.0, -1e9, -20 },
        { FilterType::notch, 0.0f, 1.0, -1e9, -60 },      { FilterType::notch, 0.0f, 0.05, -0.1, 0.1 },
        { FilterType::peak, 1.0f, 1.0, 33.0, 35.0 },      { FilterType::peak, 0.0f, 0.05, -0.1, 0.1 },
        { FilterType::combPlus, 1.0f, 1.0, 22.5, 23.5 },  { FilterType::combPlus, 1.0f, 2.0, 22.5, 23.5 },
        { FilterType::combPlus, 1.0f, 1.5, -11.3, -10.3 }, { FilterType::combMinus, 1.0f, 0.5, 22.5, 23.5 },
        { FilterType::combMinus, 1.0f, 2.5, 22.5, 23.5 }, { FilterType::combMinus, 1.0f, 1.0, -11.3, -10.3 },
        { FilterType::flanger, 0.0f, 0.5, -1e9, -60 },    { FilterType::flanger, 0.0f, 2.0, -0.01, 0.01 },
        // Six first-order all-passes are -540 degrees at their corner: the sum with the input cancels.
        { FilterType::phaser, 0.0f, 1.0, -1e9, -60 },     { FilterType::phaser, 0.0f, 0.01, -0.1, 0.0 },
    };
    constexpr double cutoff = 1000.0, sampleRate = 48000.0;
    for (const auto& c : cases)
    {
        const bool ladder = c.type == FilterType::mgLow24 || c.type == FilterType::mgLow12;
        const auto h = impulseResponse (settingsFor (c.type, (float) cutoff, c.rho), (float) sampleRate, 48000,
                                        ladder ? 1e-4f : 1.0f);
        const double gain = decibels (std::abs (responseAt (h, c.ratio * cutoff, sampleRate)));
        EXPECT_GE (gain, c.atLeastDb) << "type " << c.type << " at " << c.ratio << " x cutoff";
        EXPECT_LE (gain, c.atMostDb) << "type " << c.type << " at " << c.ratio << " x cutoff";
    }
}

// At s = j both the low-pass and the high-pass are 1 / (j k), magnitude 1 / k. At rho 0.5, k12 = 1
// / (6 + 0.55), giving 6.55. The 24 dB pair squares its Q: 0.6^2 = 0.36 and 9.6^2 = 92.16. The
// tolerance is 0.1 percent of the expected gain.
TEST (VoiceFilter, StateVariableQualityFollowsResonance)
{
    // The low-pass gain at the cutoff is Q = 1 / k: 0.55 at resonance 0, 24.55 at 1.
    struct Case { int32_t type; float rho; double gainAtCutoff; };
    const Case cases[] = { { FilterType::low12, 0.0f, 0.55 },  { FilterType::low12, 1.0f, 24.55 },
                           { FilterType::low12, 0.5f, 6.55 },  { FilterType::low24, 0.0f, 0.36 },
                           { FilterType::low24, 1.0f, 92.16 }, { FilterType::high12, 1.0f, 24.55 } };
    for (const auto& c : cases)
    {
        const auto h = impulseResponse (settingsFor (c.type, 2000.0f, c.rho), 48000.0f, 48000);
        EXPECT_NEAR (std::abs (responseAt (h, 2000.0, 48000.0)), c.gainAtCutoff, 1e-3 * c.gainAtCutoff) << c.type << " " << c.rho;
    }
}

TEST (VoiceFilter, LadderResonatesAtTheCutoffAndStaysBoundedAtAnyInputLevel)
{
    // Linear ladder: DC gain 1 / (1 + k), gain at the cutoff 1 / (4 - k); k = 3.95 at resonance 1.
    const auto h = impulseResponse (settingsFor (FilterType::mgLow24, 1000.0f, 1.0f), 48000.0f, 48000, 1e-4f);
    // At s = 0 each pole is 1, so the DC loop is 1 + 3.95 = 4.95.
    EXPECT_NEAR (std::abs (responseAt (h, 1000.0, 48000.0)), 20.0, 0.1);
    EXPECT_NEAR (std::abs (responseAt (h, 0.0, 48000.0)), 1.0 / 4.95, 1e-3);

    // The ring after the impulse has the cutoff's period.
    int crossings = 0, first = -1, last = -1;
    // Skips the first 0.1 s and counts sign changes over the next 0.2 s. Two changes lie half a
    // period apart, so 2 * span / (crossings - 1) estimates the period: 48 samples for 1000 Hz at
    // 48 kHz.
    for (int i = 4800; i < 14400; ++i)
        if ((h[(size_t) i - 1] < 0.0) != (h[(size_t) i] < 0.0))
        {
            ++crossings;
            first = first < 0 ? i : first;
            last = i;
        }
    // ASSERT stops here rather than dividing by a count that is too small to be a ring.
    ASSERT_GT (crossings, 100);
    EXPECT_NEAR (2.0 * (last - first) / (crossings - 1), 48.0, 0.5);

    // The saturated stage input stays within +-1 and each one-pole stage keeps its output within
    // the bound of its input times max (1, 2G): four stages, times 1 + 0.6 for the 12 dB tap.
    struct Case { int32_t type; float cutoff; float sampleRate; float amplitude; };
    const Case cases[] = { { FilterType::mgLow24, 1000.0f, 48000.0f, 1000.0f }, { FilterType::mgLow12, 1000.0f, 48000.0f, 1000.0f },
                           { FilterType::mgLow24, 100.0f, 44100.0f, 50.0f },    { FilterType::mgLow24, 20000.0f, 44100.0f, 20.0f },
                           { FilterType::mgLow12, 15000.0f, 96000.0f, 8.0f } };
    for (const auto& c : cases)
    {
        // E.g. 1000 Hz at 48 kHz gives g = 0.0655, so 2g / (1 + g) < 1, the stage gain is 1 and
        // the 24 dB bound is 1. At 20 kHz and 44.1 kHz g is about 6.8, the stage gain about 1.74,
        // and the bound about 9.2.
        const double g = std::tan (pi * c.cutoff / c.sampleRate);
        const double stageGain = std::max (1.0, 2.0 * g / (1.0 + g));
        const double bound = c.type == FilterType::mgLow24 ? std::pow (stageGain, 4) : 1.6 * stageGain * stageGain;
        // One state runs both inputs in turn, so the noise starts from whatever state the square
        // wave left.
        auto state = preparedFilter (c.sampleRate);
        for (const auto& input : { square ((int) c.sampleRate, c.amplitude, 110.0, c.sampleRate),
                                   whiteNoise ((int) c.sampleRate, c.amplitude, 3) })
        {
            auto left = input, right = input;
            run (*state, settingsFor (c.type, c.cutoff, 1.0f), left, right);
            float peak = 0.0f;
            for (const float v : left)
                peak = std::max (peak, std::abs (v));
            EXPECT_LE (peak, bound + 1e-4) << c.type << " at " << c.cutoff;
            // A peak above 0.1 rules out an output that has simply been silenced.
            EXPECT_GT (peak, 0.1) << c.type << " at " << c.cutoff;
        }
    }
}

TEST (VoiceFilter, DriveSaturatesWithMakeUpAndBypassesAtZero)
{
    // Type 15 is outside the list and passes the driven signal, so the output is the drive stage.
    struct Case { float drive; float x; double expected; };
    // Gain 1 + 7 drive goes into the clip, divided by the clip of the gain itself. At drive 1 the
    // gain is 8, and the clip of 8 is 1, so the output is softClipFormula(8x): 0.1 gives
    // softClipFormula(0.8).
    const auto driven = [] (double drive, double x)
    {
        const double gain = 7.0 * drive + 1.0;
        return softClipFormula (x * gain) / softClipFormula (gain);
    };
    // Drive 0.001 is expected to bypass and 0.0011 not to, so 2.5 passes unclipped only below that
    // threshold. At drive 0.5 the gain is 4.5, which clips to 1, so input 0.5 gives
    // softClipFormula(2.25).
    const Case cases[] = {
        { 0.0f, 2.5f, 2.5 },          { 0.001f, 2.5f, 2.5 },         { 0.001f, -0.3f, -0.3 },
        { 0.0011f, 0.9f, driven (0.0011, 0.9) }, { 1.0f, 1.0f, 1.0 },      { 1.0f, 0.1f, softClipFormula (0.8) },
        { 1.0f, -0.2f, softClipFormula (-1.6) }, { 1.0f, 5.0f, 1.0 },      { 0.1f, 0.5f, driven (0.1, 0.5) },
        { 0.5f, 0.5f, softClipFormula (2.25) },  { 0.25f, -2.0f, driven (0.25, -2.0) },
    };
    // Both count and -1 lie outside the type list, covering both ends of the range.
    for (const int32_t type : { (int32_t) FilterType::count, (int32_t) -1 })
        for (const auto& c : cases)
        {
            auto state = preparedFilter (48000.0f);
            // Right carries the negated sample, so the curve must be odd and act on each channel
            // separately.
            float left = c.x, right = -c.x;
            process (*state, &left, &right, 1, settingsFor (type, 1000.0f, 0.5f, c.drive));
            EXPECT_NEAR (left, c.expected, 1e-6) << "drive " << c.drive << " x " << c.x;
            EXPECT_NEAR (right, -c.expected, 1e-6) << "drive " << c.drive << " x " << c.x;
        }

    // Below the threshold the filtered result is the undriven one, bit for bit.
    const auto input = whiteNoise (256, 2.0f, 8);
    auto reference = input, referenceRight = input, nearZero = input, nearZeroRight = input;
    auto a = preparedFilter (48000.0f), b = preparedFilter (48000.0f);
    run (*a, settingsFor (FilterType::low12, 3000.0f, 0.7f, 0.0f), reference, referenceRight);
    run (*b, settingsFor (FilterType::low12, 3000.0f, 0.7f, 0.001f), nearZero, nearZeroRight);
    // Vector equality compares every float exactly.
    EXPECT_EQ (reference, nearZero);
}

TEST (VoiceFilter, MixZeroReturnsTheInputAndMixBlendsLinearly)
{
    const auto input = whiteNoise (500, 1.5f, 21);
    // Runs to count inclusive, so the pass-through type is covered too.
    for (int32_t type = 0; type <= FilterType::count; ++type)
    {
        auto dry = preparedFilter (44100.0f);
        auto left = input, right = input;
        // Mix 0 must return the input exactly, even with full drive and fat.
        run (*dry, settingsFor (type, 700.0f, 0.8f, 1.0f, 1.0f, 0.0f), left, right);
        EXPECT_EQ (left, input) << type;
        EXPECT_EQ (right, input) << type;

        // Wet and half-mixed runs from fresh states: the half mix is the midpoint.
        auto wetState = preparedFilter (44100.0f), halfState = preparedFilter (44100.0f);
        auto wet = input, wetRight = input, half = input, halfRight = input;
        run (*wetState, settingsFor (type, 700.0f, 0.8f, 1.0f, 1.0f, 1.0f), wet, wetRight);
        run (*halfState, settingsFor (type, 700.0f, 0.8f, 1.0f, 1.0f, 0.25f), half, halfRight);
        for (size_t i = 0; i < input.size(); ++i)
            ASSERT_NEAR (half[i], input[i] + 0.25f * (wet[i] - input[i]), 1e-5f * (1.0f + std::abs (wet[i]))) << type << " " << i;
    }
}

TEST (VoiceFilter, FatAddsTheLowPassedDrivenInput)
{
    // A 140 Hz one-pole of the driven input, scaled by 0.9 fat, added to the type's output: on a
    // constant input it settles to input * (1 + 0.9 fat); far above 140 Hz it adds little.
    struct Case { int32_t type; float drive; float fat; float mix; float input; double settled; };
    // Fat 1 adds 0.9, so input 1 settles at 1.9, and fat 0.5 gives -0.8 * 1.45. Low12 at rho 0 has
    // DC gain 1, so 0.5 + 0.45 = 0.95. High12 passes no DC, leaving only the fat term 0.9 * 0.2 =
    // 0.18. Mix 0.5 blends 0.95 halfway back toward the dry 0.5.
    const Case cases[] = {
        { FilterType::count, 0.0f, 1.0f, 1.0f, 1.0f, 1.9 },
        { FilterType::count, 0.0f, 0.5f, 1.0f, -0.8f, -0.8 * 1.45 },
        { FilterType::count, 1.0f, 1.0f, 1.0f, 0.1f, softClipFormula (0.8) * 1.9 },
        { FilterType::low12, 0.0f, 1.0f, 1.0f, 0.5f, 0.95 },
        { FilterType::low12, 0.0f, 1.0f, 0.5f, 0.5f, 0.5 + 0.5 * (0.95 - 0.5) },
        { FilterType::high12, 0.0f, 0.2f, 1.0f, 1.0f, 0.18 },
        { FilterType::low24, 0.0f, 0.0f, 1.0f, 1.0f, 1.0 },
    };
    for (const auto& c : cases)
    {
        auto state = preparedFilter (48000.0f);
        // 9600 samples is 0.2 s, well over a hundred time constants of a 140 Hz one-pole.
        std::vector<float> left (9600, c.input), right (9600, c.input);
        run (*state, settingsFor (c.type, 2000.0f, 0.0f, c.drive, c.fat, c.mix), left, right);
        EXPECT_NEAR (left.back(), c.settled, 1e-4) << c.type << " fat " << c.fat;
    }

    // The step response of the fat path is the one-pole's: 1 - (1 - c)^(i + 1) with c set by 140 Hz.
    for (const float sampleRate : { 44100.0f, 192000.0f })
    {
        auto state = preparedFilter (sampleRate);
        std::vector<float> left (64, 1.0f), right (64, 1.0f);
        run (*state, settingsFor (FilterType::count, 2000.0f, 0.0f, 0.0f, 1.0f), left, right);
        // At 44.1 kHz c is about 0.0197, so the first output is already 1 + 0.9 c; the exponent i
        // + 1 means the pole responds on the very first sample.
        const double c = 1.0 - std::exp (-2.0 * pi * 140.0 / sampleRate);
        for (size_t i = 0; i < left.size(); ++i)
            EXPECT_NEAR (left[i], 1.0 + 0.9 * (1.0 - std::pow (1.0 - c, (double) i + 1.0)), 1e-5) << sampleRate << " " << i;
    }

    // At 10 kHz the 140 Hz one-pole passes about 140 / 10000 of the input.
    auto state = preparedFilter (48000.0f);
    std::vector<float> left (4800), right (4800);
    for (size_t i = 0; i < left.size(); ++i)
        left[i] = right[i] = (float) std::sin (2.0 * pi * 10000.0 * (double) i / 48000.0);
    run (*state, settingsFor (FilterType::count, 2000.0f, 0.0f, 0.0f, 1.0f), left, right);
    // The window skips the first 2400 samples. The 0.03 bound leaves about twice the expected 140
    // / 10000 pass ratio.
    const float peak = *std::max_element (left.begin() + 2400, left.end());
    EXPECT_GT (peak, 1.0f);
    EXPECT_LT (peak, 1.0f + 0.9f * 0.03f);
}

TEST (VoiceFilter, BalanceTurnsDownOneSide)
{
    struct Case { float pan; float left; float right; };
    // The cases expect the far side scaled by 1 - |pan|: 0.3 turns left to 0.7 and -0.5 turns
    // right to 0.5. A pan of plus or minus 0.001 leaves both sides at full, to within float ulps.
    const Case cases[] = { { 0.0f, 1.0f, 1.0f },  { 1.0f, 0.0f, 1.0f },    { -1.0f, 1.0f, 0.0f },  { -0.5f, 1.0f, 0.5f },
                           { 0.3f, 0.7f, 1.0f },  { 0.001f, 1.0f, 1.0f },  { -0.001f, 1.0f, 1.0f } };
    for (const auto& c : cases)
    {
        auto state = preparedFilter (48000.0f);
        float left[3] = { 0.5f, -1.0f, 0.25f }, right[3] = { 0.5f, -1.0f, 0.25f };
        // Type count passes the input through, so the output shows only the balance.
        process (*state, left, right, 3, settingsFor (FilterType::count, 1000.0f, 0.0f, 0.0f, 0.0f, 1.0f, c.pan));
        for (int i = 0; i < 3; ++i)
        {
            const float x[3] = { 0.5f, -1.0f, 0.25f };
            EXPECT_FLOAT_EQ (left[i], x[i] * c.left) << c.pan;
            EXPECT_FLOAT_EQ (right[i], x[i] * c.right) << c.pan;
        }
    }
}

TEST (VoiceFilter, CombDelayFollowsTheCutoffWithinTheLine)
{
    // With no feedback the flanger is (input + input delayed by r / fc) / 2: the echo carries half
    // the impulse, spread over the two samples around the delay by linear interpolation.
    struct Case { float cutoff; float sampleRate; double delay; };
    // The expected delays are r / fc within limits read from the cases. 10 Hz at 48 kHz expects
    // 48000 / 16; any delay past 4092 expects 4092; 40 kHz at 48 kHz expects 1 / 0.46 samples.
    const Case cases[] = { { 100.0f, 48000.0f, 480.0 },        { 10.0f, 48000.0f, 3000.0 },     { 10.0f, 192000.0f, 4092.0 },
                           { 16.0f, 96000.0f, 4092.0 },        { 20000.0f, 44100.0f, 2.205 },   { 333.0f, 48000.0f, 48000.0 / 333.0 },
                           { 40000.0f, 48000.0f, 1.0 / 0.46 }, { 1000.0f, 22050.0f, 22.05 } };
    for (const auto& c : cases)
    {
        const auto h = impulseResponse (settingsFor (FilterType::flanger, c.cutoff, 0.0f), c.sampleRate, 4200);
        // h[0] is the dry half alone; every case has a delay above two samples, so no echo lands
        // on sample 0.
        EXPECT_NEAR (h[0], 0.5, 1e-7) << c.cutoff;
        double weight = 0.0, moment = 0.0;
        for (size_t i = 1; i < h.size(); ++i)
        {
            // Linear interpolation splits the echo's 0.5 as (1 - frac) and frac over the two
            // neighbouring samples, so the centroid moment / weight lands on the fractional delay.
            // E.g. 2.205 puts 0.3975 on sample 2 and 0.1025 on sample 3.
            weight += h[i];
            moment += h[i] * (double) i;
            if (std::abs (h[i]) > 1e-7)
            {
                // Any nonzero sample farther than one sample from the delay would be a stray
                // second echo.
                EXPECT_LT (std::abs ((double) i - c.delay), 1.0) << c.cutoff << " echo at " << i;
            }
        }
        // The read position is a 32-bit float below 4096: its fraction is good to about 2.4e-4.
        EXPECT_NEAR (weight, 0.5, 3e-4) << c.cutoff;
        EXPECT_NEAR (moment / weight, c.delay, 1e-3) << c.cutoff << " at " << c.sampleRate;
    }
}

TEST (VoiceFilter, FormantVowelFollowsTheCutoff)
{
    // The first and second resonance peaks sit on the row's formants: A at the bottom of the
    // range, I at its geometric middle, U at the top, E a quarter up and halfway between A and E
    // an eighth up.
    struct Case { float cutoff; double f1, f2; };
    // Cutoffs of the form 20 * 1000^(k/8) place v at k/2. 5.6234 is 1000^0.25, giving v = 1, vowel
    // E. 2.3714 is 1000^0.125, giving v = 0.5, halfway from A to E: 630 and 1465 Hz. 10 Hz falls
    // below the range and clamps to A.
    const Case cases[] = { { 20.0f, 730.0, 1090.0 },    { 10.0f, 730.0, 1090.0 },  { 632.456f, 270.0, 2290.0 },
                           { 20000.0f, 300.0, 870.0 },  { 20.0f * 5.6234133f, 530.0, 1840.0 },
                           { 20.0f * 2.3713737f, 630.0, 1465.0 } };
    for (const auto& c : cases)
    {
        constexpr double sampleRate = 48000.0;
        const auto h = impulseResponse (settingsFor (FilterType::formant, c.cutoff, 1.0f), (float) sampleRate, 24000);
        for (const double formant : { c.f1, c.f2 })
        {
            double best = 0.0, bestGain = 0.0;
            // Searches plus or minus 20 percent around each formant in 1 Hz steps for the largest
            // gain.
            for (double f = 0.8 * formant; f <= 1.2 * formant; f += 1.0)
            {
                const double gain = std::abs (responseAt (h, f, sampleRate));
                if (gain > bestGain)
                {
                    bestGain = gain;
                    best = f;
                }
            }
            EXPECT_NEAR (best, formant, 0.02 * formant) << "cutoff " << c.cutoff;
        }
    }
}

TEST (VoiceFilter, ChunkSizesDoNotChangeTheResult)
{
    const auto input = whiteNoise (1200, 1.0f, 5);
    // The list includes a 0-size call, which must change nothing, and sizes just under, at and
    // over the 32 that run uses as the reference.
    const int sizes[] = { 1, 7, 32, 0, 13, 31, 2, 32, 17 };
    for (int32_t type = 0; type < FilterType::count; ++type)
    {
        const auto s = settingsFor (type, 900.0f, 0.9f, 0.4f, 0.5f, 0.8f, 0.2f);
        auto whole = preparedFilter (48000.0f), pieces = preparedFilter (48000.0f);
        auto a = input, aRight = input, b = input, bRight = input;
        run (*whole, s, a, aRight);
        // k cycles through the sizes; a size of 0 advances k but not start, and the next size
        // moves on, so the loop still ends.
        for (int start = 0, k = 0; start < (int) b.size(); ++k)
        {
            const int n = std::min (sizes[k % 9], (int) b.size() - start);
            process (*pieces, b.data() + start, bRight.data() + start, n, s);
            start += n;
        }
        EXPECT_EQ (a, b) << type;
        EXPECT_EQ (aRight, bRight) << type;
    }
}

TEST (VoiceFilter, ResetClearsEveryState)
{
    for (int32_t type = 0; type < FilterType::count; ++type)
    {
        const auto s = settingsFor (type, 500.0f, 1.0f, 0.3f, 1.0f);
        auto used = preparedFilter (48000.0f), fresh = preparedFilter (48000.0f);
        // Running every type leaves memory in every state a type can read.
        for (int32_t other = 0; other < FilterType::count; ++other)
        {
            auto left = whiteNoise (300, 1.0f, (unsigned) other), right = whiteNoise (300, 1.0f, 99u + (unsigned) other);
            // Every other type runs at resonance 1 on the same state, so each part of the state
            // holds leftover values before the reset.
            run (*used, settingsFor (other, 500.0f, 1.0f), left, right);
        }
        reset (*used);
        // writeIndex is the one field the test reads directly.
        EXPECT_EQ (used->writeIndex, 0);

        // The reset state and a never-used state get the same input, so any leftover memory would
        // show up as a difference.
        auto a = whiteNoise (600, 1.0f, 1), aRight = a, b = a, bRight = a;
        run (*used, s, a, aRight);
        run (*fresh, s, b, bRight);
        EXPECT_EQ (a, b) << type;
        EXPECT_EQ (aRight, bRight) << type;
    }
}

TEST (VoiceFilter, EveryTypeStaysFiniteAndBoundedAtTheExtremes)
{
    // The largest linear gain of any type at these settings is the 24 dB state-variable pair at
    // resonance 1: (1 / k)^2 = 9.6^2 = 92 at the cutoff, so a 2.0 input stays well inside 300.
    for (const float sampleRate : { 44100.0f, 48000.0f, 96000.0f, 192000.0f })
    {
        // A quarter second per run. The amplitude-2 square drives the saturating stages hard.
        const int length = (int) (sampleRate / 4.0f);
        const std::vector<float> inputs[] = { whiteNoise (length, 1.0f, 17), square (length, 2.0f, 110.0, sampleRate) };
        for (int32_t type = 0; type < FilterType::count; ++type)
            for (const float rho : { 0.0f, 1.0f })
                for (const float cutoff : { 20.0f, 20000.0f })
                    for (const float drive : { 0.0f, 1.0f })
                        for (const auto& input : inputs)
                        {
                            auto state = preparedFilter (sampleRate);
                            auto left = input, right = input;
                            // Fat and mix stay at 1 while drive is swept off and on.
                            run (*state, settingsFor (type, cutoff, rho, drive, 1.0f, 1.0f), left, right);
                            float peak = 0.0f;
                            bool finite = true;
                            for (size_t i = 0; i < left.size(); ++i)
                            {
                                finite = finite && std::isfinite (left[i]) && std::isfinite (right[i]);
                                peak = std::max ({ peak, std::abs (left[i]), std::abs (right[i]) });
                            }
                            // ASSERT ends the sweep at the first failing combination rather than
                            // flooding the log.
                            ASSERT_TRUE (finite) << type << " res " << rho << " cutoff " << cutoff << " at " << sampleRate;
                            ASSERT_LT (peak, 300.0f) << type << " res " << rho << " cutoff " << cutoff << " at " << sampleRate;
                        }
    }
}

TEST (VoiceFilter, FilteringVoicesTogetherGivesWhatEachGivesAlone)
{
    // Sets of voices as the engine hands them over: ladders of both types with and without drive,
    // more than fit one group, mixed with other types; settings change from chunk to chunk.
    struct Case { const char* name; std::vector<int32_t> types; std::vector<float> drives; };
    const Case cases[] = {
        { "one ladder", { FilterType::mgLow24 }, { 0.0f } },
        { "two kinds", { FilterType::mgLow24, FilterType::mgLow12, FilterType::mgLow24 }, { 0.0f, 0.5f, 0.3f } },
        { "more than a group", std::vector<int32_t> (19, FilterType::mgLow24), std::vector<float> (19, 0.0f) },
        { "mixed", { FilterType::low12, FilterType::mgLow24, FilterType::formant, FilterType::mgLow12, FilterType::combPlus },
          { 0.2f, 0.0f, 0.0f, 0.0f, 0.7f } },
    };
    // Full 32-sample chunks are mixed with short ones.
    const int chunkSizes[] = { 32, 7, 32, 1, 32, 25 };

    for (const bool wide : { false, true })
    {
        // Each case runs first with wide vectors disallowed, then allowed.
        lane::allowWideVectors (wide);
        for (const auto& c : cases)
        {
            const int voices = (int) c.types.size();
            std::vector<std::unique_ptr<FilterState>> together, alone;
            for (int v = 0; v < voices; ++v)
            {
                together.push_back (preparedFilter (48000.0f));
                alone.push_back (preparedFilter (48000.0f));
            }
            // 12 * 32 samples per voice exceeds the 2 * 129 that each voice consumes over the six
            // chunks.
            const auto input = whiteNoise (32 * voices * 12, 0.9f, 7);
            int offset = 0;
            for (int chunk = 0; chunk < 6; ++chunk)
            {
                const int n = chunkSizes[chunk];
                std::vector<std::vector<float>> left, right, expectedLeft, expectedRight;
                std::vector<FilterJob> jobs;
                for (int v = 0; v < voices; ++v)
                {
                    // Each voice takes its own consecutive slices for left and right, so no two
                    // voices or channels share input.
                    left.emplace_back (input.begin() + offset, input.begin() + offset + n);
                    right.emplace_back (input.begin() + offset + n, input.begin() + offset + 2 * n);
                    offset += 2 * n;
                    // Copies are taken before either path runs and feed the single-voice
                    // reference.
                    expectedLeft.push_back (left.back());
                    expectedRight.push_back (right.back());
                }
                for (int v = 0; v < voices; ++v)
                {
                    // Cutoff and pan differ per voice, and cutoff and resonance change per chunk,
                    // so the comparison covers settings that vary across voices and between calls.
                    const FilterSettings s = settingsFor (c.types[(size_t) v], 300.0f + 170.0f * (float) (v + chunk),
                                                          0.3f + 0.1f * (float) (chunk % 5), c.drives[(size_t) v], 0.3f, 0.9f,
                                                          v % 2 == 0 ? 0.4f : -0.3f);
                    // Jobs point into left and right, which are fully built in the loop above and
                    // not resized afterwards, so the pointers stay valid.
                    jobs.push_back ({ together[(size_t) v].get(), left[(size_t) v].data(), right[(size_t) v].data(), s });
                    process (*alone[(size_t) v], expectedLeft[(size_t) v].data(), expectedRight[(size_t) v].data(), n, s);
                }
                // Results come back in place in the job buffers and must equal the per-voice
                // process output exactly.
                processAll (jobs.data(), voices, n);
                for (int v = 0; v < voices; ++v)
                {
                    EXPECT_EQ (left[(size_t) v], expectedLeft[(size_t) v]) << c.name << " voice " << v << " chunk " << chunk << " wide " << wide;
                    EXPECT_EQ (right[(size_t) v], expectedRight[(size_t) v]) << c.name << " voice " << v << " chunk " << chunk;
                }
            }
        }
    }
    // Restores the flag to true, so the tests that follow see wide vectors allowed.
    lane::allowWideVectors (true);
}
