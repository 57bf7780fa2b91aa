/*
 * Runs each of the twelve effects through four test signals at four sample rates, with only its
 * own parameters moved and its switch forced on. It asserts finite output, a peak below 200, and
 * near-zero output from silence. paramsFor builds the parameter arrays from the shared spec table
 * and signalAt makes the input samples. Both draw from one seeded generator, so random settings
 * and noise differ from call to call but repeat from run to run. A second test checks that a
 * zero-length call leaves the buffers alone.
 */
#include "fx/Effects.h"
#include "params/ParamSpec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

// Every effect, every one of its parameters at the ends of its range and at random values, fed
// silence, a full-scale impulse, white noise and a square of amplitude 2, at four sample rates:
// the output must stay finite and bounded.
namespace
{
// Indexed by storage position in createEffects; paramsFor picks out an effect's parameters by
// these id prefixes.
const char* const prefixes[fx::numEffects] = { "hd_", "dist_", "fl_", "ph_", "ch_", "dl_", "cp_", "eq_", "ff_", "rv_", "mb_", "cl_" };

enum class Signal { silence, impulse, noise, square };

float signalAt (Signal signal, int n, std::minstd_rand& random)
{
    switch (signal)
    {
        case Signal::silence: return 0.0f;
        case Signal::impulse: return n == 0 ? 1.0f : 0.0f;
        case Signal::noise: return std::uniform_real_distribution<float> (-1.0f, 1.0f) (random);
        // Switches sign every 50 samples, a period of 100 samples, at twice full scale.
        case Signal::square: return (n / 50) % 2 == 0 ? 2.0f : -2.0f;
    }
    // Reached only for a value outside the four enumerators.
    return 0.0f;
}

enum class Setting { minimum, maximum, random };

std::array<float, numParams> paramsFor (int effect, Setting setting, std::minstd_rand& random)
{
    auto params = paramDefaults();
    for (int i = 0; i < numParams; ++i)
    {
        const auto& row = paramSpecs()[(size_t) i];
        if (! row.id.startsWith (prefixes[effect]))
            continue;
        // Normalised 0 and 1 reach the ends of each range through fromNormalised. Random draws
        // advance the shared generator, so the two random settings differ.
        const float x = setting == Setting::minimum ? 0.0f
                      : setting == Setting::maximum ? 1.0f
                                                    : std::uniform_real_distribution<float> (0.0f, 1.0f) (random);
        params[(size_t) i] = fromNormalised (row, x);
        // The switch is set to 1 after mapping so the effect is enabled whatever value the sweep
        // gave it; the test asserts isEnabled before processing.
        if (row.id.endsWith ("_on"))
            params[(size_t) i] = 1.0f;
    }
    return params;
}
} // namespace

TEST (EffectSweep, EveryEffectStaysFiniteAndBounded)
{
    std::minstd_rand random (7);
    for (int effect = 0; effect < fx::numEffects; ++effect)
    {
        auto effects = fx::createEffects();
        auto& e = *effects[(size_t) effect];
        for (const double rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
        {
            // One effect object is re-prepared for each rate and reset before each signal, so
            // every signal starts from cleared state.
            e.prepare (rate);
            for (const auto setting : { Setting::minimum, Setting::maximum, Setting::random, Setting::random })
            {
                const auto params = paramsFor (effect, setting, random);
                const fx::EffectContext context { params.data(), 133.0 };
                ASSERT_TRUE (e.isEnabled (context)) << prefixes[effect];

                for (const auto signal : { Signal::silence, Signal::impulse, Signal::noise, Signal::square })
                {
                    e.reset();
                    // At 44100 this is 6615 samples, fed as thirteen calls of 480 and a last call
                    // of 375.
                    const int total = (int) (0.15 * rate);
                    std::vector<float> left ((size_t) total), right ((size_t) total);
                    for (int n = 0; n < total; ++n)
                    {
                        left[(size_t) n] = signalAt (signal, n, random);
                        // Noise gets an independent right channel; the other signals are mirrored,
                        // putting the channels in antiphase.
                        right[(size_t) n] = signal == Signal::noise ? signalAt (signal, n, random) : -left[(size_t) n];
                    }
                    for (int start = 0; start < total; start += 480)
                        e.process (left.data() + start, right.data() + start, std::min (480, total - start), context);

                    float peak = 0.0f;
                    bool finite = true;
                    for (int n = 0; n < total; ++n)
                    {
                        finite = finite && std::isfinite (left[(size_t) n]) && std::isfinite (right[(size_t) n]);
                        peak = std::max ({ peak, std::abs (left[(size_t) n]), std::abs (right[(size_t) n]) });
                    }
                    ASSERT_TRUE (finite) << prefixes[effect] << " at " << rate << " setting " << (int) setting << " signal " << (int) signal;
                    EXPECT_LT (peak, 200.0f) << prefixes[effect] << " at " << rate << " setting " << (int) setting << " signal " << (int) signal;
                    if (signal == Signal::silence)
                    {
                        // Silence must stay below 1e-6 even after the extreme settings.
                        EXPECT_LT (peak, 1e-6f) << prefixes[effect] << " makes sound from silence";
                    }
                }
            }
        }
    }
}

TEST (EffectSweep, ZeroLengthBlocksChangeNothing)
{
    auto effects = fx::createEffects();
    for (int effect = 0; effect < fx::numEffects; ++effect)
    {
        // Seeded again for each effect, so every effect's settings come from the same start of the
        // draw sequence.
        std::minstd_rand random (11);
        const auto p = paramsFor (effect, Setting::random, random);
        auto& e = *effects[(size_t) effect];
        e.prepare (48000.0);
        float left = 0.5f, right = -0.5f;
        // A zero sample count must leave the one-sample buffers unchanged.
        e.process (&left, &right, 0, { p.data(), 120.0 });
        EXPECT_EQ (left, 0.5f) << prefixes[effect];
        EXPECT_EQ (right, -0.5f) << prefixes[effect];
    }
}
