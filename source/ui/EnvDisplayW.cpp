/*
 * Paints one envelope's shape from its current parameters. Each segment time is compressed by a
 * power into a weight, and the running sums of the normalised weights become five boundaries
 * across the width. Each column's level comes from the segment its position falls in. The result
 * is drawn as a dithered fill under a line, with dotted markers at the boundaries.
 */
#include "ui/EnvDisplayW.h"

#include "params/ModSource.h"
#include "params/ParamIds.h"
#include "ui/Painters.h"
#include "ui/ParamEdit.h"
#include "ui/Palette.h"
#include "ui/PixelDrawing.h"
#include "ui/Ui.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace ui
{
namespace
{
// The shape of a segment: a curve amount k bends x in 0..1 to x^(2^(-2.5 k)).
double curve (double x, double k)
{
    // k 1 gives the exponent 2^-2.5 ≈ 0.18, so x 0.5 maps to about 0.88, a fast rise; k -1 gives
    // about 5.66, mapping 0.5 to about 0.02.
    return std::abs (k) < 0.001 ? x : std::pow (x, std::pow (2.0, -2.5 * k));
}

// How far through a segment from start to end t lies, safe for a segment of width 0.
double progress (double t, double start, double end)
{
    return (t - start) / std::max (end - start, 0.0001);
}
} // namespace

EnvDisplayW::EnvDisplayW (int envelopeIndex, juce::Rectangle<int> bounds) : env (envelopeIndex)
{
    place (*this, bounds);
}

void EnvDisplayW::paint (Ui& ui, PixelCanvas& canvas)
{
    fillFramedRect (canvas, boundsOf (*this), ui.hover == this ? pal::Teal : pal::Groove, pal::Well);
    const int ix = x + 2, iy = y + 2, iw = std::max (w - 4, 0), ih = std::max (h - 4, 0);
    // At least two columns are needed, since t divides by iw - 1.
    if (iw < 2)
        return;

    namespace e = pid::env;
    const int first = pid::envelopes[env];
    const auto value = [&ui, first] (int offset) { return (double) paramPlain (ui, first + offset); };
    const double sustain = value (e::sustain);
    const double attackCurve = value (e::atk_curve), decayCurve = value (e::dec_curve);

    // Weights of delay, attack, hold, decay, sustain plateau and release; the plateau grows with
    // the rest so it never vanishes next to long times.
    const auto weight = [] (double ms) { return std::pow (std::max (ms, 0.0), 0.42); };
    // The 0.42 power squeezes time ratios: 10 ms weighs about 2.6 and 1000 ms about 18, so a time
    // 100 times longer is only about 7 times wider.
    std::array<double, 6> weights { weight (value (e::delay)), weight (value (e::attack)), weight (value (e::hold)),
                                    weight (value (e::decay)), 0.0, weight (value (e::release)) };
    // The + 1.0 keeps total above zero. With every time at 0 the bounds come out 0, 0, 0, 0, 1 and
    // the plateau fills the width.
    weights[4] = 0.25 * (weights[0] + weights[1] + weights[2] + weights[3] + weights[5]) + 1.0;
    double total = 0.0;
    for (const double part : weights)
        total += part;
    std::array<double, 5> bounds {};
    double edge = 0.0;
    for (size_t i = 0; i < bounds.size(); ++i)
        bounds[i] = edge += weights[i] / total;
    const auto [b1, b2, b3, b4, b5] = bounds;

    const uint32_t colour = sourceColour (ModSource::env1 + env);
    const int bottom = iy + ih - 3;
    ColumnCurve line (colour);
    for (int i = 0; i < iw; ++i)
    {
        const double t = i / (double) (iw - 1);
        double level = 0.0;
        // The release falls from sustain to 0 and reuses the decay curve amount rather than a
        // curve of its own.
        if (t < b1)
            level = 0.0;
        else if (t < b2)
            level = curve (progress (t, b1, b2), attackCurve);
        else if (t < b3)
            level = 1.0;
        else if (t < b4)
            level = 1.0 + (sustain - 1.0) * curve (progress (t, b3, b4), decayCurve);
        else if (t < b5)
            level = sustain;
        else
            level = sustain * (1.0 - curve (progress (t, b5, 1.0), decayCurve));
        // The level is clamped to 0..1 and scaled to ih - 5 rows; with ih 40, level 0.5 gives 17.5
        // before rounding.
        const int py = bottom - nearestPixel ((ih - 5) * std::clamp (level, 0.0, 1.0));
        ditherFillColumn (canvas, ix + i, i, py, bottom, 0.22, withBrightness (colour, 0.55f));
        line.add (canvas, ix + i, py);
    }

    for (const double boundary : bounds)
        for (int py = iy; py < iy + ih; py += 4)
            canvas.setPixel (ix + nearestPixel ((iw - 1) * boundary), py, pal::Groove);
}
} // namespace ui
