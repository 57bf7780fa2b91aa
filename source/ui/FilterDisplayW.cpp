/*
 * Shows the voice filter's response and edits cutoff and resonance from one pointer. Painting
 * samples filterDisplayResponse once per column on a 20 Hz to 20 kHz log axis, blends it by the
 * mix and maps dB to rows. Press begins change gestures on both parameters, drag writes inside
 * them and release ends them, so each press must be matched by a release. A double-click resets
 * both.
 */
#include "ui/FilterDisplayW.h"

#include "params/ParamIds.h"
#include "params/ParamSpec.h"
#include "params/ParamText.h"
#include "ui/FilterResponse.h"
#include "ui/Painters.h"
#include "ui/ParamEdit.h"
#include "ui/Palette.h"
#include "ui/PixelDrawing.h"
#include "ui/Ui.h"

#include <algorithm>
#include <cmath>

namespace ui
{
namespace
{
constexpr uint32_t faintLevelLine = 0xFF151030;
// The vertical scale: -36 dB at the bottom of the area, +30 dB at the top.
constexpr double bottomDb = -36.0, spanDb = 66.0;
} // namespace

FilterDisplayW::FilterDisplayW (juce::Rectangle<int> bounds)
{
    place (*this, bounds);
}

void FilterDisplayW::applyPoint (Ui& ui, const PointerEvent& e) const
{
    const double across = std::clamp ((e.x - x - 2.0) / (w - 4.0), 0.0, 1.0);
    const double down = std::clamp ((e.y - y - 2.0) / (h - 4.0), 0.0, 1.0);
    // Across 0 gives 20 Hz, 0.5 about 632 Hz and 1 gives 20 kHz.
    setParamPlainInGesture (ui, pid::flt_cutoff, (float) (20.0 * std::pow (1000.0, across)));
    // The top edge gives resonance 1 and the bottom 0. Points outside the box are clamped to its
    // edges.
    setParamPlainInGesture (ui, pid::flt_res, (float) (1.0 - down));
}

void FilterDisplayW::press (Ui& ui, const PointerEvent& e)
{
    // Gestures open before the first write, so the host can treat the whole drag as one change.
    ui.params[(size_t) pid::flt_cutoff]->beginChangeGesture();
    ui.params[(size_t) pid::flt_res]->beginChangeGesture();
    applyPoint (ui, e);
}

void FilterDisplayW::drag (Ui& ui, const PointerEvent& e)
{
    applyPoint (ui, e);
}

void FilterDisplayW::release (Ui& ui, const PointerEvent&)
{
    ui.params[(size_t) pid::flt_cutoff]->endChangeGesture();
    ui.params[(size_t) pid::flt_res]->endChangeGesture();
}

void FilterDisplayW::doubleClick (Ui& ui, const PointerEvent&)
{
    resetParam (ui, pid::flt_cutoff);
    resetParam (ui, pid::flt_res);
}

void FilterDisplayW::describe (Ui& ui, juce::String& title, juce::String& value, juce::String& text)
{
    const auto valueText = [&ui] (int param) {
        return formatParamValue (paramSpecs()[(size_t) param], paramPlain (ui, param));
    };
    title = helpTitle;
    value = valueText (pid::flt_type) + "  " + valueText (pid::flt_cutoff) + "  Res " + valueText (pid::flt_res);
    text = helpText;
}

void FilterDisplayW::paint (Ui& ui, PixelCanvas& canvas)
{
    fillFramedRect (canvas, boundsOf (*this), ui.hover == this ? pal::Teal : pal::Groove, pal::Well);
    const int ix = x + 2, iy = y + 2, iw = std::max (w - 4, 0), ih = std::max (h - 4, 0);
    // Both sizes must be at least 2, since the frequency step divides by iw - 1.
    if (iw < 2 || ih < 2)
        return;

    const bool on = paramPlain (ui, pid::flt_on) >= 0.5;
    const int type = paramInt (ui, pid::flt_type);
    const double cutoff = paramPlain (ui, pid::flt_cutoff), resonance = paramPlain (ui, pid::flt_res);
    const double mix = paramPlain (ui, pid::flt_mix);
    const uint32_t colour = on ? pal::Pink : pal::TextDim;

    const auto rowOfLevel = [iy, ih] (double levelDb) {
        // -36 dB maps to the bottom row and +30 dB to the top; with ih 67, 0 dB lands 30 rows
        // below iy.
        return iy + ih - 1 - nearestPixel (std::clamp ((levelDb - bottomDb) / spanDb, 0.0, 1.0) * (ih - 1));
    };
    for (const double levelDb : { -24.0, -12.0, 12.0 })
        canvas.fillRect (ix, rowOfLevel (levelDb), iw, 1, faintLevelLine);
    canvas.fillRect (ix, rowOfLevel (0.0), iw, 1, pal::Groove);

    // The floor sits 1/11 of the height up, which is 6 dB on the 66 dB scale, so -30 dB. Parts of
    // the curve below it get no fill.
    const int floorRow = iy + ih - 1 - nearestPixel ((ih - 1) / 11.0);
    ColumnCurve curve (colour);
    for (int k = 0; k < iw; ++k)
    {
        const double f = 20.0 * std::pow (1000.0, k / (double) (iw - 1));
        const auto response = filterDisplayResponse (type, cutoff, resonance, f);
        // Mix 0 gives a flat 0 dB line, and mix 1 gives the full response.
        const double magnitude = std::abs ((response - 1.0) * mix + 1.0);
        // The 0.00001 floor keeps log10 finite at -100 dB before clamping.
        const double levelDb = std::clamp (20.0 * std::log10 (std::max (magnitude, 0.00001)), -40.0, 30.0);
        const int py = rowOfLevel (levelDb);
        ditherFillColumn (canvas, ix + k, k, std::min (py, floorRow), floorRow, 0.18, withBrightness (colour, 0.5f));
        curve.add (canvas, ix + k, py);
    }

    // This inverts the frequency axis; a cutoff below 20 Hz pins the marker to the left edge.
    const int markerX = ix + nearestPixel (std::log (std::max (cutoff, 20.0) / 20.0) / std::log (1000.0) * (iw - 1));
    for (int py = iy; py < iy + ih; py += 3)
        canvas.setPixel (markerX, py, on ? pal::AmberLight : pal::TextDim);
}
} // namespace ui
