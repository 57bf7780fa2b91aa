/*
 * Drives the modulation matrix and effects rack widgets through the editor's pointer routing and
 * checks what reaches the processor. RoutedTest wraps press, drag, wheel and release in the ui
 * routing calls with one shared RoutingOverlays. It reads the matrix slots back as SlotWords, so
 * tests act as a user would and assert on slots, parameters and effect order. MatrixTest and
 * RackTest each place their widget at fixed coordinates and derive click points from row and
 * column offsets. Menu steps choose items by their shown text, so they follow the menu wherever it
 * was placed.
 */
#include "ui/ControlsTestSupport.h"
#include "ui/UiTestSupport.h"

#include "params/ModSource.h"
#include "params/ParamIds.h"
#include "params/ParamSpec.h"
#include "ui/FxRackW.h"
#include "ui/MatrixW.h"
#include "ui/Palette.h"
#include "ui/Routing.h"
#include "ui/SourceNames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <vector>

namespace
{
using controlstest::pressAt;
using uitest::SlotWords;

// Removing a connection or clearing the matrix must leave a slot exactly like this: no source,
// destination -1, bipolar word 1 and amount 0.
const SlotWords emptySlot { ModSource::none, -1, 1, 0.0f };

// The effects' on switches by effect number.
const int onSwitches[12] = { pid::hd_on, pid::dist_on, pid::fl_on, pid::ph_on, pid::ch_on, pid::dl_on,
                             pid::cp_on, pid::eq_on,   pid::ff_on, pid::rv_on, pid::mb_on, pid::cl_on };

// True when the id starts with any of the eight envelope or LFO prefixes; the picker test drops
// these parameters from the destinations it expects.
bool isEnvelopeOrLfo (const juce::String& id)
{
    for (const char* prefix : { "e1_", "e2_", "e3_", "e4_", "l1_", "l2_", "l3_", "l4_" })
        if (id.startsWith (prefix))
            return true;
    return false;
}

// The voice filter's modulation destinations in table order.
std::vector<int> filterDestinations()
{
    // Keeps modTargetList's order, so front() is the first item the Filter category is expected to
    // list.
    std::vector<int> params;
    for (int param : modTargetList())
        if (paramSpecs()[(size_t) param].id.startsWith ("flt_"))
            params.push_back (param);
    return params;
}

// Drives the editor's routing and reads the processor's side.
class RoutedTest : public controlstest::ControlsTest
{
protected:
    // A press and a release at the same point make one click.
    void click (float px, float py)
    {
        ui::pointerDown (ui, overlays, pressAt (px, py));
        ui::pointerUp (ui, pressAt (px, py));
    }

    void dragTo (float downX, float downY, float px, float py)
    {
        // movedBy takes the press point and the total offset, so every drag step is measured from
        // where the pointer went down, not from the previous step.
        ui::pointerDrag (ui, controlstest::movedBy (downX, downY, px - downX, py - downY));
    }

    void wheel (float direction, float px, float py)
    {
        ui::pointerWheel (ui, overlays, pressAt (px, py), direction);
    }

    // Clicks the open menu's item through the routing, wherever the menu placed it.
    void clickMenuItem (int index)
    {
        // In a void helper an ASSERT only returns from the helper; gtest records the failure and
        // the calling test carries on.
        ASSERT_TRUE (ui.menu.open);
        const auto point = uitest::menuItemPoint (ui, index);
        ASSERT_TRUE (point.has_value()) << "menu item " << index << " is not on screen";
        click (point->x, point->y);
    }

    int menuIndexOf (const juce::String& text) const
    {
        const auto texts = menuTexts (ui.menu);
        const auto found = std::find (texts.begin(), texts.end(), text);
        // Returns -1 when no menu item shows this text.
        return found == texts.end() ? -1 : (int) (found - texts.begin());
    }

    SlotWords slotWords (int index)
    {
        // Loads each atomic field of the processor's slot into a plain SlotWords so whole slots
        // can be compared.
        auto& s = slot (index);
        return { s.source.load(), s.dest.load(), s.bipolar.load(), s.amount.load() };
    }

    void setSlotWords (int index, const SlotWords& words)
    {
        // The bipolar word becomes a bool, so any non-zero value sets the slot bipolar.
        setSlot (index, words.source, words.dest, words.bipolar != 0, words.amount);
    }

    std::vector<SlotWords> allSlots()
    {
        std::vector<SlotWords> words;
        // Takes every slot in index order, letting a test check that an action left all of them
        // unchanged.
        for (int i = 0; i < ExtraState::numSlots; ++i)
            words.push_back (slotWords (i));
        return words;
    }

    // The one overlay state passed to every press, wheel and move the fixture and its tests make.
    ui::RoutingOverlays overlays;
};

//==============================================================================
class MatrixTest : public RoutedTest
{
protected:
    // The matrix sits at (4, 296), 692 by 122, so its right and bottom edges are R = 696 and B =
    // 418.
    MatrixTest() : matrix (addWidget<ui::MatrixW> (juce::Rectangle<int> { X, Y, 692, 122 })) {}

    // Rows start 14 pixels below the top and are 11 pixels apart; the 4.5 aims at a row's middle,
    // so row 0 is y = 296 + 14 + 4.5 = 314.5.
    static float rowY (int row) { return (float) (Y + 14 + 11 * row) + 4.5f; }
    // The half pixel puts the point inside the pixel column at that offset from the widget's left
    // edge.
    static float at (int offset) { return (float) (X + offset) + 0.5f; }

    static constexpr int X = 4, Y = 296, R = 696, B = 418;
    // The amount bar's zero, 407 pixels in; the cases treat 123 pixels either side as amounts of 1
    // and -1.
    static constexpr float centre = X + 407 + 0.5f;

    ui::MatrixW& matrix;
};

TEST_F (MatrixTest, RowClicksActOnTheirColumn)
{
    const SlotWords connection { ModSource::lfo1, pid::flt_cutoff, 1, 0.5f };
    const SlotWords other { ModSource::env1 + 1, pid::flt_res, 0, -0.25f };

    struct Case
    {
        const char* name;
        int offset; // from the left edge
        SlotWords expected;
    };
    // Offsets 578 and 585 remove, 555 and 571 flip polarity, and 575 and 62 fall in gaps that
    // change nothing. Around 407 the amount is (offset - 407) / 123, clamped to -1..1 and snapped
    // to 0 within 2 pixels. For example, offset 345 gives -62/123, 282 clamps to -1, 405 and 409
    // give 0, and 410 keeps 3/123.
    const Case cases[] = {
        { "remove", 585, emptySlot },
        { "remove, left edge", 578, emptySlot },
        { "polarity", 555, { ModSource::lfo1, pid::flt_cutoff, 0, 0.5f } },
        { "polarity, right edge", 571, { ModSource::lfo1, pid::flt_cutoff, 0, 0.5f } },
        { "amount, full up", 407 + 123, { ModSource::lfo1, pid::flt_cutoff, 1, 1.0f } },
        { "amount, half down", 407 - 62, { ModSource::lfo1, pid::flt_cutoff, 1, -62.0f / 123.0f } },
        { "amount, left end clamps", 282, { ModSource::lfo1, pid::flt_cutoff, 1, -1.0f } },
        { "amount, 2 px above centre snaps", 409, { ModSource::lfo1, pid::flt_cutoff, 1, 0.0f } },
        { "amount, 2 px below centre snaps", 405, { ModSource::lfo1, pid::flt_cutoff, 1, 0.0f } },
        { "amount, 3 px is kept", 410, { ModSource::lfo1, pid::flt_cutoff, 1, 3.0f / 123.0f } },
        { "gap between polarity and remove", 575, connection },
        { "gap between source and destination", 62, connection },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Both slots are set again for each case, and slot 1 must stay as set, so a click on row 0
        // may touch only slot 0.
        setSlotWords (0, connection);
        setSlotWords (1, other);
        click (at (c.offset), rowY (0));

        EXPECT_EQ (slotWords (0), c.expected);
        EXPECT_EQ (slotWords (1), other);
        EXPECT_FALSE (ui.menu.open);
        // After a complete click no amount drag is left running and no parameter gesture is open.
        EXPECT_EQ (matrix.dragSlot, -1);
        EXPECT_TRUE (noGesture());
    }
}

TEST_F (MatrixTest, AmountBarFollowsTheDragUntilRelease)
{
    setSlotWords (0, { ModSource::macro1, pid::flt_cutoff, 0, 0.5f });
    const float y = rowY (0);

    struct Step
    {
        float px;
        float expected;
    };
    // Outside the widget the drag still sets the amount, clamped.
    const Step steps[] = { { centre - 30.0f, -30.0f / 123.0f }, { centre + 1.0f, 0.0f },
                           { centre + 100.0f, 100.0f / 123.0f }, { 690.0f, 1.0f }, { 0.0f, -1.0f } };

    // The press already sets the amount from its x, 60 pixels right of centre giving 60/123, and
    // starts the drag on slot 0.
    ui::pointerDown (ui, overlays, pressAt (centre + 60.0f, y));
    EXPECT_FLOAT_EQ (slotWords (0).amount, 60.0f / 123.0f);
    EXPECT_EQ (matrix.dragSlot, 0);
    for (const auto& step : steps)
    {
        // Each step also moves 30 pixels down, showing that only x counts. Centre + 1 is inside
        // the snap range and gives 0, while x 690 and x 0 lie beyond the bar's ends and clamp to 1
        // and -1.
        dragTo (centre + 60.0f, y, step.px, y + 30.0f);
        EXPECT_FLOAT_EQ (slotWords (0).amount, step.expected) << "at x " << step.px;
    }
    // The release changes nothing more: the amount keeps the last step's -1 and polarity stays 0.
    ui::pointerUp (ui, pressAt (0.0f, y));
    EXPECT_EQ (matrix.dragSlot, -1);

    const SlotWords afterRelease { ModSource::macro1, pid::flt_cutoff, 0, -1.0f };
    EXPECT_EQ (slotWords (0), afterRelease);
    EXPECT_TRUE (noGesture());
}

TEST_F (MatrixTest, SourceMenuRewritesOnlyTheSource)
{
    setSlotWords (3, { ModSource::velocity, pid::flt_cutoff, 0, 0.75f });
    // Offset 30 on row 0 opens the source menu for the connection that row shows, the one set in
    // slot 3.
    click (at (30), rowY (0));

    ASSERT_TRUE (ui.menu.open);
    std::vector<juce::String> expectedNames;
    // The menu lists sources from 1 up to ModSource::count - 1, so item i is source i + 1 and the
    // current velocity source is item velocity - 1.
    for (int32_t source = 1; source < ModSource::count; ++source)
        expectedNames.push_back (ui::sourceLongName (source));
    EXPECT_EQ (menuTexts (ui.menu), expectedNames);
    EXPECT_EQ (ui.menu.selectedIndex, ModSource::velocity - 1);

    clickMenuItem (menuIndexOf ("Macro 2"));
    // Only the source changes; destination, polarity and amount keep their values.
    const SlotWords expected { ModSource::macro1 + 1, pid::flt_cutoff, 0, 0.75f };
    EXPECT_EQ (slotWords (3), expected);
    EXPECT_FALSE (ui.menu.open);
}

TEST_F (MatrixTest, SourceMenuWritesTheSlotItWasOpenedFor)
{
    setSlotWords (0, { ModSource::velocity, pid::flt_cutoff, 1, 0.5f });
    click (at (30), rowY (0));
    // The connection is removed and replaced while the menu is open.
    setSlotWords (0, { ModSource::note, pid::flt_res, 0, 0.25f });

    // The choice is written into slot 0 as it is now, so the replacement's destination, polarity
    // and amount survive and only the source becomes Random.
    clickMenuItem (menuIndexOf ("Random"));
    const SlotWords expected { ModSource::random, pid::flt_res, 0, 0.25f };
    EXPECT_EQ (slotWords (0), expected);
}

TEST_F (MatrixTest, DestinationPickerGoesThroughACategory)
{
    setSlotWords (5, { ModSource::lfo1, pid::flt_res, 1, -0.5f });
    // Offset 150 opens the destination picker, which lists categories first and marks none of them
    // as selected.
    click (at (150), rowY (0));

    ASSERT_TRUE (ui.menu.open);
    EXPECT_EQ (ui.menu.selectedIndex, -1);
    const int filterItem = menuIndexOf ("Filter");
    ASSERT_GE (filterItem, 0);
    clickMenuItem (filterItem);

    const auto destinations = filterDestinations();
    ASSERT_TRUE (ui.menu.open);
    // Choosing Filter replaces the menu with one item per filter modulation target.
    ASSERT_EQ (ui.menu.items.size(), destinations.size());
    EXPECT_EQ (ui.menu.selectedIndex, -1);

    clickMenuItem (0);
    const SlotWords expected { ModSource::lfo1, destinations.front(), 1, -0.5f };
    EXPECT_EQ (slotWords (5), expected);
    EXPECT_FALSE (ui.menu.open);
}

TEST_F (MatrixTest, DestinationPickerOffersEveryDestinationButEnvelopesAndLfos)
{
    const std::vector<juce::String> categoryOrder { "Global",   "OSC A",      "OSC B",   "Sub",       "Noise",
                                                    "Filter",   "Hyper/Dim",  "Distortion", "Flanger", "Phaser",
                                                    "Chorus",   "Delay",      "Compressor", "EQ",      "FX Filter",
                                                    "Reverb",   "Clipper",    "Multiband" };
    std::vector<int> chosen;
    // Each pick opens the category menu directly, not through a matrix row, with a callback that
    // records the chosen parameter.
    const auto pick = [this, &chosen] { ui::pickDestination (ui, { 100, 300, 60, 10 }, [&chosen] (int p) { chosen.push_back (p); }); };

    pick();
    const auto categories = menuTexts (ui.menu);
    // Closing the menu by hand lets the loop below open fresh ones.
    ui.menu.open = false;

    int lastPosition = -1;
    for (const auto& name : categories)
    {
        // An unknown name gives position categoryOrder.size(), which the first check catches. The
        // second requires the shown categories to follow categoryOrder, though some may be absent.
        const auto position = (int) (std::find (categoryOrder.begin(), categoryOrder.end(), name) - categoryOrder.begin());
        EXPECT_LT (position, (int) categoryOrder.size()) << name << " is not a category";
        EXPECT_GT (position, lastPosition) << name << " is out of order";
        lastPosition = position;
    }

    // Every item of every category is chosen once. Choosing an item closes the menu, so each item
    // after the first reopens the picker and chooses the category again.
    for (size_t c = 0; c < categories.size(); ++c)
    {
        pick();
        clickMenuItem ((int) c);
        ASSERT_TRUE (ui.menu.open);
        EXPECT_FALSE (ui.menu.items.empty()) << categories[c] << " lists nothing";
        const int count = (int) ui.menu.items.size();
        for (int item = 0; item < count; ++item)
        {
            if (item > 0)
            {
                pick();
                clickMenuItem ((int) c);
            }
            clickMenuItem (item);
        }
    }

    // Every modulation target except envelope and LFO parameters, in modTargetList order. Because
    // chosen is sorted, the match holds only if that order is ascending and each destination was
    // offered exactly once.
    std::vector<int> expected;
    for (int param : modTargetList())
        if (! isEnvelopeOrLfo (paramSpecs()[(size_t) param].id))
            expected.push_back (param);
    std::sort (chosen.begin(), chosen.end());
    EXPECT_EQ (chosen, expected);
}

TEST_F (MatrixTest, AddEndsInANewConnection)
{
    setSlotWords (0, { ModSource::env1, pid::flt_cutoff, 0, 0.3f });

    // The Add button: 34 pixels in from the right edge and 6 up from the bottom; it leads through
    // source, category and destination menus.
    click ((float) (R - 34), (float) (B - 6));
    ASSERT_TRUE (ui.menu.open);
    EXPECT_EQ (ui.menu.items.size(), (size_t) (ModSource::count - 1));
    EXPECT_EQ (ui.menu.selectedIndex, -1);
    clickMenuItem (menuIndexOf ("LFO 2"));
    clickMenuItem (menuIndexOf ("Filter"));
    clickMenuItem (0);

    // An LFO swings both ways, so the new connection is bipolar; it starts at half strength.
    const SlotWords expected { ModSource::lfo1 + 1, filterDestinations().front(), 1, 0.5f };
    // The new connection goes into slot 1, the first empty slot, and slot 0 keeps its connection.
    EXPECT_EQ (slotWords (1), expected);
    EXPECT_EQ (slotWords (0), (SlotWords { ModSource::env1, pid::flt_cutoff, 0, 0.3f }));
    EXPECT_FALSE (ui.menu.open);
}

TEST_F (MatrixTest, AddChangesNothingWhenTheMatrixIsFull)
{
    // With every slot in use, the whole add sequence runs but all slots must stay as they were.
    for (int i = 0; i < ExtraState::numSlots; ++i)
        setSlotWords (i, { ModSource::macro1, pid::a_pos, 0, 0.1f });
    const auto before = allSlots();

    click ((float) (R - 34), (float) (B - 6));
    clickMenuItem (menuIndexOf ("Velocity"));
    clickMenuItem (menuIndexOf ("Filter"));
    clickMenuItem (0);

    EXPECT_EQ (allSlots(), before);
}

TEST_F (MatrixTest, ClearAllEmptiesEverySlot)
{
    for (int i : { 0, 7, 31 })
        setSlotWords (i, { ModSource::env1 + 2, pid::flt_cutoff, 0, -0.4f });
    const std::vector<SlotWords> empty ((size_t) ExtraState::numSlots, emptySlot);

    struct Case
    {
        const char* name;
        float px, py;
        bool clears;
    };
    // The Clear button's centre is 98 pixels in from the right, with its top-left pixel at (R -
    // 128, B - 12). The bottom pixel row B - 1 and x = R - 66, between the buttons, must not
    // react.
    const Case cases[] = {
        { "centre", (float) (R - 98), (float) (B - 6), true },
        { "top-left pixel", (float) (R - 128), (float) (B - 12), true },
        { "last pixel row does not react", (float) (R - 98), (float) (B - 1), false },
        { "between the buttons", (float) (R - 66), (float) (B - 6), false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Refilled for each case because a clearing case leaves every slot empty.
        for (int i : { 0, 7, 31 })
            setSlotWords (i, { ModSource::env1 + 2, pid::flt_cutoff, 0, -0.4f });
        const auto before = allSlots();

        click (c.px, c.py);
        EXPECT_EQ (allSlots(), c.clears ? empty : before);
        EXPECT_FALSE (ui.menu.open);
    }
}

TEST_F (MatrixTest, PressesBelowTheListedRowsDoNothing)
{
    setSlotWords (0, { ModSource::lfo1, pid::flt_cutoff, 1, 0.5f });
    setSlotWords (1, { ModSource::lfo1 + 1, pid::flt_res, 0, 0.5f });
    const auto before = allSlots();

    // With two connections only rows 0 and 1 are listed, so clicks on later rows at every column
    // zone must change no slot and open no menu.
    for (int row : { 2, 5, 7 })
        for (int offset : { 30, 150, 407, 555, 585 })
        {
            click (at (offset), rowY (row));
            EXPECT_EQ (allSlots(), before) << "row " << row << ", x offset " << offset;
            EXPECT_FALSE (ui.menu.open) << "row " << row << ", x offset " << offset;
        }
}

TEST_F (MatrixTest, WheelScrollIsClampedToTheList)
{
    struct Case
    {
        int connections;
        int stepsDown;
        int expectedScroll;
    };
    // Eight rows are visible.
    const Case cases[] = { { 10, 1, 1 }, { 10, 5, 2 }, { 8, 1, 0 }, { 3, 4, 0 }, { 0, 2, 0 }, { 32, 30, 24 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.connections << " connections, " << c.stepsDown << " steps down");
        for (int i = 0; i < ExtraState::numSlots; ++i)
            setSlotWords (i, i < c.connections ? SlotWords { ModSource::macro1, pid::flt_cutoff, 0, 0.2f } : emptySlot);
        // Each case starts from the top of the list.
        ui.matrixScroll = 0;

        // Each step down raises matrixScroll by one up to connections - 8, never below 0, so 10
        // connections stop at 2 and 32 stop at 24; paint runs between steps as on screen.
        for (int step = 0; step < c.stepsDown; ++step)
        {
            wheel (-1.0f, at (300), rowY (3));
            matrix.paint (ui, canvas);
        }
        EXPECT_EQ (ui.matrixScroll, c.expectedScroll);

        wheel (1.0f, at (300), rowY (3));
        // One step up lowers the scroll by one, stopping at 0.
        EXPECT_EQ (ui.matrixScroll, std::max (0, c.expectedScroll - 1));
    }
}

TEST_F (MatrixTest, ScrolledRowsActOnTheEntryTheyShow)
{
    // Ten connections in every third slot; amount 0 keeps a connection listed.
    std::vector<int> used;
    for (int i = 0; i < 10; ++i)
    {
        used.push_back (3 * i);
        setSlotWords (3 * i, { ModSource::macro1, pid::flt_cutoff, 0, i == 2 ? 0.0f : 0.2f });
    }
    // With scroll 2 the first visible row shows the third listed connection, slot 6; paint runs
    // before the click as it would on screen.
    ui.matrixScroll = 2;
    matrix.paint (ui, canvas);

    // Offset 585 removes, so only slot 6 is emptied while slots 3 and 9 next to it in the list
    // keep their source.
    click (at (585), rowY (0));
    EXPECT_EQ (slotWords (used[2]), emptySlot);
    EXPECT_EQ (slotWords (used[1]).source, ModSource::macro1);
    EXPECT_EQ (slotWords (used[3]).source, ModSource::macro1);
}

TEST_F (MatrixTest, AmountBarLengthFollowsTheAmount)
{
    struct Case
    {
        float amount;
        int length; // |amount| * 123, rounded
    };
    // For example, 0.6 × 123 = 73.8, which rounds to 74.
    const Case cases[] = { { 0.25f, 31 }, { -0.6f, 74 }, { 1.0f, 123 }, { -1.0f, 123 } };
    // The row's top is 14 below the widget, and 4 further down lies inside row 0's bar.
    const int barY = Y + 14 + 4;
    const int cx = X + 407;
    const uint32_t colour = sourceColour (ModSource::lfo1);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.amount);
        setSlotWords (0, { ModSource::lfo1, pid::flt_cutoff, 1, c.amount });
        matrix.paint (ui, canvas);

        // The centre line covers the bar's first column on the positive side.
        EXPECT_EQ (pixel (cx, barY), pal::TextDim);
        // A positive bar fills columns cx to cx + length - 1, with the centre line over cx, and
        // Well just past the end. A negative bar fills cx - 1 out to cx - length, with Well at cx
        // - length - 1.
        if (c.amount > 0.0f)
        {
            EXPECT_EQ (pixel (cx + 1, barY), colour);
            EXPECT_EQ (pixel (cx + c.length - 1, barY), colour);
            EXPECT_EQ (pixel (cx + c.length, barY), pal::Well);
        }
        else
        {
            EXPECT_EQ (pixel (cx - 1, barY), colour);
            EXPECT_EQ (pixel (cx - c.length, barY), colour);
            EXPECT_EQ (pixel (cx - c.length - 1, barY), pal::Well);
        }
    }
}

TEST_F (MatrixTest, FooterButtonsLightUnderThePointer)
{
    struct Case
    {
        const char* name;
        float px, py;
        uint32_t addFrame, clearFrame;
    };
    const Case cases[] = {
        { "over add", (float) (R - 34), (float) (B - 6), pal::Teal, pal::Outline },
        { "over clear", (float) (R - 98), (float) (B - 6), pal::Outline, pal::Red },
        { "over a row", at (300), rowY (2), pal::Outline, pal::Outline },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Only a hover, no press. The frames are sampled at the top-left pixel of Add, (R - 64, B
        // - 12), and of Clear, (R - 128, B - 12).
        ui::pointerMove (ui, overlays, pressAt (c.px, c.py));
        matrix.paint (ui, canvas);
        EXPECT_EQ (pixel (R - 64, B - 12), c.addFrame);
        EXPECT_EQ (pixel (R - 128, B - 12), c.clearFrame);
    }
}

//==============================================================================
class RackTest : public RoutedTest
{
protected:
    // The rack sits at (6, 307), 108 by 108, which fits 12 rows of 9 pixels.
    RackTest() : rack (addWidget<ui::FxRackW> (juce::Rectangle<int> { X, Y, 108, 108 })) {}

    static constexpr int X = 6, Y = 307;
    // LEDs are aimed 4.5 pixels in from the rack's left edge and names 40.5 pixels in.
    static constexpr float ledX = X + 4.5f;
    static constexpr float nameX = X + 40.5f;

    // Rows are 9 pixels apart, and 3.5 aims at a row's middle.
    static float rowY (int row) { return (float) (Y + 9 * row) + 3.5f; }

    fx::EffectOrder order() const { return processor.getFxOrder(); }

    // The order is a permutation when its sorted copy reads 0, 1, 2 and so on; o is taken by
    // value, so sorting leaves the processor's order alone.
    static bool isPermutation (fx::EffectOrder o)
    {
        std::sort (o.begin(), o.end());
        fx::EffectOrder identity {};
        std::iota (identity.begin(), identity.end(), 0);
        return o == identity;
    }

    // Under this order row r shows effect 11 - r, so row 0 holds effect 11.
    static constexpr fx::EffectOrder reversed { 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0 };

    ui::FxRackW& rack;
};

TEST_F (RackTest, LedSwitchesExactlyThatEffectInOneGesture)
{
    processor.setFxOrder (reversed);

    for (int row : { 0, 4, 11 })
    {
        // For example, row 4 shows effect reversed[4] = 7.
        const int effect = reversed[(size_t) row];
        for (bool wasOn : { false, true })
        {
            SCOPED_TRACE (testing::Message() << "row " << row << (wasOn ? ", on" : ", off"));
            // The other switches alternate, on for even effects and off for odd, so a change to
            // any of them shows up.
            for (int e = 0; e < 12; ++e)
                setPlain (onSwitches[e], e == effect ? (wasOn ? 1.0f : 0.0f) : (e % 2 == 0 ? 1.0f : 0.0f));
            // Selection starts on another effect, so the press must move it.
            ui.selectedEffect = (effect + 1) % 12;

            ui::pointerDown (ui, overlays, pressAt (ledX, rowY (row)));
            // An LED press starts no drag.
            dragTo (ledX, rowY (row), ledX, rowY (row == 0 ? 11 : 0));
            ui::pointerUp (ui, pressAt (ledX, rowY (row)));

            EXPECT_EQ (plain (onSwitches[effect]), wasOn ? 0.0f : 1.0f);
            for (int e = 0; e < 12; ++e)
            {
                if (e == effect)
                    continue;
                EXPECT_EQ (plain (onSwitches[e]), e % 2 == 0 ? 1.0f : 0.0f) << "effect " << e;
            }
            EXPECT_TRUE (oneGestureOn (onSwitches[effect]));
            EXPECT_EQ (ui.selectedEffect, effect);
            EXPECT_EQ (order(), reversed);
        }
    }
}

TEST_F (RackTest, NameClickSelectsWithoutSwitching)
{
    processor.setFxOrder (reversed);
    for (int row : { 0, 6, 11 })
    {
        // Switched off first, so a name click that toggled it would show.
        setPlain (onSwitches[reversed[(size_t) row]], 0.0f);
        click (nameX, rowY (row));
        EXPECT_EQ (ui.selectedEffect, reversed[(size_t) row]);
        EXPECT_EQ (plain (onSwitches[reversed[(size_t) row]]), 0.0f);
        EXPECT_TRUE (noGesture());
        EXPECT_EQ (rack.dragEffect, -1);
    }
}

TEST_F (RackTest, DraggingARowMovesItsEffectThroughTheChain)
{
    struct Case
    {
        const char* name;
        int fromRow;
        float toY;
        fx::EffectOrder expected;
    };
    // Cases start from defaultEffectOrder, which the expectations treat as 0 to 11, so row r holds
    // effect r. The dragged effect is taken out and inserted at the row under the pointer; y 439
    // and y 0 lie beyond the rack and give the last and first place.
    const Case cases[] = {
        { "first to last", 0, rowY (11), { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0 } },
        { "last to first", 11, rowY (0), { 11, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 } },
        { "onto itself", 3, rowY (3), { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 } },
        { "down three rows", 2, rowY (5), { 0, 1, 3, 4, 5, 2, 6, 7, 8, 9, 10, 11 } },
        { "up six rows", 7, rowY (1), { 0, 7, 1, 2, 3, 4, 5, 6, 8, 9, 10, 11 } },
        { "far below the rack", 4, 439.0f, { 0, 1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 4 } },
        { "far above the rack", 9, 0.0f, { 9, 0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        processor.setFxOrder (fx::defaultEffectOrder);
        const float downY = rowY (c.fromRow);

        ui::pointerDown (ui, overlays, pressAt (nameX, downY));
        // dragEffect holds the pressed row's effect, which under the starting order equals the row
        // number.
        EXPECT_EQ (rack.dragEffect, c.fromRow);
        // Half way first: every step reaches the processor and keeps the order a permutation.
        dragTo (nameX, downY, nameX, (downY + c.toY) / 2.0f);
        EXPECT_TRUE (isPermutation (order()));
        dragTo (nameX, downY, nameX, c.toY);
        EXPECT_EQ (order(), c.expected);
        ui::pointerUp (ui, pressAt (nameX, c.toY));

        EXPECT_EQ (rack.dragEffect, -1);
        // Selection ends on the dragged effect.
        EXPECT_EQ (ui.selectedEffect, c.fromRow);
        EXPECT_TRUE (noGesture());
    }
}

TEST_F (RackTest, DraggingBackRestoresTheOrder)
{
    processor.setFxOrder (reversed);
    ui::pointerDown (ui, overlays, pressAt (nameX, rowY (1)));
    // Returning to the start row while still pressed puts the effect back, so after release the
    // order is as before.
    dragTo (nameX, rowY (1), nameX, rowY (10));
    dragTo (nameX, rowY (1), nameX, rowY (1));
    ui::pointerUp (ui, pressAt (nameX, rowY (1)));
    EXPECT_EQ (order(), reversed);
}

TEST_F (RackTest, PaintShowsSelectionAndSwitches)
{
    processor.setFxOrder (reversed);
    for (int e = 0; e < 12; ++e)
        setPlain (onSwitches[e], e == reversed[2] ? 1.0f : 0.0f);
    ui.selectedEffect = reversed[0];
    rack.paint (ui, canvas);

    const int ledY = Y + 2;
    // Only row 2's effect is on, so its LED is Teal while row 3's off LED has another colour.
    EXPECT_EQ (pixel (X + 3, ledY + 9 * 2), pal::Teal);
    EXPECT_EQ (pixel (X + 3, ledY + 9 * 3), 0xFF2A2050u);
    // The selected row is outlined; the others are plain bands.
    EXPECT_EQ (pixel (X, Y), pal::Select);
    EXPECT_EQ (pixel (X + 1, Y + 1), 0xFF1C3A44u);
    EXPECT_EQ (pixel (X, Y + 9), pal::Panel);
    EXPECT_EQ (pixel (X, Y + 18), 0xFF0E0820u);
}
} // namespace
