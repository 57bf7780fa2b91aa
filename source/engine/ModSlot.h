#pragma once

#include <atomic>
#include <cstdint>

// One modulation connection. Each field is its own atomic word: the editor edits fields one at a
// time while the audio thread reads them, and the per-block filter makes half-edits harmless.
struct ModSlot
{
    std::atomic<int32_t> source { 0 };
    std::atomic<int32_t> dest { -1 };
    std::atomic<int32_t> bipolar { 1 };
    std::atomic<float> amount { 0.0f };

    void clear()
    {
        source.store (0);
        dest.store (-1);
        bipolar.store (1);
        amount.store (0.0f);
    }
};
