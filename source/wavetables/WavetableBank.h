#pragma once

#include "Wavetable.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

// The built-in tables and the user table, shared by every plug-in instance in the process.
// Readers on the audio thread take no lock: built-in tables never change, and the current user
// table is one atomic pointer that an import exchanges. Every user table ever published stays
// alive with the bank, so a pointer a reader holds never dangles.
class WavetableBank
{
public:
    // Needs at least one built-in table. The initial user table is a sine named "User".
    explicit WavetableBank (std::vector<Wavetable> builtInTables);

    int builtInCount() const { return (int) builtIn.size(); }

    // Below 0: table 0; 0 to builtInCount() - 1: that built-in table; above: the user table.
    const Wavetable& tableFor (int index) const
    {
        if (index >= builtInCount())
            return *currentUser.load (std::memory_order_acquire);
        return builtIn[(size_t) std::max (index, 0)];
    }

    // One cycle of level 0 at a morph position, point i at phase i / count.
    void renderDisplay (int index, float position, float* output, int count) const;

    // Builds a user table from an audio file and makes it current. Returns its name, the file's
    // name without extension, or an empty text when the file cannot be used, in which case the
    // user table stays as it was. Not for the audio thread.
    juce::String importUserWavetable (const juce::File& file);

private:
    void publish (std::unique_ptr<Wavetable> table);

    std::vector<Wavetable> builtIn;
    std::atomic<const Wavetable*> currentUser { nullptr };
    std::vector<std::unique_ptr<Wavetable>> userTables;
    std::mutex importLock;
};

// The process-wide bank, built on first use.
WavetableBank& wavetableBank();

// The 46 built-in tables in bank order, built by workerCount threads taking table indices from a
// shared counter; the result does not depend on workerCount.
std::vector<Wavetable> buildBuiltInTables (int workerCount);

// The hardware concurrency clamped to 1..16.
int bankWorkerCount();
