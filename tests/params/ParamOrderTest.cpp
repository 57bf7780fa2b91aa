#include "params/ParamSpec.h"
#include "params/ParamText.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace
{
// The committed list of rows: index, id and host name, tab-separated, after '#' comment lines.
std::vector<std::string> pinnedRows()
{
    std::ifstream in (ZINDO_TESTS_SOURCE_DIR "/params/param-order.golden");
    std::vector<std::string> rows;
    for (std::string line; std::getline (in, line);)
        if (! line.empty() && line[0] != '#')
            rows.push_back (line);
    return rows;
}
} // namespace

// VST3 hosts store automation and parameter ids as row numbers: a row inserted, removed, renamed
// or moved breaks every saved project that automates a later row.
TEST (ParamOrder, EveryRowKeepsItsIndexIdAndHostName)
{
    const auto pinned = pinnedRows();
    ASSERT_EQ ((int) pinned.size(), numParams) << "param-order.golden is missing or has a different row count";

    for (int i = 0; i < numParams; ++i)
    {
        const auto& row = paramSpecs()[(size_t) i];
        const auto actual = std::to_string (i) + "\t" + row.id.toStdString() + "\t" + hostParamName (row).toStdString();
        EXPECT_EQ (actual, pinned[(size_t) i]);
    }
}

// The compile-time row names and the table agree, and every block sits where its offsets say.
TEST (ParamOrder, CompileTimeIdsNameTheirRows)
{
    const std::pair<int, const char*> cases[] = {
        { pid::master_vol, "master_vol" }, { pid::a_on, "a_on" },         { pid::a_mx_double, "a_mx_double" },
        { pid::b_on, "b_on" },             { pid::b_warp2_mode, "b_warp2_mode" }, { pid::flt_key, "flt_key" },
        { pid::e1_delay, "e1_delay" },     { pid::e4_dec_curve, "e4_dec_curve" }, { pid::l1_rate, "l1_rate" },
        { pid::l4_phase, "l4_phase" },     { pid::macro4, "macro4" },     { pid::mb_mix, "mb_mix" },
        { pid::b_on + pid::osc::pos, "b_pos" }, { pid::envelopes[2] + pid::env::sustain, "e3_sustain" },
        { pid::lfos[3] + pid::lfo::div, "l4_div" },
    };
    for (const auto& [index, id] : cases)
    {
        EXPECT_EQ (paramIndexOf (id), index) << id;
        EXPECT_EQ (paramSpecs()[(size_t) index].id, juce::String (id));
    }
}
