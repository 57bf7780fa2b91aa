/*
 * Checks the noise generator sample by sample against reference models, and statistically by
 * spectrum. The reference models reuse juce::Random with the generator's seed and draw in the same
 * order, one draw per channel per sample, left before right. Any change to draw order, filter
 * coefficients, the 0.6 * 1.414 output scale, gain ramping or panning therefore shows up as a
 * per-sample mismatch. Spectral tests render long runs, measure averaged periodograms with a local
 * radix-2 FFT and compare band densities in decibels. renderNoise is called with at most 32
 * samples at a time throughout.
 */
#include "engine/NoiseGenerator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

namespace
{
constexpr double pi = 3.14159265358979323846;
// Block size that render() feeds to renderNoise; the last block of a run can be shorter.
constexpr int chunk = 32;

NoiseState preparedNoise (float sampleRate, int seed)
{
    NoiseState state;
    prepare (state, sampleRate, seed);
    return state;
}

struct Stereo
{
    std::vector<float> left, right;
};

// Splits a run into 32-sample calls, so the generator's state must carry across calls; for
// example, 100 samples become three blocks of 32 and one of 4.
Stereo render (NoiseState& state, int samples, int32_t type, float colour, float level = 1.0f, float pan = 0.0f)
{
    Stereo out { std::vector<float> ((size_t) samples, 0.0f), std::vector<float> ((size_t) samples, 0.0f) };
    for (int start = 0; start < samples; start += chunk)
        renderNoise (state, out.left.data() + start, out.right.data() + start, std::min (chunk, samples - start), type,
                     level, pan, colour);
    return out;
}

// In-place iterative radix-2 transform, and the size must be a power of two. The first loop
// reorders the data by bit-reversed index, keeping j as i reversed. Each later pass merges blocks
// of len using the twiddle e^(-2 pi i k / len).
void fft (std::vector<std::complex<double>>& a)
{
    const size_t n = a.size();
    for (size_t i = 1, j = 0; i < n; ++i)
    {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap (a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1)
    {
        const auto w = std::polar (1.0, -2.0 * pi / (double) len);
        for (size_t i = 0; i < n; i += len)
        {
            std::complex<double> wk = 1.0;
            for (size_t k = 0; k < len / 2; ++k, wk *= w)
            {
                const auto u = a[i + k], v = a[i + k + len / 2] * wk;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
            }
        }
    }
}

// Averaged Hann-windowed periodogram: power per bin of a 4096-point transform.
std::vector<double> powerSpectrum (const std::vector<float>& x)
{
    // Frames overlap by half (a hop of 2048), and samples after the last full frame are dropped,
    // so input shorter than 4096 gives all zeros. Power is summed, not scaled, which is harmless
    // because callers only take ratios.
    constexpr size_t size = 4096;
    std::vector<double> power (size / 2 + 1, 0.0);
    std::vector<std::complex<double>> frame (size);
    for (size_t start = 0; start + size <= x.size(); start += size / 2)
    {
        for (size_t i = 0; i < size; ++i)
            frame[i] = x[start + i] * (0.5 - 0.5 * std::cos (2.0 * pi * (double) i / (double) size));
        fft (frame);
        for (size_t k = 0; k < power.size(); ++k)
            power[k] += std::norm (frame[k]);
    }
    return power;
}

// Mean power density between two frequencies.
double bandDensity (const std::vector<double>& power, double low, double high, double sampleRate)
{
    // At 48 kHz a bin is 11.72 Hz, so 4000 to 8000 Hz covers bins 342 through 682, which is 341
    // bins. A band narrower than one bin would leave bins at zero and divide by zero.
    const double binWidth = sampleRate / 4096.0;
    double sum = 0.0;
    int bins = 0;
    for (size_t k = (size_t) std::ceil (low / binWidth); (double) k * binWidth <= high; ++k, ++bins)
        sum += power[k];
    return sum / bins;
}

double decibels (double powerRatio) { return 10.0 * std::log10 (powerRatio); }
} // namespace

TEST (Noise, WhiteNoiseDrawsAlternateChannelsAndTiltTowardsTheLowPassOrTheHighBand)
{
    struct Case { float colour; float pan; };
    // The colours span both tilt directions and zero; one pan is hard left, where the right
    // channel must come out at zero.
    const Case cases[] = { { 0.0f, 0.0f }, { -1.0f, 0.0f }, { 1.0f, 0.0f }, { 0.5f, -0.4f }, { -0.3f, 0.8f }, { 0.0f, -1.0f } };
    for (const auto& c : cases)
    {
        constexpr float sampleRate = 44100.0f;
        auto state = preparedNoise (sampleRate, 7);
        // A first chunk at 0.5 (no ramp from silence), then a ramp to 1 over the second.
        float left[2 * chunk] = {}, right[2 * chunk] = {};
        renderNoise (state, left, right, chunk, NoiseType::white, 0.5f, c.pan, c.colour);
        renderNoise (state, left + chunk, right + chunk, chunk, NoiseType::white, 1.0f, c.pan, c.colour);

        juce::Random reference (7);
        // One-pole coefficient for a 2500 Hz corner, the same low band that the tilt and the hiss
        // model use.
        const double a = 1.0 - std::exp (-2.0 * pi * 2500.0 / sampleRate);
        // Constant-power pan: theta runs from 0 at pan -1 to pi/2 at pan +1. At centre, cos and
        // sin are both about 0.707, which cancels the 1.414 factor.
        const double theta = ((double) c.pan + 1.0) * pi / 4.0;
        double lowPass[2] = { 0.0, 0.0 };
        for (int i = 0; i < 2 * chunk; ++i)
        {
            // The second chunk ramps linearly from the old level to the new one and reaches it on
            // its last sample: sample 32 gets 0.5 + 0.5 / 32, and sample 63 gets 1.
            const double gain = i < chunk ? 0.5 : 0.5 + 0.5 * (i - chunk + 1) / (double) chunk;
            double out[2];
            for (int ch = 0; ch < 2; ++ch)
            {
                // Each sample draws for left and then for right, so the reference must keep this
                // order to stay in step.
                const double w = 2.0 * reference.nextFloat() - 1.0;
                lowPass[ch] += (w - lowPass[ch]) * a;
                // Colour -1 is the low-passed noise itself, +1 twice the noise minus its low band.
                const double tilted = c.colour < 0.0f ? w + (lowPass[ch] - w) * -c.colour : w + (w - lowPass[ch]) * c.colour;
                out[ch] = 0.6 * tilted * gain * 1.414;
            }
            // The generator's output is float while the reference runs in double, hence the 2e-5
            // margin; ASSERT stops at the first mismatch.
            ASSERT_NEAR (left[i], out[0] * std::cos (theta), 2e-5) << "colour " << c.colour << " sample " << i;
            ASSERT_NEAR (right[i], out[1] * std::sin (theta), 2e-5) << "colour " << c.colour << " sample " << i;
        }
    }
}

TEST (Noise, EachTypeFollowsItsRecursion)
{
    // Each type written out from its description, fed from a generator with the same seed; the
    // crackle's extra draws come between the channels' white draws.
    struct Memory
    {
        // Per-channel filter memory. p holds the pink stages plus a one-sample delayed term, b the
        // brown integrator, r the one-pole used by hiss and rumble, and k the crackle's decaying
        // value.
        double p[7] = {}, b = 0.0, r = 0.0, k = 0.0;
    };
    const auto next = [] (juce::Random& random) { return (double) random.nextFloat(); };
    const auto typed = [&next] (int32_t type, Memory& m, juce::Random& random, double a)
    {
        // Every type takes this draw first, even crackle, which ignores it; leaving it out would
        // shift every later draw.
        const double w = 2.0 * next (random) - 1.0;
        switch (type)
        {
            case NoiseType::pink:
            {
                const double poles[6] = { 0.99886, 0.99332, 0.969, 0.8665, 0.55, -0.7616 };
                const double gains[6] = { 0.0555179, 0.0750759, 0.153852, 0.3104856, 0.5329522, -0.016898 };
                // A direct term, a term delayed by one sample and six one-pole stages are summed,
                // then scaled by 0.11.
                double sum = 0.5362 * w + m.p[6];
                for (int i = 0; i < 6; ++i)
                    sum += (m.p[i] = poles[i] * m.p[i] + gains[i] * w);
                m.p[6] = 0.115926 * w;
                return 0.11 * sum;
            }
            // Leaky integrator: each step adds 0.02 of the draw and divides by 1.02, so the state
            // shrinks by about 2 percent per sample.
            case NoiseType::brown: m.b = (m.b + 0.02 * w) / 1.02; return 3.5 * m.b;
            case NoiseType::crackle:
            {
                // A click starts with probability 0.0009 per sample and costs one more draw. Its
                // amplitude is uniform in ±1.2, and it then decays by 0.985 per sample.
                if (next (random) < 0.0009)
                    m.k = 1.2 * (2.0 * next (random) - 1.0);
                const double v = m.k;
                m.k *= 0.985;
                return v;
            }
            // The draw minus its 2500 Hz low band, which is a one-pole high-pass.
            case NoiseType::hiss: m.r += (w - m.r) * a; return 0.8 * (w - m.r);
            case NoiseType::rumble:
                // Brown noise is smoothed again by a one-pole with coefficient 0.01, then scaled
                // by 3.
                m.b = (m.b + 0.02 * w) / 1.02;
                m.r += (3.5 * m.b - m.r) * 0.01;
                return 3.0 * m.r;
            default: return w;
        }
    };

    for (const int32_t type : { NoiseType::white, NoiseType::pink, NoiseType::brown, NoiseType::crackle, NoiseType::hiss,
                                NoiseType::rumble })
    {
        constexpr float sampleRate = 96000.0f;
        constexpr int samples = 20000;
        auto state = preparedNoise (sampleRate, 12);
        // Colour 0 leaves each type untilted, and pan -1 sends everything left with gain cos(0) =
        // 1.
        const auto out = render (state, samples, type, 0.0f, 1.0f, -1.0f);

        juce::Random reference (12);
        const double a = 1.0 - std::exp (-2.0 * pi * 2500.0 / sampleRate);
        Memory memory[2];
        for (int i = 0; i < samples; ++i)
        {
            const double left = 0.6 * typed (type, memory[0], reference, a) * 1.414;
            // The right channel's value is discarded, but its draws and filter steps keep the
            // reference in line with the generator.
            typed (type, memory[1], reference, a);
            ASSERT_NEAR (out.left[(size_t) i], left, 1e-5) << "type " << type << " sample " << i;
            ASSERT_NEAR (out.right[(size_t) i], 0.0, 1e-7);
        }
    }
}

TEST (Noise, TypesFallAtTheirSpectralSlopes)
{
    // Octave bands three octaves apart: a power-law density f^s gives exactly 3 * 10 log10 2^s dB
    // between them. The brown integrator's corner lies near 150 Hz, rumble adds a further one-pole
    // near 75 Hz, and the hiss is white through a one-pole high-pass at 2500 Hz, whose density
    // ratio between 707 Hz and 5657 Hz is (5657^2 / (5657^2 + 2500^2)) / (707^2 / (707^2 + 2500^2)).
    const double hissSlope = decibels ((5657.0 * 5657.0 / (5657.0 * 5657.0 + 2500.0 * 2500.0))
                                       / (707.0 * 707.0 / (707.0 * 707.0 + 2500.0 * 2500.0))) / 3.0;
    struct Case { int32_t type; double slopePerOctave; double tolerance; };
    // Rumble's -12 dB per octave is held to 1 dB rather than 0.5. Type 17 is not a listed type and
    // is expected to come out flat like white.
    const Case cases[] = {
        { NoiseType::white, 0.0, 0.5 },  { NoiseType::pink, -3.01, 0.5 },      { NoiseType::brown, -6.02, 0.5 },
        { NoiseType::hiss, hissSlope, 0.5 }, { NoiseType::rumble, -12.0, 1.0 }, { 17, 0.0, 0.5 },
    };
    for (const auto& c : cases)
    {
        constexpr double sampleRate = 48000.0;
        auto state = preparedNoise ((float) sampleRate, 3);
        // 4096 * 120 samples give 239 half-overlapping frames to average.
        const auto out = render (state, 4096 * 120, c.type, 0.0f);
        // At centre pan both channels are checked, each built from its own draws.
        for (const auto* channel : { &out.left, &out.right })
        {
            const auto power = powerSpectrum (*channel);
            const double slope = decibels (bandDensity (power, 4000.0, 8000.0, sampleRate)
                                           / bandDensity (power, 500.0, 1000.0, sampleRate)) / 3.0;
            EXPECT_NEAR (slope, c.slopePerOctave, c.tolerance) << "type " << c.type;
        }
    }
}

TEST (Noise, ColourMovesEnergyBetweenLowAndHighBands)
{
    // The tilt against the 2500 Hz one-pole L: colour t < 0 gives 1 + |t| (L - 1), t > 0 gives
    // 1 + t (1 - L). Expected band powers are averaged over the same bins that are measured.
    constexpr double sampleRate = 48000.0;
    const double a = 1.0 - std::exp (-2.0 * pi * 2500.0 / sampleRate);
    // Squared magnitude of the tilt filter at f, with z = e^(-j 2 pi f / fs) giving the one-pole
    // low-pass a / (1 - (1 - a) z).
    const auto tiltPower = [a] (double f, double t)
    {
        const auto z = std::polar (1.0, -2.0 * pi * f / sampleRate);
        const auto lowPass = a / (1.0 - (1.0 - a) * z);
        const auto h = t < 0.0 ? 1.0 + -t * (lowPass - 1.0) : 1.0 + t * (1.0 - lowPass);
        return std::norm (h);
    };
    // Averages tiltPower over exactly the bins bandDensity reads, from ceil(low / binWidth) up to
    // the last bin within high.
    const auto expectedBand = [&] (double low, double high, double t)
    {
        const double binWidth = sampleRate / 4096.0;
        double sum = 0.0;
        int bins = 0;
        for (double f = std::ceil (low / binWidth) * binWidth; f <= high; f += binWidth, ++bins)
            sum += tiltPower (f, t);
        return sum / bins;
    };

    for (const int32_t type : { NoiseType::white, NoiseType::pink })
    {
        // The flat and tilted renders both use seed 11, so they filter the same draws and the band
        // ratios reflect the tilt rather than the random spectrum.
        auto reference = preparedNoise ((float) sampleRate, 11);
        const auto flat = powerSpectrum (render (reference, 4096 * 60, type, 0.0f).left);
        // Starts far below any real value so the first colour always passes; after that, each 0.5
        // step in colour must raise high minus low by more than 1 dB.
        double previousTilt = -1e9;
        for (const float colour : { -1.0f, -0.5f, 0.0f, 0.5f, 1.0f })
        {
            auto state = preparedNoise ((float) sampleRate, 11);
            const auto power = powerSpectrum (render (state, 4096 * 60, type, colour).left);
            const double lowChange = decibels (bandDensity (power, 100.0, 400.0, sampleRate) / bandDensity (flat, 100.0, 400.0, sampleRate));
            const double highChange = decibels (bandDensity (power, 8000.0, 12000.0, sampleRate) / bandDensity (flat, 8000.0, 12000.0, sampleRate));
            EXPECT_NEAR (lowChange, decibels (expectedBand (100.0, 400.0, colour)), 0.3) << type << " " << colour;
            EXPECT_NEAR (highChange, decibels (expectedBand (8000.0, 12000.0, colour)), 0.3) << type << " " << colour;

            const double tilt = highChange - lowChange;
            EXPECT_GT (tilt, previousTilt + 1.0) << type << " " << colour;
            previousTilt = tilt;
        }
    }
}

TEST (Noise, CrackleIsSparseDecayingClicks)
{
    constexpr double sampleRate = 48000.0;
    constexpr int samples = 480000;
    auto state = preparedNoise ((float) sampleRate, 5);
    const auto out = render (state, samples, NoiseType::crackle, 0.0f);
    // 0.0009 clicks per sample: 432 expected in ten seconds, standard deviation about 21.
    const double peakLimit = 1.2 * 0.6 * 1.414 * std::cos (pi / 4.0);
    for (const auto* channel : { &out.left, &out.right })
    {
        int clicks = 0;
        float peak = 0.0f;
        for (size_t i = 1; i < channel->size(); ++i)
        {
            const float x = (*channel)[i], before = (*channel)[i - 1];
            // Between clicks each sample is exactly 0.985 times the one before, so any larger
            // departure counts as a new click; sample 0 is not examined.
            if (std::abs (x - 0.985f * before) > 1e-6f)
                ++clicks;
            peak = std::max (peak, std::abs (x));
        }
        // 84 is about four standard deviations either side of 432.
        EXPECT_GT (clicks, 432 - 84);
        EXPECT_LT (clicks, 432 + 84);
        EXPECT_LE (peak, peakLimit + 1e-5);
        EXPECT_GT (peak, 0.8 * peakLimit);
    }
}

TEST (Noise, SeedRepeatsTheSequenceAndResetClearsTheFilterMemory)
{
    auto first = preparedNoise (48000.0f, 3);
    auto again = preparedNoise (48000.0f, 3);
    auto other = preparedNoise (48000.0f, 4);
    // The same seed gives identical output on both channels and a different seed differs; left
    // differs from right because each channel takes its own draws.
    const auto a = render (first, 256, NoiseType::pink, 0.2f);
    const auto b = render (again, 256, NoiseType::pink, 0.2f);
    const auto c = render (other, 256, NoiseType::pink, 0.2f);
    EXPECT_EQ (a.left, b.left);
    EXPECT_EQ (a.right, b.right);
    EXPECT_NE (a.left, c.left);
    EXPECT_NE (a.left, a.right);

    // Pink and brown take one draw per sample each, so both generators stand at the same point of
    // their sequences with different filter memories; a reset makes them render alike again.
    auto pink = preparedNoise (48000.0f, 9);
    auto brown = preparedNoise (48000.0f, 9);
    render (pink, 1000, NoiseType::pink, -0.5f);
    render (brown, 1000, NoiseType::brown, 0.7f);
    // The copies are rendered so the originals keep their state for the reset check; from
    // different filter memories, the same pink settings give different output.
    auto pinkCopy = pink, brownCopy = brown;
    EXPECT_NE (render (pinkCopy, 64, NoiseType::pink, -1.0f).left, render (brownCopy, 64, NoiseType::pink, -1.0f).left);
    // As the test expects, reset clears filter memory without rewinding the random sequence, so
    // both generators then share draw position and memory and render alike.
    reset (pink);
    reset (brown);
    EXPECT_EQ (render (pink, 64, NoiseType::pink, -1.0f).left, render (brown, 64, NoiseType::pink, -1.0f).left);
}

TEST (Noise, UnknownTypePlaysWhiteAndAnEmptyChunkChangesNothing)
{
    auto white = preparedNoise (48000.0f, 2);
    auto unknown = preparedNoise (48000.0f, 2);
    // Type -3 is not a known type and must render exactly like white from the same seed.
    EXPECT_EQ (render (white, 100, NoiseType::white, 0.4f).left, render (unknown, 100, -3, 0.4f).left);

    float left = 0.25f, right = 0.25f;
    // A zero-length call must write nothing and take no draws. The final nextInt comparison shows
    // both generators stand at the same point after 100 samples each.
    renderNoise (white, &left, &right, 0, NoiseType::white, 1.0f, 0.0f, 0.0f);
    EXPECT_EQ (left, 0.25f);
    EXPECT_EQ (right, 0.25f);
    EXPECT_EQ (white.random.nextInt(), unknown.random.nextInt());
}
