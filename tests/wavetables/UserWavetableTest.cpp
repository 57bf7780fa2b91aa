#include "FreshTemporaryFolder.h"
#include "WavetableTestSupport.h"

#include "presets/SineWaveFile.h"
#include "wavetables/UserWavetable.h"
#include "wavetables/WavetableBank.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <thread>

namespace
{
constexpr double pi = 3.14159265358979323846;

juce::String currentName (const UserWavetable& user)
{
    return user.withCurrent ([] (const Wavetable& table) { return table.name; });
}

// A fresh folder with a wave file per harmonic: "wave3.wav" holds two cycles of harmonic 3.
class WaveFiles
{
public:
    WaveFiles() { folder.createDirectory(); }
    ~WaveFiles() { folder.deleteRecursively(); }

    juce::File withHarmonic (int harmonic)
    {
        const auto file = folder.getChildFile ("wave" + juce::String (harmonic) + ".wav");
        return file.existsAsFile() ? file : writeSineWave (file, harmonic);
    }

    juce::File folder = freshTemporaryFolder ("zindo-user-table");
};

// What a block or the editor may rely on in any table it gets: it is whole, and every frame
// peaks at 0.98.
bool isWhole (const Wavetable& table)
{
    if (table.name.isEmpty() || table.frameCount < 2 || table.frameCount > 64
        || table.samples.size() != (size_t) table.frameCount * (size_t) table.frameStride)
        return false;
    for (int frame = 0; frame < table.frameCount; ++frame)
        if (std::abs (levelPeak (table, frame, 0) - 0.98f) > 1e-5f)
            return false;
    return true;
}

class UserWavetableTest : public ::testing::Test
{
protected:
    WaveFiles waves;
    UserWavetable user;
};
} // namespace

TEST_F (UserWavetableTest, StartsWithASineNamedUser)
{
    const auto& table = user.acquireForBlock();
    EXPECT_EQ (table.name, "User");
    EXPECT_EQ (table.category, 1);
    ASSERT_EQ (table.frameCount, 2);
    for (int frame = 0; frame < 2; ++frame)
        for (int i = 0; i < 2048; ++i)
            ASSERT_NEAR (table.level (frame, 0)[i], 0.98 * std::sin (2.0 * pi * i / 2048.0), 1e-6) << i;
    user.releaseAfterBlock();

    EXPECT_EQ (user.withCurrent ([] (const Wavetable& current) { return &current; }), &table);
    EXPECT_EQ (user.tablesHeld(), 1);
}

// The import's rules themselves are WavetableImport's tests.
TEST_F (UserWavetableTest, AnImportReachesTheNextBlockAndARefusedOneChangesNothing)
{
    ASSERT_EQ (user.importFile (waves.withHarmonic (3)), "wave3");
    const auto& table = user.acquireForBlock();
    EXPECT_EQ (table.name, "wave3");
    EXPECT_NEAR (std::abs (measureHarmonics (table, 1, 0)[3]), 0.98, 1e-3);
    user.releaseAfterBlock();

    const auto notAudio = waves.folder.getChildFile ("notes.wav");
    notAudio.replaceWithText ("no audio in here");
    EXPECT_TRUE (user.importFile (notAudio).isEmpty());
    EXPECT_TRUE (user.importFile (waves.folder.getChildFile ("missing.wav")).isEmpty());
    EXPECT_EQ (&user.acquireForBlock(), &table);
    user.releaseAfterBlock();
    EXPECT_EQ (user.tablesHeld(), 1);
}

TEST_F (UserWavetableTest, EachInstanceKeepsItsOwnTable)
{
    UserWavetable other;
    ASSERT_EQ (user.importFile (waves.withHarmonic (1)), "wave1");
    ASSERT_EQ (other.importFile (waves.withHarmonic (2)), "wave2");
    EXPECT_EQ (currentName (user), "wave1");
    EXPECT_EQ (currentName (other), "wave2");
    EXPECT_EQ (currentName (UserWavetable()), "User");
}

// With no block running, a replaced table is freed by the import that replaces it.
TEST_F (UserWavetableTest, AHundredImportsInARowKeepOneTable)
{
    for (int i = 0; i < 100; ++i)
    {
        ASSERT_EQ (user.importFile (waves.withHarmonic (1 + i % 4)), "wave" + juce::String (1 + i % 4));
        ASSERT_EQ (user.tablesHeld(), 1) << "after import " << i;
    }
}

// The table a block took stays whole through any number of imports (under AddressSanitizer a
// freed one would be reported here), and goes with the first import after the block.
TEST_F (UserWavetableTest, ATableABlockReadsIsFreedOnlyAfterTheBlock)
{
    ASSERT_EQ (user.importFile (waves.withHarmonic (2)), "wave2");
    const auto& playing = user.acquireForBlock();
    const auto samples = playing.samples;

    for (int i = 0; i < 10; ++i)
    {
        ASSERT_FALSE (user.importFile (waves.withHarmonic (3 + i % 2)).isEmpty());
        ASSERT_EQ (user.tablesHeld(), 2) << "after import " << i;
    }
    EXPECT_EQ (playing.name, "wave2");
    EXPECT_EQ (playing.samples, samples);
    user.releaseAfterBlock();

    EXPECT_EQ (user.acquireForBlock().name, "wave4");
    user.releaseAfterBlock();
    ASSERT_EQ (user.importFile (waves.withHarmonic (1)), "wave1");
    EXPECT_EQ (user.tablesHeld(), 1);
}

// A block thread takes the table block after block while this thread imports and another draws
// the table as the editor does. Every table either sees must be whole; under ThreadSanitizer the
// run must report no data race, under AddressSanitizer no use of a freed table.
TEST (UserWavetableConcurrency, BlocksAndReadersSeeWholeTablesWhileImportsPublish)
{
    WaveFiles waves;
    UserWavetable user;
    std::atomic<bool> importing { true };
    std::atomic<int> blocks { 0 }, brokenBlocks { 0 }, brokenReads { 0 };

    std::thread audio ([&]
    {
        do
        {
            const auto& table = user.acquireForBlock();
            brokenBlocks += isWhole (table) ? 0 : 1;
            user.releaseAfterBlock();
            ++blocks;
        } while (importing);
    });
    std::thread editor ([&]
    {
        std::array<float, 96> display {};
        do
        {
            user.withCurrent ([&] (const Wavetable& table)
            {
                renderDisplay (table, 0.5f, display.data(), (int) display.size());
                brokenReads += isWhole (table) ? 0 : 1;
            });
        } while (importing);
    });

    for (int i = 0; i < 24; ++i)
        EXPECT_FALSE (user.importFile (waves.withHarmonic (1 + i % 5)).isEmpty());
    importing = false;
    audio.join();
    editor.join();

    EXPECT_GT (blocks.load(), 0);
    EXPECT_EQ (brokenBlocks.load(), 0);
    EXPECT_EQ (brokenReads.load(), 0);
    EXPECT_EQ (currentName (user), "wave4");
    EXPECT_LE (user.tablesHeld(), 2);
}
