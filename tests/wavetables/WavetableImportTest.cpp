/*
 * Tests importing audio files into a user wavetable. Each test gets a fresh temporary folder, and
 * helpers write files into it either through JUCE writers or as hand-built WAV bytes whose header
 * can disagree with the data. readSourceFrames and UserWavetable::importFile are then checked for
 * several things: how they cut or resample audio into 2048-sample frames, which channel they use
 * and which formats they read. They are also checked for what they reject while keeping the
 * current table, how much of a huge file they read, and how they treat non-finite samples.
 */
#include "FreshTemporaryFolder.h"
#include "WavetableTestSupport.h"

#include "wavetables/UserWavetable.h"
#include "wavetables/WavetableImport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

namespace
{
constexpr double pi = 3.14159265358979323846;

// Counts the bytes a reader takes from a file.
class CountingStream : public juce::InputStream
{
public:
    // The counter is held by reference, so the caller's variable must outlive the stream.
    CountingStream (const juce::File& file, juce::int64& bytesRead) : source (file), counter (bytesRead) {}

    juce::int64 getTotalLength() override { return source.getTotalLength(); }
    bool isExhausted() override { return source.isExhausted(); }
    juce::int64 getPosition() override { return source.getPosition(); }
    bool setPosition (juce::int64 position) override { return source.setPosition (position); }

    // Only read() adds to the counter, so seeking past data costs nothing in the count.
    int read (void* destination, int numBytes) override
    {
        const int got = source.read (destination, numBytes);
        counter += got;
        return got;
    }

private:
    juce::FileInputStream source;
    juce::int64& counter;
};

// The wave runs harmonic cycles per 2048 samples at amplitude 0.5, so a length that is not a
// multiple of 2048 ends partway through a cycle.
std::vector<float> sineCycles (int length, int harmonic)
{
    std::vector<float> samples ((size_t) length);
    for (int i = 0; i < length; ++i)
        samples[(size_t) i] = (float) (0.5 * std::sin (2.0 * pi * harmonic * i / 2048.0));
    return samples;
}

// Sample j holds j / 2^18 exactly, so a frame shows which file samples it was made of.
std::vector<float> indexRamp (int length)
{
    std::vector<float> samples ((size_t) length);
    for (int j = 0; j < length; ++j)
        samples[(size_t) j] = (float) j / 262144.0f;
    return samples;
}

// Writes the low size bytes of value, least significant first, as WAV headers require.
void appendInt (juce::MemoryBlock& bytes, uint32_t value, int size)
{
    for (int i = 0; i < size; ++i)
    {
        const auto byte = (char) ((value >> (8 * i)) & 0xff);
        bytes.append (&byte, 1);
    }
}

// A PCM WAV file written by hand, so that its header can say what it likes.
juce::MemoryBlock wavBytes (int channels, int bits, uint32_t claimedDataBytes, size_t actualDataBytes)
{
    juce::MemoryBlock bytes;
    bytes.append ("RIFF", 4);
    // The RIFF size counts everything after its own 8 bytes: the 36 remaining header bytes plus
    // the claimed data.
    appendInt (bytes, (uint32_t) (36 + claimedDataBytes), 4);
    bytes.append ("WAVEfmt ", 8);
    // The fmt chunk is 16 bytes long, and format tag 1 marks integer PCM.
    appendInt (bytes, 16, 4);
    appendInt (bytes, 1, 2);
    appendInt (bytes, (uint32_t) channels, 2);
    appendInt (bytes, 48000, 4);
    // Byte rate = rate × channels × bytes per sample; for example, 1 channel at 16 bits gives
    // 96000.
    appendInt (bytes, 48000u * (uint32_t) channels * (uint32_t) bits / 8u, 4);
    appendInt (bytes, (uint32_t) (channels * bits / 8), 2);
    appendInt (bytes, (uint32_t) bits, 2);
    bytes.append ("data", 4);
    appendInt (bytes, claimedDataBytes, 4);
    // The actual data is zero-filled and may be shorter or longer than the header claims.
    bytes.setSize (bytes.getSize() + actualDataBytes, true);
    return bytes;
}

class WavetableImport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = freshTemporaryFolder ("zindo-import");
        ASSERT_TRUE (folder.createDirectory());
    }

    // Removes everything the test wrote, so every test starts from an empty folder.
    void TearDown() override { folder.deleteRecursively(); }

    // Valid until the next import: these tests import on this thread only.
    const Wavetable& user() const { return *userTable.withCurrent ([] (const Wavetable& table) { return &table; }); }

    // The format follows the extension, and any extension other than wav or aiff is written as
    // FLAC. Bits default to 32.
    juce::File writeAudio (const juce::String& fileName, const std::vector<std::vector<float>>& channels, int bits = 32)
    {
        const auto file = folder.getChildFile (fileName);
        std::unique_ptr<juce::AudioFormat> format;
        if (file.hasFileExtension ("wav"))
            format = std::make_unique<juce::WavAudioFormat>();
        else if (file.hasFileExtension ("aiff"))
            format = std::make_unique<juce::AiffAudioFormat>();
        else
            format = std::make_unique<juce::FlacAudioFormat>();

        juce::AudioBuffer<float> buffer ((int) channels.size(), (int) channels[0].size());
        for (size_t c = 0; c < channels.size(); ++c)
            buffer.copyFrom ((int) c, 0, channels[c].data(), (int) channels[c].size());

        auto stream = std::make_unique<juce::FileOutputStream> (file);
        std::unique_ptr<juce::AudioFormatWriter> writer (
            format->createWriterFor (stream.get(), 48000.0, (unsigned int) channels.size(), bits, {}, 0));
        if (writer == nullptr)
            ADD_FAILURE() << "cannot write " << fileName;
        else
        {
            // On success the writer owns the stream, so the unique_ptr gives it up. On failure the
            // unique_ptr still deletes it.
            stream.release();
            writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
        }
        // The writer is destroyed before this function returns, so the file is finished before
        // anyone reads it.
        return file;
    }

    juce::File writeBytes (const juce::String& fileName, const juce::MemoryBlock& bytes)
    {
        const auto file = folder.getChildFile (fileName);
        juce::FileOutputStream out (file);
        // An empty block has no data pointer, which write() does not take.
        if (! bytes.isEmpty())
            out.write (bytes.getData(), bytes.getSize());
        return file;
    }

    juce::File folder;
    UserWavetable userTable;
};
} // namespace

TEST_F (WavetableImport, CutsOrResamplesTheFileByItsLength)
{
    // Under 64 samples nothing is imported. From 64 to 4095 the whole file is resampled into each
    // of two frames. From 4096 upward, whole 2048-sample frames are cut in order and any leftover
    // is dropped. For example, 10000 gives 4 frames with 1808 samples unused, and 200000 is capped
    // at 64 frames.
    const struct { int length; size_t frames; bool resampled; } cases[] = {
        { 63, 0, false }, { 64, 2, true }, { 4095, 2, true }, { 4096, 2, false }, { 10000, 4, false }, { 200000, 64, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.length);
        const auto file = writeAudio ("ramp" + juce::String (c.length) + ".wav", { indexRamp (c.length) });

        const auto frames = readSourceFrames (file);
        ASSERT_EQ (frames.size(), c.frames);
        for (size_t k = 0; k < frames.size(); ++k)
        {
            for (size_t i = 0; i < 2048; ++i)
            {
                // For a resampled file, frame sample i reads file position i·(length−1)/2048. With
                // length 64 and i = 1024, that is 31.5, a midpoint between ramp samples 31 and 32.
                const double expected = c.resampled ? (double) i * (c.length - 1) / 2048.0 : (double) (2048 * k + i);
                ASSERT_NEAR (frames[k][i], expected / 262144.0, 1e-12) << "frame " << k << " sample " << i;
            }
        }

        const auto* before = &user();
        const auto name = userTable.importFile (file);
        if (c.frames == 0)
        {
            EXPECT_TRUE (name.isEmpty());
            // A failed import leaves the very same table object in place, not a copy.
            EXPECT_EQ (&user(), before);
        }
        else
        {
            EXPECT_EQ (name, file.getFileNameWithoutExtension());
            EXPECT_EQ (user().name, name);
            EXPECT_EQ (user().frameCount, (int) c.frames);
        }
    }
}

TEST_F (WavetableImport, UsesTheFirstChannelCycleByCycleAndNamesTheTableAfterTheFile)
{
    auto left = sineCycles (2048, 1);
    const auto third = sineCycles (2048, 3);
    left.insert (left.end(), third.begin(), third.end());
    // The second channel holds harmonic 5, which must not appear in either frame.
    const auto file = writeAudio ("pad.wav", { left, sineCycles (4096, 5) });

    EXPECT_EQ (userTable.importFile (file), "pad");
    const auto& table = user();
    EXPECT_EQ (table.name, "pad");
    EXPECT_EQ (table.category, 1);
    ASSERT_EQ (table.frameCount, 2);
    const auto first = measureHarmonics (table, 0, 0), second = measureHarmonics (table, 1, 0);
    for (size_t k = 1; k <= 512; ++k)
    {
        // The 0.5 input comes out at 0.98, so the import rescales the level.
        ASSERT_NEAR (std::abs (first[k]), k == 1 ? 0.98 : 0.0, 1e-5) << k;
        ASSERT_NEAR (std::abs (second[k]), k == 3 ? 0.98 : 0.0, 1e-5) << k;
    }
}

TEST_F (WavetableImport, ReadsAiffAndFlacLikeWav)
{
    for (const juce::String name : { "cycles.aiff", "cycles.flac", "cycles.wav" })
    {
        SCOPED_TRACE (name);
        // 3·2048 + 100 samples gives 3 frames, with the extra 100 dropped. The looser 1e-3
        // tolerance allows for 16-bit quantisation.
        const auto file = writeAudio (name, { sineCycles (3 * 2048 + 100, 2) }, 16);
        EXPECT_EQ (userTable.importFile (file), "cycles");
        ASSERT_EQ (user().frameCount, 3);
        EXPECT_NEAR (std::abs (measureHarmonics (user(), 2, 0)[2]), 0.98, 1e-3);
    }
}

TEST_F (WavetableImport, RejectsWhatIsNotUsableAudioAndKeepsTheCurrentTable)
{
    const auto good = writeAudio ("good.wav", { sineCycles (4096, 1) });
    ASSERT_EQ (userTable.importFile (good), "good");
    const auto* current = &user();

    // The fixed seed makes the random file the same on every run.
    juce::MemoryBlock noise (10000);
    juce::Random random (17);
    random.fillBitsRandomly (noise.getData(), noise.getSize());
    juce::MemoryBlock goodBytes;
    good.loadFileAsData (goodBytes);

    const std::pair<const char*, std::function<juce::File()>> cases[] = {
        { "missing file", [&] { return folder.getChildFile ("missing.wav"); } },
        { "folder", [&] { const auto f = folder.getChildFile ("folder.wav"); f.createDirectory(); return f; } },
        { "empty file", [&] { return writeBytes ("empty.wav", {}); } },
        { "header cut short", [&] { return writeBytes ("cut.wav", { goodBytes.getData(), 30 }); } },
        { "header promising more than the file holds", [&] { return writeBytes ("lying.wav", wavBytes (1, 16, 4000000, 200)); } },
        { "sample width the readers cannot decode", [&] { return writeBytes ("odd.wav", wavBytes (1, 12, 6000, 6000)); } },
        { "frame wider than the readers take", [&] { return writeBytes ("wide.wav", wavBytes (4000, 16, 64 * 8000, 64 * 8000)); } },
        { "random bytes", [&] { return writeBytes ("noise.wav", noise); } },
        { "63 samples", [&] { return writeAudio ("short.wav", { sineCycles (63, 1) }); } },
        { "cue chunk claiming 42 MB in a small file", [&] {
             // The data chunk is kept intact. A cue chunk is appended, and the RIFF size at byte 4
             // is rewritten so the parser reaches that chunk.
             juce::MemoryBlock bytes (goodBytes);
             const char cue[] = { 'c', 'u', 'e', ' ', 0x65, 0x02, (char) 0x83, 0x02, 0x7f, 0x7f, 0x7f, 0x7f };
             bytes.append (cue, sizeof (cue));
             auto* riffSize = static_cast<char*> (bytes.getData()) + 4;
             // The RIFF size excludes the "RIFF" tag and the size field itself, hence the 8.
             const auto size = (juce::uint32) bytes.getSize() - 8;
             std::memcpy (riffSize, &size, 4);
             return writeBytes ("cue.wav", bytes);
         } },
    };
    for (const auto& [description, makeFile] : cases)
    {
        SCOPED_TRACE (description);
        EXPECT_TRUE (userTable.importFile (makeFile()).isEmpty());
        EXPECT_EQ (&user(), current);
        EXPECT_EQ (user().name, "good");
    }
}

TEST_F (WavetableImport, ReadsOnlyTheStartOfAHugeFile)
{
    const auto file = writeAudio ("huge.wav", { sineCycles (3000000, 1) }, 16);
    // 3000000 16-bit samples come to 6000000 bytes of data.
    ASSERT_GT (file.getSize(), 5000000);

    juce::int64 bytesRead = 0;
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const std::unique_ptr<juce::AudioFormatReader> reader (
        formats.createReaderFor (std::make_unique<CountingStream> (file, bytesRead)));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (readSourceFrames (*reader).size(), 64u);
    // 64 frames × 2048 samples × 2 bytes = 262144 bytes needed. The bound 327680 leaves 65536
    // bytes for the header and read-ahead, far below the 6 MB file.
    EXPECT_LT (bytesRead, 131072 * 2 + 65536);

    EXPECT_EQ (userTable.importFile (file), "huge");
    EXPECT_EQ (user().frameCount, 64);
}

TEST_F (WavetableImport, NonFiniteSamplesBecomeSilence)
{
    auto samples = sineCycles (4096, 1);
    // Damaged samples are placed in frame 0 at index 10 and in frame 1 at index 3000.
    samples[10] = std::numeric_limits<float>::quiet_NaN();
    samples[3000] = std::numeric_limits<float>::infinity();
    ASSERT_EQ (userTable.importFile (writeAudio ("damaged.wav", { samples })), "damaged");
    EXPECT_TRUE (std::all_of (user().samples.begin(), user().samples.end(), [] (float s) { return std::isfinite (s); }));
    // The peak is still 0.98, so the non-finite values did not set the normalisation.
    EXPECT_NEAR (levelPeak (user(), 0, 0), 0.98f, 1e-6f);
}
