/*
 * Tests the modal oscillator and its material tables by comparing the engine's state and output
 * with formulas recomputed here. Player drives prepare, renderModal and gateOff in the order a
 * voice uses them, and collects the left, right and mono output. Helpers measure that output:
 * peakFrequency (Hann window plus FFT), rms, per-mode magnitudes and sums. Most tests render one
 * sample or a short stretch and then read the gains, radii, counters and envelopes the oscillator
 * holds. The rest check the sound itself: pitch, level, DC, decay time and whether the output
 * stays bounded.
 */
#include "engine/ModalMaterials.h"
#include "engine/ModalOscillator.h"
#include "engine/SpectrumMeasures.h"
#include "params/ParamSpec.h"
#include "wavetables/Fft.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

namespace
{
// Used by the Hann window and for the phase and pan angles checked below.
constexpr double pi = 3.14159265358979323846;
// Every peakFrequency call reads this many samples from its start, so callers play at least start
// + fftSize samples first. At 48 kHz the bins are 48000 / 8192 ≈ 5.86 Hz apart.
constexpr int fftSize = 8192;

// Equal-tempered note to Hz with note 69 at 440 Hz: note 57 gives 220 Hz and note 60 gives about
// 261.63 Hz. Fractional notes are allowed, which the pitch sums below rely on.
double hz (double pitch) { return 440.0 * std::pow (2.0, (pitch - 69.0) / 12.0); }

// Default ModalSettings with only the exciter and pitch replaced. Every other field keeps its
// ModalSettings default unless the test sets it.
ModalSettings settingsFor (int32_t exciter, float pitch)
{
    ModalSettings s;
    s.exciter = exciter;
    s.pitch = pitch;
    return s;
}

// Drives one oscillator the way a voice does: chunks of 32 samples, a trigger flag, a gate.
struct Player
{
    // Prepared in the constructor and then changed only by renderModal, gateOff and any direct
    // call a test makes.
    ModalOscState state;
    ModalSettings settings;
    // Trigger flag handed to renderModal by reference. Once the body has been excited with the
    // gate open, renderModal clears it, so a restart must set it again.
    bool pending = true;
    // Voice gate passed with every chunk; release() clears it.
    bool gate = true;
    // The whole-number part of the starting pitch, passed as the note number.
    int32_t note;
    float velocity = 1.0f;
    // Each play appends here, so indices run from the first sample rendered since construction (or
    // since a test clears them).
    std::vector<float> left, right, mono;

    // The seed is the per-voice, per-oscillator index that prepare turns into noise seeds (see the
    // seeding test).
    Player (float rate, const ModalSettings& s, uint32_t seed = 3) : settings (s), note ((int32_t) s.pitch)
    {
        prepare (state, rate, seed);
    }

    // Buffers start zeroed on each chunk because renderModal adds its stereo output into left and
    // right, while it overwrites mono (the gating and output-law tests show both).
    void play (int samples)
    {
        while (samples > 0)
        {
            // Only the last chunk can be shorter than 32: play (1000) renders 31 chunks of 32 and
            // then one of 8.
            const int n = std::min (samples, 32);
            float l[32] {}, r[32] {}, m[32] {};
            renderModal (state, settings, pending, gate, note, velocity, l, r, m, n);
            left.insert (left.end(), l, l + n);
            right.insert (right.end(), r, r + n);
            mono.insert (mono.end(), m, m + n);
            samples -= n;
        }
    }

    // Both steps are needed. Clearing gate stops later chunks from counting as held, and gateOff
    // switches the state to its release values at once.
    void release()
    {
        gate = false;
        gateOff (state);
    }
};

// Rounds to the nearest sample count: 0.05 s at 48 kHz is 2400 samples.
int seconds (double s, float rate) { return (int) std::lround (s * rate); }

// Frequency of the strongest component between lo and hi Hz in a Hann-windowed stretch of the
// signal, refined by a parabola through the log magnitudes around the peak bin.
double peakFrequency (const std::vector<float>& signal, size_t start, double rate, double lo, double hi)
{
    // Hann window 0.5 - 0.5 cos(2πi/N). It keeps leakage from nearby strong partials out of the
    // searched band.
    std::vector<double> windowed (fftSize);
    for (size_t i = 0; i < (size_t) fftSize; ++i)
        windowed[i] = signal[start + i] * (0.5 - 0.5 * std::cos (2.0 * pi * (double) i / fftSize));
    // A real transform of N samples gives N/2 + 1 bins, from DC up to Nyquist.
    std::vector<Complex> bins (fftSize / 2 + 1);
    realForwardFft (windowed.data(), bins.data(), fftSize);

    const double binHz = rate / fftSize;
    // The band is rounded inwards to whole bins. At 48 kHz, lo = 215.6 Hz gives first = ceil(36.8)
    // = 37. The search reads best - 1 and best + 1, so the band must keep off bin 0 and the
    // Nyquist bin.
    const auto first = (size_t) std::ceil (lo / binHz), last = (size_t) std::floor (hi / binHz);
    size_t best = first;
    for (size_t k = first; k <= last; ++k)
        if (std::abs (bins[k]) > std::abs (bins[best]))
            best = k;
    // The parabola is fitted to log magnitudes. For a Hann window this gives sub-bin accuracy well
    // inside the 0.1 % tolerances used below.
    const double a = std::log (std::abs (bins[best - 1])), b = std::log (std::abs (bins[best])),
                 c = std::log (std::abs (bins[best + 1]));
    // The vertex offset 0.5 (a - c) / (a - 2b + c) lies between -0.5 and 0.5 bin when b is the
    // largest; with a = c it is 0 and the peak sits on bin best.
    return ((double) best + 0.5 * (a - c) / (a - 2.0 * b + c)) * binHz;
}

// Root mean square over [start, start + length); the caller must keep that range inside the
// signal.
double rms (const std::vector<float>& x, size_t start, size_t length)
{
    double sum = 0.0;
    for (size_t i = start; i < start + length; ++i)
        sum += (double) x[i] * x[i];
    return std::sqrt (sum / (double) length);
}

// Length of mode m's (x, y) state pair. The decay, bands and morph tests use it as that mode's
// amplitude.
double modeMagnitude (const ModalBank& bank, size_t m) { return std::hypot ((double) bank.x[m], (double) bank.y[m]); }

// Sums the x states of the enabled banks only. The output-law test builds each body's expected
// output from this sum.
double modeSum (const ModalBody& body)
{
    double sum = 0.0;
    for (size_t k = 0; k < 2; ++k)
        if (body.bankEnabled[k])
            for (float x : body.banks[k].x)
                sum += x;
    return sum;
}

// 2^32 arithmetic done in 64 bits, and the inverse of an odd number modulo 2^32 by Newton steps.
uint32_t wrap (uint64_t v) { return (uint32_t) (v & 0xffffffffull); }

// Newton steps x ← x (2 - a x) mod 2^32. For odd a, x = a is already right to 3 bits because a² ≡
// 1 mod 8, and each step doubles the bits: 3, 6, 12, 24, 48 after five steps, which covers 32.
// Even a has no inverse.
uint32_t inverseOf (uint32_t a)
{
    uint32_t x = a;
    for (int i = 0; i < 5; ++i)
        x *= 2u - a * x;
    return x;
}

// Maps a zero seed to 1, the replacement the seeding test expects from prepare.
uint32_t seedOrOne (uint32_t v) { return v == 0 ? 1u : v; }
} // namespace

TEST (ModalMaterials, FixedTablesFollowTheirDefinitions)
{
    // fixedModalMaterial returns references, so the identity checks at the end compare addresses.
    const auto& string = fixedModalMaterial (ModalMaterialIndex::string);
    const auto& crystal = fixedModalMaterial (ModalMaterialIndex::crystal);
    const auto& tube = fixedModalMaterial (ModalMaterialIndex::tube);

    for (int k = 1; k <= 16; ++k)
    {
        SCOPED_TRACE (k);
        const auto m = (size_t) (k - 1);
        // The string's partials are stretched: mode 16 sits at 16 √1.064 ≈ 16.504 rather than 16.
        // The tolerance grows with k to match.
        EXPECT_NEAR (string.ratio[m], k * std::sqrt (1.0 + 0.00025 * k * k), 1e-4 * k);
        EXPECT_NEAR (string.amplitude[m], (0.5 * std::abs (std::sin (0.17 * pi * k)) + 0.5) / std::pow (k, 0.95), 1e-5);
        EXPECT_EQ (string.harmonicRatio[m], (float) k);
        EXPECT_EQ (string.harmonicWeight[m], 1.0f);
        // The tube keeps odd harmonics only: modes 1..16 sit at ratios 1, 3, …, 31.
        EXPECT_EQ (tube.ratio[m], (float) (2 * k - 1));
        EXPECT_NEAR (tube.amplitude[m], 1.0 / std::pow (2 * k - 1, 0.85), 1e-5);
        EXPECT_EQ (tube.harmonicRatio[m], (float) (2 * k - 1));
        // The crystal's harmonic ratios equal its own ratios, so pulling toward them leaves the
        // crystal's modes where they are.
        EXPECT_EQ (crystal.harmonicRatio[m], crystal.ratio[m]);
    }

    // Crystal modes: only ratios on whole numbers are driven by a bow or breath.
    struct Mode { size_t index; float ratio, amplitude, weight; };
    // Spot checks of the crystal table. A harmonic weight of 1 appears only at the whole-number
    // ratios 1, 4 and 24.
    const Mode crystalModes[] = { { 0, 1.0f, 1.0f, 1.0f },      { 2, 2.756f, 0.5f, 0.0f },  { 3, 4.0f, 0.32f, 1.0f },
                                  { 4, 5.404f, 0.34f, 0.0f },   { 7, 8.933f, 0.22f, 0.0f }, { 10, 13.344f, 0.13f, 0.0f },
                                  { 13, 18.638f, 0.08f, 0.0f }, { 15, 24.0f, 0.02f, 1.0f } };
    for (const auto& mode : crystalModes)
    {
        SCOPED_TRACE (mode.index);
        EXPECT_FLOAT_EQ (crystal.ratio[mode.index], mode.ratio);
        EXPECT_FLOAT_EQ (crystal.amplitude[mode.index], mode.amplitude);
        EXPECT_EQ (crystal.harmonicWeight[mode.index], mode.weight);
    }

    struct Constants { const ModalMaterial& material; float spread, bias; };
    // Each fixed material's decay spread and noise bias, used in the gain and decay formulas
    // further down.
    const Constants constants[] = { { string, 0.55f, 0.0f }, { crystal, 0.12f, 0.55f }, { tube, 0.75f, 0.15f } };
    for (const auto& c : constants)
    {
        EXPECT_FLOAT_EQ (c.material.decaySpread, c.spread);
        EXPECT_FLOAT_EQ (c.material.noiseBias, c.bias);
    }
    // Indices outside the table clamp to its ends: -3 gives string and 7 gives tube.
    EXPECT_EQ (&fixedModalMaterial (-3), &string);
    EXPECT_EQ (&fixedModalMaterial (7), &tube);
}

TEST (ModalMaterials, MouthAmplitudesFollowTheVowelFormants)
{
    // Formant rows I, E, A, O, U: centres, bandwidths, peak amplitudes.
    const double centre[5][3] = { { 270, 2290, 3010 }, { 530, 1840, 2480 }, { 730, 1090, 2440 }, { 570, 840, 2410 }, { 300, 870, 2240 } };
    const double bandwidth[5][3] = { { 60, 90, 150 }, { 70, 100, 140 }, { 80, 100, 140 }, { 70, 80, 140 }, { 60, 80, 130 } };
    const double peak[5][3] = { { 1, 0.55, 0.3 }, { 1, 0.6, 0.35 }, { 1, 0.7, 0.3 }, { 1, 0.55, 0.25 }, { 1, 0.4, 0.2 } };

    struct Case { float vowel; int fromRow; double blend; float bodyFrequency; };
    // Each case names the pair of formant rows the vowel falls between and the blend across that
    // pair. The cases fit position = vowel × 4 clamped to 4: 0.625 → 2.5 is row 2 with blend 0.5;
    // 0.1 → 0.4 is row 0 with blend 0.4; 1.0 and 1.7 both give the last pair at blend 1.
    const Case cases[] = { { 0.0f, 0, 0.0, 110.0f }, { 0.5f, 2, 0.0, 220.0f }, { 0.625f, 2, 0.5, 130.0f },
                           { 1.0f, 3, 1.0, 98.0f },  { 1.7f, 3, 1.0, 98.0f },  { 0.1f, 0, 0.4, 440.0f } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.vowel);
        ModalMaterial mouth;
        buildMouthMaterial (mouth, c.bodyFrequency, c.vowel);
        // Linear blend of one table column between the two rows the vowel falls between.
        const auto lerp = [&] (const double (*table)[3], int j)
        { return table[c.fromRow][j] + (table[c.fromRow + 1][j] - table[c.fromRow][j]) * c.blend; };
        for (int k = 1; k <= 16; ++k)
        {
            const double x = k * c.bodyFrequency;
            // A 0.02 floor keeps harmonics far from every formant from falling to zero.
            double sum = 0.02;
            for (int j = 0; j < 3; ++j)
            {
                const double w = lerp (bandwidth, j) * 0.5 + 0.08 * c.bodyFrequency + 25.0;
                const double d = (x - lerp (centre, j)) / w;
                // Each formant adds a Lorentzian peak that falls to half its height one width from
                // its centre.
                sum += lerp (peak, j) / (d * d + 1.0);
            }
            const auto m = (size_t) (k - 1);
            // The formant sum is tilted by k^-0.55, so higher harmonics of an equally loud formant
            // come out softer.
            EXPECT_NEAR (mouth.amplitude[m], sum / std::pow (k, 0.55), 1e-5) << "k " << k;
            EXPECT_EQ (mouth.ratio[m], (float) k);
            EXPECT_EQ (mouth.harmonicRatio[m], (float) k);
            EXPECT_EQ (mouth.harmonicWeight[m], 1.0f);
        }
        EXPECT_FLOAT_EQ (mouth.decaySpread, 0.3f);
        EXPECT_FLOAT_EQ (mouth.noiseBias, 0.1f);
    }
}

TEST (ModalMaterials, MorphHoldsPureMaterialsAndCrossfadesWithASmoothstep)
{
    // Eases the crossfade in and out of a pure material with zero slope at both ends.
    const auto smoothstep = [] (double t) { return t * t * (3.0 - 2.0 * t); };
    struct Case { float material; int32_t lower, upper; double weight; };
    // Materials 0–3 are string, crystal, tube and mouth. The cases fit a crossfade over the middle
    // 0.7 of each unit segment, with 0.15 held pure at each end. For example, 0.325 gives (0.325 -
    // 0.15) / 0.7 = 0.25, which smoothsteps to 0.15625. Positions below 0 and above 3 clamp.
    const Case cases[] = {
        { 0.05f * 3.0f, ModalMaterialIndex::string, ModalMaterialIndex::crystal, 0.0 },
        { 0.5f * 3.0f, ModalMaterialIndex::crystal, ModalMaterialIndex::tube, 0.5 },
        { 1.0f * 3.0f, ModalMaterialIndex::tube, ModalMaterialIndex::mouth, 1.0 },
        { 0.0f, ModalMaterialIndex::string, ModalMaterialIndex::crystal, 0.0 },
        { 0.325f, ModalMaterialIndex::string, ModalMaterialIndex::crystal, smoothstep (0.25) },
        { 1.85f, ModalMaterialIndex::crystal, ModalMaterialIndex::tube, 1.0 },
        { 2.7f, ModalMaterialIndex::tube, ModalMaterialIndex::mouth, smoothstep (0.55 / 0.7) },
        { -2.0f, ModalMaterialIndex::string, ModalMaterialIndex::crystal, 0.0 },
        { 9.0f, ModalMaterialIndex::tube, ModalMaterialIndex::mouth, 1.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.material);
        const auto morph = materialMorph (c.material);
        EXPECT_EQ (morph.lower, c.lower);
        EXPECT_EQ (morph.upper, c.upper);
        EXPECT_NEAR (morph.weight, c.weight, 1e-5);
    }
}

TEST (ModalOscillator, SettingsComeFromTheOscillatorsOwnRows)
{
    for (const char* prefix : { "a_", "b_" })
    {
        SCOPED_TRACE (prefix);
        const juce::String p (prefix);
        // The full parameter vector, all zero except the rows this oscillator's prefix names.
        std::vector<float> params ((size_t) numParams, 0.0f);
        // Writes by parameter id, so the test does not depend on where each row sits in the
        // vector.
        const auto set = [&] (const char* id, float v) { params[(size_t) paramIndexOf (p + id)] = v; };
        set ("mx_exciter", 2.0f);
        set ("mx_material", 0.4f);
        set ("mx_strength", 0.11f);
        set ("mx_bright", 0.22f);
        set ("mx_decay", 0.33f);
        set ("mx_vowel", 0.44f);
        set ("mx_noise", 0.55f);
        set ("mx_attack", 123.0f);
        set ("mx_release", 456.0f);
        set ("mx_double", 0.66f);
        set ("level", 0.77f);
        set ("pan", -0.88f);
        set ("oct", -2.0f);
        set ("semi", 3.5f);
        set ("fine", 25.0f);

        // The block pointer starts at the oscillator's "on" row, so the settings are read relative
        // to it. Both prefixes must give the same result.
        const auto s = modalSettingsFromBlock (params.data() + paramIndexOf (p + "on"), 60.0f);
        EXPECT_EQ (s.exciter, ModalExciter::breath);
        // The material parameter is scaled by 3 onto the four-material range: 0.4 becomes 1.2.
        EXPECT_FLOAT_EQ (s.material, 1.2f);
        EXPECT_FLOAT_EQ (s.strength, 0.11f);
        EXPECT_FLOAT_EQ (s.brightness, 0.22f);
        EXPECT_FLOAT_EQ (s.decay, 0.33f);
        EXPECT_FLOAT_EQ (s.vowel, 0.44f);
        EXPECT_FLOAT_EQ (s.noise, 0.55f);
        // 0.8 although no velocity parameter is set in this block.
        EXPECT_FLOAT_EQ (s.velocitySensitivity, 0.8f);
        EXPECT_FLOAT_EQ (s.attack, 123.0f);
        EXPECT_FLOAT_EQ (s.release, 456.0f);
        EXPECT_FLOAT_EQ (s.doubleAmount, 0.66f);
        EXPECT_FLOAT_EQ (s.level, 0.77f);
        EXPECT_FLOAT_EQ (s.pan, -0.88f);
        // Note 60 plus 12 × oct (-24), plus semitones (3.5), plus fine / 100 (0.25) gives 39.75.
        EXPECT_FLOAT_EQ (s.pitch, 60.0f - 24.0f + 3.5f + 0.25f);
    }
}

TEST (ModalOscillator, SeedsFollowTheVoiceAndOscillatorIndex)
{
    // Multiplier of the body seeds; it is odd, so inverseOf can invert it.
    const uint32_t golden = 2654435761u;
    // The index whose first body seed index × golden + 1 wraps to exactly zero, solved with the
    // inverse modulo 2^32. The next two lines do the same for the second body (+40504) and the
    // common seed (×97 + 13).
    const uint32_t firstBodyZero = 0u - inverseOf (golden);
    const uint32_t secondBodyZero = 0u - 40504u * inverseOf (golden);
    const uint32_t commonZero = 0u - 13u * inverseOf (97u);
    // Ordinary neighbouring indices, plus the three that force a zero seed and must come out as 1.
    for (uint32_t index : { 3u, 4u, 73u, 74u, 0u, firstBodyZero, secondBodyZero, commonZero })
    {
        SCOPED_TRACE (index);
        ModalOscState state;
        prepare (state, 48000.0f, index);
        EXPECT_EQ (state.bodies[0].random, seedOrOne (wrap ((uint64_t) index * golden + 1)));
        EXPECT_EQ (state.bodies[1].random, seedOrOne (wrap ((uint64_t) index * golden + 40504)));
        EXPECT_EQ (state.random, seedOrOne (wrap ((uint64_t) index * 97 + 13)));
        // prepare leaves the oscillator silent, with the gate closed, unit output gain and only
        // bank 0 of each body enabled.
        EXPECT_FALSE (state.active);
        EXPECT_FALSE (state.gate);
        EXPECT_EQ (state.outputGain, 1.0f);
        for (const auto& body : state.bodies)
        {
            EXPECT_TRUE (body.bankEnabled[0]);
            EXPECT_FALSE (body.bankEnabled[1]);
        }
    }
    // A direct recheck of the zero cases on a reused state. It also shows that a second prepare
    // overwrites the earlier seeds.
    ModalOscState state;
    prepare (state, 48000.0f, firstBodyZero);
    EXPECT_EQ (state.bodies[0].random, 1u);
    prepare (state, 48000.0f, commonZero);
    EXPECT_EQ (state.random, 1u);
}

TEST (ModalOscillator, OutputIsReproduciblePerVoiceAndOscillator)
{
    ModalSettings s = settingsFor (ModalExciter::breath, 57.0f);
    // Full noise and both bodies, so every random source reaches the output and a different seed
    // must change it.
    s.noise = 1.0f;
    s.doubleAmount = 1.0f;
    s.material = 1.7f;
    const auto render = [&] (uint32_t seed)
    {
        Player p (48000.0f, s, seed);
        p.play (4000);
        return p.left;
    };

    // Voice 1 oscillator A twice, then voice 1 oscillator B and voice 2 oscillator A.
    const auto first = render (3), again = render (3), otherOscillator = render (4), otherVoice = render (5);
    EXPECT_EQ (first, again);
    EXPECT_NE (first, otherOscillator);
    EXPECT_NE (first, otherVoice);

    // A second prepare with the same index restarts the same sequence.
    Player p (48000.0f, s, 3);
    p.play (1000);
    // Re-preparing the state mid-note must reset all of it. pending is set again because the first
    // play cleared it.
    prepare (p.state, 48000.0f, 3);
    p.pending = true;
    p.left.clear();
    p.play (4000);
    EXPECT_EQ (p.left, first);
}

TEST (ModalOscillator, StrengthFollowsVelocityAndIsClamped)
{
    struct Case { float velocity, strength; double expected; };
    // The cases fit (1 + sensitivity (velocity - 0.8)) × strength × 1.15, clamped to 0..1, so
    // velocity 0.8 is neutral. Velocity 0 and strength 1 give (1 - 0.64) × 1.15 = 0.414; velocity
    // 1 and strength 1 give 1.334, which clamps to 1.
    const Case cases[] = { { 1.0f, 1.0f, 1.0 },
                           { 0.0f, 1.0f, (-0.8 * 0.8 + 1.0) * 1.15 },
                           { 0.5f, 0.5f, (-0.3 * 0.8 + 1.0) * 0.5 * 1.15 },
                           { 0.8f, 0.65f, 0.65 * 1.15 },
                           { 1.0f, 0.0f, 0.0 } };
    for (const auto& c : cases)
        EXPECT_NEAR (modalStrength (c.velocity, c.strength, 0.8f), c.expected, 1e-6) << c.velocity << " " << c.strength;
}

TEST (ModalOscillator, FullStrikeHasTheShortestWidthAndFullLevel)
{
    for (float rate : { 22050.0f, 48000.0f, 96000.0f, 192000.0f })
    {
        SCOPED_TRACE (rate);
        ModalSettings s = settingsFor (ModalExciter::strike, 60.0f);
        s.strength = 1.0f;
        Player p (rate, s);
        p.velocity = 1.0f;
        // One sample is enough to excite the body and fill its strike fields.
        p.play (1);

        // The full-strength impulse is 0.15 ms wide, 7.2 samples at 48 kHz. It lasts ten widths
        // but at least 8 samples: 72 samples at 48 kHz, 33 at 22050 Hz.
        const double width = 0.15e-3 * rate;
        const auto strikeLength = std::max ((int32_t) (10.0 * width), 8);
        for (const auto& body : p.state.bodies)
        {
            EXPECT_NEAR (body.strikeWidth, width, 1e-3 * width);
            EXPECT_EQ (body.strikeLength, strikeLength);
            // The strike's noise lasts 1.5 ms with the same 8-sample floor, also 72 samples at 48
            // kHz.
            EXPECT_EQ (body.noiseLength, std::max ((int32_t) (0.0015 * rate), 8));
        }
        EXPECT_FLOAT_EQ (p.state.level, 1.0f);

        // The impulse and its noise run for their lengths and then stop.
        p.play (strikeLength + 100);
        // The counters stop at their lengths instead of running on, which the gating test uses to
        // tell a finished strike from a new one.
        EXPECT_EQ (p.state.bodies[0].strikeCounter, strikeLength);
        EXPECT_EQ (p.state.bodies[0].noiseCounter, p.state.bodies[0].noiseLength);
    }

    // The softest strike: s = 0 gives the widest impulse, 1.9 ms, and the level floor.
    ModalSettings soft = settingsFor (ModalExciter::strike, 60.0f);
    soft.strength = 0.0f;
    Player p (48000.0f, soft);
    p.play (1);
    // At 48 kHz the softest impulse is 1.9 ms, 91.2 samples wide.
    EXPECT_NEAR (p.state.bodies[0].strikeWidth, 1.9e-3 * 48000.0, 1e-3);
    EXPECT_FLOAT_EQ (p.state.level, 0.15f);
}

TEST (ModalOscillator, ExcitationGainsFollowTiltAndNormalisation)
{
    struct Case { int32_t exciter; float material, brightness, strength, noise, pitch; };
    const Case cases[] = {
        { ModalExciter::strike, 0.0f, 0.2f, 0.65f, 0.3f, 60.0f }, { ModalExciter::strike, 1.0f, 0.9f, 0.3f, 0.3f, 72.0f },
        { ModalExciter::strike, 2.0f, 0.5f, 1.0f, 0.3f, 96.0f },  { ModalExciter::strike, 3.0f, 0.6f, 0.5f, 0.3f, 50.0f },
        { ModalExciter::bow, 0.0f, 0.7f, 0.65f, 0.3f, 48.0f },    { ModalExciter::bow, 1.0f, 0.1f, 0.2f, 0.0f, 80.0f },
        { ModalExciter::breath, 2.0f, 0.4f, 0.8f, 0.9f, 67.0f },  { ModalExciter::breath, 3.0f, 1.0f, 0.5f, 0.5f, 57.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << "exciter " << c.exciter << " material " << c.material << " pitch " << c.pitch);
        const double rate = 48000.0;
        ModalSettings settings = settingsFor (c.exciter, c.pitch);
        settings.material = c.material;
        settings.brightness = c.brightness;
        settings.strength = c.strength;
        settings.noise = c.noise;
        settings.decay = 0.4f;
        Player p ((float) rate, settings);
        p.play (1); // the table of the first sample is made with the slow values the state now holds

        const bool struck = c.exciter == ModalExciter::strike;
        // modalStrength at velocity 1 with sensitivity 0.8, the factor 1.16.
        const double s = std::clamp ((0.2 * 0.8 + 1.0) * c.strength * 1.15, 0.0, 1.0);
        const double fb = hz (c.pitch);
        // Brightness and strength tilt the mode amplitudes. A bow or breath also adds a share of
        // the tilt value the state holds, read back from it.
        const double tilt = (c.brightness - 0.5) * 1.8 + (s - 0.6) * 0.7 + (struck ? 0.0 : 0.14 * p.state.tilt);
        // The impulse time constant in seconds: 0.15 ms at full strength and 1.9 ms at zero,
        // matching the widths in the strike test.
        const double tau = (std::pow (1.0 - s, 1.5) * 1.75 + 0.15) * 0.001;
        // The held ring time of mode 1 at decay 0.4. Lower notes ring longer, by a factor (261.63
        // / f)^0.3 clamped to 0.4..2; at note 60 that factor is 1.
        const double t0 = 0.15 * std::pow (106.666664, 0.4) * std::clamp (std::pow (261.63 / fb, 0.3), 0.4, 2.0);
        // The ring-time cap a bow or breath uses at decay 0.4, 0.312 s.
        const double heldCap = 0.12 + 0.48 * 0.4;

        // Positions 0, 1 and 2 are the fixed tables. At 3 the mouth is built for this pitch and
        // vowel.
        ModalMaterial material = c.material < 3.0f ? fixedModalMaterial ((int32_t) c.material) : ModalMaterial {};
        if (c.material == 3.0f)
            buildMouthMaterial (material, (float) fb, settings.vowel);
        // At 3.0 the morph puts mouth as the upper material with weight 1, so its gains live in
        // bank 1. At 0, 1 and 2 the material is the lower one at weight 0, in bank 0.
        const size_t bank = c.material == 3.0f ? 1 : 0;

        std::vector<double> ratio (16), amplitude (16);
        double energy = 0.0, plainEnergy = 0.0;
        for (size_t m = 0; m < 16; ++m)
        {
            // A bow or breath pulls each ratio toward its harmonic ratio by the harmonic weight.
            // Crystal mode 3 (ratio 2.756, weight 0) stays put, while string partials become whole
            // numbers.
            ratio[m] = struck ? material.ratio[m] : material.ratio[m] + (material.harmonicRatio[m] - material.ratio[m]) * material.harmonicWeight[m];
            // The last factor fades out modes near Nyquist. It is 1 up to 0.37 × rate and 0 from
            // 0.45 × rate: at 48 kHz, full below 17.76 kHz and silent above 21.6 kHz.
            amplitude[m] = std::pow (ratio[m], tilt) * material.amplitude[m] * std::clamp ((0.45 * rate - ratio[m] * fb) / (0.08 * rate), 0.0, 1.0);
            const double w = 2.0 * pi * ratio[m] * fb * tau;
            // A struck mode hears the impulse through its falling spectrum, 1 / ((ωτ)² + 1) at
            // that mode's frequency.
            const double heard = struck ? amplitude[m] / (w * w + 1.0) : amplitude[m];
            energy += heard * heard;
            plainEnergy += amplitude[m] * amplitude[m];
        }
        // Normalising to 0.14 RMS gives every pitch the same energy. The 1e-6 floor avoids
        // dividing by zero when every mode of a top note fades out. plainNorm leaves out the
        // impulse's spectrum.
        const double norm = 0.14 / std::sqrt (std::max (energy, 1e-6)), plainNorm = 0.14 / std::sqrt (std::max (plainEnergy, 1e-6));

        const auto& gains = p.state.bodies[0].banks[bank];
        for (size_t m = 0; m < 16; ++m)
        {
            SCOPED_TRACE (m);
            const double b = norm * amplitude[m];
            double exciterGain, noiseGain;
            if (struck)
            {
                // The noise burst is scaled with plainNorm, so it does not take the large
                // compensation that norm gives the smooth impulse at high notes.
                exciterGain = 2.0 * b;
                noiseGain = 0.7 * s * plainNorm * amplitude[m];
            }
            else
            {
                const bool bow = c.exciter == ModalExciter::bow;
                const double bias = material.noiseBias;
                // The noise share of the drive. It rises with the Noise setting and the material's
                // bias and is capped at 0.9 for a bow and 0.95 for a breath.
                const double pe = bow ? std::clamp ((1.0 - s) * 0.1 + 0.03 + 0.3 * c.noise + 0.08 * bias, 0.0, 0.9)
                                      : std::clamp (0.45 * c.noise + 0.28 + 0.15 * bias, 0.0, 0.95);
                const double d = bow ? 0.75 : 0.85;
                // Higher modes ring shorter, by the material's decay spread, and never for less
                // than 20 ms.
                const double ringTime = std::max (t0 / (std::pow (std::max (ratio[m] - 1.0, 0.0), 0.9) * material.decaySpread * 0.9 + 1.0), 0.02);
                // The per-sample radius that loses 60 dB (ln 1000 = 6.9078) over the ring time,
                // with the bow/breath cap applied.
                const double r = std::exp (-6.9078 / (std::min (ringTime, heldCap) * rate));
                const double h = material.harmonicWeight[m];
                // Only harmonic modes (h = 1) take the periodic drive, scaled by ratio × π × (1 -
                // r). Inharmonic modes (h = 0) get noise alone, at share d.
                exciterGain = ratio[m] * pi * (1.0 - r) * b * (1.0 - pe) * h;
                noiseGain = std::sqrt (1.0 - r) * ((1.0 - h) * d + h * pe) * 2.0 * b;
            }
            // A relative tolerance, with a tiny absolute term so that gains of exactly zero still
            // compare.
            EXPECT_NEAR (gains.exciterGain[m], exciterGain, 2e-4 * std::abs (exciterGain) + 1e-12);
            EXPECT_NEAR (gains.noiseGain[m], noiseGain, 2e-4 * std::abs (noiseGain) + 1e-12);
        }
    }
}

TEST (ModalOscillator, StruckStringIsStretchedAndBowedStringHarmonic)
{
    struct Case { int32_t exciter; bool stretched; float rate; };
    const Case cases[] = { { ModalExciter::strike, true, 48000.0f },
                           { ModalExciter::bow, false, 48000.0f },
                           { ModalExciter::strike, true, 96000.0f },
                           { ModalExciter::bow, false, 96000.0f } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << "exciter " << c.exciter << " rate " << c.rate);
        ModalSettings s = settingsFor (c.exciter, 57.0f);
        s.brightness = 1.0f;
        s.decay = 0.8f;
        s.noise = 0.0f;
        Player p (c.rate, s);
        // The first 50 ms of the attack are skipped.
        const size_t start = (size_t) seconds (0.05, c.rate);
        p.play ((int) start + fftSize);

        const double f0 = hz (57.0);
        for (int k : { 1, 2, 3, 5, 8, 10, 12, 14, 16 })
        {
            // At k = 16 the stretch is 1.0315, so the harmonic and stretched positions lie about 3
            // % apart, against the 0.5 % tolerance. At k = 1 they coincide within 0.0125 %, so
            // there either answer passes.
            const double stretch = std::sqrt (1.0 + 0.00025 * k * k);
            const double expected = k * f0 * (c.stretched ? stretch : 1.0);
            // Wide enough to hold both the harmonic and the stretched position.
            const double measured = peakFrequency (p.left, start, c.rate, k * f0 * 0.98, k * f0 * stretch * 1.02);
            EXPECT_NEAR (measured / expected, 1.0, 0.005) << "partial " << k;
        }
    }
}

TEST (ModalOscillator, StruckLevelStaysEvenUpTheKeyboard)
{
    // Normalisation gives a struck body the same energy at every pitch. The strike's noise burst
    // must not take the compensation for the smooth impulse's falling spectrum, which reaches
    // hundreds at the top notes; if it did, those notes would stand out by 15 dB and more.
    for (float rate : { 48000.0f, 192000.0f })
        for (float strength : { 0.3f, 0.65f, 1.0f })
            for (float material : { 0.0f, 1.0f, 2.0f })
            {
                const auto levelDb = [&] (float pitch)
                {
                    ModalSettings s = settingsFor (ModalExciter::strike, pitch);
                    s.strength = strength;
                    s.material = material;
                    Player p (rate, s);
                    // 0.25 s from the strike, so the level includes the onset and early ring.
                    p.play (seconds (0.25, rate));
                    return 20.0 * std::log10 (rms (p.left, 0, p.left.size()));
                };
                const double middle = levelDb (60.0f);
                // One-sided: only notes louder than middle C by 4 dB or more fail.
                for (float pitch : { 36.0f, 84.0f, 108.0f, 120.0f, 127.0f })
                    EXPECT_LT (levelDb (pitch) - middle, 4.0)
                        << "rate " << rate << " strength " << strength << " material " << material << " note " << pitch;
            }
}

TEST (ModalOscillator, StrikeRingsWithoutDcOrAThumpAtAnyVelocity)
{
    // The strike's pulse is one-sided and, at soft velocities, far longer than a high mode's
    // period. Fed into the modes as it is, it came out beside the ring as a thump with DC, up to
    // 20 % of the peak at note 108; each mode must take only its own share of the strike.
    // Decay 0.6 rings note 36 for 3.7 s: a decaying 65 Hz line keeps energy of its own below 20 Hz
    // (about -42 dB of it at that decay), so the low band measures what the strike adds.
    const float rate = 48000.0f;
    const int length = 1 << 18; // 5.5 s: every note has died away by more than 80 dB
    for (float material : { 0.0f, 1.0f, 2.0f, 3.0f })
        for (int velocity : { 40, 127 })
            for (int note : { 36, 72, 108 })
            {
                SCOPED_TRACE (::testing::Message() << "material " << material << " velocity " << velocity << " note " << note);
                ModalSettings s = settingsFor (ModalExciter::strike, (float) note);
                s.material = material;
                s.decay = 0.6f;
                Player p (rate, s);
                // Velocity 40 is about 0.315, which gives a wide, soft impulse.
                p.velocity = (float) velocity / 127.0f;
                p.play (length);

                double peak = 0.0, sum = 0.0, magnitude = 0.0;
                for (float x : p.mono)
                {
                    peak = std::max (peak, (double) std::abs (x));
                    sum += x;
                    magnitude += std::abs (x);
                }
                // The first 10 ms, or 20 periods where those last longer: over less than that, a
                // low note's ring has a mean of its own, a few percent of its peak.
                const auto onset = (size_t) std::max (seconds (0.01, rate), (int) std::lround (20.0 * rate / hz (note)));
                double onsetSum = 0.0;
                for (size_t i = 0; i < onset; ++i)
                    onsetSum += p.mono[i];

                // The mean over the onset must stay under 1 % of the peak.
                EXPECT_LT (std::abs (onsetSum) / (double) onset, 0.01 * peak);
                // The whole signal's sum must be tiny next to its total absolute value, so almost
                // no DC is left.
                EXPECT_LT (std::abs (sum), 1e-4 * magnitude);
                // The energy below 20 Hz must stay under -40 dB as energyBelowDb reports it.
                EXPECT_LT (spectrum::energyBelowDb (p.mono, rate, 20.0), -40.0);
            }
}

TEST (ModalOscillator, FactoryPresetSettingsPlayTheirNotesFundamental)
{
    // Exciter, material, strength, brightness and decay of each pitched factory modal preset,
    // with its noise, vowel, double and attack: the materials and bodies the bank plays.
    struct Case { const char* preset; int32_t exciter; float material, strength, brightness, decay, noise, vowel, doubleAmount, attack; };
    const auto strike = ModalExciter::strike, bow = ModalExciter::bow, breath = ModalExciter::breath;
    const Case cases[] = {
        { "Nylon Pluck", strike, 0.0f, 0.6f, 0.35f, 0.45f, 0.3f, 0.5f, 0.0f, 70.0f },
        { "Koto", strike, 0.0f, 0.6f, 0.6f, 0.5f, 0.3f, 0.5f, 0.0f, 70.0f },
        { "Struck Wood", strike, 0.17f, 0.6f, 0.35f, 0.25f, 0.3f, 0.5f, 0.0f, 70.0f },
        { "Crystal Strike", strike, 0.33f, 0.7f, 0.7f, 0.6f, 0.3f, 0.5f, 0.0f, 70.0f },
        { "Crystal Pluck", strike, 0.33f, 0.6f, 0.85f, 0.45f, 0.3f, 0.5f, 0.0f, 70.0f },
        { "Vibes", strike, 0.33f, 0.45f, 0.4f, 0.85f, 0.3f, 0.5f, 0.0f, 70.0f },
        { "Kalimba", strike, 0.36f, 0.6f, 0.4f, 0.45f, 0.3f, 0.5f, 0.0f, 70.0f },
        { "Glass Bell", strike, 0.36f, 0.75f, 0.8f, 0.85f, 0.3f, 0.5f, 0.1f, 70.0f },
        { "Singing Bowl", strike, 0.36f, 0.5f, 0.45f, 0.95f, 0.3f, 0.5f, 0.2f, 70.0f },
        { "Toy Piano", strike, 0.4f, 0.5f, 0.55f, 0.5f, 0.3f, 0.5f, 0.3f, 70.0f },
        { "Marimba Strike", strike, 0.5f, 0.7f, 0.45f, 0.4f, 0.3f, 0.5f, 0.0f, 70.0f },
        { "Metal Pipe", strike, 0.5f, 0.9f, 0.8f, 0.75f, 0.3f, 0.5f, 0.35f, 70.0f },
        { "Marimba", strike, 0.667f, 0.7f, 0.4f, 0.35f, 0.3f, 0.5f, 0.0f, 70.0f },
        { "Hammered Tube", strike, 0.667f, 0.85f, 0.75f, 0.7f, 0.3f, 0.5f, 0.0f, 70.0f },
        { "Bowed String", bow, 0.0f, 0.8f, 0.55f, 0.6f, 0.3f, 0.5f, 0.0f, 250.0f },
        { "Ghost Strings", bow, 0.0f, 0.9f, 0.35f, 0.5f, 0.7f, 0.5f, 1.0f, 300.0f },
        { "Bowed Glass", bow, 0.33f, 0.8f, 0.6f, 0.7f, 0.15f, 0.5f, 0.15f, 350.0f },
        { "Tube Drone", bow, 0.667f, 0.9f, 0.45f, 0.8f, 0.3f, 0.5f, 0.3f, 400.0f },
        { "Breath Flute", breath, 0.667f, 0.8f, 0.2f, 0.5f, 0.45f, 0.5f, 0.0f, 60.0f },
        { "Wooden Flute", breath, 0.8f, 0.7f, 0.3f, 0.4f, 0.6f, 0.9f, 0.0f, 70.0f },
        { "Mouth Choir", breath, 1.0f, 0.85f, 0.5f, 0.6f, 0.3f, 0.5f, 0.6f, 150.0f },
    };
    const float rate = 48000.0f;
    for (const auto& c : cases)
        for (int note : { 36, 60, 84 })
        {
            SCOPED_TRACE (::testing::Message() << c.preset << " note " << note);
            ModalSettings s = settingsFor (c.exciter, (float) note);
            // Presets store the material on 0..1, and the settings use 0..3.
            s.material = c.material * 3.0f;
            s.strength = c.strength;
            s.brightness = c.brightness;
            s.decay = c.decay;
            s.noise = c.noise;
            s.vowel = c.vowel;
            s.doubleAmount = c.doubleAmount;
            s.attack = c.attack;
            Player p (rate, s);
            // Velocity 100 of 127, below the neutral 0.8 of the strength law.
            p.velocity = 100.0f / 127.0f;

            // A strike is measured from just after its onset while it rings; a bow or breath once
            // it has settled, over 11 s, so that its noise spreads thinly against the line.
            const bool struck = c.exciter == ModalExciter::strike;
            const auto start = (size_t) seconds (struck ? 0.02 : 0.5, rate);
            // 65536 samples is about 1.37 s; 524288 is about 10.9 s.
            const size_t size = struck ? 1u << 16 : 1u << 19;
            p.play ((int) (start + size));
            // The measured fundamental must lie within 5 cents of the note.
            EXPECT_NEAR (spectrum::fundamentalCents (p.left, p.right, start, size, rate, hz (note)), 0.0, 5.0);
        }
}

TEST (ModalOscillator, ModesDecayWithTheHeldOrReleasedTime)
{
    // A struck mode of ratio R rings for T = max(T0 / ((R - 1)^0.9 * spread * 0.9 + 1), 0.02) s
    // with T0 = 0.15 * 106.67^decay * clamp((261.63 / f)^0.3, 0.4, 2); after release for
    // min(T, max(release, 0.03 s)).
    const auto ringTime = [] (double ratio, double spread, double decay, double pitch)
    {
        // The test's own copy of the ring-time law. The pitch is floored at 20 Hz before the
        // low-note factor.
        const double t0 = 0.15 * std::pow (106.666664, decay) * std::clamp (std::pow (261.63 / std::max (hz (pitch), 20.0), 0.3), 0.4, 2.0);
        return std::max (t0 / (std::pow (std::max (ratio - 1.0, 0.0), 0.9) * spread * 0.9 + 1.0), 0.02);
    };
    // String mode 1 sits at √1.00025 ≈ 1.000125 and mode 8 at 8 √1.016 ≈ 8.064.
    const double stringRatio1 = std::sqrt (1.00025), stringRatio8 = 8.0 * std::sqrt (1.0 + 0.00025 * 64.0);

    struct Case { float material; size_t mode; double decay, releaseMs, pitch; bool released; double expectedTime; };
    // The first three cases are released. 200 ms wins over decay 1's ring time of many seconds; a
    // 6000 ms release leaves decay 0's shorter held time; 20 ms is raised to the 30 ms floor.
    const Case cases[] = {
        { 0.0f, 0, 1.0, 200.0, 60.0, true, 0.2 },
        { 0.0f, 0, 0.0, 6000.0, 60.0, true, ringTime (stringRatio1, 0.55, 0.0, 60.0) },
        { 0.0f, 0, 0.5, 20.0, 60.0, true, 0.03 },
        { 0.0f, 0, 0.5, 350.0, 48.0, false, ringTime (stringRatio1, 0.55, 0.5, 48.0) },
        { 0.0f, 0, 0.2, 350.0, 84.0, false, ringTime (stringRatio1, 0.55, 0.2, 84.0) },
        { 0.0f, 7, 0.5, 350.0, 60.0, false, ringTime (stringRatio8, 0.55, 0.5, 60.0) },
        { 2.0f, 3, 0.6, 350.0, 55.0, false, ringTime (7.0, 0.75, 0.6, 55.0) },
        { 2.0f, 15, 0.0, 350.0, 60.0, false, 0.02 }, // a Tube's 31st harmonic would ring for 10 ms
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << "material " << c.material << " mode " << c.mode << " decay " << c.decay
                                           << " release " << c.releaseMs << " released " << c.released);
        const float rate = 48000.0f;
        ModalSettings s = settingsFor (ModalExciter::strike, (float) c.pitch);
        s.material = c.material;
        s.decay = (float) c.decay;
        s.release = (float) c.releaseMs;
        Player p (rate, s);
        // Rendering 64 samples after the optional release lets the coefficient ticks, every 32
        // samples, apply the held or released radius before measuring.
        p.play (512);
        if (c.released)
            p.release();
        p.play (64);

        const auto& bank = p.state.bodies[0].banks[0];
        const double before = modeMagnitude (bank, c.mode);
        // Half the expected time, when that is at most 0.2 s (9600 samples): an expected 0.2 s
        // measures over 4800 samples, a 30 dB drop.
        const int span = std::min (seconds (0.5 * c.expectedTime, rate), 9600);
        p.play (span);
        const double after = modeMagnitude (bank, c.mode);
        // Solves after / before = exp(-6.9078 span / (rate T)) for T, the 60 dB ring time.
        const double measuredTime = -6.9078 * span / (rate * std::log (after / before));
        EXPECT_NEAR (measuredTime, c.expectedTime, 0.002 * c.expectedTime);
    }
}

TEST (ModalOscillator, ReleasedStrikeRingsOutThenFrees)
{
    const float rate = 48000.0f;
    ModalSettings s = settingsFor (ModalExciter::strike, 60.0f);
    s.decay = 1.0f;
    s.release = 200.0f;
    Player p (rate, s);
    p.play (seconds (0.3, rate));
    // The held level over the last 50 ms before release.
    const double held = rms (p.left, p.left.size() - 2400, 2400);
    p.release();
    p.play (seconds (0.1, rate));
    // Every mode rings with the 0.2 s release time: -30 dB after another 0.1 s.
    const double after100 = rms (p.left, p.left.size() - 2400, 2400);
    p.play (seconds (0.1, rate));
    const double after200 = rms (p.left, p.left.size() - 2400, 2400);
    EXPECT_NEAR (20.0 * std::log10 (after200 / after100), -30.0, 1.5);
    // The note must still be audible after release, so the release did not cut it off.
    EXPECT_GT (after100, 1e-3 * held);
    EXPECT_TRUE (p.state.active);

    // The exciter envelope needs ln(1000) / 3 release times to fall below 0.001; energy goes sooner.
    p.play (seconds (0.2, rate));
    EXPECT_TRUE (p.state.active);
    p.play (seconds (0.4, rate));
    // 0.8 s after release the exciter envelope has passed its threshold: the 0.46 s of the comment
    // above, measured from the release.
    EXPECT_FALSE (p.state.active);
    const auto silentFrom = p.left.size();
    p.play (256);
    // Once inactive, the output is exactly zero and stays so.
    for (size_t i = silentFrom; i < p.left.size(); ++i)
        ASSERT_EQ (p.left[i], 0.0f);
}

TEST (ModalOscillator, ReleasedBowFadesItsDriveWithTheReleaseTime)
{
    const float rate = 48000.0f;
    for (float releaseMs : { 100.0f, 400.0f })
    {
        SCOPED_TRACE (releaseMs);
        ModalSettings s = settingsFor (ModalExciter::bow, 55.0f);
        s.attack = 10.0f;
        s.release = releaseMs;
        Player p (rate, s);
        p.play (seconds (1.0, rate));
        // With a 10 ms attack the drive is fully on after 1 s.
        EXPECT_NEAR (p.state.exciterEnvelope, 1.0f, 1e-4);
        const double bowed = rms (p.left, p.left.size() - 4800, 4800);

        p.release();
        p.play (seconds (releaseMs / 1000.0, rate));
        // The envelope falls as exp(-3t / release), so after one release time it is e^-3 ≈ 0.05.
        EXPECT_NEAR (p.state.exciterEnvelope, std::exp (-3.0), 1e-3);
        p.play (seconds (releaseMs / 1000.0, rate));
        const double faded = rms (p.left, p.left.size() - 480, 480);
        // After two release times the sound is under 1 % of the bowed level.
        EXPECT_LT (faded, bowed * 0.01);
        EXPECT_TRUE (p.state.active);

        // Five release times in all: the envelope is well below 0.001, so the oscillator frees
        // itself.
        p.play (seconds (3.0 * releaseMs / 1000.0, rate));
        EXPECT_FALSE (p.state.active);
    }

    // Held, the bow plays on.
    Player held (rate, settingsFor (ModalExciter::bow, 55.0f));
    held.play (seconds (3.0, rate));
    EXPECT_TRUE (held.state.active);
    EXPECT_GT (rms (held.left, held.left.size() - 4800, 4800), 0.01);
}

TEST (ModalOscillator, BowAndBreathStartWithADecayingNoiseBurst)
{
    struct Case { int32_t exciter; double startLevel, seconds; };
    // Each exciter's burst start level and the time constant it decays with.
    const Case cases[] = { { ModalExciter::bow, 0.5, 0.05 }, { ModalExciter::breath, 0.9, 0.09 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.exciter);
        const float rate = 48000.0f;
        ModalSettings s = settingsFor (c.exciter, 57.0f);
        s.attack = 3000.0f; // the steady drive stays far below the burst at first
        s.doubleAmount = 1.0f;

        const auto firstSamples = [&] (bool withBurst)
        {
            Player p (rate, s);
            // Exciting directly lets the test read, and if wanted zero, the burst level before any
            // sample is rendered. Clearing pending stops play from exciting the body a second
            // time.
            excite (p.state, p.note, p.velocity, s);
            p.pending = false;
            for (const auto& body : p.state.bodies)
                EXPECT_FLOAT_EQ (body.burstLevel, (float) c.startLevel);
            if (! withBurst)
                for (auto& body : p.state.bodies)
                    body.burstLevel = 0.0f;
            const int n = seconds (0.04, rate);
            p.play (n);
            if (withBurst)
            {
                for (const auto& body : p.state.bodies)
                    EXPECT_NEAR (body.burstLevel, c.startLevel * std::exp (-n / (c.seconds * rate)), 1e-3 * c.startLevel);
            }
            const double early = rms (p.left, 0, p.left.size());
            p.play (seconds (1.5, rate));
            for (const auto& body : p.state.bodies)
                EXPECT_LE (body.burstLevel, 0.0001f);
            return early;
        };
        // The burst must more than triple the RMS of the first 40 ms.
        EXPECT_GT (firstSamples (true), 3.0 * firstSamples (false));
    }
}

TEST (ModalOscillator, CoefficientsFollowEveryTickAndTablesEveryEighth)
{
    // Chunks of 20 samples, so ticks fall inside chunks: 0, 32, 64, ... and tables at 0, 256, 512.
    ModalSettings s = settingsFor (ModalExciter::strike, 60.0f);
    Player p (48000.0f, s);
    const auto& body = p.state.bodies[0];
    // Drives the same state in 20-sample chunks with velocity 1, so ticks land inside chunks and
    // not on their edges.
    const auto play = [&] (int samples)
    {
        for (; samples > 0; samples -= std::min (samples, 20))
        {
            float l[20] {}, r[20] {}, m[20] {};
            renderModal (p.state, p.settings, p.pending, p.gate, p.note, 1.0f, l, r, m, std::min (samples, 20));
        }
    };
    play (40);
    EXPECT_FLOAT_EQ (p.state.bodies[1].phase, 0.37f); // body 2 starts a third of a cycle on, but is not running

    // The new pitch reaches the coefficients at the tick at 64 and not before; the new brightness
    // reaches the gains with the table at 256.
    p.settings.pitch = 67.0f;
    p.settings.brightness = 0.9f;
    const auto gainsBefore = body.banks[0].exciterGain;
    // After 64 samples in all, the coefficients still hold the old pitch. The tick at sample 64
    // falls in the next sample.
    play (24);
    EXPECT_NEAR (body.frequency, hz (60.0), 1e-3);
    play (1);
    EXPECT_NEAR (body.frequency, hz (67.0), 1e-3);
    // Each mode's (c, s) pair holds the per-sample rotation, so atan2 gives 2π × ratio × f / rate
    // at the new pitch.
    EXPECT_NEAR (std::atan2 (body.banks[0].s[0], body.banks[0].c[0]), 2.0 * pi * body.ratio[0][0] * hz (67.0) / 48000.0, 1e-6);
    // Play up to sample 256: the gains must stay as they were until the table at 256 rebuilds
    // them.
    play (256 - 65);
    EXPECT_EQ (body.banks[0].exciterGain, gainsBefore);
    play (1);
    EXPECT_NE (body.banks[0].exciterGain, gainsBefore);
}

TEST (ModalOscillator, TriggerAndGateDecideWhenTheOscillatorIsExcited)
{
    struct Case { bool pending, voiceGate, ringing; bool excited, active, pendingAfter; };
    const Case cases[] = {
        { true, true, false, true, true, false },    // a voice start
        { true, true, true, true, true, false },     // a retrigger strikes the ringing body again
        { false, true, false, true, true, false },   // gate on and silent: excited anyway
        { false, true, true, false, true, false },   // legato: no new strike
        { true, false, false, false, false, true },  // released before it ever sounded
        { true, false, true, false, true, true },    // still ringing after release
        { false, false, false, false, false, false } // nothing to do
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << c.pending << c.voiceGate << c.ringing);
        Player p (48000.0f, settingsFor (ModalExciter::strike, 60.0f));
        if (c.ringing)
        {
            p.play (1024);
            ASSERT_EQ (p.state.bodies[0].strikeCounter, p.state.bodies[0].strikeLength);
            if (! c.voiceGate)
                p.release();
        }
        p.pending = c.pending;
        p.gate = c.voiceGate;

        // Prefilled buffers show what renderModal does when it stays inactive: stereo is added to
        // and mono is written.
        float left[8] = { 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f }, right[8] = { -0.5f, -0.5f, -0.5f, -0.5f, -0.5f, -0.5f, -0.5f, -0.5f };
        float mono[8] = { 9.0f, 9.0f, 9.0f, 9.0f, 9.0f, 9.0f, 9.0f, 9.0f };
        renderModal (p.state, p.settings, p.pending, p.gate, p.note, 1.0f, left, right, mono, 8);

        // A counter at exactly 8 means a strike started within these 8 samples. A finished earlier
        // strike sits at its full length.
        EXPECT_EQ (p.state.bodies[0].strikeCounter == 8, c.excited);
        EXPECT_EQ (p.state.active, c.active);
        EXPECT_EQ (p.pending, c.pendingAfter);
        // An inactive render leaves stereo untouched and writes zeros to mono.
        if (! c.active)
            for (int i = 0; i < 8; ++i)
            {
                EXPECT_EQ (left[i], 0.5f);
                EXPECT_EQ (right[i], -0.5f);
                EXPECT_EQ (mono[i], 0.0f);
            }
    }
}

TEST (ModalOscillator, OutputLawScalesPansAndMixesTheBodies)
{
    struct Case { int32_t exciter; float doubleAmount, pan, level; };
    const Case cases[] = { { ModalExciter::strike, 0.0f, 0.0f, 0.75f }, { ModalExciter::strike, 1.0f, 0.0f, 1.0f },
                           { ModalExciter::bow, 1.0f, -0.4f, 0.5f },    { ModalExciter::breath, 0.5f, 0.7f, 0.9f },
                           { ModalExciter::bow, 0.0f, 1.0f, 0.3f },     { ModalExciter::strike, 0.0005f, -1.0f, 1.0f } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << "exciter " << c.exciter << " double " << c.doubleAmount << " pan " << c.pan);
        ModalSettings s = settingsFor (c.exciter, 62.0f);
        s.doubleAmount = c.doubleAmount;
        s.pan = c.pan;
        s.level = c.level;
        Player p (48000.0f, s);
        p.play (1000);

        // Prefilled values again; the checks subtract them from left and right because stereo is
        // added to.
        float left = 0.25f, right = -0.5f, mono = 7.0f;
        renderModal (p.state, p.settings, p.pending, p.gate, p.note, 1.0f, &left, &right, &mono, 1);

        // The same 0.001 threshold the engine uses: 0.0005 plays one body.
        const bool doubled = c.doubleAmount > 0.001f;
        const double scale = doubled ? std::sqrt (0.5) : 1.0;
        double bodyLeft = 0.0, bodyRight = 0.0;
        for (int b = 0; b < (doubled ? 2 : 1); ++b)
        {
            // Bodies sit at 0.5 ± 0.275 × Double on a 0..1 pan line. At Double 1 that is 0.225 and
            // 0.775, the gains the next test checks.
            const double position = doubled ? 0.5 + (b == 0 ? -0.275 : 0.275) * c.doubleAmount : 0.5;
            const double sum = modeSum (p.state.bodies[(size_t) b]);
            bodyLeft += sum * std::cos (position * pi / 2.0) * scale;
            bodyRight += sum * std::sin (position * pi / 2.0) * scale;
        }
        // Level × 5, reduced to 60 % for a bow or breath.
        const double g = c.level * 5.0 * (c.exciter == ModalExciter::strike ? 1.0 : 0.6);
        // An equal-power pan. At pan 0 θ = π/4, so cos θ = sin θ = 1/√2, and the √2 factor below
        // gives unity gain at the centre.
        const double theta = (c.pan + 1.0) * pi / 4.0;
        const double tolerance = 1e-5 + 1e-4 * std::abs (bodyLeft + bodyRight) * g;
        ASSERT_GT (std::abs (bodyLeft) + std::abs (bodyRight), 1e-6);
        EXPECT_NEAR (left - 0.25f, bodyLeft * g * std::sqrt (2.0) * std::cos (theta), tolerance);
        EXPECT_NEAR (right + 0.5f, bodyRight * g * std::sqrt (2.0) * std::sin (theta), tolerance);
        // Mono is the average of the two body channels times g, with no pan law.
        EXPECT_NEAR (mono, (bodyLeft + bodyRight) * 0.5 * g, tolerance);
    }
}

TEST (ModalOscillator, DoubleOneDetunesTheBodiesAndPansThemApart)
{
    const float rate = 48000.0f;
    ModalSettings s = settingsFor (ModalExciter::strike, 93.0f);
    s.doubleAmount = 1.0f;
    Player p (rate, s);
    p.play (512 + fftSize);

    const double f = hz (93.0);
    // Note 93 is about 1244.5 Hz. ±13 cents (a factor of 1.00754) gives about 1235.2 Hz and 1253.9
    // Hz, some three FFT bins apart.
    const double lower = f * std::pow (2.0, -13.0 / 1200.0), upper = f * std::pow (2.0, 13.0 / 1200.0);
    const auto& body1 = p.state.bodies[0];
    const auto& body2 = p.state.bodies[1];
    EXPECT_NEAR (body1.frequency, lower, 1e-4 * f);
    EXPECT_NEAR (body2.frequency, upper, 1e-4 * f);
    EXPECT_NEAR (body1.leftGain, std::cos (0.225 * pi / 2.0), 1e-5);
    EXPECT_NEAR (body1.rightGain, std::sin (0.225 * pi / 2.0), 1e-5);
    EXPECT_NEAR (body2.leftGain, std::cos (0.775 * pi / 2.0), 1e-5);
    EXPECT_NEAR (body2.rightGain, std::sin (0.775 * pi / 2.0), 1e-5);

    // Body 1 sits left of centre and body 2 right: each channel's strongest fundamental is its body's.
    EXPECT_NEAR (peakFrequency (p.left, 512, rate, 0.97 * f, 1.03 * f) / lower, 1.0, 0.001);
    EXPECT_NEAR (peakFrequency (p.right, 512, rate, 0.97 * f, 1.03 * f) / upper, 1.0, 0.001);

    // With Double 0 a single body plays at the centre.
    s.doubleAmount = 0.0f;
    Player single (rate, s);
    single.play (512 + fftSize);
    EXPECT_NEAR (peakFrequency (single.left, 512, rate, 0.97 * f, 1.03 * f) / f, 1.0, 0.001);
    EXPECT_NEAR (peakFrequency (single.right, 512, rate, 0.97 * f, 1.03 * f) / f, 1.0, 0.001);
}

TEST (ModalOscillator, LegatoPitchChangeRetunesWithoutANewStrike)
{
    const float rate = 48000.0f;
    ModalSettings s = settingsFor (ModalExciter::strike, 60.0f);
    s.decay = 0.9f;
    Player p (rate, s);
    p.play (seconds (0.1, rate));
    const auto strikeLength = p.state.bodies[0].strikeLength;

    // Glide 60 -> 64 over 50 ms, chunk by chunk as the voice does; no trigger is pending.
    const int glideChunks = seconds (0.05, rate) / 32;
    float energy = p.state.energy;
    for (int chunk = 1; chunk <= glideChunks + 40; ++chunk)
    {
        p.settings.pitch = 60.0f + 4.0f * (float) std::min (chunk, glideChunks) / (float) glideChunks;
        p.play (32);
        // Retuning must not add energy at any chunk.
        ASSERT_LE (p.state.energy, energy) << "chunk " << chunk;
        energy = p.state.energy;
    }
    EXPECT_EQ (p.state.bodies[0].strikeCounter, strikeLength);
    EXPECT_FALSE (p.pending);

    const size_t start = p.left.size();
    p.play (fftSize);
    // The band 240–360 Hz holds note 64's fundamental (329.6 Hz) and no other partial of it.
    EXPECT_NEAR (peakFrequency (p.left, start, rate, 240.0, 360.0) / hz (64.0), 1.0, 0.005);
}

TEST (ModalOscillator, LevelZeroSilencesStereoAndMono)
{
    for (int32_t exciter : { ModalExciter::strike, ModalExciter::bow, ModalExciter::breath })
        for (float doubleAmount : { 0.0f, 1.0f })
        {
            SCOPED_TRACE (::testing::Message() << "exciter " << exciter << " double " << doubleAmount);
            ModalSettings s = settingsFor (exciter, 60.0f);
            s.level = 0.0f;
            s.doubleAmount = doubleAmount;
            Player p (48000.0f, s);
            p.play (4096);
            // The body still rings inside; only the output is silenced.
            EXPECT_GT (p.state.energy, 1e-6f);
            for (size_t i = 0; i < p.left.size(); ++i)
            {
                ASSERT_EQ (p.left[i], 0.0f);
                ASSERT_EQ (p.right[i], 0.0f);
                ASSERT_EQ (p.mono[i], 0.0f);
            }
        }
}

TEST (ModalOscillator, BandsShowBodyOneModeAmplitudes)
{
    ModalSettings s = settingsFor (ModalExciter::strike, 60.0f);
    s.material = 1.5f;
    s.doubleAmount = 1.0f;
    Player p (48000.0f, s);
    p.play (700);
    ASSERT_TRUE (p.state.bodies[0].bankEnabled[0] && p.state.bodies[0].bankEnabled[1]);

    std::vector<float> bands (16, 0.125f);
    addBands (p.state, bands.data());
    for (size_t m = 0; m < 16; ++m)
    {
        // The bands carry only body 0's two banks, even though Double 1 also runs body 1.
        const double expected = 0.125 + modeMagnitude (p.state.bodies[0].banks[0], m) + modeMagnitude (p.state.bodies[0].banks[1], m);
        EXPECT_NEAR (bands[m], expected, 1e-6) << m;
    }

    ModalOscState silent;
    prepare (silent, 48000.0f, 3);
    std::vector<float> untouched (16, 0.125f);
    addBands (silent, untouched.data());
    // An inactive state adds nothing.
    EXPECT_EQ (untouched, std::vector<float> (16, 0.125f));
}

TEST (ModalOscillator, MorphPutsEachMaterialInItsBankWithSquareRootWeights)
{
    const auto excitedWith = [] (float material)
    {
        ModalSettings s = settingsFor (ModalExciter::strike, 60.0f);
        s.material = material;
        auto p = std::make_unique<Player> (48000.0f, s);
        p->play (64);
        return p;
    };
    // Pure materials at whole positions, each in bank 0, as references for the mixed gains.
    const auto pureString = excitedWith (0.0f), pureCrystal = excitedWith (1.0f), pureTube = excitedWith (2.0f);
    const auto& crystal = fixedModalMaterial (ModalMaterialIndex::crystal);
    const auto& tube = fixedModalMaterial (ModalMaterialIndex::tube);

    // 0.05 of the range: String alone in bank 1.
    const auto nearString = excitedWith (0.05f * 3.0f);
    EXPECT_TRUE (nearString->state.bodies[0].bankEnabled[0]);
    EXPECT_FALSE (nearString->state.bodies[0].bankEnabled[1]);
    // 0.15 on the 0..3 scale is still in the pure zone, so the gains match the pure string
    // exactly.
    EXPECT_EQ (nearString->state.bodies[0].banks[0].exciterGain, pureString->state.bodies[0].banks[0].exciterGain);

    // Halfway: Crystal in bank 1 and Tube in bank 2, each at sqrt(0.5) of its gains when pure.
    const auto halfway = excitedWith (0.5f * 3.0f);
    const auto& body = halfway->state.bodies[0];
    ASSERT_TRUE (body.bankEnabled[0] && body.bankEnabled[1]);
    for (size_t m = 0; m < 16; ++m)
    {
        SCOPED_TRACE (m);
        EXPECT_FLOAT_EQ (body.ratio[0][m], crystal.ratio[m]);
        EXPECT_FLOAT_EQ (body.ratio[1][m], tube.ratio[m]);
        // sqrt(0.5) is the square root of the morph weight 0.5, so the two banks' powers sum to
        // one pure material.
        const auto expectHalfPower = [] (float mixed, float pure) { EXPECT_NEAR (mixed, std::sqrt (0.5) * pure, 1e-5 * pure); };
        expectHalfPower (body.banks[0].exciterGain[m], pureCrystal->state.bodies[0].banks[0].exciterGain[m]);
        expectHalfPower (body.banks[0].noiseGain[m], pureCrystal->state.bodies[0].banks[0].noiseGain[m]);
        expectHalfPower (body.banks[1].exciterGain[m], pureTube->state.bodies[0].banks[0].exciterGain[m]);
        expectHalfPower (body.banks[1].noiseGain[m], pureTube->state.bodies[0].banks[0].noiseGain[m]);
    }

    // The top of the range: Mouth alone in bank 2, a harmonic series.
    const auto mouth = excitedWith (1.0f * 3.0f);
    EXPECT_FALSE (mouth->state.bodies[0].bankEnabled[0]);
    EXPECT_TRUE (mouth->state.bodies[0].bankEnabled[1]);
    for (size_t m = 0; m < 16; ++m)
        EXPECT_EQ (mouth->state.bodies[0].ratio[1][m], (float) (m + 1));
}

TEST (ModalOscillator, NoSettingMakesTheResonatorGrow)
{
    // Pointers to members let one loop set any float field to the ends of its range.
    struct Field { const char* name; float ModalSettings::*member; float low, high; };
    const Field fields[] = { { "material", &ModalSettings::material, 0.0f, 3.0f },
                             { "strength", &ModalSettings::strength, 0.0f, 1.0f },
                             { "brightness", &ModalSettings::brightness, 0.0f, 1.0f },
                             { "decay", &ModalSettings::decay, 0.0f, 1.0f },
                             { "vowel", &ModalSettings::vowel, 0.0f, 1.0f },
                             { "noise", &ModalSettings::noise, 0.0f, 1.0f },
                             { "attack", &ModalSettings::attack, 1.0f, 3000.0f },
                             { "release", &ModalSettings::release, 20.0f, 6000.0f },
                             { "double", &ModalSettings::doubleAmount, 0.0f, 1.0f },
                             { "level", &ModalSettings::level, 0.0f, 1.0f },
                             { "pan", &ModalSettings::pan, -1.0f, 1.0f } };

    // A full-level channel is at most 5 * sqrt 2 times its bodies' mode sum, and normalisation
    // keeps that sum within a few units even at sub-audio pitches, where the bow's saw is a slow
    // ramp that every mode follows. A mode that grows leaves any such bound; one that grows too
    // slowly for that shows in its radius, or in a struck body whose energy rises with no input.
    constexpr float bound = 32.0f;
    const auto check = [&] (float rate, const ModalSettings& s, float velocity)
    {
        Player p (rate, s);
        p.velocity = velocity;
        // Held for 0.2 s, then released for 0.2 s in chunks. After release a struck body has no
        // input, so its energy must not rise from one chunk to the next.
        p.play (seconds (0.2, rate));
        p.release();
        float energy = p.state.energy;
        for (int chunk = 0; chunk < seconds (0.2, rate) / 32; ++chunk)
        {
            p.play (32);
            if (s.exciter == ModalExciter::strike)
            {
                ASSERT_LE (p.state.energy, energy) << "chunk " << chunk;
            }
            energy = p.state.energy;
        }
        for (size_t i = 0; i < p.left.size(); ++i)
        {
            ASSERT_TRUE (std::isfinite (p.left[i]) && std::isfinite (p.right[i]) && std::isfinite (p.mono[i])) << i;
            ASSERT_LT (std::max ({ std::abs (p.left[i]), std::abs (p.right[i]), std::abs (p.mono[i]) }), bound) << i;
        }
        for (const auto& body : p.state.bodies)
            for (size_t k = 0; k < 2; ++k)
                for (size_t m = 0; m < 16; ++m)
                {
                    // Held and released radii, and each mode's rotation coefficients, must all
                    // stay strictly inside the unit circle.
                    ASSERT_LT (body.heldRadius[k][m], 1.0f);
                    ASSERT_LT (body.releasedRadius[k][m], 1.0f);
                    const auto& bank = body.banks[k];
                    ASSERT_LT (bank.c[m] * bank.c[m] + bank.s[m] * bank.s[m], 1.0f);
                }
    };

    // Every setting at both ends of its range (strength 0 and 1 at velocity 1 give both ends of
    // the strike strength), at the extreme notes and beyond them by octave and semitone offsets.
    for (float rate : { 22050.0f, 192000.0f })
        for (int32_t exciter : { ModalExciter::strike, ModalExciter::bow, ModalExciter::breath })
            for (float pitch : { -60.0f, 0.0f, 127.0f, 187.0f })
                for (const auto& field : fields)
                    for (float value : { field.low, field.high })
                    {
                        SCOPED_TRACE (::testing::Message() << field.name << " " << value << " exciter " << exciter
                                                           << " pitch " << pitch << " rate " << rate);
                        ModalSettings s = settingsFor (exciter, pitch);
                        s.*field.member = value;
                        check (rate, s, 1.0f);
                        // A fatal failure inside the lambda only leaves the lambda, so the loop
                        // checks for one and stops at the first.
                        if (HasFatalFailure())
                            return;
                    }

    // A fixed seed keeps the random trials the same on every run.
    std::mt19937 generator (11);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    const float rates[] = { 22050.0f, 44100.0f, 48000.0f, 96000.0f, 192000.0f };
    for (int trial = 0; trial < 60; ++trial)
    {
        SCOPED_TRACE (trial);
        // Scaling by 2.999 gives exciter 0, 1 or 2 only. Pitches span -60 to 190.
        ModalSettings s = settingsFor ((int32_t) (unit (generator) * 2.999f), -60.0f + 250.0f * unit (generator));
        for (const auto& field : fields)
            s.*field.member = field.low + (field.high - field.low) * unit (generator);
        // The rate cycles through the five rates, and the velocity is random too.
        check (rates[trial % 5], s, unit (generator));
        if (HasFatalFailure())
            return;
    }
}
