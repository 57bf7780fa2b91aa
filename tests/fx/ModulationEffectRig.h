#pragma once

#include "fx/Effect.h"
#include "params/ParamSpec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <random>
#include <utility>
#include <vector>

// The test rig of the modulation effects: signals whose delays read back exactly, and one effect
// at one sample rate fed in blocks of chosen sizes.
namespace modulationrig
{
using Signal = std::vector<float>;
using Settings = std::vector<std::pair<const char*, float>>;

// Writes each (id, plain value) into a parameter array in table order; an unknown id fails the test.
inline void applySettings (std::array<float, numParams>& params, const Settings& settings)
{
    for (const auto& [id, value] : settings)
    {
        const int row = paramIndexOf (id);
        if (row < 0)
            ADD_FAILURE() << "no parameter " << id;
        else
            params[(size_t) row] = value;
    }
}

inline constexpr double twoPi = 6.283185307179586;

inline Signal whiteNoise (size_t length, unsigned seed)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> uniform (-1.0f, 1.0f);
    Signal s (length);
    for (auto& x : s)
        x = uniform (random);
    return s;
}

inline Signal impulseAt (size_t length, size_t at)
{
    Signal s (length, 0.0f);
    s[at] = 1.0f;
    return s;
}

// Catmull-Rom taps are exact on a ramp, so a tapped ramp reads back the delay it was tapped at.
inline Signal ramp (size_t length)
{
    Signal s (length);
    for (size_t n = 0; n < length; ++n)
        s[n] = (float) n;
    return s;
}

// LFO phase before each sample, advanced in 32-bit floats as the effects advance it.
inline std::vector<float> lfoPhases (size_t length, float increment)
{
    std::vector<float> phases (length);
    float phase = 0.0f;
    for (auto& p : phases)
    {
        p = phase;
        phase += increment;
        if (phase >= 1.0f)
            phase -= 1.0f;
    }
    return phases;
}

// One effect at one sample rate with its own parameter values, fed in blocks.
template <class Effect>
struct Rig
{
    explicit Rig (double sampleRate, const Settings& settings = {})
    {
        effect.prepare (sampleRate);
        applySettings (params, settings);
    }

    // Block sizes are used in turn; zero-length blocks are allowed.
    void process (Signal& left, Signal& right, const std::vector<int>& blockSizes = { 512 })
    {
        const fx::EffectContext context { params.data(), 120.0 };
        size_t start = 0;
        for (size_t b = 0; start < left.size(); ++b)
        {
            const auto n = std::min ((size_t) blockSizes[b % blockSizes.size()], left.size() - start);
            effect.process (left.data() + start, right.data() + start, (int) n, context);
            start += n;
        }
    }

    Effect effect;
    std::array<float, numParams> params = paramDefaults();
};

template <class Effect>
void expectMixZeroIsTransparent (const Settings& settings)
{
    for (const double sampleRate : { 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        Rig<Effect> rig (sampleRate, settings);
        const auto inL = whiteNoise (8192, 1), inR = whiteNoise (8192, 2);
        auto left = inL, right = inR;
        rig.process (left, right);
        EXPECT_EQ (left, inL) << sampleRate;
        EXPECT_EQ (right, inR) << sampleRate;
    }
}

template <class Effect>
void expectBlockSizeDoesNotMatter (const Settings& settings)
{
    Rig<Effect> whole (48000.0, settings), pieces (48000.0, settings);
    auto wholeL = whiteNoise (12000, 3), wholeR = whiteNoise (12000, 4);
    auto piecesL = wholeL, piecesR = wholeR;
    whole.process (wholeL, wholeR, { 12000 });
    pieces.process (piecesL, piecesR, { 0, 1, 7, 0, 64, 511, 3, 2048 });
    EXPECT_EQ (piecesL, wholeL);
    EXPECT_EQ (piecesR, wholeR);
}

template <class Effect>
void expectResetStartsFromSilence (const Settings& settings)
{
    Rig<Effect> used (48000.0, settings), fresh (48000.0, settings);
    auto oldL = whiteNoise (20000, 5), oldR = whiteNoise (20000, 6);
    used.process (oldL, oldR);
    used.effect.reset();

    auto usedL = whiteNoise (6000, 7), usedR = whiteNoise (6000, 8);
    auto freshL = usedL, freshR = usedR;
    used.process (usedL, usedR);
    fresh.process (freshL, freshR);
    EXPECT_EQ (usedL, freshL);
    EXPECT_EQ (usedR, freshR);
}
} // namespace modulationrig
