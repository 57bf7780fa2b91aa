#include "WavetableTestSupport.h"

#include "wavetables/WavetableBank.h"
#include "wavetables/WavetableRead.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr double pi = 3.14159265358979323846;
} // namespace

TEST (WavetableBank, TableForMapsEveryParameterValue)
{
    auto& bank = wavetableBank();
    EXPECT_EQ (bank.builtInCount(), 46);
    EXPECT_EQ (&bank.tableFor (-3), &bank.tableFor (0));
    EXPECT_EQ (bank.tableFor (-3).name, "Basic Shapes");
    EXPECT_EQ (bank.tableFor (45).name, "Fat Sub");
    EXPECT_EQ (&bank.tableFor (46), &bank.tableFor (63));
    for (int i = 0; i < 46; ++i)
        EXPECT_NE (&bank.tableFor (i), &bank.tableFor (46));
}

TEST (WavetableBank, StartsWithASineUserTable)
{
    const WavetableBank bank ({ wavetableBank().tableFor (0) });
    const auto& user = bank.tableFor (bank.builtInCount());
    EXPECT_EQ (user.name, "User");
    EXPECT_EQ (user.category, 1);
    ASSERT_EQ (user.frameCount, 2);
    for (int frame = 0; frame < 2; ++frame)
        for (int i = 0; i < 2048; ++i)
            ASSERT_NEAR (user.level (frame, 0)[i], 0.98 * std::sin (2.0 * pi * i / 2048.0), 1e-6) << i;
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

    bank.renderDisplay (-1, 0.0f, display.data(), count);
    for (int i = 0; i < count; ++i)
        EXPECT_NEAR (display[(size_t) i], 0.98 * std::sin (2.0 * pi * i / count), 1e-4) << i;

    const auto& table = bank.tableFor (20);
    bank.renderDisplay (20, 0.4f, display.data(), count);
    for (int i = 0; i < count; ++i)
        EXPECT_EQ (display[(size_t) i], readWavetable (table, 0, 0.4f, (float) i / count)) << i;
}
