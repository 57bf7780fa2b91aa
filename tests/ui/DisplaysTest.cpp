/*
 * Tests the editor's oscillator, filter, envelope and LFO displays in two ways: painting them on a
 * canvas cleared to one background colour and checking pixels at places recomputed from the
 * drawing formulas, and feeding pointer events through ui::pointerDown, pointerDrag and pointerUp,
 * then reading back parameter values and the host's gesture record. PublishingProcessor lets a
 * test choose the band levels and source values the displays read. The fixture's members are built
 * in declaration order, so the JUCE runtime comes up first and the processor exists before the Ui
 * that takes references to it.
 */
#include "ControlsTestSupport.h"
#include "UiTestSupport.h"

#include "params/LfoShapes.h"
#include "params/ModSource.h"
#include "params/ParamIds.h"
#include "params/ParamSpec.h"
#include "presets/ExtraState.h"
#include "ui/EnvDisplayW.h"
#include "ui/FilterDisplayW.h"
#include "ui/Layout.h"
#include "ui/LfoDisplayW.h"
#include "ui/OscDisplayW.h"
#include "ui/Palette.h"
#include "ui/Routing.h"
#include "wavetables/WavetableBank.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace
{
using controlstest::HostRecorder;
using uitest::pixelAt;
using uitest::pointerAt;

// A processor whose published band levels and source values the test sets.
class PublishingProcessor : public ZindoAudioProcessor
{
public:
    // Returns whatever the test stored; the band is not range-checked, so callers keep it below
    // EditorLink::numBandLevels.
    float bandLevel (int band) const override { return bands[(size_t) band]; }
    float globalSourceValue (int32_t source) const override { return sources[(size_t) source]; }

    // Zero-initialised, so displays see silent bands and zero source values until a test writes
    // here.
    std::array<float, EditorLink::numBandLevels> bands {};
    std::array<float, ModSource::count> sources {};
};

// std::lround rounds halves away from zero (14.5 gives 15), which turns expected drawing
// coordinates into pixel indices.
int nearest (double v) { return (int) std::lround (v); }

// The expected colour of something drawn at reduced brightness, e.g. dimmed (pal::Teal, 0.8f) for
// the oscillator's front frame.
uint32_t dimmed (uint32_t colour, float factor)
{
    return juce::Colour (colour).withMultipliedBrightness (factor).getARGB();
}

class DisplaysTest : public ::testing::Test
{
protected:
    // The listener is removed in the destructor body, which runs before the processor member is
    // destroyed.
    DisplaysTest() { processor.addListener (&host); }
    ~DisplaysTest() override { processor.removeListener (&host); }

    template <typename WidgetType, typename... Args>
    WidgetType& addWidget (Args&&... args)
    {
        return uitest::addWidgetTo<WidgetType> (ui, std::forward<Args> (args)...);
    }

    // Unlike the ControlsTest version, this keeps what the host heard, so tests that check
    // gestures call host.clear() after their setup.
    void setPlain (int param, float value)
    {
        ui.params[(size_t) param]->setValueNotifyingHost (toNormalised (paramSpecs()[(size_t) param], value));
    }

    float plain (int param) const
    {
        return fromNormalised (paramSpecs()[(size_t) param], ui.params[(size_t) param]->getValue());
    }

    // Clearing to the background first means no pixel from an earlier paint survives, so a changed
    // setting must show up in its own paint; widgets then draw in list order.
    void paint()
    {
        canvas.fillRect (0, 0, PixelCanvas::width, PixelCanvas::height, background);
        for (auto& widget : ui.widgets)
            widget->paint (ui, canvas);
    }

    uint32_t pixel (int x, int y) const { return pixelAt (canvas, x, y); }

    std::vector<int> rowsShowing (int x, int top, int bottom, uint32_t colour) const
    {
        return uitest::rowsShowing (canvas, x, top, bottom, colour);
    }

    // Only the press goes through the routing overlays, since pointerDown is the only one of these
    // calls that takes them.
    void press (float x, float y) { ui::pointerDown (ui, overlays, pointerAt (x, y)); }
    void dragTo (float x, float y)
    {
        auto e = pointerAt (x, y);
        ui::pointerDrag (ui, e);
    }
    void releaseAt (float x, float y) { ui::pointerUp (ui, pointerAt (x, y)); }

    static constexpr uint32_t background = 0xFF010203;

    juce::ScopedJuceInitialiser_GUI juceRuntime;
    // Declared before ui, which is constructed with references to it.
    PublishingProcessor processor;
    ui::Ui ui { processor, processor };
    ui::RoutingOverlays overlays;
    HostRecorder host;
    PixelCanvas canvas;
};

// Oscillator display ----------------------------------------------------------------------------

// OSC A's display as the editor places it: drawing area (14, 144, 116, 42).
constexpr int oscX = 12, oscY = 142, oscW = 120, oscH = 46;
// The drawing area is inset 2 pixels on each side: x 12 + 2 = 14, width 120 - 4 = 116.
constexpr int oscIx = oscX + 2, oscIy = oscY + 2, oscIw = oscW - 4, oscIh = oscH - 4;
constexpr uint32_t brightFrame = 0xFFFFE9A0;

TEST_F (DisplaysTest, PositionMarkerAndBrightFrameMoveWithWavetablePosition)
{
    addWidget<ui::OscDisplayW> (0, juce::Rectangle<int> { oscX, oscY, oscW, oscH });
    setPlain (pid::a_on, 1.0f);
    setPlain (pid::a_type, 0.0f);
    const int table = 3;
    setPlain (pid::a_table, (float) table);

    // amplitude = (42 - 20) / 2 = 11 and baseline = 144 + 42 - 6 - 11 = 169, the row of a zero
    // sample at depth 0.
    const double amplitude = (oscIh - 20) * 0.5, baseline = oscIy + oscIh - 6 - amplitude;
    for (const float position : { 0.0f, 1.0f })
    {
        setPlain (pid::a_pos, position);
        paint();

        // Position 0 puts the 3-pixel marker at x 14 and position 1 at 14 + 113 = 127, both on row
        // 183.
        const int markerX = oscIx + nearest ((oscIw - 3) * (double) position);
        EXPECT_EQ (markerX, position == 0.0f ? oscIx : oscIx + oscIw - 3);
        for (int dx = 0; dx < 3; ++dx)
            EXPECT_EQ (pixel (markerX + dx, oscIy + oscIh - 3), pal::Amber) << "position " << position;
        // The pixel just past the marker on the side still inside the area must not be amber, so
        // the marker is exactly 3 pixels wide.
        EXPECT_NE (pixel (position == 0.0f ? markerX + 3 : markerX - 1, oscIy + oscIh - 3), pal::Amber);

        // The bright frame's first and last points: at position 0 it lies at the back of the stack
        // (12 pixels right and 9 up), at position 1 at the front.
        std::array<float, ui::OscDisplayW::framePoints> frame {};
        // The expected samples come from the same bank call for this table and position.
        wavetableBank().renderDisplay (table, position, frame.data(), (int) frame.size());
        const double depth = 1.0 - position;
        for (const int j : { 0, 95 })
        {
            // Point 0 at position 0 lies at x 14 + 12 = 26; point 95 at position 1 at 14 + 102 =
            // 116.
            const int px = nearest (j / 95.0 * (oscIw - 14) + oscIx + 12.0 * depth);
            const int py = nearest (baseline - 9.0 * depth - amplitude * frame[(size_t) j]);
            EXPECT_EQ (pixel (px, py), brightFrame) << "position " << position << ", point " << j;
        }
    }
}

TEST_F (DisplaysTest, TheFrameStackFollowsATableChange)
{
    addWidget<ui::OscDisplayW> (0, juce::Rectangle<int> { oscX, oscY, oscW, oscH });
    setPlain (pid::a_on, 1.0f);
    setPlain (pid::a_type, 0.0f);
    setPlain (pid::a_pos, 0.0f); // the bright frame at the back, away from the front frame

    // The front frame of the stack (the table's last frame, depth 0) in teal at brightness 0.8.
    const double amplitude = (oscIh - 20) * 0.5, baseline = oscIy + oscIh - 6 - amplitude;
    const uint32_t frontColour = dimmed (pal::Teal, 0.8f);
    // Going back to table 3 after 20 checks that the stack follows a change in both directions,
    // not only the first one.
    for (const int table : { 3, 20, 3 })
    {
        setPlain (pid::a_table, (float) table);
        paint();
        std::array<float, ui::OscDisplayW::framePoints> front {};
        wavetableBank().renderDisplay (table, 1.0f, front.data(), (int) front.size());
        int matching = 0;
        for (const int j : { 10, 30, 50, 70, 90 })
            matching += pixel (nearest (j / 95.0 * (oscIw - 14) + oscIx), nearest (baseline - amplitude * front[(size_t) j]))
                        == frontColour;
        // At least four of the five sampled points must match, tolerating one miss.
        EXPECT_GE (matching, 4) << "table " << table;
    }
}

TEST_F (DisplaysTest, DraggingAcrossTheOscillatorDisplaySetsThePositionInOneGesture)
{
    addWidget<ui::OscDisplayW> (0, juce::Rectangle<int> { oscX, oscY, oscW, oscH });
    setPlain (pid::a_type, 0.0f);
    host.clear();

    // The press alone sets the value: 29 pixels into a 116-pixel area gives position 0.25.
    press ((float) oscIx + 29.0f, 160.0f);
    EXPECT_NEAR (plain (pid::a_pos), 29.0f / (float) oscIw, 1e-4f);
    dragTo (500.0f, 10.0f);
    EXPECT_NEAR (plain (pid::a_pos), 1.0f, 1e-6f) << "clamped far right";
    dragTo (0.0f, 160.0f);
    EXPECT_NEAR (plain (pid::a_pos), 0.0f, 1e-6f) << "clamped far left";
    releaseAt (0.0f, 160.0f);
    // The whole press, drags and release make one gesture on the position parameter.
    EXPECT_EQ (host.begins, std::vector<int> { pid::a_pos });
    EXPECT_EQ (host.ends, std::vector<int> { pid::a_pos });

    // A double-click resets the position to its spec default.
    ui::pointerDoubleClick (ui, pointerAt (60.0f, 160.0f));
    EXPECT_FLOAT_EQ (plain (pid::a_pos), paramSpecs()[(size_t) pid::a_pos].defaultValue);
    // The display built for oscillator 1 reports OSC B's position as its modulation target.
    EXPECT_EQ (addWidget<ui::OscDisplayW> (1, juce::Rectangle<int> { 0, 0, 10, 10 }).modTarget(), pid::b_pos);
}

TEST_F (DisplaysTest, ModalOscillatorDisplayIgnoresPressesTakesTheWheelAndDrawsTheBands)
{
    addWidget<ui::OscDisplayW> (0, juce::Rectangle<int> { oscX, oscY, oscW, oscH });
    setPlain (pid::a_type, 1.0f);
    setPlain (pid::a_on, 1.0f);
    setPlain (pid::a_pos, 0.5f);
    host.clear();

    // With type 1 (MODAL) pressing and dragging leave the position at 0.5 and start no gesture.
    press ((float) oscIx + 5.0f, 160.0f);
    dragTo ((float) oscIx + 100.0f, 160.0f);
    releaseAt ((float) oscIx + 100.0f, 160.0f);
    EXPECT_FLOAT_EQ (plain (pid::a_pos), 0.5f);
    EXPECT_TRUE (host.begins.empty());

    // One wheel step raises the position from 0.5 to 0.53 in a gesture of its own.
    ui::pointerWheel (ui, overlays, pointerAt (60.0f, 160.0f), 1.0f);
    EXPECT_NEAR (plain (pid::a_pos), 0.53f, 1e-5f);
    EXPECT_EQ (host.begins, std::vector<int> { pid::a_pos });
    EXPECT_EQ (host.ends, std::vector<int> { pid::a_pos });

    // Band k's bar: width 116 / 16 - 1 = 6 at x = ix + 7 k, height nearest (34 * clamp (1.4 sqrt v)).
    for (int k = 0; k < EditorLink::numBandLevels; ++k)
        processor.bands[(size_t) k] = (float) k / 30.0f;
    paint();
    const int bottom = oscIy + oscIh - 2; // the lowest bar row, above the groove line
    for (int k = 0; k < EditorLink::numBandLevels; ++k)
    {
        // For band 5, v = 1/6: sqrt gives 0.408, times 1.4 is 0.572, so the bar is nearest (19.4)
        // = 19 rows at brightness 0.35 + 0.65 * 0.572 = 0.72; band 0 has no bar.
        const double d = std::min (std::sqrt (k / 30.0) * 1.4, 1.0);
        const int height = nearest (34 * d);
        // The + 3 samples a column inside the 6-pixel bar, away from its edges.
        const int barX = oscIx + 7 * k + 3;
        const uint32_t colour = dimmed (pal::Teal, 0.35f + 0.65f * (float) d);
        // Counts rows from oscIy + 7 down to the bottom that hold the exact bar colour; their
        // number is the bar height and the first is its top.
        const auto lit = rowsShowing (barX, oscIy + 7, bottom, colour);
        EXPECT_EQ ((int) lit.size(), height) << "band " << k;
        if (height > 0)
        {
            EXPECT_EQ (lit.front(), bottom - height + 1) << "band " << k;
        }
    }
    EXPECT_EQ (pixel (oscIx + 3, oscIy + 1), pal::Text) << "the MODAL label";
}

// Filter display --------------------------------------------------------------------------------

constexpr int fltX = 472, fltY = 199, fltW = 220, fltH = 34;
// Inner area (474, 201, 216, 30).
constexpr int fltIx = fltX + 2, fltIy = fltY + 2, fltIw = fltW - 4, fltIh = fltH - 4;

TEST_F (DisplaysTest, FilterDisplayCornersSetCutoffAndResonanceInTwoGestures)
{
    addWidget<ui::FilterDisplayW> (juce::Rectangle<int> { fltX, fltY, fltW, fltH });
    host.clear();

    // The top-left corner gives the lowest cutoff, 20 Hz, and full resonance; the drag past the
    // bottom-right clamps to 20 kHz and resonance 0, so x maps logarithmically over a factor of
    // 1000 and y maps resonance from 1 at the top to 0 at the bottom.
    press ((float) fltIx, (float) fltIy);
    EXPECT_NEAR (plain (pid::flt_cutoff), 20.0f, 0.01f);
    EXPECT_NEAR (plain (pid::flt_res), 1.0f, 1e-5f);
    dragTo ((float) (fltX + fltW + 40), (float) (fltY + fltH + 40));
    EXPECT_NEAR (plain (pid::flt_cutoff), 20000.0f, 1.0f);
    EXPECT_NEAR (plain (pid::flt_res), 0.0f, 1e-5f);
    // Halfway across is 20 Hz * 1000^0.5.
    dragTo ((float) fltIx + (float) fltIw / 2.0f, (float) fltIy + (float) fltIh / 4.0f);
    // 20 * sqrt (1000) is about 632 Hz; a quarter of the way down gives resonance 0.75.
    EXPECT_NEAR (plain (pid::flt_cutoff), 20.0f * std::sqrt (1000.0f), 0.5f);
    EXPECT_NEAR (plain (pid::flt_res), 0.75f, 1e-4f);
    releaseAt (0.0f, 0.0f);

    std::vector<int> both { pid::flt_cutoff, pid::flt_res };
    // The two gestures' order is not fixed, so both lists are sorted before comparing.
    auto begins = host.begins, ends = host.ends;
    std::sort (begins.begin(), begins.end());
    std::sort (ends.begin(), ends.end());
    EXPECT_EQ (begins, both);
    EXPECT_EQ (ends, both);
}

TEST_F (DisplaysTest, FilterCurveIsFlatAtZeroDecibelsWithMixZero)
{
    addWidget<ui::FilterDisplayW> (juce::Rectangle<int> { fltX, fltY, fltW, fltH });
    setPlain (pid::flt_on, 1.0f);
    setPlain (pid::flt_type, 2.0f); // Low 12
    setPlain (pid::flt_res, 0.9f);
    setPlain (pid::flt_cutoff, 300.0f);

    // The 0 dB row: 36 of the 66 dB above the bottom.
    const int zeroRow = fltIy + fltIh - 1 - nearest (36.0 / 66.0 * (fltIh - 1));
    // log (15) / log (1000) = 0.392, times 215 is 84.3, so the marker is at x 474 + 84 = 558; the
    // 0 dB row works out to 201 + 29 - nearest (15.8) = 214.
    const int markerX = fltIx + nearest (std::log (300.0 / 20.0) / std::log (1000.0) * (fltIw - 1));

    setPlain (pid::flt_mix, 0.0f);
    paint();
    for (int k = 0; k < fltIw; ++k)
    {
        // The marker column is skipped because the marker draws over the curve there.
        if (fltIx + k != markerX)
        {
            EXPECT_EQ (rowsShowing (fltIx + k, fltIy, fltIy + fltIh - 1, pal::Pink), std::vector<int> { zeroRow })
                << "column " << k;
        }
    }

    // At full mix the resonant low-pass rises above 0 dB near the cutoff and falls far below it at the top.
    setPlain (pid::flt_mix, 1.0f);
    paint();
    // One column right of the marker; the topmost pink row lies above the 0 dB row when the
    // response is boosted.
    const auto atCutoff = rowsShowing (markerX + 1, fltIy, fltIy + fltIh - 1, pal::Pink);
    ASSERT_FALSE (atCutoff.empty());
    EXPECT_LT (atCutoff.front(), zeroRow);
    const auto atTop = rowsShowing (fltIx + fltIw - 1, fltIy, fltIy + fltIh - 1, pal::Pink);
    ASSERT_FALSE (atTop.empty());
    // The highest column must sit more than 5 rows below 0 dB.
    EXPECT_GT (atTop.back(), zeroRow + 5);
    // The cutoff marker is dashed, lit on every third row.
    for (int py = fltIy; py < fltIy + fltIh; py += 3)
        EXPECT_EQ (pixel (markerX, py), pal::AmberLight) << "cutoff marker row " << py;
}

// Envelope display ------------------------------------------------------------------------------

TEST_F (DisplaysTest, EnvelopeWithShortestTimesIsMostlyItsSustainPlateau)
{
    // Envelope 2 on the envelopes tab: drawing area (184, 312, 158, 34).
    const int x = 182, y = 310, w = 162, h = 38;
    // Inner area (184, 312, 158, 34).
    const int ix = x + 2, iy = y + 2, iw = w - 4, ih = h - 4;
    addWidget<ui::EnvDisplayW> (1, juce::Rectangle<int> { x, y, w, h });
    namespace env = pid::env;
    const int first = pid::envelopes[1];
    for (const int offset : { env::delay, env::attack, env::hold, env::decay, env::release })
        setPlain (first + offset, paramSpecs()[(size_t) (first + offset)].min);
    setPlain (first + env::sustain, 0.5f);
    setPlain (first + env::atk_curve, 0.0f);
    setPlain (first + env::dec_curve, 0.0f);
    paint();

    // Minimum times: attack 0.5 ms, decay and release 1 ms, delay and hold 0.
    const double attack = std::pow (0.5, 0.42), decay = 1.0, release = 1.0;
    // Segment widths scale as time^0.42: attack 0.747, decay and release 1, plateau 0.25 * 2.747 +
    // 1 = 1.687, total 4.434, so b4 = 0.394 and b5 = 0.774, a plateau of 38 %.
    const double plateau = 0.25 * (attack + decay + release) + 1.0;
    const double total = attack + decay + plateau + release;
    const double b4 = (attack + decay) / total, b5 = b4 + plateau / total;
    EXPECT_GT (b5 - b4, 0.35) << "the plateau is the widest segment";

    // ENV 2 uses the source colour one past env1.
    const uint32_t colour = sourceColour (ModSource::env1 + 1);
    const int bottom = iy + ih - 3;
    // bottom = 312 + 34 - 3 = 343 and sustain 0.5 gives 343 - nearest (14.5) = 328.
    const int sustainRow = bottom - nearest ((ih - 5) * 0.5);
    int plateauColumns = 0;
    for (int i = 0; i < iw; ++i)
    {
        const double t = i / (double) (iw - 1);
        // Columns within 0.01 of a segment boundary are skipped where the line bends.
        if (t <= b4 + 0.01 || t >= b5 - 0.01)
            continue;
        EXPECT_EQ (rowsShowing (ix + i, iy, iy + ih - 1, colour), std::vector<int> { sustainRow }) << "column " << i;
        ++plateauColumns;
    }
    // With the margins, columns 64 to 120 fall on the plateau, 57 in all.
    EXPECT_GT (plateauColumns, 50);
    EXPECT_EQ (rowsShowing (ix, iy, iy + ih - 1, colour), std::vector<int> { bottom }) << "starts at 0";
    EXPECT_EQ (rowsShowing (ix + iw - 1, iy, iy + ih - 1, colour), std::vector<int> { bottom }) << "released to 0";

    // Segment marks every fourth row at each boundary.
    const int markX = ix + nearest ((iw - 1) * b5);
    EXPECT_EQ (pixel (markX, iy), pal::Groove);
    EXPECT_EQ (pixel (markX, iy + 4), pal::Groove);
}

// LFO display -----------------------------------------------------------------------------------

constexpr int lfoX = 62, lfoY = 302, lfoW = 300, lfoH = 76;
constexpr int lfoIx = lfoX + 2, lfoIy = lfoY + 2, lfoIw = lfoW - 4, lfoIh = lfoH - 4;

class LfoDrawingTest : public DisplaysTest
{
protected:
    LfoDrawingTest()
    {
        // The display draws the selected LFO; index 2 is LFO 3, and every shape point starts at
        // 0.25 so untouched points are easy to tell.
        addWidget<ui::LfoDisplayW> (juce::Rectangle<int> { lfoX, lfoY, lfoW, lfoH });
        ui.selectedLfo = 2;
        for (auto& point : shape())
            point.store (0.25f);
    }

    // Same index as selectedLfo, so the drawn shape is the one edited.
    std::array<ShapePoint, ExtraState::shapePoints>& shape() { return processor.extraState().lfoShapes[2]; }

    // Pointer x of point index i and pointer y of a value, inverting the drawing mapping.
    static float xOfPoint (int i) { return (float) (lfoX + 2) + ((float) i + 0.5f) / 256.0f * (float) (lfoW - 4); }
    // half = 36, so y = 338 - 34 v: value 1 maps to row 304, the top of the area, and -1 to 372.
    static float yOfValue (float v)
    {
        const int half = (lfoH - 4) / 2;
        return (float) (lfoY + half + 2) - v * (float) (half - 2);
    }
};

TEST_F (LfoDrawingTest, FastStrokeFillsEveryPointBetweenPointerSamples)
{
    setPlain (pid::l3_shape, (float) LfoShape::custom);
    press (xOfPoint (10), yOfValue (-1.0f));
    dragTo (xOfPoint (200), yOfValue (0.9f)); // one jump over 190 points
    dragTo (xOfPoint (150), yOfValue (0.0f)); // and back to the left
    releaseAt (xOfPoint (150), yOfValue (0.0f));

    for (int i = 0; i < 256; ++i)
    {
        float expected = 0.25f;
        // Points 10 to 149 keep the first segment's line from -1 to 0.9 over 190 points; 150 to
        // 200 are overwritten by the second segment, rising from 0 at 150 to 0.9 at 200.
        if (i >= 10 && i < 150)
            expected = -1.0f + 1.9f * (float) (i - 10) / 190.0f;
        else if (i >= 150 && i <= 200)
            expected = 0.9f * (float) (i - 150) / 50.0f;
        EXPECT_NEAR (shape()[(size_t) i].load(), expected, 1e-3f) << "point " << i;
    }

    // A new stroke does not join the last one.
    press (xOfPoint (240), yOfValue (0.5f));
    releaseAt (xOfPoint (240), yOfValue (0.5f));
    EXPECT_NEAR (shape()[240].load(), 0.5f, 1e-3f);
    EXPECT_NEAR (shape()[220].load(), 0.25f, 1e-6f);

    // Dragged beyond the edges, a stroke clamps to the first and last point and to -1..1.
    press (xOfPoint (5), yOfValue (0.0f));
    // Far below-left sets point 0 to -1; the move to far above-right draws to point 255 at 1.
    dragTo (-50.0f, 1000.0f);
    dragTo (2000.0f, -1000.0f);
    releaseAt (2000.0f, -1000.0f);
    EXPECT_FLOAT_EQ (shape()[0].load(), -1.0f);
    EXPECT_FLOAT_EQ (shape()[255].load(), 1.0f);
}

TEST_F (LfoDrawingTest, StrokeWithAnotherShapeChangesNothing)
{
    // With the sine shape a stroke changes no point and starts no gesture.
    setPlain (pid::l3_shape, (float) LfoShape::sine);
    press (xOfPoint (10), yOfValue (-1.0f));
    dragTo (xOfPoint (200), yOfValue (0.9f));
    releaseAt (xOfPoint (200), yOfValue (0.9f));
    for (int i = 0; i < 256; ++i)
        ASSERT_FLOAT_EQ (shape()[(size_t) i].load(), 0.25f) << "point " << i;
    EXPECT_TRUE (host.begins.empty());
}

TEST_F (LfoDrawingTest, PaintsTheShapeAndTheLiveMarker)
{
    const uint32_t colour = sourceColour (ModSource::lfo1 + 2);
    // centre = 304 + 36 = 340 and swing = 34.
    const int centre = lfoIy + lfoIh / 2, swing = lfoIh / 2 - 2;
    setPlain (pid::l3_shape, (float) LfoShape::square);
    processor.sources[(size_t) (ModSource::lfo1 + 2)] = -0.5f;
    paint();

    // Square: the first half at +1, the second at -1, each with the dithered fill towards the centre.
    EXPECT_EQ (pixel (lfoIx + 10, centre - swing), colour);
    EXPECT_EQ (pixel (lfoIx + lfoIw / 2 + 10, centre + swing), colour);
    // LFO 3's live value -0.5 puts the marker top at 340 + 17 - 1 = 356, near the right edge.
    const int markerTop = centre - nearest (swing * -0.5) - 1;
    EXPECT_EQ (pixel (lfoIx + lfoIw - 4, markerTop), pal::AmberLight);
    EXPECT_EQ (pixel (lfoIx + lfoIw - 2, markerTop + 2), pal::AmberLight);
    EXPECT_EQ (pixel (lfoIx + 3 * lfoIw / 4, lfoIy + 1), pal::Well) << "quarter lines only for Custom";

    // Custom: the drawn points, and the three quarter lines.
    setPlain (pid::l3_shape, (float) LfoShape::custom);
    paint();
    EXPECT_EQ (pixel (lfoIx + 20, centre - nearest (swing * 0.25)), colour);
    // With Custom the quarter-line pixel changes from the well colour to this one.
    EXPECT_EQ (pixel (lfoIx + 3 * lfoIw / 4, lfoIy + 1), 0xFF151030u);

    juce::String title, value, text;
    // describe fills the help title and value text shown for the widget.
    ui.widgets.back()->describe (ui, title, value, text);
    EXPECT_EQ (title, "LFO 3 shape");
    EXPECT_EQ (value, "Custom");
}

// Placement ---------------------------------------------------------------------------------------

TEST_F (DisplaysTest, TheBuilderPlacesEachDisplayOnItsTabWithItsHelp)
{
    using uitest::isA;
    // Builds the full editor; each placement names the tab, bounds, help title and widget type to
    // expect.
    ui::buildUi (ui);
    const uitest::Placement places[] = {
        { 0, { 8, 142, 120, 46 }, "OSC A display", isA<ui::OscDisplayW> },
        { 2, { 240, 142, 120, 46 }, "OSC B display", isA<ui::OscDisplayW> },
        { 4, { 472, 199, 220, 34 }, "Filter response", isA<ui::FilterDisplayW> },
        { 1, { 62, 302, 300, 76 }, "LFO shape", isA<ui::LfoDisplayW> },
        { 0, { 8, 310, 162, 38 }, "ENV 1 display", isA<ui::EnvDisplayW> },
        { 0, { 530, 310, 162, 38 }, "ENV 4 display", isA<ui::EnvDisplayW> },
    };
    for (const auto& place : places)
        uitest::expectPlaced (ui, place);
    // Point (89, 329) lies inside ENV 1's bounds on tab 0 and inside the LFO display on tab 1, so
    // on tab 1 it must not find an envelope display.
    ui.currentTab = 1;
    EXPECT_FALSE (isA<ui::EnvDisplayW> (ui::widgetAt (ui, 89.0f, 329.0f))) << "envelopes only on their tab";
}
} // namespace
