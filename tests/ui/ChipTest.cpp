/*
 * Tests the modulation-source chip. Each case builds a chip with addWidget at a fixed area and
 * drives it with press, drag and release. It then reads back the chip's armed flag and the fields
 * on ui that the chip writes: dragSource, lastModSource, selectedLfo and currentTab. A drag only
 * starts a source drag after a press, and at most once per press. Painting is checked by sampling
 * single canvas pixels against brightness-scaled forms of the source colour.
 */
#include "ControlsTestSupport.h"

#include "params/ModSource.h"
#include "ui/ChipW.h"
#include "ui/Palette.h"
#include "ui/SourceNames.h"

#include <gtest/gtest.h>

#include <string>

using namespace controlstest;

namespace
{
const juce::Rectangle<int> chipArea { 343, 77, 24, 11 };
// The press point lies inside chipArea: 350 is 7 right of its left edge 343, and 82 is 5 below its
// top 77.
constexpr float downX = 350.0f, downY = 82.0f;

class ChipTest : public ControlsTest
{
protected:
    // An empty label is passed through as is; NamesComeFromTheSource shows that the chip then
    // falls back to the source's short name.
    ui::ChipW& chip (int32_t source, juce::String label = {})
    {
        return addWidget<ui::ChipW> (source, chipArea, std::move (label));
    }
};
} // namespace

TEST_F (ChipTest, StartsASourceDragOnlyBeyondThreePixels)
{
    struct Case
    {
        float dx, dy;
        bool starts;
    };
    // The threshold is on distance, not per axis: (-2, 2) has length about 2.83 and stays below
    // it, while (-2.2, 2.2) has length about 3.11 and starts, even though neither axis reaches 3.
    const Case cases[] = {
        { 3.0f, 0.0f, false }, { 3.01f, 0.0f, true }, { 0.0f, -3.0f, false }, { 0.0f, -3.01f, true },
        { -2.0f, 2.0f, false }, { -2.2f, 2.2f, true }, { 40.0f, 25.0f, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.dx) + ", " + std::to_string (c.dy));
        // Reset between cases so the previous case's widget and drag source cannot satisfy this
        // case's expectations.
        ui.widgets.clear();
        ui.dragSource = 0;
        auto& lfo = chip (ModSource::lfo1 + 2);

        lfo.press (ui, pressAt (downX, downY));
        lfo.drag (ui, movedBy (downX, downY, c.dx, c.dy));
        EXPECT_EQ (ui.dragSource, c.starts ? ModSource::lfo1 + 2 : 0);
        // A press arms the chip and starting the drag disarms it, so armed is the inverse of
        // whether the drag started.
        EXPECT_EQ (lfo.armed, ! c.starts);
        lfo.release (ui, movedBy (downX, downY, c.dx, c.dy));
        // Release disarms whether or not a drag started.
        EXPECT_FALSE (lfo.armed);
    }
}

TEST_F (ChipTest, OnlyAPressArmsTheDrag)
{
    auto& velocity = chip (ModSource::velocity);

    // No press yet, so the chip is unarmed and the drag is ignored.
    velocity.drag (ui, movedBy (downX, downY, 10.0f, 0.0f));
    EXPECT_EQ (ui.dragSource, 0);

    velocity.press (ui, pressAt (downX, downY));
    // The release disarms, so the drag after it is ignored too.
    velocity.release (ui, pressAt (downX, downY));
    velocity.drag (ui, movedBy (downX, downY, 10.0f, 0.0f));
    EXPECT_EQ (ui.dragSource, 0);

    // The first drag beyond the threshold disarms: the drag starts once per press.
    velocity.press (ui, pressAt (downX, downY));
    velocity.drag (ui, movedBy (downX, downY, 10.0f, 0.0f));
    ASSERT_EQ (ui.dragSource, ModSource::velocity);
    // Cleared so the next expectation shows only whether a second drag would set it again.
    ui.dragSource = 0;
    velocity.drag (ui, movedBy (downX, downY, 20.0f, 0.0f));
    EXPECT_EQ (ui.dragSource, 0);
}

TEST_F (ChipTest, PressMakesItsSourceCurrentAndShowsItsLfo)
{
    struct Case
    {
        int32_t source;
        int expectedLfo;
    };
    // LFO sources select their offset from lfo1 (lfo1 + 3 gives 3); all other sources leave
    // selectedLfo at 2, and no source changes the tab.
    const Case cases[] = {
        { ModSource::lfo1, 0 },      { ModSource::lfo1 + 3, 3 }, { ModSource::env1, 2 },
        { ModSource::macro1, 2 },    { ModSource::random, 2 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.source);
        ui.selectedLfo = 2;
        ui.currentTab = 4;
        auto& sourceChip = chip (c.source);
        sourceChip.press (ui, pressAt (downX, downY));
        EXPECT_EQ (ui.lastModSource, c.source);
        EXPECT_EQ (ui.selectedLfo, c.expectedLfo);
        EXPECT_EQ (ui.currentTab, 4);
        EXPECT_TRUE (sourceChip.armed);
    }
    // Pressing a chip must not open any parameter gesture.
    EXPECT_TRUE (noGesture());
}

TEST_F (ChipTest, NamesComeFromTheSource)
{
    const auto& named = chip (ModSource::env1 + 1);
    EXPECT_EQ (named.label, ui::sourceShortName (ModSource::env1 + 1));
    EXPECT_EQ (named.helpTitle, ui::sourceLongName (ModSource::env1 + 1));
    EXPECT_TRUE (named.helpText.startsWith ("Modulation source. Drag it onto any knob"));

    const auto& labelled = chip (ModSource::macro1, "M1");
    EXPECT_EQ (labelled.label, "M1");
    EXPECT_EQ (labelled.helpTitle, ui::sourceLongName (ModSource::macro1));
}

// Unselected, the left edge is at 0.45 brightness and the fill row at y + 9 is Panel. Being the
// last source lifts the edge to full colour, dragging fills that row at 0.6, and hovering raises
// the inner corner to full brightness.
TEST_F (ChipTest, PaintShowsActiveAndDraggedStates)
{
    const juce::Colour c (sourceColour (ModSource::note));
    auto& note = chip (ModSource::note);
    const int x = chipArea.getX(), y = chipArea.getY();

    note.paint (ui, canvas);
    EXPECT_EQ (pixel (x, y + 5), c.withMultipliedBrightness (0.45f).getARGB());
    EXPECT_EQ (pixel (x + 1, y + 1), c.withMultipliedBrightness (0.6f).getARGB());
    EXPECT_EQ (pixel (x + 1, y + 9), pal::Panel);

    ui.lastModSource = ModSource::note;
    note.paint (ui, canvas);
    EXPECT_EQ (pixel (x, y + 5), c.getARGB());

    ui.dragSource = ModSource::note;
    note.paint (ui, canvas);
    EXPECT_EQ (pixel (x + 1, y + 9), c.withMultipliedBrightness (0.6f).getARGB());

    ui.hover = &note;
    note.paint (ui, canvas);
    EXPECT_EQ (pixel (x + 1, y + 1), c.withMultipliedBrightness (1.0f).getARGB());
}
