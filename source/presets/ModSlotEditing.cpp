/*
 * Changes the modulation slots one field at a time. canConnect checks a pair against the source
 * range and the destination's mod scope. addModulation first reuses a slot that already links the
 * pair and only then takes the first free slot. The remaining functions each change a single field
 * of one slot.
 */
#include "ModSlotEditing.h"

#include "params/ModSource.h"
#include "params/ParamSpec.h"

#include <cmath>

namespace
{
constexpr float newConnectionAmount = 0.5f;
constexpr float amountSnapToZero = 0.02f;
} // namespace

bool isSlotInUse (const ModSlot& slot)
{
    // A slot is free unless it has both a source and a non-negative destination, so a cleared slot
    // is free again.
    return slot.source.load() != ModSource::none && slot.dest.load() >= 0;
}

bool canConnect (int source, int dest)
{
    return source > ModSource::none && source < ModSource::count && juce::isPositiveAndBelow (dest, numParams)
           && paramSpecs()[(size_t) dest].modScope != ModScope::none;
}

int addModulation (ModSlots& slots, int source, int dest)
{
    if (! canConnect (source, dest))
        return -1;

    for (size_t i = 0; i < slots.size(); ++i)
    {
        auto& slot = slots[i];
        if (slot.source.load() == source && slot.dest.load() == dest)
        {
            // A connection switched off comes back at the strength of a new one, keeping its
            // polarity; one that acts is left alone.
            if (slot.amount.load() == 0.0f)
                slot.write (source, dest, slot.bipolar.load() != 0 ? 1 : 0, newConnectionAmount);
            return (int) i;
        }
    }

    // This runs only after the first loop found no slot with the pair, so the same pair never
    // occupies two slots.
    for (size_t i = 0; i < slots.size(); ++i)
    {
        auto& slot = slots[i];
        if (isSlotInUse (slot))
            continue;
        slot.write (source, dest, ModSource::isNaturallyBipolar (source) ? 1 : 0, newConnectionAmount);
        return (int) i;
    }
    return -1;
}

void clearSlot (ModSlot& slot)
{
    slot.clear();
}

void invertSlot (ModSlot& slot)
{
    slot.amount.store (-slot.amount.load());
}

void togglePolarity (ModSlot& slot)
{
    // bipolar holds 0 or 1, so 1 minus the value flips it: 1 becomes 0 and 0 becomes 1.
    slot.bipolar.store (1 - slot.bipolar.load());
}

void setSlotAmount (ModSlot& slot, float amount)
{
    const float clamped = juce::jlimit (-1.0f, 1.0f, amount);
    // Example: 0.015 is below 0.02 and is stored as 0, 1.4 is clamped to 1, and -0.3 is stored
    // unchanged.
    slot.amount.store (std::abs (clamped) < amountSnapToZero ? 0.0f : clamped);
}
