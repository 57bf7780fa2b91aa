#pragma once

#include "HarmonicSpectrum.h"
#include "Wavetable.h"
#include "WavetableRecipes.h"

#include <array>
#include <vector>

// Turns a frame's spectrum into its nine band-limited levels. Each level keeps harmonics up to a
// quarter of its size, the top 15 % of them faded out by a raised cosine. The renderer holds the
// scratch buffers that the frames of a table share.
class LevelRenderer
{
public:
    LevelRenderer();

    // Renders the levels into a frame of the table, normalised so that level 0 peaks at 0.98; all
    // levels share the gain. A spectrum whose peak is not above 1e-9 is stored unscaled.
    void renderFrame (const HarmonicSpectrum& spectrum, float* destinationFrame);

    // The highest harmonic a stored frame holds: the last of harmonics 1 to 512 of its level 0
    // whose magnitude exceeds 1e-5 of the largest one; 1 for a silent frame.
    int32_t highestHarmonic (const float* frame);

private:
    // Renders the levels as 64-bit samples and returns the largest absolute sample of level 0.
    // The frame is rendered once and then scaled, which stores the same values as measuring the
    // peak in a first rendering and scaling a second.
    double renderLevels (const HarmonicSpectrum& spectrum);

    std::vector<Complex> bins;
    std::vector<double> levelSamples;
};

constexpr int builtInFrameCount = 32;
constexpr int sourceFrameSize = 2048;
constexpr int minUserFrames = 2;
constexpr int maxUserFrames = 64;

using SourceFrame = std::array<double, sourceFrameSize>;

// A built-in table: 32 frames, frame i made by the recipe for morph value i / 31.
Wavetable buildFromSpectra (const WavetableRecipe& recipe);

// A user table from single cycles of 2048 samples: the frame count is the number of cycles clamped
// to 2..64, a missing frame repeating the last cycle (no cycles at all give silent frames). The
// category is "Spectral / Digital".
Wavetable buildFromFrames (const std::vector<SourceFrame>& sourceFrames, const juce::String& name);
