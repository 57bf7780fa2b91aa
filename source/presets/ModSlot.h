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

    // The audio thread reads the words one at a time and skips a slot without a source or a
    // destination, so a slot written while it reads is at worst used half-changed for one block.
    void write (int32_t newSource, int32_t newDest, int32_t newBipolar, float newAmount)
    {
        source.exchange (newSource);
        dest.exchange (newDest);
        bipolar.exchange (newBipolar);
        amount.exchange (newAmount);
    }

    void clear() { write (0, -1, 1, 0.0f); }
};
