/*
 * Tests the shared wavetable bank. The first test checks how a table index maps to a built-in
 * table or to a caller-supplied user table. The second checks that a rebuild with any number of
 * workers reproduces the bank's names and samples exactly. The third checks that display rendering
 * reads mip level 0 at the given morph position.
 */
#include "WavetableTestSupport.h"

#include "wavetables/WavetableBank.h"
#include "wavetables/WavetableRead.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>

namespace
{
constexpr double pi = 3.14159265358979323846;
} // namespace

TEST (WavetableBank, TableForMapsEveryParameterValue)
{
    auto& bank = wavetableBank();
    const Wavetable user;
    EXPECT_EQ (bank.builtInCount(), 46);
    EXPECT_EQ (bank.tableFor (-3).name, "Basic Shapes");
    EXPECT_EQ (bank.tableFor (45).name, "Fat Sub");

    // Indices below 0 clamp to table 0, 0 to 45 select built-in tables, and 46 and above select
    // the user table that was passed in.
    const std::pair<int, const Wavetable*> cases[] = {
        { -3, &bank.tableFor (0) }, { 0, &bank.tableFor (0) }, { 45, &bank.tableFor (45) }, { 46, &user }, { 63, &user },
    };
    for (const auto& [index, expected] : cases)
        EXPECT_EQ (&bank.tableFor (index, user), expected) << index;
    for (int i = 0; i < 46; ++i)
        EXPECT_NE (&bank.tableFor (i, user), &user) << i;

    // The bank alone serves built-in tables only: the user slot and above clamp to the last one.
    EXPECT_EQ (&bank.tableFor (46), &bank.tableFor (45));
    EXPECT_EQ (&bank.tableFor (63), &bank.tableFor (45));
}

// Each worker count builds all tables anew, so this also shows that the noisy tables come out
// the same every time.
TEST (WavetableBank, BuildIsIdenticalForAnyNumberOfWorkers)
{
    auto& bank = wavetableBank();
    for (int workers : { 1, 3, 16 })
    {
        SCOPED_TRACE (workers);
        const auto tables = buildBuiltInTables (workers);
        // An ASSERT failure here ends the whole test, not just this worker count.
        ASSERT_EQ ((int) tables.size(), bank.builtInCount());
        for (size_t i = 0; i < tables.size(); ++i)
        {
            EXPECT_EQ (tables[i].name, bank.tableFor ((int) i).name);
            EXPECT_TRUE (tables[i].samples == bank.tableFor ((int) i).samples) << tables[i].name;
        }
    }
    EXPECT_GE (bankWorkerCount(), 1);
    EXPECT_LE (bankWorkerCount(), 16);
}

TEST (WavetableBank, RenderDisplayReadsLevel0AtTheGivenPosition)
{
    auto& bank = wavetableBank();
    constexpr int count = 96;
    std::array<float, count> display;

    // Index -1 clamps to table 0, whose frame 0 is a sine with a peak of 0.98.
    bank.renderDisplay (-1, 0.0f, display.data(), count);
    for (int i = 0; i < count; ++i)
        EXPECT_NEAR (display[(size_t) i], 0.98 * std::sin (2.0 * pi * i / count), 1e-4) << i;

    const auto& table = bank.tableFor (20);
    bank.renderDisplay (20, 0.4f, display.data(), count);
    for (int i = 0; i < count; ++i)
        EXPECT_EQ (display[(size_t) i], readWavetable (table, 0, 0.4f, (float) i / count)) << i;
}
