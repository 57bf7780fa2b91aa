#pragma once

#include "Wavetable.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

// One plug-in instance's user table: the sine named "User" until a file is imported, then the
// table made from the last file imported. The audio thread takes the table for a block with a few
// atomic loads and stores, no lock and no allocation, and marks it as being read until the block
// ends. An import publishes its table with one atomic store and frees every replaced table that
// no block is reading, so at most one replaced table (the one a block read during the last
// import) stays in memory. Imports on several threads at once are serialised by a lock.
class UserWavetable
{
public:
    UserWavetable();

    // Audio thread, one block at a time: the table to play, valid until releaseAfterBlock.
    const Wavetable& acquireForBlock();
    void releaseAfterBlock();

    // Builds a table from an audio file and makes it current. Returns its name, the file's name
    // without extension, or an empty text when the file cannot be used, in which case the table
    // stays as it was. Any thread but the audio thread.
    juce::String importFile (const juce::File& file);

    // Calls read with the current table, which no import frees during the call, and returns what
    // read returns. Any thread but the audio thread; read must not import into this table.
    template <typename Reader>
    auto withCurrent (Reader&& read) const
    {
        const std::lock_guard<std::mutex> lock (publishLock);
        return read (*owner);
    }

    // The current table and the replaced ones not freed yet.
    int tablesHeld() const;

private:
    void publish (std::shared_ptr<const Wavetable> table);

    // Owners change only under the lock; the audio thread sees raw pointers only.
    std::shared_ptr<const Wavetable> owner;
    std::vector<std::shared_ptr<const Wavetable>> replaced;
    std::atomic<const Wavetable*> current;
    std::atomic<const Wavetable*> readByBlock { nullptr };
    mutable std::mutex publishLock;

    static_assert (std::atomic<const Wavetable*>::is_always_lock_free);
};

// The sine named "User" that every instance starts with, built once per process.
const Wavetable& initialUserTable();
