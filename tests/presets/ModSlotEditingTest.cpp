/*
 * Exercises the modulation-slot editing helpers on fresh slot arrays. addModulation returns the
 * slot it used or −1. It reuses a slot that already holds the same source and destination, and
 * otherwise takes the first free slot. The other helpers change a single slot's amount, sign or
 * polarity, or clear it.
 */
#include "params/ModSource.h"
#include "params/ParamSpec.h"
#include "presets/ModSlotEditing.h"

#include <gtest/gtest.h>

#include <utility>

namespace
{
// Turns a parameter ID into the row index that addModulation expects as its destination.
int row (const char* id) { return paramIndexOf (id); }
} // namespace

TEST (ModSlotEditing, AddModulationReusesPairsAndFindsFreeSlots)
{
    ModSlots slots;
    const int lfoSlot = addModulation (slots, ModSource::lfo1, row ("a_pos"));
    const int envSlot = addModulation (slots, ModSource::env1, row ("flt_cutoff"));
    EXPECT_EQ (lfoSlot, 0);
    EXPECT_EQ (envSlot, 1);
    // A new LFO connection starts bipolar and an envelope connection unipolar, both at amount 0.5.
    EXPECT_EQ (slots[0].bipolar.load(), 1);
    EXPECT_EQ (slots[1].bipolar.load(), 0);
    EXPECT_EQ (slots[1].amount.load(), 0.5f);

    slots[0].amount.store (0.3f);
    // Adding an existing pair again keeps a nonzero amount but restores an amount of 0 to the
    // starting 0.5.
    EXPECT_EQ (addModulation (slots, ModSource::lfo1, row ("a_pos")), 0);
    EXPECT_EQ (slots[0].amount.load(), 0.3f);
    slots[0].amount.store (0.0f);
    EXPECT_EQ (addModulation (slots, ModSource::lfo1, row ("a_pos")), 0);
    EXPECT_EQ (slots[0].amount.load(), 0.5f);

    // Refused: a destination that is not modulated, an unknown source, a bad index.
    EXPECT_EQ (addModulation (slots, ModSource::lfo1, row ("a_on")), -1);
    EXPECT_EQ (addModulation (slots, ModSource::none, row ("a_pos")), -1);
    // 19 as a source and 262 as a destination row lie outside the accepted ranges.
    EXPECT_EQ (addModulation (slots, 19, row ("a_pos")), -1);
    EXPECT_EQ (addModulation (slots, ModSource::lfo1, 262), -1);

    // A cleared slot is taken again first.
    clearSlot (slots[0]);
    EXPECT_EQ (addModulation (slots, ModSource::pitchBend, row ("master_pitch")), 0);
    EXPECT_EQ (slots[0].bipolar.load(), 1);
}

TEST (ModSlotEditing, AFullMatrixRefusesWithoutChanges)
{
    ModSlots slots;
    const auto& targets = modTargetList();
    // Each of the 32 slots gets a distinct target, which leaves no free slot.
    for (int i = 0; i < 32; ++i)
        ASSERT_EQ (addModulation (slots, ModSource::random, targets[(size_t) i]), i);

    EXPECT_EQ (addModulation (slots, ModSource::velocity, targets[40]), -1);
    for (const auto& slot : slots)
        EXPECT_EQ (slot.source.load(), ModSource::random);
    EXPECT_EQ (addModulation (slots, ModSource::random, targets[5]), 5) << "an existing pair still resolves";
}

TEST (ModSlotEditing, InvertTogglePolarityAndAmounts)
{
    ModSlot slot;
    setSlotAmount (slot, 0.6f);
    invertSlot (slot);
    EXPECT_EQ (slot.amount.load(), -0.6f);
    togglePolarity (slot);
    EXPECT_EQ (slot.bipolar.load(), 0);
    togglePolarity (slot);
    EXPECT_EQ (slot.bipolar.load(), 1);

    // Amounts are clamped to [−1, 1], and magnitudes below 0.02 snap to 0: 0.019 and −0.0199
    // become 0, while 0.02 is kept.
    const std::pair<float, float> amounts[] = { { 3.0f, 1.0f }, { -7.0f, -1.0f }, { 0.019f, 0.0f }, { -0.0199f, 0.0f }, { 0.02f, 0.02f } };
    for (const auto& [given, stored] : amounts)
    {
        setSlotAmount (slot, given);
        EXPECT_EQ (slot.amount.load(), stored) << given;
    }

    // A cleared slot has source 0, destination −1, bipolar 1 and amount 0.
    clearSlot (slot);
    EXPECT_EQ (slot.source.load(), 0);
    EXPECT_EQ (slot.dest.load(), -1);
    EXPECT_EQ (slot.bipolar.load(), 1);
    EXPECT_EQ (slot.amount.load(), 0.0f);
    EXPECT_STREQ (ModSource::name (ModSource::pitchBend), "Pitch Bend");
}
