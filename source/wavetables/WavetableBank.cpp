#include "WavetableBank.h"

#include "WavetableBuilder.h"
#include "WavetableImport.h"
#include "WavetableRead.h"
#include "WavetableRecipes.h"

#include <algorithm>
#include <cmath>
#include <system_error>
#include <thread>

namespace
{
std::unique_ptr<Wavetable> makeInitialUserTable()
{
    SourceFrame sine;
    for (int i = 0; i < sourceFrameSize; ++i)
        sine[(size_t) i] = std::sin (2.0 * juce::MathConstants<double>::pi * i / sourceFrameSize);
    return std::make_unique<Wavetable> (buildFromFrames ({ sine, sine }, "User"));
}
} // namespace

WavetableBank::WavetableBank (std::vector<Wavetable> builtInTables) : builtIn (std::move (builtInTables))
{
    jassert (! builtIn.empty());
    publish (makeInitialUserTable());
}

void WavetableBank::renderDisplay (int index, float position, float* output, int count) const
{
    const Wavetable& table = tableFor (index);
    for (int i = 0; i < count; ++i)
        output[i] = readWavetable (table, 0, position, (float) i / (float) count);
}

juce::String WavetableBank::importUserWavetable (const juce::File& file)
{
    const auto frames = readSourceFrames (file);
    if (frames.empty())
        return {};

    const auto name = file.getFileNameWithoutExtension();
    publish (std::make_unique<Wavetable> (buildFromFrames (frames, name)));
    return name;
}

// Stored before it is exchanged in, so the table a reader can see is always owned by the bank.
void WavetableBank::publish (std::unique_ptr<Wavetable> table)
{
    const std::lock_guard<std::mutex> lock (importLock);
    userTables.push_back (std::move (table));
    currentUser.exchange (userTables.back().get(), std::memory_order_acq_rel);
}

WavetableBank& wavetableBank()
{
    static WavetableBank bank (buildBuiltInTables (bankWorkerCount()));
    return bank;
}

int bankWorkerCount()
{
    return std::clamp ((int) std::thread::hardware_concurrency(), 1, 16);
}

// The calling thread is one of the workers. If the system refuses a thread, the others (at
// least the caller) take its share.
std::vector<Wavetable> buildBuiltInTables (int workerCount)
{
    const auto& recipes = builtInRecipes();
    std::vector<Wavetable> tables (recipes.size());
    std::atomic<size_t> nextIndex { 0 };

    const auto work = [&]
    {
        for (size_t index = nextIndex++; index < recipes.size(); index = nextIndex++)
            tables[index] = buildFromSpectra (recipes[index]);
    };

    std::vector<std::thread> helpers;
    for (int i = 1; i < workerCount; ++i)
    {
        try
        {
            helpers.emplace_back (work);
        }
        catch (const std::system_error&)
        {
            break;
        }
    }

    work();
    for (auto& helper : helpers)
        helper.join();
    return tables;
}
