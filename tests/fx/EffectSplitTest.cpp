#include "ModulationEffectRig.h"
#include "fx/Effects.h"
#include "params/ParamSpec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

// The processor calls the effects in pieces that end at control steps, MIDI events and host block
// ends, so a run of samples with constant parameters may reach an effect whole or in any number of
// calls. Every effect must give the same output either way.
namespace
{
constexpr double sampleRate = 44100.0;
constexpr double tempo = 240.0;
constexpr int length = 4096;
constexpr int changeAt = 2048; // where the second parameter set takes over
constexpr int controlStep = 32;

using modulationrig::Settings;

struct SplitCase
{
    const char* name;
    int effectIndex; // in createEffects' storage order
    const char* switchId;
    Settings first, second;
};

// Each set keeps busy what an effect carries from call to call: LFOs at high rates, feedback,
// delay times synced at the tempo and then gliding to free times, detector attack and release,
// resonant filters, a downsampler's hold counter and the clipper's previous sample.
const SplitCase splitCases[] = {
    { "HyperDim", 0, "hd_on",
      { { "hd_h_rate", 9.0f }, { "hd_h_detune", 1.0f }, { "hd_h_uni", 7.0f }, { "hd_h_mix", 0.8f }, { "hd_d_size", 1.0f }, { "hd_d_mix", 0.9f } },
      { { "hd_h_rate", 3.1f }, { "hd_h_detune", 0.6f }, { "hd_h_uni", 3.0f }, { "hd_h_mix", 0.5f }, { "hd_d_size", 0.2f }, { "hd_d_mix", 0.6f } } },
    { "Distortion", 1, "dist_on",
      { { "dist_mode", 8.0f }, { "dist_drive", 0.37f }, { "dist_flt", 2.0f }, { "dist_post", 0.0f }, { "dist_freq", 1800.0f }, { "dist_q", 3.0f }, { "dist_mix", 0.9f } },
      { { "dist_mode", 11.0f }, { "dist_drive", 0.6f }, { "dist_flt", 1.0f }, { "dist_post", 1.0f }, { "dist_freq", 700.0f }, { "dist_q", 4.0f }, { "dist_mix", 1.0f } } },
    { "Flanger", 2, "fl_on",
      { { "fl_rate", 8.0f }, { "fl_depth", 1.0f }, { "fl_fb", -0.9f }, { "fl_delay", 3.3f }, { "fl_phase", 0.7f }, { "fl_mix", 0.8f } },
      { { "fl_rate", 2.5f }, { "fl_depth", 0.6f }, { "fl_fb", 0.85f }, { "fl_delay", 0.7f }, { "fl_phase", 0.2f }, { "fl_mix", 0.5f } } },
    { "Phaser", 3, "ph_on",
      { { "ph_rate", 9.0f }, { "ph_depth", 1.0f }, { "ph_freq", 2000.0f }, { "ph_fb", 0.9f }, { "ph_phase", 0.5f }, { "ph_stages", 12.0f }, { "ph_mix", 0.7f } },
      { { "ph_rate", 1.3f }, { "ph_depth", 0.4f }, { "ph_freq", 500.0f }, { "ph_fb", -0.7f }, { "ph_phase", 1.0f }, { "ph_stages", 5.0f }, { "ph_mix", 1.0f } } },
    { "Chorus", 4, "ch_on",
      { { "ch_rate", 7.0f }, { "ch_depth", 1.0f }, { "ch_delay", 4.1f }, { "ch_fb", -0.85f }, { "ch_lpf", 2500.0f }, { "ch_mix", 0.8f } },
      { { "ch_rate", 0.9f }, { "ch_depth", 0.5f }, { "ch_delay", 21.0f }, { "ch_fb", 0.6f }, { "ch_lpf", 9000.0f }, { "ch_mix", 0.5f } } },
    // First synced ping-pong echoes of a 1/32 triplet and a 1/32 at the tempo, then free times
    // that the delay glides towards over the second half.
    { "Delay", 5, "dl_on",
      { { "dl_mode", 1.0f }, { "dl_sync", 1.0f }, { "dl_div_l", 0.0f }, { "dl_div_r", 1.0f }, { "dl_fb", 0.8f }, { "dl_hp", 300.0f }, { "dl_lp", 5000.0f }, { "dl_mix", 0.7f } },
      { { "dl_mode", 0.0f }, { "dl_sync", 0.0f }, { "dl_time_l", 7.3f }, { "dl_time_r", 11.9f }, { "dl_fb", 0.6f }, { "dl_hp", 80.0f }, { "dl_lp", 12000.0f }, { "dl_mix", 0.5f } } },
    { "Compressor", 6, "cp_on",
      { { "cp_thresh", -30.0f }, { "cp_ratio", 8.0f }, { "cp_attack", 0.7f }, { "cp_release", 25.0f }, { "cp_gain", 12.0f }, { "cp_mix", 0.9f } },
      { { "cp_thresh", -12.0f }, { "cp_ratio", 3.0f }, { "cp_attack", 15.0f }, { "cp_release", 180.0f }, { "cp_gain", 4.0f }, { "cp_mix", 1.0f } } },
    { "Eq", 7, "eq_on",
      { { "eq_lo_freq", 150.0f }, { "eq_lo_gain", 12.0f }, { "eq_mid_freq", 1500.0f }, { "eq_mid_gain", -9.0f }, { "eq_mid_q", 4.0f }, { "eq_hi_freq", 5000.0f }, { "eq_hi_gain", 9.0f } },
      { { "eq_lo_freq", 60.0f }, { "eq_lo_gain", -12.0f }, { "eq_mid_freq", 700.0f }, { "eq_mid_gain", 15.0f }, { "eq_mid_q", 0.5f }, { "eq_hi_freq", 12000.0f }, { "eq_hi_gain", -6.0f } } },
    { "FilterFx", 8, "ff_on",
      { { "ff_type", 2.0f }, { "ff_cutoff", 1200.0f }, { "ff_res", 0.95f }, { "ff_mix", 1.0f } },
      { { "ff_type", 5.0f }, { "ff_cutoff", 300.0f }, { "ff_res", 0.5f }, { "ff_gain", 12.0f }, { "ff_mix", 0.7f } } },
    { "Reverb", 9, "rv_on",
      { { "rv_size", 0.1f }, { "rv_decay", 1.5f }, { "rv_damp", 0.3f }, { "rv_pre", 9.7f }, { "rv_width", 1.3f }, { "rv_lo", 150.0f }, { "rv_hi", 9000.0f }, { "rv_mix", 0.6f } },
      { { "rv_size", 0.6f }, { "rv_decay", 5.0f }, { "rv_damp", 0.8f }, { "rv_pre", 0.0f }, { "rv_width", 0.5f }, { "rv_lo", 20.0f }, { "rv_hi", 15000.0f }, { "rv_mix", 0.4f } } },
    { "Multiband", 10, "mb_on",
      { { "mb_xo1", 200.0f }, { "mb_xo2", 2000.0f }, { "mb_t1", -30.0f }, { "mb_t2", -25.0f }, { "mb_t3", -35.0f }, { "mb_r1", 6.0f }, { "mb_r2", 4.0f },
        { "mb_r3", 10.0f }, { "mb_g1", 3.0f }, { "mb_g2", -2.0f }, { "mb_g3", 6.0f }, { "mb_attack", 0.5f }, { "mb_release", 40.0f }, { "mb_mix", 1.0f } },
      { { "mb_xo1", 90.0f }, { "mb_xo2", 4000.0f }, { "mb_t1", -12.0f }, { "mb_t2", -20.0f }, { "mb_t3", -8.0f }, { "mb_r1", 2.0f }, { "mb_r2", 12.0f },
        { "mb_r3", 3.0f }, { "mb_g1", -4.0f }, { "mb_g2", 5.0f }, { "mb_g3", 0.0f }, { "mb_attack", 20.0f }, { "mb_release", 300.0f }, { "mb_mix", 0.8f } } },
    { "Clipper", 11, "cl_on",
      { { "cl_drive", 18.0f }, { "cl_ceiling", -3.0f }, { "cl_shape", 1.0f }, { "cl_mix", 1.0f } },
      { { "cl_drive", 9.0f }, { "cl_ceiling", -6.0f }, { "cl_shape", 0.0f }, { "cl_mix", 0.8f } } },
};
static_assert (std::size (splitCases) == fx::numEffects, "one case for each effect");

void PrintTo (const SplitCase& c, std::ostream* os)
{
    *os << c.name;
}

struct Stereo
{
    std::vector<float> left, right;
};

// Each half holds noise, a sine burst from its middle on, then silence, so feedback, tails and
// envelope followers carry over calls that see nothing but silence.
Stereo testSignal()
{
    std::mt19937 random (23);
    std::uniform_real_distribution<float> noise (-0.4f, 0.4f);
    Stereo s { std::vector<float> ((size_t) length, 0.0f), std::vector<float> ((size_t) length, 0.0f) };
    for (int n = 0; n < length; ++n)
    {
        const int inHalf = n % changeAt;
        const double t = n / sampleRate;
        if (inHalf < 1024)
        {
            s.left[(size_t) n] += noise (random);
            s.right[(size_t) n] += noise (random);
        }
        if (inHalf >= 384 && inHalf < 1280)
        {
            s.left[(size_t) n] += 0.6f * (float) std::sin (6.283185307179586 * 330.0 * t);
            s.right[(size_t) n] += 0.6f * (float) std::sin (6.283185307179586 * 495.0 * t);
        }
    }
    return s;
}

// The unsplit run: one call for each parameter set.
std::vector<int> wholeCalls (bool change)
{
    return change ? std::vector<int> { changeAt, length - changeAt } : std::vector<int> { length };
}

// Lengths that follow `pattern` round and round, cut where the parameters change.
std::vector<int> cycledCalls (const std::vector<int>& pattern)
{
    std::vector<int> lengths;
    for (int start = 0, i = 0; start < length; ++i)
    {
        const int end = start < changeAt ? changeAt : length;
        const int n = std::min (pattern[(size_t) i % pattern.size()], end - start);
        lengths.push_back (n);
        start += n;
    }
    return lengths;
}

// Calls as the processor makes them: each ends at a control step, at a host block end or where
// the parameters change.
std::vector<int> stepAndBlockCalls (int hostBlock)
{
    std::vector<int> lengths;
    for (int n = 1, start = 0; n <= length; ++n)
        if (n % controlStep == 0 || n % hostBlock == 0 || n == changeAt || n == length)
        {
            lengths.push_back (n - start);
            start = n;
        }
    return lengths;
}

std::array<float, numParams> paramsOf (const SplitCase& c, const Settings& settings)
{
    auto params = paramDefaults();
    params[(size_t) paramIndexOf (c.switchId)] = 1.0f;
    modulationrig::applySettings (params, settings);
    return params;
}

// The test signal through a fresh effect in calls of the given lengths; with `change` the second
// parameter set takes over at changeAt, which every list of calls has as a call boundary.
Stereo render (const SplitCase& c, bool change, const std::vector<int>& callLengths)
{
    auto effects = fx::createEffects();
    auto& effect = *effects[(size_t) c.effectIndex];
    effect.prepare (sampleRate);
    const auto first = paramsOf (c, c.first);
    const auto second = paramsOf (c, change ? c.second : c.first);

    auto s = testSignal();
    int start = 0;
    for (const int n : callLengths)
    {
        const fx::EffectContext context { (start < changeAt ? first : second).data(), tempo };
        EXPECT_TRUE (effect.isEnabled (context)) << c.switchId;
        effect.process (s.left.data() + start, s.right.data() + start, n, context);
        start += n;
    }
    EXPECT_EQ (start, length);
    return s;
}

float peakOf (const Stereo& s)
{
    float peak = 0.0f;
    for (size_t n = 0; n < s.left.size(); ++n)
        peak = std::max ({ peak, std::abs (s.left[n]), std::abs (s.right[n]) });
    return peak;
}

struct Difference
{
    float size = 0.0f;
    int at = 0;
};

Difference largestDifference (const Stereo& a, const Stereo& b, int from, int to)
{
    Difference largest;
    for (int n = from; n < to; ++n)
    {
        const auto i = (size_t) n;
        const float d = std::max (std::abs (a.left[i] - b.left[i]), std::abs (a.right[i] - b.right[i]));
        if (d > largest.size)
            largest = { d, n };
    }
    return largest;
}

class EffectSplit : public testing::TestWithParam<SplitCase>
{
};
} // namespace

TEST_P (EffectSplit, OutputDoesNotDependOnWhereCallsEnd)
{
    const auto& c = GetParam();
    const auto input = testSignal();
    const std::vector<std::pair<const char*, std::vector<int>>> splits {
        { "calls of 1, 7, 13, 32, 77, 0, 5, 190, 3, 64", cycledCalls ({ 1, 7, 13, 32, 77, 0, 5, 190, 3, 64 }) },
        { "calls of 511, 2, 33, 1000, 17", cycledCalls ({ 511, 2, 33, 1000, 17 }) },
        { "control steps in host blocks of 100", stepAndBlockCalls (100) },
        { "control steps in host blocks of 77", stepAndBlockCalls (77) },
    };

    for (const bool change : { false, true })
    {
        SCOPED_TRACE (change ? "second parameter set from sample 2048" : "one parameter set");
        const auto whole = render (c, change, wholeCalls (change));
        const float peak = peakOf (whole);

        // Settings that leave the signal alone would prove nothing.
        for (const int from : { 0, changeAt })
            EXPECT_GT (largestDifference (whole, input, from, from + changeAt).size, 0.01f * peak) << "from sample " << from;

        for (const auto& [splitName, calls] : splits)
        {
            const auto difference = largestDifference (render (c, change, calls), whole, 0, length);
            EXPECT_LT (difference.size, 1.0e-5f * peak) << splitName << ": largest at sample " << difference.at;
        }
    }
}

INSTANTIATE_TEST_SUITE_P (EveryEffect, EffectSplit, testing::ValuesIn (splitCases),
                          [] (const testing::TestParamInfo<SplitCase>& info) { return std::string (info.param.name); });
