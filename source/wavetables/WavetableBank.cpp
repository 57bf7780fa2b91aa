/*
 * Builds the process-wide bank of built-in tables on first use, spreading the recipes over worker
 * threads, and renders level 0 of a table for display. The workers share only an atomic counter,
 * and each writes only the slots it took, so filling the table vector needs no lock.
 */
#include "WavetableBank.h"

#include "WavetableBuilder.h"
#include "WavetableRead.h"
#include "WavetableRecipes.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>

WavetableBank::WavetableBank (std::vector<Wavetable> builtInTables) : builtIn (std::move (builtInTables))
{
    jassert (! builtIn.empty());
}

void WavetableBank::renderDisplay (int index, float position, float* output, int count) const
{
    ::renderDisplay (tableFor (index), position, output, count);
}

void renderDisplay (const Wavetable& table, float position, float* output, int count)
{
    for (int i = 0; i < count; ++i)
        output[i] = readWavetable (table, 0, position, (float) i / (float) count);
}

WavetableBank& wavetableBank()
{
    // A function-local static is initialised once even with concurrent first callers; later calls
    // return the same bank.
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
        // nextIndex++ is an atomic fetch-add, so each index goes to exactly one worker; a worker
        // stops at the first index past the last recipe.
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
            // Once one thread is refused, no more are tried.
            break;
        }
    }

    work();
    // Joining before returning keeps the counter and the lambda's references alive while helpers
    // run and makes every slot filled.
    for (auto& helper : helpers)
        helper.join();
    return tables;
}
