/*
 * Checks the table returned by paramSpecs and the helpers built on it. These cover lookup by id,
 * the indices where groups start, and the ranges, defaults and choice lists of sampled rows. They
 * also cover the modulation target list, normalisation under each skew, and the formatting,
 * parsing and host naming of values. Every test below looks rows up through row or paramIndexOf,
 * so an unknown id records a failure instead of reading outside the table.
 */
#include "params/ParamSpec.h"
#include "params/ParamText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

namespace
{
// Looks up a row by id.
const ParamSpec& row (const char* id)
{
    const int index = paramIndexOf (id);
    EXPECT_GE (index, 0) << id;
    // On an unknown id this falls back to row 0 so the calling test can go on running; EXPECT_GE
    // has already recorded the failure.
    return paramSpecs()[(size_t) std::max (index, 0)];
}
} // namespace

TEST (ParamTable, IdsAreUniqueAndIndexedByRow)
{
    const auto& rows = paramSpecs();
    std::set<juce::String> ids;
    for (int i = 0; i < numParams; ++i)
    {
        // insert returns false for an id that is already in the set, so each duplicate is reported
        // once, by name.
        EXPECT_TRUE (ids.insert (rows[(size_t) i].id).second) << rows[(size_t) i].id;
        EXPECT_EQ (paramIndexOf (rows[(size_t) i].id), i);
    }

    // Both an unknown id and an empty id give -1.
    EXPECT_EQ (paramIndexOf ("nonexistent"), -1);
    EXPECT_EQ (paramIndexOf (""), -1);
}

TEST (ParamTable, GroupBoundariesSitAtTheirIndices)
{
    // The boundaries fix the block sizes. Oscillator A spans 11 to 40, or 30 rows, and B starts
    // right after at 41. Envelopes take 8 rows each (92, 100, …, ending at 123), and LFOs take 9
    // rows each (124, 133, …, ending at 159).
    const std::pair<const char*, int> cases[] = {
        { "master_vol", 0 },  { "vel_amp", 10 },     { "a_on", 11 },        { "a_mx_double", 40 },
        { "b_on", 41 },       { "b_mx_double", 70 }, { "sub_on", 71 },      { "flt_key", 91 },
        { "e1_delay", 92 },   { "e2_delay", 100 },   { "e4_dec_curve", 123 }, { "l1_rate", 124 },
        { "l2_rate", 133 },   { "l4_phase", 159 },   { "macro1", 160 },     { "macro4", 163 },
        { "hd_on", 164 },     { "dl_on", 201 },      { "cl_on", 242 },      { "mb_on", 247 },
        { "mb_mix", 261 },
    };
    for (const auto& [id, index] : cases)
        EXPECT_EQ (paramIndexOf (id), index) << id;
}

TEST (ParamTable, RowsCarryTheirRangesDefaultsAndChoices)
{
    struct Case { const char* id; ParamKind kind; float min, max, def; ParamSkew skew; const char* unit; };
    const Case cases[] = {
        { "master_vol", ParamKind::continuous, -60, 6, 0, ParamSkew::linear, "dB" },
        { "poly_voices", ParamKind::integer, 1, 32, 16, ParamSkew::linear, "" },
        { "porta_time", ParamKind::continuous, 0, 5000, 0, ParamSkew::power, "ms" },
        { "a_on", ParamKind::toggle, 0, 1, 1, ParamSkew::linear, "" },
        { "b_on", ParamKind::toggle, 0, 1, 0, ParamSkew::linear, "" },
        { "b_mx_exciter", ParamKind::choice, 0, 2, 1, ParamSkew::linear, "" },
        { "a_mx_strength", ParamKind::continuous, 0, 1, 0.65f, ParamSkew::linear, "%" },
        { "flt_cutoff", ParamKind::continuous, 20, 20000, 4000, ParamSkew::logarithmic, "Hz" },
        { "e1_attack", ParamKind::continuous, 0.5f, 30000, 0.5f, ParamSkew::logarithmic, "ms" },
        { "e2_decay", ParamKind::continuous, 1, 30000, 400, ParamSkew::logarithmic, "ms" },
        { "e3_sustain", ParamKind::continuous, 0, 1, 0.5f, ParamSkew::linear, "%" },
        { "e4_release", ParamKind::continuous, 1, 30000, 200, ParamSkew::logarithmic, "ms" },
        { "l1_rate", ParamKind::continuous, 0.01f, 100, 2, ParamSkew::logarithmic, "Hz" },
        { "l3_rate", ParamKind::continuous, 0.01f, 100, 0.5f, ParamSkew::logarithmic, "Hz" },
        { "l4_rate", ParamKind::continuous, 0.01f, 100, 4, ParamSkew::logarithmic, "Hz" },
        { "l2_div", ParamKind::choice, 0, 17, 10, ParamSkew::linear, "" },
        { "dl_sync", ParamKind::toggle, 0, 1, 1, ParamSkew::linear, "" },
        { "dl_fb", ParamKind::continuous, 0, 0.98f, 0.4f, ParamSkew::linear, "%" },
        { "rv_decay", ParamKind::continuous, 0.2f, 20, 2, ParamSkew::logarithmic, "s" },
        { "cp_ratio", ParamKind::continuous, 1, 20, 4, ParamSkew::power, ":1" },
        { "mb_g3", ParamKind::continuous, -12, 12, 0, ParamSkew::linear, "dB" },
    };
    for (const auto& c : cases)
    {
        const auto& r = row (c.id);
        EXPECT_EQ (r.kind, c.kind) << c.id;
        EXPECT_FLOAT_EQ (r.min, c.min) << c.id;
        EXPECT_FLOAT_EQ (r.max, c.max) << c.id;
        // The default is compared exactly, while the range uses EXPECT_FLOAT_EQ's tolerance.
        EXPECT_EQ (r.defaultValue, c.def) << c.id;
        EXPECT_EQ (r.unit, juce::String (c.unit)) << c.id;
        // Skew only matters for continuous rows, so other kinds may carry any skew.
        if (r.kind == ParamKind::continuous)
        {
            EXPECT_EQ (r.skew, c.skew) << c.id;
        }
    }

    EXPECT_EQ (row ("b_on").name, "B On");
    EXPECT_EQ (row ("a_warp2_mode").choices.size(), 15);
    EXPECT_EQ (row ("a_warp2_mode").choices[4], "Bend +/-");
    EXPECT_EQ (row ("flt_type").choices[14], "Formant");
    EXPECT_EQ (row ("l1_div").choices[10], "1/4");
    EXPECT_EQ (row ("l1_shape").choices.size(), 9);
    EXPECT_EQ (row ("dist_mode").choices[11], "Sine Shaper");
    EXPECT_EQ (row ("ff_type").choices[6], "High Shelf");

    for (const auto& r : paramSpecs())
    {
        if (r.kind == ParamKind::choice)
        {
            // A choice row's maximum must be its last choice index, so every whole value in the
            // range names a choice.
            EXPECT_EQ (r.max, (float) (r.choices.size() - 1)) << r.id;
        }
    }
}

TEST (ParamTable, ModulationDestinations)
{
    const auto& targets = modTargetList();
    // 148 targets, in ascending row order.
    ASSERT_EQ (targets.size(), 148u);
    EXPECT_EQ (std::vector<int> (targets.begin(), targets.begin() + 6), (std::vector<int> { 0, 2, 14, 16, 17, 20 }));
    EXPECT_TRUE (std::is_sorted (targets.begin(), targets.end()));

    int perVoice = 0;
    int global = 0;
    for (const int index : targets)
    {
        const auto& r = paramSpecs()[(size_t) index];
        // Each target counts as either per-voice or global, so the two counts below must add up to
        // 148.
        r.modScope == ModScope::voice ? ++perVoice : ++global;
        // Only continuous rows and the two unison counts may be modulated; switches and choices
        // are never targets.
        EXPECT_NE (r.kind, ParamKind::toggle) << r.id;
        EXPECT_NE (r.kind, ParamKind::choice) << r.id;
        if (r.kind == ParamKind::integer)
        {
            EXPECT_TRUE (r.id == "a_uni" || r.id == "b_uni") << r.id;
        }
    }
    EXPECT_EQ (perVoice, 72);
    EXPECT_EQ (global, 76);

    // These rows must not appear in the target list.
    for (const char* excluded : { "hd_h_uni", "ph_stages", "master_trim", "macro1" })
        EXPECT_EQ (std::count (targets.begin(), targets.end(), paramIndexOf (excluded)), 0) << excluded;
}

TEST (ParamNormalisation, FollowsEachSkew)
{
    // Logarithmic skew over 20 to 20000 Hz: 4000 Hz maps to log(4000/20) / log(20000/20), which is
    // log 200 / log 1000.
    EXPECT_NEAR (toNormalised (row ("flt_cutoff"), 4000.0f), std::log (200.0) / std::log (1000.0), 1e-6);
    // Power skew with exponent 2.5: a normalised 0.5 gives 5000 × 0.5^2.5, or about 884 ms.
    EXPECT_NEAR (fromNormalised (row ("porta_time"), 0.5f), 5000.0 * std::pow (0.5, 2.5), 1e-3);
    EXPECT_NEAR (toNormalised (row ("porta_time"), 5000.0f * std::pow (0.5f, 2.5f)), 0.5f, 1e-6);
    // -27 dB is the midpoint of -60 to 6, which shows the linear skew.
    EXPECT_FLOAT_EQ (toNormalised (row ("master_vol"), -27.0f), 0.5f);

    // Plain values outside the range clamp first; so do normalised ones.
    EXPECT_FLOAT_EQ (toNormalised (row ("flt_cutoff"), 1.0f), 0.0f);
    EXPECT_FLOAT_EQ (toNormalised (row ("flt_cutoff"), 1e6f), 1.0f);
    EXPECT_FLOAT_EQ (fromNormalised (row ("flt_cutoff"), 2.0f), 20000.0f);
    EXPECT_FLOAT_EQ (fromNormalised (row ("flt_cutoff"), -1.0f), 20.0f);

    // Integer and choice rows land on whole values, halves away from zero; switches at 0.5.
    EXPECT_FLOAT_EQ (fromNormalised (row ("a_oct"), 0.5f), 0.0f);
    EXPECT_FLOAT_EQ (fromNormalised (row ("a_oct"), 0.5625f), 1.0f);
    EXPECT_FLOAT_EQ (fromNormalised (row ("voice_mode"), 0.25f), 1.0f);
    EXPECT_FLOAT_EQ (fromNormalised (row ("a_on"), 0.5f), 1.0f);
    EXPECT_FLOAT_EQ (fromNormalised (row ("a_on"), 0.49f), 0.0f);
    // -1 sits at the midpoint of sub_oct's range.
    EXPECT_FLOAT_EQ (toNormalised (row ("sub_oct"), -1.0f), 0.5f);
}

TEST (ParamNormalisation, RoundTripsEveryContinuousRow)
{
    for (const auto& r : paramSpecs())
    {
        if (r.kind != ParamKind::continuous)
            continue;
        // Includes both ends of the range, so clamping must not move 0 or 1.
        for (const float x : { 0.0f, 0.1f, 0.37f, 0.5f, 0.9f, 1.0f })
        {
            const float plain = fromNormalised (r, x);
            EXPECT_GE (plain, r.min) << r.id;
            EXPECT_LE (plain, r.max) << r.id;
            // The tolerance of 2e-5 allows for float error in the log and power curves.
            EXPECT_NEAR (toNormalised (r, plain), x, 2e-5f) << r.id << " at " << x;
        }
    }
}

TEST (ParamText, FormatsByKindAndUnit)
{
    struct Case { const char* id; float value; const char* text; };
    // Cases show the unit changes of each kind: 1500 ms shows as seconds, 4000 Hz as kHz, and pan
    // values near 0 such as 0.004 show as C. Choice values outside the list clamp, so 7 and -1
    // show the last and first entries.
    const Case cases[] = {
        { "a_pos", 0.75f, "75 %" },
        { "a_pos", 0.125f, "12 %" },         // ties go to even
        { "cp_thresh", -18.0f, "-18.0 dB" },
        { "flt_cutoff", 4000.0f, "4.00 kHz" },
        { "flt_cutoff", 20.0f, "20.0 Hz" },
        { "flt_cutoff", 440.0f, "440 Hz" },
        { "e1_decay", 1500.0f, "1.50 s" },
        { "e1_decay", 300.0f, "300 ms" },
        { "e1_decay", 5.0f, "5.0 ms" },
        { "rv_decay", 2.0f, "2.00 s" },
        { "master_pitch", 12.0f, "12 st" },
        { "master_pitch", 0.5f, "0.5 st" },
        { "master_pitch", 11.98f, "12 st" },
        { "master_tune", -3.25f, "-3.2 ct" },
        { "a_phase", 90.0f, "90 deg" },
        { "cp_ratio", 4.0f, "4.0:1" },
        { "a_pan", 0.0f, "C" },
        { "a_pan", -0.5f, "L 50" },
        { "a_pan", 1.0f, "R 100" },
        { "a_pan", 0.004f, "C" },
        { "e2_atk_curve", 0.25f, "R 25" },
        { "a_detune", 0.25f, "0.25" },
        { "dist_q", 1.0f, "1.00" },
        { "poly_voices", 15.5f, "16" },
        { "a_on", 0.5f, "On" },
        { "a_on", 0.49f, "Off" },
        { "voice_mode", 2.0f, "Legato" },
        { "voice_mode", 7.0f, "Legato" },
        { "voice_mode", -1.0f, "Poly" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (formatParamValue (row (c.id), c.value), juce::String (c.text)) << c.id << " " << c.value;
}

TEST (ParamText, ParsesTypedValues)
{
    struct Case { const char* id; const char* text; float value; };
    // Typed text may carry a suffix ("2k", "1.5s") or none. Out-of-range values clamp, so -90
    // gives cp_thresh's minimum of -60 and 99999 gives 20000. Empty or unreadable text yields 0
    // for master_vol.
    const Case cases[] = {
        { "flt_cutoff", "2k", 2000.0f },
        { "flt_cutoff", "4.00 kHz", 4000.0f },
        { "flt_cutoff", "440 Hz", 440.0f },
        { "e1_decay", "1.5s", 1500.0f },
        { "e1_decay", "1.5 ms", 1.5f },
        { "e1_decay", "250", 250.0f },
        { "a_pos", "50", 0.5f },
        { "a_pos", "50%", 0.5f },
        { "a_pos", "0.5", 0.5f },
        { "flt_key", "-40", -0.4f },
        { "rv_width", "120 %", 1.2f },
        { "cp_thresh", "-18.0 dB", -18.0f },
        { "cp_thresh", "-90", -60.0f },
        { "flt_cutoff", "99999", 20000.0f },
        { "master_vol", "", 0.0f },
        { "master_vol", "loud", 0.0f },
        { "voice_mode", "mono", 1.0f },
        { "a_on", "Off", 0.0f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (parseParamText (row (c.id), c.text), c.value, 1e-4f) << c.id << " '" << c.text << "'";
}

TEST (ParamText, HostNamesFollowTheGroupRule)
{
    // Pins how the group prefix of each id turns into the first words of the name shown in the
    // host.
    const std::pair<const char*, const char*> cases[] = {
        { "a_type", "A Type" },
        { "a_on", "A On" },
        { "b_on", "B On" },
        // A one-letter group counts as shown only as a word of its own.
        { "a_mx_attack", "A Attack" },
        { "b_blend", "B Blend" },
        { "b_mx_bright", "B Brightness" },
        { "b_pos", "B WT Pos" },
        { "e1_attack", "Env1 Attack" },
        { "e4_delay", "Env4 Delay" },
        { "e4_attack", "Env4 Attack" },
        { "e4_dec_curve", "Env4 Dec Curve" },
        { "l3_shape", "LFO3 Shape" },
        { "hd_h_rate", "Hyper/Dim Hyper Rate" },
        { "ff_on", "FX Filter Filter FX On" },
        { "dist_on", "Distortion On" },
        { "dist_mode", "Dist Mode" },
        { "flt_on", "Filter On" },
        { "flt_cutoff", "Filter Cutoff" },
        { "cp_on", "Comp On" },
        { "mb_xo1", "Multiband Xover 1" },
        { "master_vol", "Master" },
        { "macro2", "Macro 2" },
    };
    for (const auto& [id, name] : cases)
        EXPECT_EQ (hostParamName (row (id)), juce::String (name)) << id;
}

// A host lists parameters by name: two rows under one name cannot be told apart in its
// automation lanes.
TEST (ParamText, EveryHostNameIsDistinct)
{
    std::map<juce::String, juce::String> idByName;
    for (const auto& spec : paramSpecs())
    {
        // When two rows clash, emplace returns the entry already stored, so the message can name
        // both ids.
        const auto [existing, inserted] = idByName.emplace (hostParamName (spec), spec.id);
        EXPECT_TRUE (inserted) << spec.id << " and " << existing->second << " are both named " << existing->first;
    }
}
