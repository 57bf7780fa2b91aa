/*
 * Tests for the UI's pointer routing and frame painting. They cover which widget a point hits and
 * how a press captures a widget for the following drag and release. They also cover how hover and
 * help follow the pointer, how an open menu or preset browser takes pointer input ahead of the
 * widgets, and what dropping a dragged modulation source does to the slots. The rest check the
 * order in which paintFrame draws widgets, the stage callback, the logo, the drag tag and the
 * browser. Each test drives the ui free functions with a fixture's Ui, then reads back recorder
 * logs, Ui fields, slot words or canvas pixels. Widgets are added in order, and that order sets
 * both hit priority and paint order.
 */
#include "UiTestSupport.h"

#include "params/ModSource.h"
#include "params/ParamIds.h"
#include "ui/FramePainter.h"
#include "ui/Palette.h"
#include "ui/Routing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace uitest;
using Log = std::vector<std::string>;

namespace
{
constexpr uint32_t red = 0xFFFF0000;
constexpr uint32_t blue = 0xFF0000FF;

// Two overlapping widgets: "under" was created first, "over" later.
class OverlappingWidgets : public UiTest
{
protected:
    // Rectangles are x, y, width, height, as the hit cases show: under spans 100..139 by 100..119
    // and over spans 120..159 by 110..129, so they share 120..139 by 110..119.
    RecordingWidget& under = addRecorder ("under", { 100, 100, 40, 20 }, red);
    // Declared after under, so member initialisation adds it second; the overlap tests rely on
    // that later position.
    RecordingWidget& over = addRecorder ("over", { 120, 110, 40, 20 }, blue);

    // Only press and move take overlays, passed here as empty; the routing calls for drag and
    // release are given just the pointer.
    void press (float x, float y) { ui::pointerDown (ui, {}, pointerAt (x, y)); }
    void drag (float x, float y) { ui::pointerDrag (ui, pointerAt (x, y)); }
    void release (float x, float y) { ui::pointerUp (ui, pointerAt (x, y)); }
    void move (float x, float y) { ui::pointerMove (ui, {}, pointerAt (x, y)); }
};
} // namespace

// Hit testing --------------------------------------------------------------------------------------

TEST_F (OverlappingWidgets, TheLaterWidgetIsHitWhereTheyOverlap)
{
    // (125, 115) lies in both rectangles and resolves to over, (105, 105) lies only in under,
    // (150, 125) only in over, and (50, 50) in neither, giving nullptr.
    EXPECT_EQ (ui::widgetAt (ui, 125.0f, 115.0f), &over);
    EXPECT_EQ (ui::widgetAt (ui, 105.0f, 105.0f), &under);
    EXPECT_EQ (ui::widgetAt (ui, 150.0f, 125.0f), &over);
    EXPECT_EQ (ui::widgetAt (ui, 50.0f, 50.0f), nullptr);

    // The press and release reach only the hit widget, so the log holds two entries, both for
    // over.
    press (125.0f, 115.0f);
    release (125.0f, 115.0f);
    EXPECT_EQ (takeLog(), (Log { "over:press", "over:release" }));
}

TEST_F (OverlappingWidgets, TheLaterWidgetPaintsOnTop)
{
    // Painting in creation order lets over's blue overwrite under's red in the shared area, and
    // the log shows under painted first.
    PixelCanvas canvas;
    ui::paintFrame (ui, canvas, {});

    EXPECT_EQ (pixelAt (canvas, 125, 115), blue);
    EXPECT_EQ (pixelAt (canvas, 105, 105), red);
    EXPECT_EQ (takeLog(), (Log { "under:paint", "over:paint" }));
}

TEST_F (UiTest, APointIsRoundedDownAndTheRightAndBottomEdgesAreOutside)
{
    // Covers x 10..39 and y 20..34. A point is rounded down before testing, so 39.99 still hits
    // while x = 40 and the row y = 35 fall outside.
    auto& widget = addRecorder ("widget", { 10, 20, 30, 15 });
    struct Case
    {
        float x, y;
        bool hits;
    };
    // For example, (39.5, 34.5) rounds to (39, 34), the last pixel inside, and (25, 19.5) rounds
    // to row 19, one above the top.
    const Case cases[] = {
        { 10.0f, 20.0f, true },   { 39.5f, 34.5f, true },  { 39.99f, 25.0f, true }, { 40.0f, 25.0f, false },
        { 25.0f, 35.0f, false },  { 9.99f, 25.0f, false }, { 25.0f, 19.5f, false }, { -0.5f, 25.0f, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (ui::widgetAt (ui, c.x, c.y) == &widget, c.hits) << "at " << c.x << ", " << c.y;
}

TEST_F (UiTest, OnlyLiveWidgetsAreHit)
{
    // everyTab has no tab set and is hit on the starting tab; onTabTwo becomes live only once
    // currentTab is 2, where its later position wins over everyTab.
    auto& everyTab = addRecorder ("everyTab", { 0, 0, 100, 100 });
    auto& onTabTwo = addRecorder ("onTabTwo", { 0, 0, 100, 100 });
    onTabTwo.tab = 2;
    auto& shownWhenSpectrum = addRecorder ("shownWhenSpectrum", { 50, 50, 100, 100 });
    // visibleWhen is evaluated against the Ui at hit-test time, so setting scopeSpectrum later
    // makes this widget live without re-adding it.
    shownWhenSpectrum.visibleWhen = [] (const ui::Ui& state) { return state.scopeSpectrum; };

    EXPECT_EQ (ui::widgetAt (ui, 10.0f, 10.0f), &everyTab);
    // (60, 60) also falls inside shownWhenSpectrum, but that widget is hidden while scopeSpectrum
    // is false, so the earlier everyTab is hit.
    EXPECT_EQ (ui::widgetAt (ui, 60.0f, 60.0f), &everyTab);

    ui.currentTab = 2;
    EXPECT_EQ (ui::widgetAt (ui, 10.0f, 10.0f), &onTabTwo);

    ui.scopeSpectrum = true;
    EXPECT_EQ (ui::widgetAt (ui, 60.0f, 60.0f), &shownWhenSpectrum);
}

// Capture ------------------------------------------------------------------------------------------

TEST_F (OverlappingWidgets, ThePressedWidgetGetsDragAndReleaseWherever)
{
    // The press captures under. Both drags go to it, even at (600, 400) far outside every widget,
    // and the release clears the capture.
    press (105.0f, 105.0f);
    EXPECT_EQ (ui.captured, &under);
    drag (150.0f, 125.0f);
    drag (600.0f, 400.0f);
    release (150.0f, 125.0f);

    EXPECT_EQ (takeLog(), (Log { "under:press", "under:drag", "under:drag", "under:release" }));
    EXPECT_EQ (ui.captured, nullptr);
}

TEST_F (OverlappingWidgets, AWidgetHiddenDuringItsDragKeepsTheCapture)
{
    bool shown = true;
    // The lambda holds a reference to shown, so flipping it mid-drag hides over from hit testing
    // while it stays captured and keeps getting events.
    over.visibleWhen = [&shown] (const ui::Ui&) { return shown; };

    press (125.0f, 115.0f);
    shown = false;
    drag (126.0f, 116.0f);
    release (126.0f, 116.0f);

    EXPECT_EQ (takeLog(), (Log { "over:press", "over:drag", "over:release" }));
}

TEST_F (OverlappingWidgets, APressOnEmptySpaceCapturesNothing)
{
    // A press on empty space leaves captured null, so the later drag and release over a widget
    // reach nobody.
    press (10.0f, 10.0f);
    drag (125.0f, 115.0f);
    release (125.0f, 115.0f);

    EXPECT_TRUE (takeLog().empty());
    EXPECT_EQ (ui.captured, nullptr);
}

TEST_F (OverlappingWidgets, AnOrdinaryDragKeepsTheHoverUntilRelease)
{
    // The move sets hover before the press. During the drag, hover stays on the captured widget
    // even though the pointer is over over. Only the release re-reads the widget under the
    // pointer.
    move (105.0f, 105.0f);
    press (105.0f, 105.0f);
    drag (150.0f, 125.0f);
    EXPECT_EQ (ui.hover, &under);
    EXPECT_EQ (ui.helpTitle, "under title");

    release (150.0f, 125.0f);
    EXPECT_EQ (ui.hover, &over);
}

TEST_F (OverlappingWidgets, ADoubleClickGoesToTheWidgetUnderThePointer)
{
    // Double clicks are routed by hit testing rather than capture; the one at (10, 10) hits
    // nothing and is dropped.
    ui::pointerDoubleClick (ui, pointerAt (150.0f, 125.0f));
    ui::pointerDoubleClick (ui, pointerAt (10.0f, 10.0f));
    EXPECT_EQ (takeLog(), (Log { "over:doubleClick" }));
}

TEST_F (OverlappingWidgets, TheWheelStepsTheWidgetUnderThePointerOnlyWhenItMovesVertically)
{
    struct Case
    {
        float deltaY;
        Log expected;
    };
    // Only the sign of deltaY counts: any positive value steps up, any negative value steps down,
    // and zero sends nothing.
    const Case cases[] = {
        { 0.25f, { "over:wheel up" } },
        { -0.01f, { "over:wheel down" } },
        { 3.0f, { "over:wheel up" } },
        { 0.0f, {} },
    };
    for (const auto& c : cases)
    {
        ui::pointerWheel (ui, {}, pointerAt (150.0f, 125.0f), c.deltaY);
        EXPECT_EQ (takeLog(), c.expected) << "delta " << c.deltaY;
    }

    // A wheel step over empty space reaches no widget.
    ui::pointerWheel (ui, {}, pointerAt (10.0f, 10.0f), 1.0f);
    EXPECT_TRUE (takeLog().empty());
}

// Hover and help -----------------------------------------------------------------------------------

TEST_F (OverlappingWidgets, MovingThePointerFillsTheHelpFromTheHoveredWidget)
{
    // helpValue is preset so the test shows that a move clears it instead of leaving it.
    ui.helpValue = "stale";
    move (150.0f, 125.0f);
    EXPECT_EQ (ui.hover, &over);
    EXPECT_EQ (ui.helpTitle, "over title");
    EXPECT_EQ (ui.helpValue, "");
    EXPECT_EQ (ui.helpText, "over text");
    EXPECT_EQ (ui.pointerX, 150.0f);
    EXPECT_EQ (ui.pointerY, 125.0f);

    // Moving onto empty space sets hover to null and empties the help fields.
    move (10.0f, 10.0f);
    EXPECT_EQ (ui.hover, nullptr);
    EXPECT_EQ (ui.helpTitle, "");
    EXPECT_EQ (ui.helpText, "");
}

TEST_F (OverlappingWidgets, TheHelpStaysEmptyWhileAMenuIsOpen)
{
    move (105.0f, 105.0f);
    // Opening the menu alone does not clear the help; the following refreshHelp does, because
    // menu.open is true.
    ui.openMenu ({ 400, 50, 20, 10 }, { { "One" } }, -1, {}, 18);

    ui::refreshHelp (ui);
    EXPECT_EQ (ui.helpTitle, "");
    EXPECT_EQ (ui.helpText, "");

    // Clearing the flag directly and refreshing brings back the help of the widget still recorded
    // as hovered.
    ui.menu.open = false;
    ui::refreshHelp (ui);
    EXPECT_EQ (ui.helpTitle, "under title");
}

TEST_F (OverlappingWidgets, LeavingTheWindowClearsTheHoverUnlessAWidgetIsCaptured)
{
    move (105.0f, 105.0f);
    // hoverStone is set by hand so the test can see whether pointerExit resets it.
    ui.hoverStone = 4;
    press (105.0f, 105.0f);
    // While under is captured, leaving the window keeps both hover and hoverStone.
    ui::pointerExit (ui, pointerAt (-5.0f, 105.0f));
    EXPECT_EQ (ui.hover, &under);
    EXPECT_EQ (ui.hoverStone, 4);

    release (105.0f, 105.0f);
    // With no capture, the exit resets hover to null and hoverStone to -1, and empties the help.
    ui::pointerExit (ui, pointerAt (-5.0f, 105.0f));
    EXPECT_EQ (ui.hover, nullptr);
    EXPECT_EQ (ui.hoverStone, -1);
    EXPECT_EQ (ui.helpTitle, "");
}

TEST_F (OverlappingWidgets, TheHoveredStoneIsAskedOnlyOverTheStonesWidget)
{
    ui::RoutingOverlays overlays;
    // The stub returns x / 10 for over and -1 for any other widget, so (150, 125) gives stone 15.
    overlays.stoneAt = [this] (const ui::Widget& hovered, float x, float) { return &hovered == &over ? (int) x / 10 : -1; };

    ui::pointerMove (ui, overlays, pointerAt (150.0f, 125.0f));
    EXPECT_EQ (ui.hoverStone, 15);
    // Over under the stub gives -1. The later move from stone 15 to empty space checks that
    // hoverStone also goes back to -1 when no widget is hovered.
    ui::pointerMove (ui, overlays, pointerAt (105.0f, 105.0f));
    EXPECT_EQ (ui.hoverStone, -1);
    ui::pointerMove (ui, overlays, pointerAt (150.0f, 125.0f));
    ui::pointerMove (ui, overlays, pointerAt (10.0f, 10.0f));
    EXPECT_EQ (ui.hoverStone, -1);
}

// Menu and browser modes ----------------------------------------------------------------------------

TEST_F (OverlappingWidgets, WhileTheMenuIsOpenWidgetsGetNoPointerEvents)
{
    // under is pressed and captured before the menu opens.
    move (105.0f, 105.0f);
    press (105.0f, 105.0f);
    // As a knob's context menu opens from its press.
    ui.openMenu ({ 400, 50, 20, 10 }, { { "One" }, { "Two" } }, -1, {}, 18);

    // While the menu is open a move leaves hover unchanged and only updates menu.hoverIndex: -1
    // away from the items, and 1 at (menu.x + 5, menu.y + 15).
    move (150.0f, 125.0f);
    EXPECT_EQ (ui.hover, &under);
    EXPECT_EQ (ui.menu.hoverIndex, -1);
    move ((float) ui.menu.x + 5.0f, (float) ui.menu.y + 15.0f);
    EXPECT_EQ (ui.menu.hoverIndex, 1);

    // The drag, double click and wheel step are all swallowed while the menu is open, so none of
    // them shows in the log.
    drag (150.0f, 125.0f);
    ui::pointerDoubleClick (ui, pointerAt (150.0f, 125.0f));
    ui::pointerWheel (ui, {}, pointerAt (150.0f, 125.0f), 1.0f);
    // The button going up still ends the press of the captured widget.
    release (150.0f, 125.0f);
    EXPECT_TRUE (ui.menu.open);

    // A press outside the menu closes it and reaches no widget.
    press (150.0f, 125.0f);
    EXPECT_FALSE (ui.menu.open);
    EXPECT_EQ (ui.captured, nullptr);
    // Only the press before the menu opened and the release reach under.
    EXPECT_EQ (takeLog(), (Log { "under:press", "under:release" }));
}

TEST_F (OverlappingWidgets, WhileTheBrowserIsOpenItTakesPressesAndWheelSteps)
{
    Log browserLog;
    // The browser is a standalone recorder with its own log, reached only through overlays, so its
    // events never show in takeLog.
    RecordingWidget browser ("browser", browserLog, { 30, 24, 640, 392 }, 0xFF101010);
    ui::RoutingOverlays overlays;
    overlays.browser = &browser;
    // presetAt truncates and adds, so the move to (150, 125) yields preset 275.
    overlays.presetAt = [] (ui::Ui&, float x, float y) { return (int) x + (int) y; };
    move (105.0f, 105.0f);
    ui.browser.open = true;

    // With the browser open a move updates hoveredPreset but leaves hover on under from the
    // earlier move.
    ui::pointerMove (ui, overlays, pointerAt (150.0f, 125.0f));
    EXPECT_EQ (ui.browser.hoveredPreset, 275);
    EXPECT_EQ (ui.hover, &under);

    // The press goes to the browser, while the drag and double click, which take no overlays,
    // reach nothing. The wheel steps the browser down for -2 and does nothing for 0.
    ui::pointerDown (ui, overlays, pointerAt (150.0f, 125.0f));
    drag (151.0f, 125.0f);
    ui::pointerDoubleClick (ui, pointerAt (150.0f, 125.0f));
    ui::pointerWheel (ui, overlays, pointerAt (150.0f, 125.0f), -2.0f);
    ui::pointerWheel (ui, overlays, pointerAt (150.0f, 125.0f), 0.0f);

    EXPECT_EQ (browserLog, (Log { "browser:press", "browser:wheel down" }));
    EXPECT_TRUE (takeLog().empty());
}

TEST_F (OverlappingWidgets, AMenuOverTheBrowserTakesThePressFirst)
{
    Log browserLog;
    RecordingWidget browser ("browser", browserLog, { 30, 24, 640, 392 }, 0xFF101010);
    ui::RoutingOverlays overlays;
    overlays.browser = &browser;
    ui.browser.open = true;
    int chosen = -1;
    // The menu opens while the browser is open, with a callback that records the chosen index.
    ui.openMenu ({ 300, 200, 1, 1 }, { { "Delete" }, { "Cancel" } }, -1, [&chosen] (int index) { chosen = index; }, 18);

    // A press 5 pixels into the menu picks item 0, runs the callback and closes the menu without
    // reaching the browser, so the menu is checked before the browser.
    ui::pointerDown (ui, overlays, pointerAt ((float) ui.menu.x + 5.0f, (float) ui.menu.y + 5.0f));

    EXPECT_EQ (chosen, 0);
    EXPECT_FALSE (ui.menu.open);
    EXPECT_TRUE (browserLog.empty());
}

// Dropping a dragged source --------------------------------------------------------------------------

namespace
{
class SourceDrop : public UiTest
{
protected:
    // knob gets a target in the tests that need one; plain never does, so it stands for a widget
    // that is not a destination.
    RecordingWidget& knob = addRecorder ("knob", { 200, 200, 30, 30 });
    RecordingWidget& plain = addRecorder ("plain", { 300, 200, 30, 30 });

    // Presses a chip of the source, drags it over (x, y) and lets go there.
    void dragSourceTo (int32_t source, float x, float y)
    {
        // Each call adds a new chip at (10, 400, 20, 10) so the press at (15, 405) captures it.
        // When called in a loop, the newest chip is the one hit.
        addWidget<SourceDragWidget> (log, juce::Rectangle<int> { 10, 400, 20, 10 }, source);
        ui::pointerDown (ui, {}, pointerAt (15.0f, 405.0f));
        ui::pointerDrag (ui, pointerAt (x, y));
        // hover is sampled between the drag and the release because the release may change it.
        hoverDuringDrag = ui.hover;
        ui::pointerUp (ui, pointerAt (x, y));
    }

    // Holds the hover seen mid-drag by the most recent dragSourceTo call.
    const ui::Widget* hoverDuringDrag = nullptr;
};
} // namespace

TEST_F (SourceDrop, OnADestinationConnectsTheSource)
{
    knob.target = pid::flt_cutoff;
    // lfo2 is the ModSource value right after lfo1.
    const int32_t lfo2 = ModSource::lfo1 + 1;
    dragSourceTo (lfo2, 210.0f, 210.0f);

    EXPECT_EQ (hoverDuringDrag, &knob);
    // The drop fills slot 0, the first free slot, with the source, the knob's target, 1 and an
    // amount of 0.5. dragSource is cleared and lastModSource keeps the dropped source.
    EXPECT_EQ (slotWords (0), (SlotWords { lfo2, pid::flt_cutoff, 1, 0.5f }));
    EXPECT_EQ (ui.lastModSource, lfo2);
    EXPECT_EQ (ui.dragSource, 0);
    EXPECT_EQ (ui.hover, &knob);
    EXPECT_EQ (takeLog(), (Log { "chip:press", "chip:drag", "chip:release" }));
}

TEST_F (SourceDrop, OnAnythingButADestinationOnlyEndsTheDrag)
{
    knob.target = pid::voice_mode; // a row no source can modulate
    const auto before = allSlots();

    struct Case
    {
        const char* where;
        float x, y;
    };
    // Each case drags velocity to a different spot; none may change any slot, dragSource or
    // lastModSource.
    const Case cases[] = { { "a widget without a target", 310.0f, 210.0f },
                           { "a target row without modulation", 210.0f, 210.0f },
                           { "empty space", 600.0f, 50.0f } };
    for (const auto& c : cases)
    {
        dragSourceTo (ModSource::velocity, c.x, c.y);
        EXPECT_EQ (allSlots(), before) << c.where;
        EXPECT_EQ (ui.dragSource, 0) << c.where;
        EXPECT_EQ (ui.lastModSource, 0) << c.where;
    }
}

TEST_F (SourceDrop, WithEverySlotInUseNothingChanges)
{
    // Every slot gets env1 on a distinct target, and the knob gets the next target, so the drop
    // would need a new slot and finds none. modTargetList must hold more than numSlots entries for
    // this indexing.
    const auto& targets = modTargetList();
    for (int i = 0; i < ExtraState::numSlots; ++i)
        setSlot (i, { ModSource::env1, targets[(size_t) i], 0, 0.25f });
    knob.target = targets[(size_t) ExtraState::numSlots];
    const auto before = allSlots();

    dragSourceTo (ModSource::random, 210.0f, 210.0f);

    EXPECT_EQ (allSlots(), before);
    EXPECT_EQ (ui.dragSource, 0);
}

TEST_F (SourceDrop, OnAConnectionThatExistsRevivesOnlyAZeroAmount)
{
    knob.target = pid::flt_cutoff;
    const int32_t lfo1 = ModSource::lfo1;
    struct Case
    {
        float amountBefore, amountAfter;
    };
    // An lfo1 connection in slot 5 keeps its amount of 0.3 but is set to 0.5 when its amount is 0.
    // Either way slot 0 stays empty, so no second connection is added.
    for (const Case c : { Case { 0.3f, 0.3f }, Case { 0.0f, 0.5f } })
    {
        setSlot (5, { lfo1, pid::flt_cutoff, 1, c.amountBefore });
        dragSourceTo (lfo1, 210.0f, 210.0f);
        EXPECT_EQ (slotWords (5), (SlotWords { lfo1, pid::flt_cutoff, 1, c.amountAfter })) << c.amountBefore;
        EXPECT_EQ (slotWords (0), (SlotWords { 0, -1, 1, 0.0f })) << c.amountBefore;
    }
}

TEST_F (SourceDrop, DuringTheDragTheHoverFollowsThePointer)
{
    // The chip is added directly so the test can check that it stays captured through the whole
    // drag.
    auto& chip = addWidget<SourceDragWidget> (log, juce::Rectangle<int> { 10, 400, 20, 10 }, ModSource::modWheel);
    ui::pointerMove (ui, {}, pointerAt (15.0f, 405.0f));
    ui::pointerDown (ui, {}, pointerAt (15.0f, 405.0f));
    // Unlike an ordinary drag, a source drag moves hover to the widget under the pointer at each
    // step, and to null over empty space.
    ui::pointerDrag (ui, pointerAt (210.0f, 210.0f));
    EXPECT_EQ (ui.hover, &knob);
    ui::pointerDrag (ui, pointerAt (310.0f, 210.0f));
    EXPECT_EQ (ui.hover, &plain);
    ui::pointerDrag (ui, pointerAt (600.0f, 50.0f));
    EXPECT_EQ (ui.hover, nullptr);
    EXPECT_EQ (ui.captured, &chip);
}

// Connections in use ---------------------------------------------------------------------------------

TEST_F (UiTest, ActiveModsListTheSlotsThatActInSlotOrder)
{
    // Slots 6, 8 and 10 each lack one thing an active connection needs: a nonzero amount, a source
    // or a destination.
    setSlot (2, { ModSource::env1, pid::flt_cutoff, 0, 0.5f });
    setSlot (4, { ModSource::lfo1, pid::flt_cutoff, 7, -0.25f });
    setSlot (6, { ModSource::velocity, pid::master_vol, 1, 0.0f }); // switched off
    setSlot (8, { ModSource::none, pid::master_vol, 1, 0.5f });     // no source
    setSlot (10, { ModSource::note, -1, 1, 0.5f });                  // no destination
    setSlot (31, { ModSource::random, pid::master_vol, 1, 1.0f });

    // rebuildActiveMods keeps the slots that have a source, a destination and a nonzero amount, in
    // ascending slot order. The last entry field is 0 when the third slot word is 0 and 1
    // otherwise, so slot 4's 7 becomes 1.
    ui::rebuildActiveMods (ui);

    ASSERT_EQ (ui.activeMods.size(), 3u);
    const ui::ModEntry expected[] = { { 2, ModSource::env1, pid::flt_cutoff, 0.5f, 0 },
                                      { 4, ModSource::lfo1, pid::flt_cutoff, -0.25f, 1 },
                                      { 31, ModSource::random, pid::master_vol, 1.0f, 1 } };
    for (size_t i = 0; i < 3; ++i)
    {
        const auto& entry = ui.activeMods[i];
        EXPECT_EQ (entry.slot, expected[i].slot);
        EXPECT_EQ (entry.source, expected[i].source);
        EXPECT_EQ (entry.dest, expected[i].dest);
        EXPECT_EQ (entry.amount, expected[i].amount);
        EXPECT_EQ (entry.bipolar, expected[i].bipolar);
    }

    // Clearing slot 2 and rebuilding drops it, leaving two entries.
    setSlot (2, { ModSource::none, -1, 1, 0.0f });
    ui::rebuildActiveMods (ui);
    EXPECT_EQ (ui.activeMods.size(), 2u);
}

// The frame -----------------------------------------------------------------------------------------

namespace
{
class FrameTest : public UiTest
{
protected:
    static constexpr uint32_t logoShadow = 0xFF3A2410;
    PixelCanvas canvas;
};
} // namespace

TEST_F (FrameTest, LiveWidgetsPaintInOrderWithTheStageRightAfterTheFirst)
{
    // hidden and otherTab are skipped by the painter. Among the live widgets, the stage callback
    // runs right after the first one painted, background.
    auto& hidden = addRecorder ("hidden", { 0, 0, 10, 10 });
    hidden.visibleWhen = [] (const ui::Ui&) { return false; };
    addRecorder ("background", { 0, 0, 700, 440 });
    auto& otherTab = addRecorder ("otherTab", { 0, 0, 10, 10 });
    otherTab.tab = 3;
    addRecorder ("knob", { 100, 100, 10, 10 });
    addRecorder ("keyboard", { 0, 420, 700, 20 });

    // The stage callback logs into the same list so its place among the widget paints can be
    // checked.
    ui::paintFrame (ui, canvas, [this] { log.push_back ("stage"); });

    EXPECT_EQ (takeLog(), (Log { "background:paint", "stage", "knob:paint", "keyboard:paint" }));
}

TEST_F (FrameTest, TheActiveModsAreRebuiltBeforeTheWidgetsPaint)
{
    setSlot (3, { ModSource::aftertouch, pid::flt_cutoff, 0, 0.75f });
    // A stale entry for slot 9 is pushed by hand; paintFrame must rebuild the list from the slots,
    // leaving only slot 3.
    ui.activeMods.push_back ({ 9, ModSource::env1, pid::master_vol, 0.5f, 0 });

    ui::paintFrame (ui, canvas, {});

    ASSERT_EQ (ui.activeMods.size(), 1u);
    EXPECT_EQ (ui.activeMods[0].slot, 3);
}

TEST_F (FrameTest, TheLogoIsDrawnOverTheWidgets)
{
    // A red background makes every pixel the logo leaves uncovered read red.
    addRecorder ("background", { 0, 0, 700, 440 }, red);
    ui::paintFrame (ui, canvas, {});

    struct Case
    {
        int x, y;
        uint32_t colour;
    };
    const Case cases[] = {
        { 6, 7, red },              // left of the box
        { 7, 7, pal::Outline },     // box corners
        { 62, 19, pal::Outline },
        { 62, 7, pal::Outline },
        { 7, 19, pal::Outline },
        { 63, 12, red },            // right of the box
        { 8, 8, pal::Well },        // inside, no letter
        { 11, 9, pal::AmberLight }, // Z, top row FE: columns 0..6
        { 17, 9, pal::AmberLight },
        { 18, 9, pal::Well },
        { 13, 11, logoShadow },     // shadow of the Z's top row, two pixels right and down
        { 14, 11, pal::AmberLight }, // Z row 2 (1C) covers its shadow at columns 3..5
        { 19, 11, logoShadow },
        { 20, 11, pal::Well },
        { 22, 11, pal::AmberLight }, // I row 2 (18): columns 3 and 4 of the second letter
        { 12, 15, pal::AmberLight }, // Z row 6 (FE)
        { 46, 17, logoShadow },      // O shadow, row 6 (7C): columns 1..5 from x = 13 + 32
        { 50, 17, logoShadow },
        { 51, 17, pal::Well },
    };
    for (const auto& c : cases)
        EXPECT_EQ (pixelAt (canvas, c.x, c.y), c.colour) << c.x << ", " << c.y;
}

TEST_F (FrameTest, ADraggedSourceShowsItsTagUnderThePointer)
{
    addRecorder ("background", { 0, 0, 700, 440 }, red);
    // A nonzero dragSource makes paintFrame draw the tag. The fractional pointer coordinates check
    // that the tag is placed from their truncated values, 100 and 200.
    ui.dragSource = ModSource::velocity;
    ui.pointerX = 100.9f;
    ui.pointerY = 200.6f;
    ui::paintFrame (ui, canvas, {});

    // The tag: a 30 x 11 box at (105, 203) in the source's colour around a Panel inside; "VEL" is
    // 17 pixels wide, so it starts at 100 - 8 + 20 = 112, five rows below the pointer.
    const uint32_t velocityColour = sourceColour (ModSource::velocity);
    struct Case
    {
        int x, y;
        uint32_t colour;
    };
    const Case cases[] = {
        { 104, 203, red },          { 105, 203, velocityColour }, { 134, 213, velocityColour },
        { 135, 213, red },          { 106, 204, pal::Panel },     { 133, 212, pal::Panel },
        { 112, 205, velocityColour }, // V row 0 (11): columns 0 and 4
        { 113, 205, pal::Panel },   { 116, 205, velocityColour }, { 118, 205, velocityColour }, // E row 0 (1F)
        { 124, 205, velocityColour }, // L row 0 (10)
        { 125, 205, pal::Panel },
    };
    for (const auto& c : cases)
        EXPECT_EQ (pixelAt (canvas, c.x, c.y), c.colour) << c.x << ", " << c.y;
}

TEST_F (FrameTest, TheBrowserIsPaintedLastWhileOpen)
{
    addRecorder ("background", { 0, 0, 700, 440 }, red);
    Log browserLog;
    RecordingWidget browser ("browser", browserLog, { 30, 24, 640, 392 }, blue);

    // The browser is passed, but it stays unpainted while browser.open is false, so the red
    // background shows at (40, 30).
    ui::paintFrame (ui, canvas, {}, &browser);
    EXPECT_TRUE (browserLog.empty());
    EXPECT_EQ (pixelAt (canvas, 40, 30), red);

    ui.browser.open = true;
    // The tag's corner lands at (45, 33) for a pointer at (40, 30), so blue there shows the
    // browser is painted after the tag.
    ui.dragSource = ModSource::env1;
    ui.pointerX = 40.0f;
    ui.pointerY = 30.0f;
    ui::paintFrame (ui, canvas, {}, &browser);
    EXPECT_EQ (browserLog, (Log { "browser:paint" }));
    EXPECT_EQ (pixelAt (canvas, 45, 33), blue); // over the drag tag's corner
}
