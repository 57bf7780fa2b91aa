#include "UserWavetable.h"

#include "WavetableBuilder.h"
#include "WavetableImport.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{
// Shared by every instance until it imports: the table never changes, and a new instance then
// costs no spectral work.
const std::shared_ptr<const Wavetable>& sharedInitialTable()
{
    static const std::shared_ptr<const Wavetable> table = []
    {
        SourceFrame sine;
        for (int i = 0; i < sourceFrameSize; ++i)
            sine[(size_t) i] = std::sin (2.0 * juce::MathConstants<double>::pi * i / sourceFrameSize);
        return std::make_shared<const Wavetable> (buildFromFrames ({ sine, sine }, "User"));
    }();
    return table;
}
} // namespace

const Wavetable& initialUserTable()
{
    return *sharedInitialTable();
}

UserWavetable::UserWavetable() : owner (sharedInitialTable()), current (owner.get())
{
}

// The table is marked as read before it is checked to be still current. An import stores its new
// table before it looks at the mark, so in the sequentially consistent order of these four
// operations either the check sees the new table (and the block takes that one instead), or the
// import sees the mark and keeps the table.
const Wavetable& UserWavetable::acquireForBlock()
{
    const Wavetable* table = current.load();
    for (;;)
    {
        readByBlock.store (table);
        const Wavetable* stillCurrent = current.load();
        if (stillCurrent == table)
            return *table;
        table = stillCurrent;
    }
}

void UserWavetable::releaseAfterBlock()
{
    readByBlock.store (nullptr);
}

juce::String UserWavetable::importFile (const juce::File& file)
{
    const auto frames = readSourceFrames (file);
    if (frames.empty())
        return {};

    const auto name = file.getFileNameWithoutExtension();
    publish (std::make_shared<const Wavetable> (buildFromFrames (frames, name)));
    return name;
}

int UserWavetable::tablesHeld() const
{
    const std::lock_guard<std::mutex> lock (publishLock);
    return 1 + (int) replaced.size();
}

void UserWavetable::publish (std::shared_ptr<const Wavetable> table)
{
    const std::lock_guard<std::mutex> lock (publishLock);
    current.store (table.get());
    replaced.push_back (std::exchange (owner, std::move (table)));

    const Wavetable* read = readByBlock.load();
    replaced.erase (std::remove_if (replaced.begin(), replaced.end(), [read] (const auto& old) { return old.get() != read; }),
                    replaced.end());
}
