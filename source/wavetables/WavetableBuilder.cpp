/*
 * Turns harmonic spectra into stored frames. A built-in frame's spectrum comes from a recipe's
 * spectral function or from analysing its sampled waveform; a user frame's comes from the FFT of
 * an imported cycle. LevelRenderer inverse-transforms the spectrum once per mip level with fading
 * weights, scales all levels by one gain taken from level 0's peak, and then measures the top
 * harmonic from the stored floats. Frames are appended one at a time into storage reserved up
 * front.
 */
#include "WavetableBuilder.h"

#include "WaveformAnalysis.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double normalisedPeak = 0.98;
constexpr double silencePeak = 1e-9;
// Harmonics this far below the strongest one are left out of a frame's top harmonic.
constexpr double negligibleHarmonic = 1e-5;

// Half the roll-off weight of every kept harmonic, per level: a harmonic of amplitude a becomes
// bins k and n - k of a/2 each, which the inverse transform sums to a cosine of amplitude a.
const std::array<std::vector<double>, MipLayout::numLevels>& halfWeights()
{
    static const auto table = []
    {
        std::array<std::vector<double>, MipLayout::numLevels> weights;
        for (int level = 0; level < MipLayout::numLevels; ++level)
        {
            const int kept = MipLayout::harmonicsAtLevel (level);
            // For level 0, kept 512 gives fadeStart 435.2; weight at k = 512 is (1 +
            // cos(76.8π/77.8))/2 ≈ 0.0004, kept above zero by the +1. Level 8 (kept 2) weights k =
            // 2 by about 0.87.
            const double fadeStart = 0.85 * kept;
            auto& row = weights[(size_t) level];
            // Indexed by harmonic directly; entry 0 stays zero.
            row.resize ((size_t) kept + 1);
            for (int k = 1; k <= kept; ++k)
            {
                const double w = k <= fadeStart
                    ? 1.0
                    : (1.0 + std::cos ((k - fadeStart) * juce::MathConstants<double>::pi / (kept - fadeStart + 1.0))) / 2.0;
                row[(size_t) k] = w / 2.0;
            }
        }
        return weights;
    }();
    return table;
}

// The samples are reserved, not zeroed: each frame is appended just before it is rendered, so
// the bank's megabytes are written once, while the frame is in the cache.
Wavetable emptyTable (const juce::String& name, int32_t category, int frameCount)
{
    Wavetable table;
    table.name = name;
    table.category = category;
    table.frameCount = frameCount;
    table.samples.reserve ((size_t) frameCount * MipLayout::frameStride);
    table.topHarmonic.reserve ((size_t) frameCount);
    return table;
}

float* appendFrame (Wavetable& table)
{
    const size_t start = table.samples.size();
    // The resize stays within the reserved capacity, so earlier frame pointers stay valid.
    table.samples.resize (start + (size_t) table.frameStride);
    return table.samples.data() + start;
}

void appendRenderedFrame (Wavetable& table, LevelRenderer& renderer, const HarmonicSpectrum& spectrum)
{
    float* frame = appendFrame (table);
    renderer.renderFrame (spectrum, frame);
    // Measured on the stored floats, after normalising and rounding, so it reflects what playback
    // reads.
    table.topHarmonic.push_back (renderer.highestHarmonic (frame));
}
} // namespace

LevelRenderer::LevelRenderer()
    : bins ((size_t) MipLayout::levelSize[0] / 2 + 1), levelSamples ((size_t) MipLayout::frameStride)
{
}

double LevelRenderer::renderLevels (const HarmonicSpectrum& spectrum)
{
    const auto& weights = halfWeights();
    double peak = 0.0;

    for (int level = 0; level < MipLayout::numLevels; ++level)
    {
        const int size = MipLayout::levelSize[(size_t) level];
        const int kept = MipLayout::harmonicsAtLevel (level);
        const auto& halfWeight = weights[(size_t) level];

        // Bins above kept up to size / 2 must be zero: at level 0 that is 513 to 1024. The inverse
        // transform overwrites bins, so they are refilled per level.
        std::fill (bins.begin(), bins.begin() + size / 2 + 1, Complex {});
        for (int k = 1; k <= kept; ++k)
            bins[(size_t) k] = spectrum.bins[(size_t) k] * halfWeight[(size_t) k];

        double* samples = levelSamples.data() + MipLayout::levelOffset[(size_t) level];
        realInverseFft (bins.data(), samples, size);

        // Only level 0 sets the peak; coarser levels share its gain and may peak lower.
        if (level == 0)
            for (int i = 0; i < size; ++i)
                peak = std::max (peak, std::abs (samples[i]));
    }
    return peak;
}

void LevelRenderer::renderFrame (const HarmonicSpectrum& spectrum, float* destinationFrame)
{
    const double peak = renderLevels (spectrum);
    // A level 0 peak of 0.49 gives a gain of 2.
    const double gain = peak > silencePeak ? normalisedPeak / peak : 1.0;
    for (size_t i = 0; i < levelSamples.size(); ++i)
        destinationFrame[i] = (float) (levelSamples[i] * gain);
}

int32_t LevelRenderer::highestHarmonic (const float* frame)
{
    const int size = MipLayout::levelSize[0];
    // This overwrites the rendered levels in levelSamples, so it must follow renderFrame for the
    // same frame.
    std::copy_n (frame, size, levelSamples.begin());
    realForwardFft (levelSamples.data(), bins.data(), size);

    double largest = 0.0;
    for (int k = 1; k <= Wavetable::allHarmonics; ++k)
        largest = std::max (largest, std::abs (bins[(size_t) k]));
    // Starting at 1 makes a silent frame, where nothing exceeds a largest of 0, report harmonic 1.
    int32_t top = 1;
    for (int k = 1; k <= Wavetable::allHarmonics; ++k)
        if (std::abs (bins[(size_t) k]) > negligibleHarmonic * largest)
            top = k;
    return top;
}

Wavetable buildFromSpectra (const WavetableRecipe& recipe)
{
    auto table = emptyTable (recipe.name, recipe.category, builtInFrameCount);
    LevelRenderer renderer;
    WaveformAnalyser analyser;
    HarmonicSpectrum spectrum;

    for (int i = 0; i < builtInFrameCount; ++i)
    {
        // Frame 0 gets x = 0 and frame 31 gets x = 1.
        const double x = (double) i / (builtInFrameCount - 1);
        spectrum.clear();
        if (recipe.spectral != nullptr)
            recipe.spectral (spectrum, x);
        else
            analyser.analyse (recipe.waveform, x, spectrum);
        // DC is cleared for both recipe kinds, so no offset reaches the levels.
        spectrum.bins[0] = {};
        appendRenderedFrame (table, renderer, spectrum);
    }
    return table;
}

Wavetable buildFromFrames (const std::vector<SourceFrame>& sourceFrames, const juce::String& name)
{
    // One cycle gives 2 frames, the second repeating it; 100 cycles give 64 frames and the rest
    // are ignored.
    const int frameCount = std::clamp ((int) sourceFrames.size(), minUserFrames, maxUserFrames);
    auto table = emptyTable (name, WavetableCategory::spectralDigital, frameCount);
    if (sourceFrames.empty())
    {
        // The resize zero-fills, so every level is silent.
        table.samples.resize ((size_t) frameCount * MipLayout::frameStride);
        table.topHarmonic.assign ((size_t) frameCount, 1);
        return table;
    }

    LevelRenderer renderer;
    std::vector<Complex> bins ((size_t) sourceFrameSize / 2 + 1);
    HarmonicSpectrum spectrum;
    // A cosine of amplitude a in a 2048-sample cycle gives a bin of 1024a, so this restores
    // amplitudes; bin 0 is never copied and stays zero.
    const double scale = 1.0 / 1024.0;

    for (int i = 0; i < frameCount; ++i)
    {
        // Past the last cycle the last one repeats.
        const auto& source = sourceFrames[(size_t) std::min (i, (int) sourceFrames.size() - 1)];
        realForwardFft (source.data(), bins.data(), sourceFrameSize);
        for (int k = 1; k <= HarmonicSpectrum::highestHarmonic; ++k)
            spectrum.bins[(size_t) k] = bins[(size_t) k] * scale;
        appendRenderedFrame (table, renderer, spectrum);
    }
    return table;
}
