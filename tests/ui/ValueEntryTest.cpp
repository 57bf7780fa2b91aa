#include "FreshTemporaryFolder.h"
#include "wavetables/UserWavetable.h"
#include "UiTestSupport.h"
#include "params/ParamText.h"
#include "ui/ValueEntry.h"
#include "wavetables/WavetableBank.h"

#include <gtest/gtest.h>

namespace
{
class ValueEntryTest : public uitest::UiTest
{
protected:
    float plain (int param) const
    {
        const auto& row = paramSpecs()[(size_t) param];
        return fromNormalised (row, ui.params[(size_t) param]->getValue());
    }
};
} // namespace

// What a user types into the value dialog: read by the parameter's own parser, or, when it names
// no value at all, ignored.
TEST_F (ValueEntryTest, TypedTextSetsTheValueItNamesAndIgnoresTheRest)
{
    struct Case
    {
        int param;
        const char* typed;
        bool accepted;
        float expected; // plain value afterwards
    };
    const float cutoffBefore = plain (pid::flt_cutoff);
    const Case cases[] = {
        { pid::flt_cutoff, "2k", true, 2000.0f },
        { pid::flt_cutoff, "  440 Hz ", true, 440.0f },
        { pid::flt_cutoff, "abc", false, 440.0f },
        { pid::flt_cutoff, "", false, 440.0f },
        { pid::flt_type, "notch", true, 8.0f },
        { pid::flt_type, "Nope", false, 8.0f },
        { pid::flt_on, "On", true, 1.0f },
        { pid::flt_on, "maybe", false, 1.0f },
    };
    EXPECT_NE (cutoffBefore, 2000.0f);

    for (const auto& c : cases)
    {
        EXPECT_EQ (ui::enterTypedValue (ui, c.param, c.typed), c.accepted) << c.typed;
        EXPECT_NEAR (plain (c.param), c.expected, c.expected * 1e-3f + 1e-3f) << c.typed;
    }
    EXPECT_FALSE (ui::enterTypedValue (ui, numParams, "1"));
    EXPECT_FALSE (ui::enterTypedValue (ui, -1, "1"));
}

// A file the import refuses, or no file, leaves the table, the sound's user-wave path and the
// table parameter as they were.
TEST_F (ValueEntryTest, ARefusedWavetableChangesNothing)
{
    const auto folder = freshTemporaryFolder ("zindo-value-entry");
    folder.createDirectory();
    const auto notAudio = folder.getChildFile ("notes.wav");
    notAudio.replaceWithText ("this is not a wave file");

    const auto pathBefore = processor.extraState().userWavePath;
    const float tableBefore = plain (pid::a_table);
    const auto userNameBefore = processor.userWavetable().withCurrent ([] (const Wavetable& t) { return t.name; });

    EXPECT_FALSE (ui::importUserWavetable (ui, pid::a_table, notAudio));
    EXPECT_FALSE (ui::importUserWavetable (ui, pid::a_table, folder.getChildFile ("missing.wav")));

    EXPECT_EQ (processor.extraState().userWavePath, pathBefore);
    EXPECT_EQ (plain (pid::a_table), tableBefore);
    EXPECT_EQ (processor.userWavetable().withCurrent ([] (const Wavetable& t) { return t.name; }), userNameBefore);
    folder.deleteRecursively();
}
