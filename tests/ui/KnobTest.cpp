/*
 * Tests the knob widget: its rectangle, value drags, wheel steps, double-click reset, ring-band
 * amount drags, the right-click menu, help text and painted pixels. The helpers in the anonymous
 * namespace work out expected pixel positions from the knob's geometry on their own: centre, angle
 * mapping, pointer length, scale dots and ring radius. Painting checks can then compare canvas
 * pixels against points the widget did not supply. Each test adds a knob at the fixed centre
 * through the fixture, sets parameter or slot state, drives press, drag, release, wheel or
 * doubleClick, then checks parameter values, the host's gesture records and the mod slots.
 */
#include "ControlsTestSupport.h"

#include "params/ModSource.h"
#include "params/ParamIds.h"
#include "params/ParamText.h"
#include "ui/KnobStyle.h"
#include "ui/KnobW.h"
#include "ui/Palette.h"
#include "ui/PixelCanvas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace controlstest;

namespace
{
// Every knob in these tests is centred here, and all the geometry helpers below measure from this
// point.
constexpr int cx = 100, cy = 100;

// Where the knob's geometry puts a point: distance and angle from the centre, angle 0 straight up
// and growing clockwise, rounded half up.
juce::Point<int> pointAt (double distance, double degrees)
{
    // Angles arrive in degrees with 0 straight up, so sin gives the x offset and cos the upward y
    // offset.
    const double a = juce::degreesToRadians (degrees);
    // floor (v + 0.5) rounds half up for negative offsets too. For example, distance 7 at 90
    // degrees gives x = floor (107.5) = 107 and y = 100.
    return { (int) std::floor (cx + distance * std::sin (a) + 0.5), (int) std::floor (cy - distance * std::cos (a) + 0.5) };
}

// Maps 0..1 onto a 270 degree sweep centred on straight up: 0 gives -135, 0.5 gives 0 and 1 gives
// 135.
double angleFor (double normalised) { return normalised * 270.0 - 135.0; }

// The outer end of the pointer: its last step of 0.5 from 0.18 r that stays within 0.86 r.
juce::Point<int> pointerEnd (int radius, double normalised)
{
    double t = 0.18 * radius;
    // For radius 7 the walk starts at 1.26 and stops at 5.26, because one more step would pass the
    // limit of 6.02. At -135 degrees this rounds to (96, 104).
    while (t + 0.5 <= 0.86 * radius)
        t += 0.5;
    return pointAt (t, angleFor (normalised));
}

// Eleven dots for k = 0..10, spaced 27 degrees so that dot 10 lands at 135, just outside the body
// at radius + 3.5.
juce::Point<int> scaleDot (int radius, int k) { return pointAt (radius + 3.5, 27.0 * k - 135.0); }

// The modulation ring's radius: 13.6 for the default radius of 7.
double ringRadius (int radius) { return radius + 6.6; }

// Fixture built on ControlsTest, whose ui, host, canvas and helpers (addWidget, setPlain, pressAt,
// movedBy, slot, pixel) the tests use directly.
class KnobTest : public ControlsTest
{
protected:
    // Each call adds another knob to ui. Tests that build one per case and depend on ring or slot
    // state clear ui.widgets first.
    ui::KnobW& knob (int param, int radius = 7, ui::KnobStyle style = ui::knobStyles::neutral)
    {
        return addWidget<ui::KnobW> (param, "Cut", cx, cy, radius, style);
    }

    // A whole value drag: press at the centre, two moves, release.
    void dragValue (ui::KnobW& k, float dy, bool shift)
    {
        // All events carry the press point as their origin and differ only in dy. The result
        // depends on the total offset, not on the halfway move. The release sits at the final
        // offset, so it adds no movement.
        k.press (ui, pressAt (cx, cy));
        k.drag (ui, movedBy (cx, cy, 0.0f, dy / 2.0f, shift));
        k.drag (ui, movedBy (cx, cy, 0.0f, dy, shift));
        k.release (ui, movedBy (cx, cy, 0.0f, dy, shift));
    }
};
} // namespace

TEST_F (KnobTest, TakesItsRectangleFromCentreAndRadiusWithRoomForRingsAndCaption)
{
    const auto& k = knob (pid::flt_cutoff, 7);
    // For radius 7 the rectangle reaches 14 pixels either side and above the centre, and 24 below
    // it, leaving room for the caption.
    EXPECT_EQ (juce::Rectangle<int> (k.x, k.y, k.w, k.h), juce::Rectangle<int> (cx - 14, cy - 14, 28, 38));
}

TEST_F (KnobTest, ValueDragMovesByPixelsOrWholeStepsInOneGesture)
{
    struct Case
    {
        const char* what;
        int param;
        float startPlain;
        float dy;
        bool shift;
        float expectedPlain;
    };
    // Continuous rows move 1/150 of the range per pixel (1/800 with Shift); stepped rows move whole
    // steps of 150 / steps pixels, kept within 5..12, rounded half away from zero.
    const Case cases[] = {
        { "continuous up 75", pid::flt_res, 0.2f, -75.0f, false, 0.7f },
        { "continuous fine up 75", pid::flt_res, 0.2f, -75.0f, true, 0.2f + 75.0f / 800.0f },
        { "continuous down past the end", pid::flt_res, 0.2f, 300.0f, false, 0.0f },
        { "continuous up past the end", pid::flt_res, 0.9f, -40.0f, false, 1.0f },
        { "15 steps: 10 px each", pid::a_uni, 1.0f, -30.0f, false, 4.0f },
        { "15 steps: 3.4 steps round down", pid::a_uni, 1.0f, -34.0f, false, 4.0f },
        { "15 steps: 3.5 steps round up", pid::a_uni, 1.0f, -35.0f, false, 5.0f },
        { "15 steps: Shift changes nothing", pid::a_uni, 1.0f, -30.0f, true, 4.0f },
        { "one step: 12 px", pid::sub_on, 0.0f, -6.0f, false, 1.0f },
        { "one step: under half of 12 px", pid::sub_on, 0.0f, -5.9f, false, 0.0f },
        { "63 steps: 5 px each", pid::a_table, 0.0f, -10.0f, false, 2.0f },
        { "24 steps: 6.25 px each, downwards", pid::bend_range, 12.0f, 13.0f, false, 10.0f },
        { "24 steps: downwards past the end", pid::bend_range, 2.0f, 40.0f, false, 0.0f },
    };

    // Worked cases: 75 px at 1/150 is half the range, so 0.2 goes to 0.7. For 24 steps 150 / 24 =
    // 6.25 px, and 13 px is 2.08 steps, so 12 drops to 10. For 63 steps 2.4 px is raised to the
    // minimum of 5, so 10 px makes 2 steps. For one step 150 is capped at 12, and 6 px is exactly
    // half, which rounds up.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each case adds its own knob and sets the start value only after the knob exists.
        auto& k = knob (c.param);
        setPlain (c.param, c.startPlain);

        dragValue (k, c.dy, c.shift);

        // Plain values are compared with a small tolerance because the per-pixel factors are not
        // exact in float.
        EXPECT_NEAR (plain (c.param), c.expectedPlain, 1.0e-4f);
        // The press, both moves and the release must make exactly one begin/end pair on the
        // parameter.
        EXPECT_TRUE (oneGestureOn (c.param));
        EXPECT_GE (host.valueChanges, 1);
    }
}

TEST_F (KnobTest, WheelStepsIsOneGestureEach)
{
    struct Case
    {
        const char* what;
        int param;
        float startNormalised;
        float direction;
        float expectedNormalised;
    };
    // A continuous notch moves 0.04 normalised; a stepped notch moves one step, 1/15 or 1/24. Both
    // clamp at the ends, as in the top and bottom rows.
    const Case cases[] = {
        { "continuous up", pid::flt_res, 0.5f, 1.0f, 0.54f },
        { "continuous down", pid::flt_res, 0.5f, -1.0f, 0.46f },
        { "continuous at the top", pid::flt_res, 0.98f, 1.0f, 1.0f },
        { "15 steps up", pid::a_uni, 0.0f, 1.0f, 1.0f / 15.0f },
        { "24 steps down", pid::bend_range, 0.5f, -1.0f, 11.0f / 24.0f },
        { "24 steps at the bottom", pid::bend_range, 0.0f, -1.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto& k = knob (c.param);
        setNormalised (c.param, c.startNormalised);

        // The wheel acts without a press or release, so the widget must open and close the gesture
        // itself.
        k.wheel (ui, pressAt (cx, cy), c.direction);

        EXPECT_NEAR (normalised (c.param), c.expectedNormalised, 1.0e-5f);
        EXPECT_TRUE (oneGestureOn (c.param));
    }

    auto& k = knob (pid::flt_res);
    setNormalised (pid::flt_res, 0.5f);
    // Two notches must stay two separate gestures rather than merging, and together they move 0.5
    // to 0.58.
    k.wheel (ui, pressAt (cx, cy), 1.0f);
    k.wheel (ui, pressAt (cx, cy), 1.0f);
    EXPECT_EQ (host.begins.size(), 2u);
    EXPECT_EQ (host.ends.size(), 2u);
    EXPECT_NEAR (normalised (pid::flt_res), 0.58f, 1.0e-5f);
}

TEST_F (KnobTest, DoubleClickResetsTheValueOrRemovesTheGrabbedRing)
{
    auto& k = knob (pid::flt_cutoff);
    setNormalised (pid::flt_cutoff, 0.9f);

    // Two pixels from the centre lies on the body, well inside the ring band, so this is a value
    // reset.
    k.doubleClick (ui, pressAt (cx + 2, cy));
    // Allows half a plain unit, since the default is compared after conversion through the
    // normalised value.
    EXPECT_NEAR (plain (pid::flt_cutoff), row (pid::flt_cutoff).defaultValue, 0.5f);
    EXPECT_TRUE (oneGestureOn (pid::flt_cutoff));

    // Two connections to the cutoff. Slot 9 is the higher index, so it counts as the knob's last
    // connection.
    setSlot (4, ModSource::lfo1, pid::flt_cutoff, true, 0.3f);
    setSlot (9, ModSource::velocity, pid::flt_cutoff, false, 0.6f);
    rebuildActiveMods();
    setNormalised (pid::flt_cutoff, 0.9f);

    // On the ring band the last connection of the knob goes, the value stays.
    k.doubleClick (ui, pressAt (cx + 7 + 5, cy));
    // A removed slot is reset to source 0, dest -1, bipolar 1 and amount 0.
    EXPECT_EQ (slot (9).source.load(), 0);
    EXPECT_EQ (slot (9).dest.load(), -1);
    EXPECT_EQ (slot (9).bipolar.load(), 1);
    EXPECT_EQ (slot (9).amount.load(), 0.0f);
    EXPECT_EQ (slot (4).source.load(), ModSource::lfo1);
    EXPECT_FLOAT_EQ (normalised (pid::flt_cutoff), 0.9f);
    // Removing a connection touches only the slot table, so the host sees no gesture.
    EXPECT_TRUE (noGesture());
}

TEST_F (KnobTest, RingBandDecidesBetweenAmountDragAndValueDrag)
{
    struct Case
    {
        float distance;
        bool withConnection;
        bool grabsRing;
    };
    // Radius 7: the band lies strictly between 10.8 and 17 pixels from the centre.
    const Case cases[] = {
        { 11.0f, true, true },   // 4 pixels outside the body
        { 11.0f, false, false }, // the same click without connections
        { 10.7f, true, false },  { 16.9f, true, true }, { 17.1f, true, false }, { 2.0f, true, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.distance) + (c.withConnection ? " with" : " without") + " a connection");
        ui.widgets.clear();
        auto& k = knob (pid::flt_cutoff);
        // Without a connection, slot 0 is written as empty (source 0, dest -1), so the ring band
        // has nothing to grab.
        setSlot (0, c.withConnection ? ModSource::lfo1 : 0, c.withConnection ? pid::flt_cutoff : -1, true, 0.5f);
        rebuildActiveMods();
        // Cleared after setup, so the begin count below reflects only the press.
        host.clear();

        k.press (ui, pressAt (cx + c.distance, cy));
        EXPECT_EQ (k.dragMode, c.grabsRing ? ui::KnobW::amountDrag : ui::KnobW::valueDrag);
        // A value drag opens its host gesture on the press; an amount drag opens none.
        EXPECT_EQ (host.begins.size(), c.grabsRing ? 0u : 1u);
        k.release (ui, pressAt (cx + c.distance, cy));
        EXPECT_EQ (k.dragMode, ui::KnobW::idle);
        // The release must close whatever the press opened and return the knob to idle.
        EXPECT_EQ (host.begins.size(), host.ends.size());
    }
}

TEST_F (KnobTest, RingDragSetsTheAmountWithoutAnyHostGesture)
{
    struct Case
    {
        const char* what;
        float dy;
        bool shift;
        float expectedAmount;
    };
    // 110 pixels per unit of amount, 600 with Shift; amounts stay within -1..1.
    const Case cases[] = {
        { "up 22", -22.0f, false, 0.7f },     { "fine up 60", -60.0f, true, 0.6f },
        { "down 55", 55.0f, false, 0.0f },    { "down 110", 110.0f, false, -0.5f },
        { "far up", -200.0f, false, 1.0f },   { "far down", 400.0f, false, -1.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ui.widgets.clear();
        auto& k = knob (pid::flt_cutoff);
        setSlot (2, ModSource::lfo1, pid::flt_cutoff, true, 0.5f);
        setSlot (5, ModSource::env1, pid::flt_cutoff, false, 0.2f);
        rebuildActiveMods();
        // Selects the LFO 1 connection in slot 2 rather than the later env connection in slot 5.
        ui.lastModSource = ModSource::lfo1;
        setNormalised (pid::flt_cutoff, 0.4f);

        // Pressing 12 pixels right of the centre puts every event of this drag inside the ring
        // band.
        const float px = cx + 12.0f;
        k.press (ui, pressAt (px, cy));
        k.drag (ui, movedBy (px, cy, 0.0f, c.dy / 2.0f, c.shift));
        k.drag (ui, movedBy (px, cy, 0.0f, c.dy, c.shift));
        k.release (ui, movedBy (px, cy, 0.0f, c.dy, c.shift));

        EXPECT_NEAR (slot (2).amount.load(), c.expectedAmount, 1.0e-5f);
        EXPECT_EQ (slot (2).source.load(), ModSource::lfo1);
        EXPECT_EQ (slot (2).dest.load(), pid::flt_cutoff);
        EXPECT_EQ (slot (2).bipolar.load(), 1);
        // Only the grabbed slot changes; the other connection and the knob's own value stay as
        // they were.
        EXPECT_FLOAT_EQ (slot (5).amount.load(), 0.2f);
        EXPECT_FLOAT_EQ (normalised (pid::flt_cutoff), 0.4f);
        EXPECT_TRUE (noGesture());
        // An amount drag must not send any parameter value to the host.
        EXPECT_EQ (host.valueChanges, 0);
    }
}

TEST_F (KnobTest, RingPressGrabsTheCurrentSourceElseTheLastConnection)
{
    auto& k = knob (pid::flt_cutoff);
    setSlot (1, ModSource::lfo1, pid::flt_cutoff, true, 0.5f);
    setSlot (3, ModSource::velocity, pid::flt_cutoff, false, 0.25f);
    setSlot (6, ModSource::env1, pid::flt_cutoff, false, 0.75f);
    rebuildActiveMods();

    ui.lastModSource = ModSource::velocity;
    // Twelve pixels above the centre is inside the ring band.
    k.press (ui, pressAt (cx, cy - 12.0f));
    // The current source, velocity, matches slot 3, so that connection is grabbed even though a
    // later one exists.
    EXPECT_EQ (k.dragSlot, 3);
    EXPECT_FLOAT_EQ (k.startAmount, 0.25f);
    k.release (ui, pressAt (cx, cy - 12.0f));

    // Macro 1 has no connection on this knob, so the press falls back to the last connection, slot
    // 6. It also makes env1 the current source.
    ui.lastModSource = ModSource::macro1;
    k.press (ui, pressAt (cx, cy - 12.0f));
    EXPECT_EQ (k.dragSlot, 6);
    EXPECT_FLOAT_EQ (k.startAmount, 0.75f);
    EXPECT_EQ (ui.lastModSource, ModSource::env1);
    k.release (ui, pressAt (cx, cy - 12.0f));
}

TEST_F (KnobTest, RightClickOpensTheContextMenuAndNothingElse)
{
    auto& k = knob (pid::flt_cutoff);
    setSlot (3, ModSource::lfo1, pid::flt_cutoff, true, 0.5f);
    setSlot (7, ModSource::velocity, pid::flt_cutoff, false, 0.25f);
    // Slot 8 targets the resonance, so it must not appear in this knob's menu.
    setSlot (8, ModSource::velocity, pid::flt_res, false, 0.25f);
    rebuildActiveMods();
    setNormalised (pid::flt_cutoff, 0.4f);

    // A right press on the ring band still opens the menu rather than grabbing the ring.
    k.press (ui, rightPressAt (cx + 12.0f, cy + 3.0f));
    // The drag and release after a right press must not change the value or any amount.
    k.drag (ui, movedBy (cx + 12.0f, cy + 3.0f, 0.0f, -50.0f));
    k.release (ui, movedBy (cx + 12.0f, cy + 3.0f, 0.0f, -50.0f));

    ASSERT_TRUE (ui.menu.open);
    // Reset and Enter come first, then one Remove and one Invert row for each connection of this
    // knob, in slot order.
    const std::vector<juce::String> expected { "Reset to default", "Enter value...", "Remove LFO 1",
                                               "Remove Velocity",  "Invert LFO 1",   "Invert Velocity" };
    EXPECT_EQ (menuTexts (ui.menu), expected);
    // The menu opens with no row highlighted.
    EXPECT_EQ (ui.menu.selectedIndex, -1);
    EXPECT_EQ (ui.menu.rowsPerColumn, 6);
    // Anchored at a 1 x 1 rectangle at the pointer: the menu opens just below it.
    EXPECT_EQ (ui.menu.x, cx + 12);
    EXPECT_EQ (ui.menu.y, cy + 4);
    EXPECT_TRUE (noGesture());
    EXPECT_FLOAT_EQ (normalised (pid::flt_cutoff), 0.4f);
    EXPECT_FLOAT_EQ (slot (3).amount.load(), 0.5f);
}

TEST_F (KnobTest, ContextMenuItemsResetEnterRemoveAndInvert)
{
    struct Case
    {
        int item;
        bool resets, opensDialog;
        int removedSlot, invertedSlot;
    };
    // Item 0 resets, 1 opens the value dialog, 2 and 3 remove slots 3 and 7, and 4 and 5 invert
    // them, following the slot order of the connections.
    const Case cases[] = {
        { 0, true, false, -1, -1 }, { 1, false, true, -1, -1 }, { 2, false, false, 3, -1 },
        { 3, false, false, 7, -1 }, { 4, false, false, -1, 3 }, { 5, false, false, -1, 7 },
    };
    struct Connection
    {
        int slot;
        int32_t source;
        bool bipolar;
        float amount;
    };
    // Slot 7 has a negative amount, so inverting it must give +0.25, not just a positive value.
    const Connection connections[] = { { 3, ModSource::lfo1, true, 0.5f }, { 7, ModSource::velocity, false, -0.25f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("item " + std::to_string (c.item));
        ui.widgets.clear();
        auto& k = knob (pid::flt_cutoff);
        for (const auto& connection : connections)
            setSlot (connection.slot, connection.source, pid::flt_cutoff, connection.bipolar, connection.amount);
        rebuildActiveMods();
        std::vector<int> dialogs;
        // Records the parameter passed to the hook instead of showing a dialog.
        ui.hooks.openValueDialog = [&dialogs] (int param) { dialogs.push_back (param); };
        setNormalised (pid::flt_cutoff, 0.9f);

        // A right press at the centre, released in place, opens the menu; chooseMenuItem then
        // picks the row.
        k.press (ui, rightPressAt (cx, cy));
        k.release (ui, rightPressAt (cx, cy));
        chooseMenuItem (c.item);

        if (c.resets)
        {
            EXPECT_NEAR (plain (pid::flt_cutoff), row (pid::flt_cutoff).defaultValue, 0.5f);
            EXPECT_TRUE (oneGestureOn (pid::flt_cutoff));
        }
        else
        {
            EXPECT_FLOAT_EQ (normalised (pid::flt_cutoff), 0.9f);
            EXPECT_TRUE (noGesture());
        }
        EXPECT_EQ (dialogs, c.opensDialog ? std::vector<int> { pid::flt_cutoff } : std::vector<int> {});

        for (const auto& connection : connections)
        {
            auto& s = slot (connection.slot);
            // A removed slot is cleared completely. Every other slot keeps its source, dest and
            // polarity, and only the inverted one has its amount negated.
            if (connection.slot == c.removedSlot)
            {
                EXPECT_EQ (s.source.load(), 0);
                EXPECT_EQ (s.dest.load(), -1);
                EXPECT_EQ (s.bipolar.load(), 1);
                EXPECT_EQ (s.amount.load(), 0.0f);
                continue;
            }
            EXPECT_EQ (s.source.load(), connection.source);
            EXPECT_EQ (s.dest.load(), pid::flt_cutoff);
            EXPECT_EQ (s.bipolar.load(), connection.bipolar ? 1 : 0);
            EXPECT_FLOAT_EQ (s.amount.load(), connection.slot == c.invertedSlot ? -connection.amount : connection.amount);
        }
    }
}

TEST_F (KnobTest, IsADropTargetOnlyForModulatableParameters)
{
    // modTarget returns the knob's own parameter index when it can be modulated, in either voice
    // or global scope.
    EXPECT_EQ (knob (pid::flt_cutoff).modTarget(), pid::flt_cutoff); // voice scope
    EXPECT_EQ (knob (pid::master_vol).modTarget(), pid::master_vol); // global scope
    // A parameter outside both scopes yields -1, so the knob accepts no dropped source.
    EXPECT_EQ (knob (pid::flt_key).modTarget(), -1);
    EXPECT_EQ (knob (pid::poly_voices).modTarget(), -1);
}

TEST_F (KnobTest, HelpValueListsEachConnectionWithSignedRoundedPercentage)
{
    auto& k = knob (pid::flt_cutoff);
    // ModSource::lfo1 + 1 is shown as LFO 2.
    setSlot (2, ModSource::lfo1 + 1, pid::flt_cutoff, true, 0.25f);
    setSlot (4, ModSource::velocity, pid::flt_cutoff, false, -0.4f);
    setSlot (6, ModSource::macro1, pid::flt_cutoff, false, 0.125f);   // 12.5 % rounds to even: 12
    setSlot (8, ModSource::modWheel, pid::flt_cutoff, false, -0.375f); // -37.5 % rounds to even: -38
    // This connection targets the resonance, so it must not appear in the cutoff's help value.
    setSlot (9, ModSource::env1, pid::flt_res, false, 0.5f);
    rebuildActiveMods();

    juce::String title, value, text;
    k.describe (ui, title, value, text);

    const auto valueText = formatParamValue (row (pid::flt_cutoff), plain (pid::flt_cutoff));
    // Each connection follows the formatted value after three spaces, in slot order, with its sign
    // always written.
    EXPECT_EQ (value, valueText + "   LFO 2 +25%   Velocity -40%   Macro 1 +12%   Mod Wheel -38%");
    EXPECT_FALSE (title.isEmpty());
}

// Painting ------------------------------------------------------------------------------------

TEST_F (KnobTest, PointerEndsAtTheScaleEndsForZeroAndOne)
{
    const auto& style = ui::knobStyles::neutral;
    auto& k = knob (pid::flt_res, 7, style);
    const auto atZero = pointerEnd (7, 0.0);
    const auto atOne = pointerEnd (7, 1.0);
    // 0 points down to the left, 1 down to the right.
    ASSERT_EQ (atZero, juce::Point<int> (cx - 4, cy + 4));
    ASSERT_EQ (atOne, juce::Point<int> (cx + 4, cy + 4));

    setNormalised (pid::flt_res, 0.0f);
    k.paint (ui, canvas);
    EXPECT_EQ (pixel (atZero.x, atZero.y), style.pointer);
    // At 0 the pointer must not also cover the far end of its sweep.
    EXPECT_NE (pixel (atOne.x, atOne.y), style.pointer);

    setNormalised (pid::flt_res, 1.0f);
    k.paint (ui, canvas);
    EXPECT_EQ (pixel (atOne.x, atOne.y), style.pointer);
    // Once the pointer has moved away, the old spot must show one of the body's four shades.
    const auto bodyThere = pixel (atZero.x, atZero.y);
    EXPECT_TRUE (bodyThere == style.shade0 || bodyThere == style.shade1 || bodyThere == style.shade2
                 || bodyThere == style.shade3);
}

TEST_F (KnobTest, LargeKnobsDrawATwoPixelPointer)
{
    const auto& style = ui::knobStyles::teal;
    // A radius of 12 counts as large in this test.
    auto& k = knob (pid::flt_res, 12, style);
    setNormalised (pid::flt_res, 0.5f);
    k.paint (ui, canvas);

    // Straight up: the pointer's top step, 2 x 2 from its rounded point.
    const auto end = pointerEnd (12, 0.5);
    EXPECT_EQ (pixel (end.x, end.y), style.pointer);
    // The diagonal neighbour also has the pointer colour, so the step is a 2 x 2 block.
    EXPECT_EQ (pixel (end.x + 1, end.y + 1), style.pointer);
}

TEST_F (KnobTest, ScaleDotsAreLitUpToTheValue)
{
    const auto& style = ui::knobStyles::envelope;
    auto& k = knob (pid::flt_res, 9, style);

    setNormalised (pid::flt_res, 0.0f);
    k.paint (ui, canvas);
    // At 0 only the first dot is lit. Each dot is checked at its point and at the pixel up and to
    // the left.
    for (int dotIndex = 0; dotIndex <= 10; ++dotIndex)
    {
        const auto dot = scaleDot (9, dotIndex);
        const auto expected = dotIndex == 0 ? style.litTick : style.unlitTick;
        EXPECT_EQ (pixel (dot.x - 1, dot.y - 1), expected) << "dot " << dotIndex;
        EXPECT_EQ (pixel (dot.x, dot.y), expected) << "dot " << dotIndex;
    }

    // 0.3 lights dots 0..3; 0.299 still lights dot 3 (a tolerance of 0.001).
    for (const float value : { 0.3f, 0.2995f })
    {
        // Dot k is lit once the value reaches k / 10.
        setNormalised (pid::flt_res, value);
        k.paint (ui, canvas);
        EXPECT_EQ (pixel (scaleDot (9, 3).x, scaleDot (9, 3).y), style.litTick) << value;
        EXPECT_EQ (pixel (scaleDot (9, 4).x, scaleDot (9, 4).y), style.unlitTick) << value;
    }

    // At 1 all eleven dots are lit.
    setNormalised (pid::flt_res, 1.0f);
    k.paint (ui, canvas);
    for (int dotIndex = 0; dotIndex <= 10; ++dotIndex)
        EXPECT_EQ (pixel (scaleDot (9, dotIndex).x, scaleDot (9, dotIndex).y), style.litTick) << "dot " << dotIndex;
}

TEST_F (KnobTest, ScaleDotsCanBeSwitchedOff)
{
    auto style = ui::knobStyles::neutral;
    // With ticks off, the dot positions stay background even at full value.
    style.ticks = false;
    auto& k = knob (pid::flt_res, 9, style);
    setNormalised (pid::flt_res, 1.0f);
    k.paint (ui, canvas);
    EXPECT_EQ (pixel (scaleDot (9, 0).x, scaleDot (9, 0).y), background);
    EXPECT_EQ (pixel (scaleDot (9, 10).x, scaleDot (9, 10).y), background);
}

TEST_F (KnobTest, RingArcSpansTheModulationRangeInTheSourceColour)
{
    struct Case
    {
        bool bipolar;
        double from, to;
    };
    // Knob at 0.3, amount 0.5: bipolar from 0 (clamped) to 0.8, unipolar from 0.3 to 0.8.
    const Case cases[] = { { true, 0.0, 0.8 }, { false, 0.3, 0.8 } };
    // 13.6 pixels for radius 7, on which both arc ends are sampled.
    const double ring = ringRadius (7);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.bipolar ? "bipolar" : "unipolar");
        // Each case starts from a blank canvas, so an arc left by the previous case cannot satisfy
        // its checks.
        canvas.fillRect (0, 0, PixelCanvas::width, PixelCanvas::height, background);
        ui.widgets.clear();
        auto& k = knob (pid::flt_cutoff);
        setSlot (0, ModSource::lfo1, pid::flt_cutoff, c.bipolar, 0.5f);
        rebuildActiveMods();
        setNormalised (pid::flt_cutoff, 0.3f);
        k.paint (ui, canvas);

        const auto start = pointAt (ring, angleFor (c.from));
        const auto end = pointAt (ring, angleFor (c.to));
        EXPECT_EQ (pixel (start.x, start.y), sourceColour (ModSource::lfo1));
        EXPECT_EQ (pixel (end.x, end.y), sourceColour (ModSource::lfo1));

        // The 0 end is lit only in the bipolar case. 0.95 lies beyond the arc's end in both cases.
        const auto atZero = pointAt (ring, angleFor (0.0));
        const auto beyond = pointAt (ring, angleFor (0.95));
        EXPECT_EQ (pixel (atZero.x, atZero.y), c.bipolar ? sourceColour (ModSource::lfo1) : background);
        EXPECT_EQ (pixel (beyond.x, beyond.y), background);
    }
}

TEST_F (KnobTest, LiveDotShowsWhereTheSourceNowPutsTheValue)
{
    const double ring = ringRadius (7);
    auto& k = knob (pid::flt_cutoff);
    // One unipolar Macro 1 connection of 0.5 on a knob set to 0.3.
    setSlot (0, ModSource::macro1, pid::flt_cutoff, false, 0.5f);
    rebuildActiveMods();
    setNormalised (pid::flt_cutoff, 0.3f);

    // Macro 1 at 1 moves a unipolar connection of 0.5 to 0.8.
    setPlain (pid::macro1, 1.0f);
    k.paint (ui, canvas);
    const auto atFull = pointAt (ring, angleFor (0.8));
    // The live dot is white, and at least 2 x 2 pixels.
    EXPECT_EQ (pixel (atFull.x - 1, atFull.y - 1), 0xFFFFFFFFu);
    EXPECT_EQ (pixel (atFull.x, atFull.y), 0xFFFFFFFFu);

    // Macro 1 at 0 leaves it at the knob's own value.
    canvas.fillRect (0, 0, PixelCanvas::width, PixelCanvas::height, background);
    setPlain (pid::macro1, 0.0f);
    k.paint (ui, canvas);
    const auto atRest = pointAt (ring, angleFor (0.3));
    EXPECT_EQ (pixel (atRest.x - 1, atRest.y - 1), 0xFFFFFFFFu);
    // With the dot moved back to 0.3, the 0.8 spot still shows the arc in the source colour.
    EXPECT_EQ (pixel (atFull.x, atFull.y), sourceColour (ModSource::macro1));
}

TEST_F (KnobTest, DropOutlineShowsWhileASourceIsDraggedOverTargets)
{
    auto& target = knob (pid::flt_cutoff);
    // The outline's left edge, 5 pixels outside the radius: 88.
    const int left = cx - 7 - 5;

    target.paint (ui, canvas);
    // With no source being dragged, no outline is drawn.
    EXPECT_EQ (pixel (left, cy), background);

    ui.dragSource = ModSource::lfo1;
    target.paint (ui, canvas);
    EXPECT_EQ (pixel (left, cy), sourceColour (ModSource::lfo1));
    // The right edge at left + 2r + 10, which is 112.
    EXPECT_EQ (pixel (left + 2 * 7 + 10, cy), sourceColour (ModSource::lfo1));

    ui.hover = &target;
    target.paint (ui, canvas);
    // When the dragged source hovers over the target, the outline turns amber instead of the
    // source colour.
    EXPECT_EQ (pixel (left, cy), pal::AmberLight);

    canvas.fillRect (0, 0, PixelCanvas::width, PixelCanvas::height, background);
    ui.widgets.clear();
    ui.hover = nullptr;
    // The key-tracking knob is not modulatable, so it draws no outline even while a source is
    // still being dragged.
    auto& notTarget = knob (pid::flt_key);
    notTarget.paint (ui, canvas);
    EXPECT_EQ (pixel (left, cy), background);
}

TEST_F (KnobTest, CaptionLightsUpWhileHoveredOrCaptured)
{
    auto& k = knob (pid::flt_res);
    // "Cut" is 14 pixels wide, so it starts at cx - 7; the C's top row lights columns 1..3.
    const int litX = cx - 7 + 1, litY = cy + 7 + 6;

    k.paint (ui, canvas);
    // Idle, the caption uses the normal text colour.
    EXPECT_EQ (pixel (litX, litY), pal::Text);

    ui.captured = &k;
    k.paint (ui, canvas);
    EXPECT_EQ (pixel (litX, litY), pal::AmberLight);

    ui.captured = nullptr;
    ui.hover = &k;
    k.paint (ui, canvas);
    EXPECT_EQ (pixel (litX, litY), pal::AmberLight);
}
