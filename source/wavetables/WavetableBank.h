#pragma once

#include "Wavetable.h"

#include <algorithm>
#include <vector>

// The built-in tables, built once and shared read-only by every plug-in instance in the process,
// so the audio thread reads them without a lock. The table parameter's user slot, builtInCount()
// and above, is each instance's own table (UserWavetable): the bank holds none.
class WavetableBank
{
public:
    // Needs at least one built-in table.
    explicit WavetableBank (std::vector<Wavetable> builtInTables);

    int builtInCount() const { return (int) builtIn.size(); }

    // A built-in table, the index clamped to them: below 0 gives table 0, builtInCount() and above
    // the last one.
    const Wavetable& tableFor (int index) const
    {
        return builtIn[(size_t) std::clamp (index, 0, builtInCount() - 1)];
    }

    // The table a table-parameter value plays: the user slot and above give the instance's
    // userTable, anything else is as above.
    const Wavetable& tableFor (int index, const Wavetable& userTable) const
    {
        return index >= builtInCount() ? userTable : tableFor (index);
    }

    // One cycle of level 0 of a built-in table (chosen as by tableFor) at a morph position.
    void renderDisplay (int index, float position, float* output, int count) const;

private:
    std::vector<Wavetable> builtIn;
};

// One cycle of level 0 at a morph position, point i at phase i / count.
void renderDisplay (const Wavetable& table, float position, float* output, int count);

// The process-wide bank, built on first use.
WavetableBank& wavetableBank();

// The 46 built-in tables in bank order, built by workerCount threads taking table indices from a
// shared counter; the result does not depend on workerCount.
std::vector<Wavetable> buildBuiltInTables (int workerCount);

// The hardware concurrency clamped to 1..16.
int bankWorkerCount();
