#include "ModulationEffectRig.h"
#include "fx/EffectChain.h"
#include "fx/Silence.h"
#include "params/ParamSpec.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <iterator>
#include <ostream>
#include <random>
#include <string>
#include <vector>

// An effect that holds silence is passed over on silent input instead of processed. That must give
// what processing gives, to the bit, during the silence and after it: whatever moves on without
// sound (LFO phases, delay time glides, level detectors, the downsampler's hold) has to move on
// exactly as processing would move it.
namespace
{
constexpr double sampleRate = 44100.0;
constexpr double tempo = 140.0;
constexpr int controlStep = 32;
constexpr int hostBlock = 100;

using modulationrig::Settings;

struct SilenceCase
{
    const char* name;
    int effectIndex; // in createEffects' storage order
    const char* switchId;
    // The second set takes over in the middle of the silence, so the passes must use the settings
    // of their own calls: new LFO rates, a delay time to glide to, a new release.
    Settings first, second;
};

const SilenceCase silenceCases[] = {
    { "HyperDim", 0, "hd_on",
      { { "hd_h_rate", 9.0f }, { "hd_h_detune", 1.0f }, { "hd_h_uni", 7.0f }, { "hd_h_mix", 0.8f }, { "hd_d_size", 1.0f }, { "hd_d_mix", 0.9f } },
      { { "hd_h_rate", 3.1f }, { "hd_h_detune", 0.6f }, { "hd_h_uni", 3.0f }, { "hd_h_mix", 0.5f }, { "hd_d_size", 0.2f }, { "hd_d_mix", 0.6f } } },
    // Downsample both times, at different hold lengths, with the filter before and then after it.
    { "Distortion", 1, "dist_on",
      { { "dist_mode", 8.0f }, { "dist_drive", 0.37f }, { "dist_flt", 2.0f }, { "dist_post", 0.0f }, { "dist_freq", 1800.0f }, { "dist_q", 3.0f }, { "dist_mix", 0.9f } },
      { { "dist_mode", 8.0f }, { "dist_drive", 0.61f }, { "dist_flt", 1.0f }, { "dist_post", 1.0f }, { "dist_freq", 700.0f }, { "dist_q", 4.0f }, { "dist_mix", 1.0f } } },
    { "Flanger", 2, "fl_on",
      { { "fl_rate", 8.0f }, { "fl_depth", 1.0f }, { "fl_fb", -0.9f }, { "fl_delay", 3.3f }, { "fl_phase", 0.7f }, { "fl_mix", 0.8f } },
      { { "fl_rate", 2.5f }, { "fl_depth", 0.6f }, { "fl_fb", 0.85f }, { "fl_delay", 0.7f }, { "fl_phase", 0.2f }, { "fl_mix", 0.5f } } },
    { "Phaser", 3, "ph_on",
      { { "ph_rate", 9.0f }, { "ph_depth", 1.0f }, { "ph_freq", 2000.0f }, { "ph_fb", 0.9f }, { "ph_phase", 0.5f }, { "ph_stages", 5.0f }, { "ph_mix", 0.7f } },
      { { "ph_rate", 1.3f }, { "ph_depth", 0.4f }, { "ph_freq", 500.0f }, { "ph_fb", -0.7f }, { "ph_phase", 1.0f }, { "ph_stages", 12.0f }, { "ph_mix", 1.0f } } },
    { "Chorus", 4, "ch_on",
      { { "ch_rate", 7.0f }, { "ch_depth", 1.0f }, { "ch_delay", 4.1f }, { "ch_fb", -0.85f }, { "ch_lpf", 2500.0f }, { "ch_mix", 0.8f } },
      { { "ch_rate", 0.9f }, { "ch_depth", 0.5f }, { "ch_delay", 21.0f }, { "ch_fb", 0.6f }, { "ch_lpf", 9000.0f }, { "ch_mix", 0.5f } } },
    // Synced ping-pong echoes, then free times that the delay glides to while it is passed over.
    { "Delay", 5, "dl_on",
      { { "dl_mode", 1.0f }, { "dl_sync", 1.0f }, { "dl_div_l", 0.0f }, { "dl_div_r", 1.0f }, { "dl_fb", 0.6f }, { "dl_hp", 300.0f }, { "dl_lp", 5000.0f }, { "dl_mix", 0.7f } },
      { { "dl_mode", 0.0f }, { "dl_sync", 0.0f }, { "dl_time_l", 7.3f }, { "dl_time_r", 11.9f }, { "dl_fb", 0.5f }, { "dl_hp", 80.0f }, { "dl_lp", 12000.0f }, { "dl_mix", 0.5f } } },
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
      { { "rv_size", 0.1f }, { "rv_decay", 1.0f }, { "rv_damp", 0.3f }, { "rv_pre", 9.7f }, { "rv_width", 1.3f }, { "rv_lo", 150.0f }, { "rv_hi", 9000.0f }, { "rv_mix", 0.6f } },
      { { "rv_size", 0.6f }, { "rv_decay", 1.5f }, { "rv_damp", 0.8f }, { "rv_pre", 0.0f }, { "rv_width", 0.5f }, { "rv_lo", 20.0f }, { "rv_hi", 15000.0f }, { "rv_mix", 0.4f } } },
    { "Multiband", 10, "mb_on",
      { { "mb_xo1", 200.0f }, { "mb_xo2", 2000.0f }, { "mb_t1", -30.0f }, { "mb_t2", -25.0f }, { "mb_t3", -35.0f }, { "mb_r1", 6.0f }, { "mb_r2", 4.0f },
        { "mb_r3", 10.0f }, { "mb_g1", 3.0f }, { "mb_g2", -2.0f }, { "mb_g3", 6.0f }, { "mb_attack", 0.5f }, { "mb_release", 40.0f }, { "mb_mix", 1.0f } },
      { { "mb_xo1", 90.0f }, { "mb_xo2", 4000.0f }, { "mb_t1", -12.0f }, { "mb_t2", -20.0f }, { "mb_t3", -8.0f }, { "mb_r1", 2.0f }, { "mb_r2", 12.0f },
        { "mb_r3", 3.0f }, { "mb_g1", -4.0f }, { "mb_g2", 5.0f }, { "mb_g3", 0.0f }, { "mb_attack", 20.0f }, { "mb_release", 300.0f }, { "mb_mix", 0.8f } } },
    { "Clipper", 11, "cl_on",
      { { "cl_drive", 18.0f }, { "cl_ceiling", -3.0f }, { "cl_shape", 1.0f }, { "cl_mix", 1.0f } },
      { { "cl_drive", 9.0f }, { "cl_ceiling", -6.0f }, { "cl_shape", 0.0f }, { "cl_mix", 0.8f } } },
};
static_assert (std::size (silenceCases) == fx::numEffects, "one case for each effect");

void PrintTo (const SilenceCase& c, std::ostream* os)
{
    *os << c.name;
}

int samples (double seconds)
{
    return (int) (seconds * sampleRate);
}

std::array<float, numParams> paramsOf (const SilenceCase& c, const Settings& settings)
{
    auto params = paramDefaults();
    params[(size_t) paramIndexOf (c.switchId)] = 1.0f;
    modulationrig::applySettings (params, settings);
    return params;
}

bool sameBits (float a, float b)
{
    return std::memcmp (&a, &b, sizeof (float)) == 0;
}

// Two copies of one effect fed the same pieces: one always processes, the other is passed over
// where it holds silence. Pieces end at control steps and host blocks, as in the processor.
class SideBySide
{
public:
    explicit SideBySide (const SilenceCase& c)
        : processedSet (fx::createEffects()), passedSet (fx::createEffects()),
          processed (*processedSet[(size_t) c.effectIndex]), passed (*passedSet[(size_t) c.effectIndex])
    {
        processed.prepare (sampleRate);
        passed.prepare (sampleRate);
    }

    // Feeds a stretch of sound: noise and a sine.
    void sound (int length, const std::array<float, numParams>& params)
    {
        for (int end = position + length; position < end;)
            feed (std::min (pieceEnd(), end) - position, params, true);
    }

    // Feeds silence until the passed effect has been passed over for `passedFor` samples in a row,
    // or at most `limit` samples. Returns whether it got there.
    bool silenceUntilPassedOver (int passedFor, int limit, const std::array<float, numParams>& params)
    {
        int passedInARow = 0;
        for (const int end = position + limit; position < end && passedInARow < passedFor;)
        {
            const int length = std::min (pieceEnd(), end) - position;
            passedInARow = feed (length, params, false) ? 0 : passedInARow + length;
        }
        return passedInARow >= passedFor;
    }

    // Feeds silence; returns how many of its pieces made the passed effect run.
    int silence (int length, const std::array<float, numParams>& params)
    {
        int runs = 0;
        for (int end = position + length; position < end;)
            runs += feed (std::min (pieceEnd(), end) - position, params, false) ? 1 : 0;
        return runs;
    }

    int firstDifference() const { return difference; }

private:
    int pieceEnd() const { return std::min ((position / controlStep + 1) * controlStep, (position / hostBlock + 1) * hostBlock); }

    // Returns whether the passed effect ran.
    bool feed (int length, const std::array<float, numParams>& params, bool withSound)
    {
        std::vector<float> left ((size_t) length, 0.0f), right ((size_t) length, 0.0f);
        if (withSound)
            for (int n = 0; n < length; ++n)
            {
                const double t = (position + n) / sampleRate;
                left[(size_t) n] = noise (random) + 0.5f * (float) std::sin (modulationrig::twoPi * 330.0 * t);
                right[(size_t) n] = noise (random) + 0.5f * (float) std::sin (modulationrig::twoPi * 495.0 * t);
            }
        auto passedLeft = left, passedRight = right;

        const fx::EffectContext context { params.data(), tempo };
        processed.process (left.data(), right.data(), length, context);
        const bool ran = fx::processOrPass (passed, passedLeft.data(), passedRight.data(), length, context,
                                            fx::isSilence (passedLeft.data(), passedRight.data(), length));

        for (size_t n = 0; n < (size_t) length && difference < 0; ++n)
            if (! sameBits (left[n], passedLeft[n]) || ! sameBits (right[n], passedRight[n]))
                difference = position + (int) n;
        position += length;
        return ran;
    }

    fx::EffectSet processedSet, passedSet;
    fx::Effect& processed;
    fx::Effect& passed;
    int position = 0;
    int difference = -1;
    std::mt19937 random { 5 };
    std::uniform_real_distribution<float> noise { -0.4f, 0.4f };
};

class EffectSilence : public testing::TestWithParam<SilenceCase>
{
};
} // namespace

TEST_P (EffectSilence, PassingSilenceGivesWhatProcessingGivesToTheBit)
{
    const auto& c = GetParam();
    const auto first = paramsOf (c, c.first);
    const auto second = paramsOf (c, c.second);
    SideBySide effects (c);

    effects.sound (samples (0.4), first);
    EXPECT_TRUE (effects.silenceUntilPassedOver (samples (0.5), samples (30.0), first)) << "the first tail never ended";
    EXPECT_EQ (effects.silence (samples (0.5), second), 0) << "silence with new settings was processed";
    effects.sound (samples (0.4), second);
    EXPECT_TRUE (effects.silenceUntilPassedOver (samples (0.5), samples (30.0), second)) << "the second tail never ended";

    EXPECT_EQ (effects.firstDifference(), -1) << "passing and processing part at sample " << effects.firstDifference();
}

INSTANTIATE_TEST_SUITE_P (EveryEffect, EffectSilence, testing::ValuesIn (silenceCases),
                          [] (const testing::TestParamInfo<SilenceCase>& info) { return std::string (info.param.name); });

// All twelve effects in a chain, one after another in the default order: where one processes, the
// next sees its output, silent or not. The chain matches processing every effect, to the bit, and
// reports silence once every tail has ended.
TEST (EffectChainSilence, MatchesProcessingEveryEffectAndReportsSilenceOnceTheTailsEnd)
{
    auto params = paramDefaults();
    for (const auto& c : silenceCases)
    {
        params[(size_t) paramIndexOf (c.switchId)] = 1.0f;
        modulationrig::applySettings (params, c.first);
    }
    const fx::EffectContext context { params.data(), tempo };

    fx::EffectChain chain (fx::createEffects());
    chain.prepare (sampleRate);
    auto processed = fx::createEffects();
    for (auto& effect : processed)
        effect->prepare (sampleRate);

    const int soundLength = samples (0.3);
    const auto noiseL = modulationrig::whiteNoise ((size_t) soundLength, 7), noiseR = modulationrig::whiteNoise ((size_t) soundLength, 8);
    int silentFor = 0;
    for (int start = 0; start < samples (60.0) && silentFor < samples (1.0); start += hostBlock)
    {
        std::vector<float> left ((size_t) hostBlock, 0.0f), right ((size_t) hostBlock, 0.0f);
        for (int n = 0; n < hostBlock && start + n < soundLength; ++n)
        {
            left[(size_t) n] = 0.5f * noiseL[(size_t) (start + n)];
            right[(size_t) n] = 0.5f * noiseR[(size_t) (start + n)];
        }
        auto expectedL = left, expectedR = right;
        for (const int index : fx::defaultEffectOrder)
            processed[(size_t) index]->process (expectedL.data(), expectedR.data(), hostBlock, context);

        const bool silent = chain.run (left.data(), right.data(), hostBlock, context, fx::defaultEffectOrder);
        for (size_t n = 0; n < (size_t) hostBlock; ++n)
            ASSERT_TRUE (sameBits (left[n], expectedL[n]) && sameBits (right[n], expectedR[n])) << "sample " << start + (int) n;
        ASSERT_EQ (silent, fx::isSilence (expectedL.data(), expectedR.data(), hostBlock)) << "block at " << start;
        silentFor = silent ? silentFor + hostBlock : 0;
    }
    EXPECT_GE (silentFor, samples (1.0)) << "the chain never fell silent";
}
