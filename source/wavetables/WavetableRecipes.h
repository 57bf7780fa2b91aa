#pragma once

#include "HarmonicSpectrum.h"
#include "WaveformAnalysis.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

// Adds the partials of one frame, for morph value x (0..1), into a cleared spectrum.
using SpectralGenerator = void (*) (HarmonicSpectrum& spectrum, double x);

// How a built-in table is computed: exactly one of the generators is set.
struct WavetableRecipe
{
    juce::String name;
    int32_t category = 0;
    SpectralGenerator spectral = nullptr;
    WaveformGenerator waveform = nullptr;
};

// The 46 built-in recipes in bank order, which is the order of the table parameter's values.
const std::vector<WavetableRecipe>& builtInRecipes();

// A pseudo-random number in [0, 1], the same on every run and machine: the low 16 bits of the
// first output of a standard MT19937 seeded with s·7919 + n·104729, divided by 65535.
double recipeRandom (uint32_t s, uint32_t n);
