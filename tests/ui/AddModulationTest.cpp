/*
 * Checks the editor-side editing helpers against a real processor held by the UiTest fixture.
 * ui::addModulation is driven through its slot rules: a new source and destination pair takes the
 * first slot lacking a source or a destination, with amount 0.5 and the source's polarity. An
 * existing pair is reused and revived only when its amount is zero, and invalid requests write
 * nothing. Slots are set and read back as SlotWords through setSlot and slotWords. The parameter
 * tests register a listener on the processor and compare the exact begin, set and end calls that
 * setParamPlain and resetParam send to the host.
 */
#include "UiTestSupport.h"

#include "params/ModSource.h"
#include "params/ParamIds.h"
#include "params/ParamSpec.h"
#include "ui/ParamEdit.h"
#include "ui/Routing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace uitest;

namespace
{
// The words of a slot nothing has written: no source, destination -1, polarity word 1 and amount
// zero. Comparing with it shows that a call left the slot alone.
const SlotWords emptySlot { ModSource::none, -1, 1, 0.0f };

using AddModulationTest = UiTest;
} // namespace

TEST_F (AddModulationTest, ANewConnectionTakesTheFirstFreeSlotWithTheSourcesPolarity)
{
    // Sources that swing both ways: the LFOs, Note, Pitch Bend and Random.
    struct Case
    {
        // A raw source id as stored in a slot, so every id from 1 to 18 can be walked without
        // naming each one.
        int32_t source;
        int32_t bipolar;
    };
    // Each source gets its own connection to the same destination, so the pairs never match and
    // the 18 calls fill slots 0 to 17 in order. The second field is the polarity word the slot
    // must receive for that source.
    const Case cases[] = { { 1, 0 },  { 2, 0 },  { 3, 0 },  { 4, 0 },  { 5, 1 },  { 6, 1 },
                           { 7, 1 },  { 8, 1 },  { 9, 0 },  { 10, 0 }, { 11, 0 }, { 12, 0 },
                           { 13, 0 }, { 14, 1 }, { 15, 0 }, { 16, 0 }, { 17, 1 }, { 18, 1 } };
    int expectedSlot = 0;
    for (const auto& c : cases)
    {
        // The return value is the slot written. It is compared with the running counter, so a call
        // that skips or reuses a slot fails here.
        EXPECT_EQ (ui::addModulation (ui, c.source, pid::flt_cutoff), expectedSlot) << c.source;
        // In every case here a new connection starts at amount 0.5, whatever the source.
        EXPECT_EQ (slotWords (expectedSlot), (SlotWords { c.source, pid::flt_cutoff, c.bipolar, 0.5f })) << c.source;
        EXPECT_EQ (ui.lastModSource, c.source);
        ++expectedSlot;
    }
    // Slot 18 is untouched, so each call wrote exactly one slot.
    EXPECT_EQ (slotWords (expectedSlot), emptySlot);
}

TEST_F (AddModulationTest, ASlotWithoutSourceOrWithoutDestinationIsFree)
{
    // Slot 0 is a complete pair and stays taken. Slot 1 has a source but destination -1, and slot
    // 2 has a destination but no source, so both count as free and are handed out in order.
    setSlot (0, { ModSource::env1 + 1, pid::flt_cutoff, 0, 0.4f });
    setSlot (1, { ModSource::env1, -1, 0, 0.7f });
    setSlot (2, { ModSource::none, pid::flt_res, 0, 0.7f });

    EXPECT_EQ (ui::addModulation (ui, ModSource::velocity, pid::master_vol), 1);
    EXPECT_EQ (ui::addModulation (ui, ModSource::velocity, pid::flt_cutoff), 2);
    // The old amount 0.7 is replaced by the fresh 0.5, and the polarity word is velocity's, 0.
    EXPECT_EQ (slotWords (1), (SlotWords { ModSource::velocity, pid::master_vol, 0, 0.5f }));
    EXPECT_EQ (slotWords (2), (SlotWords { ModSource::velocity, pid::flt_cutoff, 0, 0.5f }));
}

TEST_F (AddModulationTest, AnExistingPairIsReusedAndOnlyAZeroAmountRevived)
{
    const int32_t lfo2 = ModSource::lfo1 + 1;
    struct Case
    {
        SlotWords before;
        SlotWords after;
    };
    // Non-zero amounts, positive or negative, come back untouched, while a zero amount is revived
    // to 0.5. The stored polarity is kept even when it differs from the source's, and a non-zero
    // word such as 5 is written back as 1.
    const Case cases[] = {
        { { lfo2, pid::flt_cutoff, 1, 0.3f }, { lfo2, pid::flt_cutoff, 1, 0.3f } },
        { { lfo2, pid::flt_cutoff, 1, -0.8f }, { lfo2, pid::flt_cutoff, 1, -0.8f } },
        { { lfo2, pid::flt_cutoff, 1, 0.0f }, { lfo2, pid::flt_cutoff, 1, 0.5f } },
        // A revived connection keeps the polarity it was given, written back as 0 or 1.
        { { lfo2, pid::flt_cutoff, 0, 0.0f }, { lfo2, pid::flt_cutoff, 0, 0.5f } },
        { { lfo2, pid::flt_cutoff, 5, 0.0f }, { lfo2, pid::flt_cutoff, 1, 0.5f } },
    };
    for (const auto& c : cases)
    {
        // The pair sits behind a free slot: it is still found first.
        setSlot (0, emptySlot);
        // Slot 0 is cleared first, so a free slot lies ahead of the pair at slot 3. The call must
        // still return 3, so matching pairs are searched before free slots.
        setSlot (3, c.before);
        // Zeroed so the check below shows the call itself recorded the source, also when the slot
        // was reused unchanged.
        ui.lastModSource = 0;

        EXPECT_EQ (ui::addModulation (ui, lfo2, pid::flt_cutoff), 3) << c.before;
        EXPECT_EQ (slotWords (3), c.after) << c.before;
        EXPECT_EQ (slotWords (0), emptySlot) << c.before;
        EXPECT_EQ (ui.lastModSource, lfo2);
    }
}

TEST_F (AddModulationTest, AFullMatrixChangesNoSlotButRemembersTheSource)
{
    // Every slot gets a distinct target from the modulatable list, so a request for the next
    // target in that list matches no pair and finds no free slot.
    const auto& targets = modTargetList();
    for (int i = 0; i < ExtraState::numSlots; ++i)
        setSlot (i, { ModSource::macro1, targets[(size_t) i], 0, 0.1f });
    const auto before = allSlots();

    EXPECT_EQ (ui::addModulation (ui, ModSource::random, targets[(size_t) ExtraState::numSlots]), -1);
    // The call returns -1 and leaves the matrix unchanged, yet the source is remembered, unlike a
    // refused request below.
    EXPECT_EQ (allSlots(), before);
    EXPECT_EQ (ui.lastModSource, ModSource::random);
}

TEST_F (AddModulationTest, NoSourceOrNoModulatableDestinationIsRefused)
{
    struct Case
    {
        const char* what;
        int32_t source, dest;
    };
    // Destinations -1 and numParams fall just outside the parameter table, and voice_mode is a
    // parameter without modulation. ModSource::none and a negative id count as no source.
    const Case cases[] = {
        { "no destination", ModSource::env1, -1 },
        { "past the table", ModSource::env1, numParams },
        { "a row without modulation", ModSource::env1, pid::voice_mode },
        { "no source", ModSource::none, pid::flt_cutoff },
        { "a negative source", -2, pid::flt_cutoff },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (ui::addModulation (ui, c.source, c.dest), -1) << c.what;
        EXPECT_EQ (slotWords (0), emptySlot) << c.what;
        // A refused request leaves lastModSource at its starting 0, whereas a full matrix still
        // records the source.
        EXPECT_EQ (ui.lastModSource, 0) << c.what;
    }
}

// Parameter edits -----------------------------------------------------------------------------------

namespace
{
// Everything the host hears about parameter changes, in order.
class HostRecorder : public juce::AudioProcessorListener
{
public:
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        // The value is formatted with std::to_string, to six decimals. gesture() formats the
        // expected value the same way, so the comparison is exact after that rounding.
        calls.push_back ("set " + std::to_string (index) + " " + std::to_string (value));
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        calls.push_back ("begin " + std::to_string (index));
    }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
    {
        calls.push_back ("end " + std::to_string (index));
    }

    std::vector<std::string> calls;
};

class ParamEditTest : public UiTest
{
protected:
    // The recorder is registered for the fixture's life and removed in the destructor body, before
    // the host member is destroyed, so the processor's listener list holds no pointer to it once
    // it is gone.
    ParamEditTest() { processor.addListener (&host); }
    ~ParamEditTest() override { processor.removeListener (&host); }

    // The calls one gesture setting the parameter to a normalised value makes.
    std::vector<std::string> gesture (int param, float normalised) const
    {
        // The host sees the parameter's index in the processor, taken from getParameterIndex, not
        // the pid. One gesture is exactly begin, one set, then end.
        const auto index = std::to_string (ui.params[(size_t) param]->getParameterIndex());
        return { "begin " + index, "set " + index + " " + std::to_string (normalised), "end " + index };
    }

    // The expected normalised value comes from the same spec conversion, so the tests check
    // clamping and the gesture, not the mapping's curve.
    float normalisedOf (int param, float plain) const { return toNormalised (paramSpecs()[(size_t) param], plain); }

    HostRecorder host;
};
} // namespace

TEST_F (ParamEditTest, SettingAPlainValueIsOneGestureClampedToTheRange)
{
    struct Case
    {
        int param;
        float plain;
        float normalised;
    };
    // 50000 lies above the cutoff's range and 1 below it, so they clamp to 1 and 0. The other rows
    // expect the spec's own conversion.
    const Case cases[] = {
        { pid::flt_cutoff, 1000.0f, normalisedOf (pid::flt_cutoff, 1000.0f) },
        { pid::flt_cutoff, 50000.0f, 1.0f },
        { pid::flt_cutoff, 1.0f, 0.0f },
        { pid::master_vol, -12.0f, normalisedOf (pid::master_vol, -12.0f) },
    };
    for (const auto& c : cases)
    {
        // Cleared per case so only this call's gesture is compared.
        host.calls.clear();
        ui::setParamPlain (ui, c.param, c.plain);
        EXPECT_EQ (host.calls, gesture (c.param, c.normalised)) << c.plain;
        EXPECT_NEAR (ui.params[(size_t) c.param]->getValue(), c.normalised, 1.0e-6f) << c.plain;
    }
}

TEST_F (ParamEditTest, ResettingReturnsToTheDefaultInOneGesture)
{
    // Moved off the default first so the reset has a change to make. The record is then cleared so
    // only the reset's gesture is compared.
    ui::setParamPlain (ui, pid::flt_cutoff, 300.0f);
    host.calls.clear();

    ui::resetParam (ui, pid::flt_cutoff);

    const float defaultNormalised = normalisedOf (pid::flt_cutoff, paramSpecs()[pid::flt_cutoff].defaultValue);
    EXPECT_EQ (host.calls, gesture (pid::flt_cutoff, defaultNormalised));
    EXPECT_NEAR (ui.params[pid::flt_cutoff]->getValue(), defaultNormalised, 1.0e-6f);
}

TEST_F (ParamEditTest, TheIntegerValueRoundsHalvesAwayFromZero)
{
    struct Case
    {
        int param;
        float plain;
        int expected;
    };
    // a_pan shows the rounding: 0.5 gives 1 and -0.5 gives -1, while 0.49 gives 0 and -0.51 gives
    // -1. The a_oct and voice_mode rows check that whole values pass through unchanged.
    const Case cases[] = {
        { pid::a_pan, 0.5f, 1 },  { pid::a_pan, -0.5f, -1 },  { pid::a_pan, 0.49f, 0 }, { pid::a_pan, -0.51f, -1 },
        { pid::a_oct, -3.0f, -3 }, { pid::a_oct, 2.0f, 2 },   { pid::voice_mode, 1.0f, 1 },
    };
    for (const auto& c : cases)
    {
        ui::setParamPlain (ui, c.param, c.plain);
        EXPECT_EQ (ui::paramInt (ui, c.param), c.expected) << paramSpecs()[(size_t) c.param].id << " " << c.plain;
    }
}

TEST_F (ParamEditTest, ModsTargetingPicksTheParametersConnectionsInSlotOrder)
{
    // Slots 1 and 9 feed the cutoff, slot 4 feeds another destination, and slot 12 feeds the
    // cutoff at amount zero. Only slots 1 and 9 are expected back, so a zero amount counts as no
    // connection.
    setSlot (1, { ModSource::env1, pid::flt_cutoff, 0, 0.5f });
    setSlot (4, { ModSource::lfo1, pid::master_vol, 1, 0.2f });
    setSlot (9, { ModSource::velocity, pid::flt_cutoff, 0, -0.4f });
    setSlot (12, { ModSource::note, pid::flt_cutoff, 1, 0.0f });
    // The active list is rebuilt after the slot writes and before modsTargeting reads it.
    ui::rebuildActiveMods (ui);

    const auto mods = ui::modsTargeting (ui, pid::flt_cutoff);
    ASSERT_EQ (mods.size(), 2u);
    EXPECT_EQ (mods[0].slot, 1);
    EXPECT_EQ (mods[0].source, ModSource::env1);
    EXPECT_EQ (mods[1].slot, 9);
    EXPECT_EQ (mods[1].amount, -0.4f);
    EXPECT_TRUE (ui::modsTargeting (ui, pid::flt_res).empty());
}
