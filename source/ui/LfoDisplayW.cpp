/*
 * Paints the selected LFO's wave and, when its shape is Custom, lets a pointer stroke redraw it.
 * press, drag and release share the drawing flag and the last index and value, so drawPoint can
 * join consecutive samples of one stroke. press resets lastIndex to -1 so a new stroke never joins
 * the end of the previous one. Drawn points go into the selected LFO's slot of the link's extra
 * state, and paint reads that slot back.
 */
#include "ui/LfoDisplayW.h"

#include "params/LfoShapes.h"
#include "params/ModSource.h"
#include "params/ParamIds.h"
#include "params/ParamSpec.h"
#include "params/ParamText.h"
#include "presets/ExtraState.h"
#include "processor/EditorLink.h"
#include "ui/Painters.h"
#include "ui/ParamEdit.h"
#include "ui/Palette.h"
#include "ui/PixelDrawing.h"
#include "ui/Ui.h"

#include <algorithm>
#include <array>

namespace ui
{
namespace
{
constexpr uint32_t faintLine = 0xFF151030;
// A fixed seed keeps the random shapes still from one frame to the next.
constexpr uint32_t displaySeed = 17;

int shapeRow (const Ui& ui)
{
    return pid::lfos[ui.selectedLfo] + pid::lfo::shape;
}

auto& customShape (Ui& ui)
{
    return ui.link.extraState().lfoShapes[(size_t) ui.selectedLfo];
}
} // namespace

LfoDisplayW::LfoDisplayW (juce::Rectangle<int> bounds)
{
    place (*this, bounds);
}

void LfoDisplayW::press (Ui& ui, const PointerEvent& e)
{
    // Any other shape ignores the press, and drawing stays false, so drag does nothing either.
    if (paramInt (ui, shapeRow (ui)) != LfoShape::custom)
        return;
    drawing = true;
    lastIndex = -1;
    drawPoint (ui, e.x, e.y);
}

void LfoDisplayW::drag (Ui& ui, const PointerEvent& e)
{
    if (drawing)
        drawPoint (ui, e.x, e.y);
}

void LfoDisplayW::release (Ui&, const PointerEvent&)
{
    drawing = false;
}

// Each point is one atomic store the audio thread may read in the middle of a stroke; a block
// that sees half a stroke plays half a stroke, which is what the user is drawing anyway.
void LfoDisplayW::drawPoint (Ui& ui, float px, float py)
{
    constexpr int points = ExtraState::shapePoints;
    // Maps the pointer across the interior, which starts 2 pixels in and is w - 4 wide, onto point
    // indices; outside the interior it clamps to the first or last point.
    const int index = std::clamp ((int) ((px - (float) (x + 2)) / (float) (w - 4) * (float) points), 0, points - 1);
    const int half = (h - 4) / 2;
    // The centre is half pixels below the interior top, and half - 2 pixels reach +-1: with h =
    // 44, half is 20, so a pointer at y + 22 gives 0 and one at y + 4 gives 1.
    const float value = std::clamp (((float) (y + half + 2) - py) / (float) (half - 2), -1.0f, 1.0f);

    auto& shape = customShape (ui);
    if (lastIndex < 0 || index == lastIndex)
        shape[(size_t) index].store (value);
    else
    {
        // Every point from the last index to this one, both ends included, is set along a line:
        // index 3 at 0.0 then index 6 at 0.6 writes 0.0, 0.2, 0.4, 0.6, walking backwards when the
        // stroke moves left.
        const int step = index > lastIndex ? 1 : -1;
        for (int i = lastIndex; i != index + step; i += step)
            shape[(size_t) i].store (lastValue + (value - lastValue) * (float) (i - lastIndex) / (float) (index - lastIndex));
    }
    lastIndex = index;
    lastValue = value;
}

void LfoDisplayW::describe (Ui& ui, juce::String& title, juce::String& value, juce::String& text)
{
    const int row = shapeRow (ui);
    title = "LFO " + juce::String (ui.selectedLfo + 1) + " shape";
    value = formatParamValue (paramSpecs()[(size_t) row], paramPlain (ui, row));
    text = helpText;
}

void LfoDisplayW::paint (Ui& ui, PixelCanvas& canvas)
{
    fillFramedRect (canvas, boundsOf (*this), ui.hover == this ? pal::Teal : pal::Groove, pal::Well);
    const int ix = x + 2, iy = y + 2, iw = std::max (w - 4, 0), ih = std::max (h - 4, 0);
    if (iw < 1)
        return;

    const int lfo = ui.selectedLfo;
    const int shape = paramInt (ui, shapeRow (ui));
    const uint32_t colour = sourceColour (ModSource::lfo1 + lfo);
    const int cycles = shape == LfoShape::stepRandom || shape == LfoShape::smoothRandom ? 2 : 1;
    const int centre = iy + ih / 2;
    const int swing = ih / 2 - 2;

    canvas.fillRect (ix, centre, iw, 1, pal::Groove);
    if (shape == LfoShape::custom)
        for (int m = 1; m <= 3; ++m)
            canvas.fillRect (ix + iw * m / 4, iy, 1, ih, faintLine);

    // Loads each atomic point once, so all columns of this frame see one snapshot as a plain
    // array.
    std::array<float, ExtraState::shapePoints> points {};
    const auto& drawn = customShape (ui);
    for (size_t i = 0; i < points.size(); ++i)
        points[i] = drawn[i].load();

    ColumnCurve curve (colour);
    for (int i = 0; i < iw; ++i)
    {
        // Column i sits at phase i / iw * cycles; the integer part is the cycle number and the
        // fraction is the position inside it.
        const double phase = (double) i / iw * cycles;
        const auto cycle = (int64_t) phase;
        const float v = shapeValue (shape, points.data(), cycle, (float) (phase - (double) cycle), displaySeed);
        const int py = centre - nearestPixel (swing * (double) v);
        ditherFillColumn (canvas, ix + i, i, py, centre, 0.16, withBrightness (colour, 0.5f));
        curve.add (canvas, ix + i, py);
    }

    const float live = ui.link.globalSourceValue (ModSource::lfo1 + lfo);
    canvas.fillRect (ix + iw - 4, centre - nearestPixel (swing * (double) live) - 1, 3, 3, pal::AmberLight);
}
} // namespace ui
