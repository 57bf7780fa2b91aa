/*
 * Checks six effects against behaviour they share, driven by the effectCases table, where each
 * case gives a factory, its parameter prefix, an optional mix id and an output bound. settingsFor
 * builds a Settings block that switches the effect on and puts every other row under the prefix at
 * its minimum, maximum or a random point. The support helpers then run the effect over stereo
 * buffers in blocks. Tests that process audio create a new effect and call prepare before each
 * run, so the output depends only on settings, rate and input. Fixed seeds make the random
 * settings and noise repeat from run to run.
 */
#include "ShapingTestSupport.h"

#include "fx/Clipper.h"
#include "fx/Compressor.h"
#include "fx/Distortion.h"
#include "fx/Eq.h"
#include "fx/FilterFx.h"
#include "fx/Multiband.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace shapingtest;

// What all six shaping, dynamics and filter effects share: the switch, mix, reset, block-size
// independence and staying finite for any setting.
namespace
{
// One row of the shared test table; every test loops over all six rows, so an effect added here is
// covered by every test below.
struct EffectCase
{
    const char* name;
    const char* prefix;
    // Returns a new, unprepared effect; tests call prepare themselves before processing.
    std::unique_ptr<fx::Effect> (*make)();
    const char* mixId; // nullptr: no mix control
    // Largest output expected from inputs within ±2 at any setting.
    float bound;
};

// Lets the table hold a plain function pointer per effect type without a lambda.
template <typename E>
std::unique_ptr<fx::Effect> make()
{
    return std::make_unique<E>();
}

// The bounds only have to hold for the test signals, whose peaks stay within ±2. Each bound is the
// input peak times a gain allowance: for example, the Compressor's +24 dB make-up is a factor of
// 15.849, so 2 × 15.849 with a small margin for rounding.
const EffectCase effectCases[] = {
    // Downsample's gain of 2 after a pre-filter ringing at Q 6, then the DC blocker's overshoot.
    { "Distortion", "dist_", make<fx::Distortion>, "dist_mix", 50.0f },
    // Between the input and the ceiling, which is at most 0 dB.
    { "Clipper", "cl_", make<fx::Clipper>, "cl_mix", 2.0f },
    // Gain never exceeds the make-up of +24 dB.
    { "Compressor", "cp_", make<fx::Compressor>, "cp_mix", 2.0f * 15.849f * 1.0001f },
    // Band gains of +12 dB at most on an all-pass sum, whose phase may sharpen a square's peaks.
    { "Multiband", "mb_", make<fx::Multiband>, "mb_mix", 2.0f * 4.0f * 8.0f },
    // Three overlapping bands of +18 dB at most, plus ringing.
    { "Eq", "eq_", make<fx::Eq>, nullptr, 2.0f * 500.0f * 2.0f },
    // A resonance of Q 14.5 rings a square up to several times its resonant gain.
    { "FilterFx", "ff_", make<fx::FilterFx>, "ff_mix", 2.0f * 14.5f * 4.0f },
};

// Rows ending in "_on" are left out so that random or minimum picks can never switch the effect
// off; settingsFor sets the switch to 1 itself.
bool belongsTo (const ParamSpec& row, const EffectCase& effect)
{
    return row.id.startsWith (effect.prefix) && ! row.id.endsWith ("_on");
}

// Every setting of the effect at its minimum (pick 0), maximum (pick 1) or random (pick -1).
Settings settingsFor (const EffectCase& effect, float pick, std::mt19937& random)
{
    // Starts from the table defaults, so rows of other effects keep their default values.
    Settings settings;
    settings.set ((juce::String (effect.prefix) + "on").toRawUTF8(), 1.0f);
    const auto& rows = paramSpecs();
    for (size_t i = 0; i < rows.size(); ++i)
    {
        if (! belongsTo (rows[i], effect))
            continue;
        // A negative pick draws a fresh uniform fraction for each row, so the rows of one random
        // setting are independent of each other.
        float value = rows[i].min + (rows[i].max - rows[i].min) * (pick >= 0.0f ? pick : std::uniform_real_distribution<float> (0.0f, 1.0f) (random));
        // Integer, choice and toggle rows must hold whole values; a fraction of 0.5 on a range of
        // 0 to 3, for example, gives 1.5, which rounds to 2.
        if (rows[i].kind != ParamKind::continuous)
            value = std::round (value);
        // Writes by position, since values is indexed in the same row order as paramSpecs.
        settings.values[i] = value;
    }
    return settings;
}

bool allFinite (const std::vector<float>& samples)
{
    return std::all_of (samples.begin(), samples.end(), [] (float x) { return std::isfinite (x); });
}
} // namespace

// Only the effect's own "_on" row turns it on; the rest of the block stays at the table defaults.
TEST (ShapingEffects, EachIsSwitchedByItsOwnRow)
{
    for (const auto& effectCase : effectCases)
    {
        const auto effect = effectCase.make();
        Settings settings;
        EXPECT_FALSE (effect->isEnabled (settings.context())) << effectCase.name << " is off by default";
        settings.set ((juce::String (effectCase.prefix) + "on").toRawUTF8(), 1.0f);
        EXPECT_TRUE (effect->isEnabled (settings.context())) << effectCase.name;
    }
}

TEST (ShapingEffects, MixZeroPassesTheInputBitForBit)
{
    std::mt19937 random (11);
    // Amplitude 2 drives the shapers well past unity, so an exact match cannot come from the
    // signal being too small to change.
    const Stereo input { noise (2048, random, 2.0f), noise (2048, random, 2.0f) };
    for (const auto& effectCase : effectCases)
    {
        for (int trial = 0; trial < 8; ++trial)
        {
            const auto effect = effectCase.make();
            effect->prepare (48000.0);
            auto settings = settingsFor (effectCase, -1.0f, random);
            if (effectCase.mixId != nullptr)
                settings.set (effectCase.mixId, 0.0f);
            else // The EQ has no mix: with every gain at 0 dB its bands are exact pass-throughs.
                settings.set ("eq_lo_gain", 0.0f).set ("eq_mid_gain", 0.0f).set ("eq_hi_gain", 0.0f);
            // EXPECT_EQ on the vectors demands bit-exact equality, not closeness, so the dry path
            // must skip any arithmetic on the samples.
            const auto output = run (*effect, settings, input, 128);
            EXPECT_EQ (output.left, input.left) << effectCase.name << " trial " << trial;
            EXPECT_EQ (output.right, input.right) << effectCase.name << " trial " << trial;
        }
    }
}

TEST (ShapingEffects, MixCrossfadesLinearlyBetweenDryAndWet)
{
    std::mt19937 random (12);
    const Stereo input { noise (2048, random), noise (2048, random) };
    for (const auto& effectCase : effectCases)
    {
        if (effectCase.mixId == nullptr)
            continue;
        for (int trial = 0; trial < 4; ++trial)
        {
            // set changes settings in place and returns it, so the wet run and each mix run below
            // share every row except the mix.
            auto settings = settingsFor (effectCase, -1.0f, random);
            const auto wetEffect = effectCase.make();
            wetEffect->prepare (48000.0);
            // The wet reference runs on its own new effect, so its internal state starts the same
            // as in each mixed run.
            const auto wet = run (*wetEffect, settings.set (effectCase.mixId, 1.0f), input);
            for (const float mix : { 0.25f, 0.7f })
            {
                const auto effect = effectCase.make();
                effect->prepare (48000.0);
                const auto output = run (*effect, settings.set (effectCase.mixId, mix), input);
                for (size_t n = 0; n < input.left.size(); ++n)
                {
                    // Linear crossfade: at a mix of 0.25, for example, a dry sample of 0.4 and a
                    // wet sample of 0.8 should give 0.4 + 0.4 × 0.25 = 0.5.
                    const float expected = input.left[n] + (wet.left[n] - input.left[n]) * mix;
                    // The tolerance grows with the wet level, so effects with large gain are not
                    // failed on float rounding alone.
                    ASSERT_NEAR (output.left[n], expected, 1e-5f * (1.0f + std::abs (wet.left[n]))) << effectCase.name << " mix " << mix << " sample " << n;
                }
            }
        }
    }
}

TEST (ShapingEffects, ResetRestoresTheFreshState)
{
    std::mt19937 random (13);
    const Stereo first { noise (3000, random), noise (3000, random) };
    const Stereo second { noise (3000, random), noise (3000, random) };
    for (const auto& effectCase : effectCases)
    {
        for (int trial = 0; trial < 6; ++trial)
        {
            const auto settings = settingsFor (effectCase, -1.0f, random);
            const auto used = effectCase.make();
            used->prepare (44100.0);
            // Feeds the first signal only to fill filters, envelopes and other state, which reset
            // must then clear.
            run (*used, settings, first);
            used->reset();
            const auto fresh = effectCase.make();
            fresh->prepare (44100.0);
            // Both instances run the same settings on the second signal, so any state that reset
            // leaves behind shows up as a difference.
            const auto afterReset = run (*used, settings, second);
            const auto fromFresh = run (*fresh, settings, second);
            EXPECT_EQ (afterReset.left, fromFresh.left) << effectCase.name << " trial " << trial;
            EXPECT_EQ (afterReset.right, fromFresh.right) << effectCase.name << " trial " << trial;
        }
    }
}

TEST (ShapingEffects, BlockSizeDoesNotChangeTheOutput)
{
    std::mt19937 random (14);
    const Stereo input { noise (2000, random), noise (2000, random) };
    for (const auto& effectCase : effectCases)
    {
        const auto settings = settingsFor (effectCase, -1.0f, random);
        const auto whole = effectCase.make();
        whole->prepare (96000.0);
        // One block of the full 2000 samples is the reference that each block size must match
        // exactly.
        const auto reference = run (*whole, settings, input, 2000);
        for (const int blockSize : { 1, 13, 512 })
        {
            const auto effect = effectCase.make();
            effect->prepare (96000.0);
            auto signal = input;
            const auto context = settings.context();
            for (int start = 0; start < 2000; start += blockSize)
            {
                // A call with zero samples before every block must change neither the audio nor
                // the state; with 2000 samples in blocks of 13, the last block is only 11 samples,
                // from the std::min below.
                effect->process (signal.left.data() + start, signal.right.data() + start, 0, context);
                effect->process (signal.left.data() + start, signal.right.data() + start, std::min (blockSize, 2000 - start), context);
            }
            EXPECT_EQ (signal.left, reference.left) << effectCase.name << " blocks of " << blockSize;
            EXPECT_EQ (signal.right, reference.right) << effectCase.name << " blocks of " << blockSize;
        }
    }
}

TEST (ShapingEffects, StayFiniteAndBoundedForAnySettingRateAndSignal)
{
    std::mt19937 random (15);
    constexpr int length = 4096;
    std::vector<float> square ((size_t) length);
    for (int n = 0; n < length; ++n)
        square[(size_t) n] = (n / 50) % 2 == 0 ? 2.0f : -2.0f;
    const std::vector<std::pair<const char*, std::vector<float>>> signals {
        { "silence", std::vector<float> ((size_t) length, 0.0f) },
        { "impulse", impulse (length) },
        { "noise", noise (length, random) },
        { "square", square },
    };

    for (const auto& effectCase : effectCases)
    {
        // Besides 16 random settings, all rows at their minimum and all at their maximum cover the
        // corners of the parameter range.
        std::vector<std::pair<std::string, Settings>> settingsList { { "minimum", settingsFor (effectCase, 0.0f, random) },
                                                                     { "maximum", settingsFor (effectCase, 1.0f, random) } };
        for (int trial = 0; trial < 16; ++trial)
            settingsList.push_back ({ "random " + std::to_string (trial), settingsFor (effectCase, -1.0f, random) });

        for (const double rate : { 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 })
        {
            for (const auto& [settingsName, settings] : settingsList)
            {
                for (const auto& [signalName, signal] : signals)
                {
                    const auto effect = effectCase.make();
                    effect->prepare (rate);
                    // The same signal goes to both channels, and a new effect is used for every
                    // combination of rate, settings and signal.
                    const auto output = run (*effect, settings, { signal, signal }, 256);
                    const std::string where = std::string (effectCase.name) + " " + settingsName + " at " + std::to_string ((int) rate) + " on " + signalName;
                    // ASSERT stops this combination at the first non-finite output, since checking
                    // a bound on NaN or infinity would say nothing useful.
                    ASSERT_TRUE (allFinite (output.left) && allFinite (output.right)) << where;
                    EXPECT_LE (std::max (peakOf (output.left), peakOf (output.right)), effectCase.bound) << where;
                    if (std::string (signalName) == "silence")
                    {
                        // Silence must give exactly zero, so no effect may add a DC offset,
                        // denormal noise or a self-starting oscillation.
                        EXPECT_EQ (std::max (peakOf (output.left), peakOf (output.right)), 0.0f) << where << ": silence stays silent";
                    }
                }
            }
        }
    }
}
