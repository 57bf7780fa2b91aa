#include "FuzzSupport.h"

#include "wavetables/UserWavetable.h"
#include "wavetables/WavetableBuilder.h"

#include <cmath>

namespace
{
const char* const extensions[] = { ".wav", ".aiff", ".flac" };

void checkImportedTable (const Wavetable& table)
{
    fuzzCheck (table.frameCount >= 2 && table.frameCount <= maxUserFrames, "an imported table has 2 to 64 frames");
    fuzzCheck (table.samples.size() == (size_t) table.frameCount * (size_t) table.frameStride, "an imported table is not filled");
    for (const float sample : table.samples)
        fuzzCheck (std::isfinite (sample), "an imported table holds a sample that is not finite");

    for (int f = 0; f < table.frameCount; ++f)
    {
        const float* level0 = table.level (f, 0);
        float peak = 0.0f;
        for (int i = 0; i < table.levelSize[0]; ++i)
            peak = std::max (peak, std::abs (level0[i]));
        fuzzCheck (peak <= 0.98f * 1.0001f, "an imported frame peaks above 0.98");
    }
}
} // namespace

// The first byte picks the file's extension, the rest is its content. An import either fails and
// leaves the user table as it was, or makes a table named after the file with 2 to 64 finite
// frames, each peaking at no more than 0.98.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    initialiseFuzzProcess();
    if (size == 0)
        return 0;

    const auto file = fuzzScratchFolder().getChildFile (juce::String ("input") + extensions[data[0] % 3]);
    fuzzCheck (file.replaceWithData (data + 1, size - 1), "cannot write the audio file");

    UserWavetable userTable;
    const auto current = [&userTable] { return userTable.withCurrent ([] (const Wavetable& table) { return &table; }); };
    const Wavetable* before = current();
    const auto name = userTable.importFile (file);
    const Wavetable& user = *current();

    if (name.isEmpty())
    {
        fuzzCheck (&user == before, "a failed import changed the user table");
    }
    else
    {
        fuzzCheck (name == "input" && user.name == name, "an imported table is not named after its file");
        fuzzCheck (&user != before, "a successful import left the old user table in place");
        checkImportedTable (user);
    }

    file.deleteFile();
    return 0;
}
