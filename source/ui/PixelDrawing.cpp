/*
 * Small drawing helpers shared by the displays: an ordered-dither threshold tied to framebuffer
 * coordinates, conversions from pointer and real values to pixels, brightness scaling, dithered
 * column fills, and a column-by-column curve that stays joined on steep slopes.
 */
#include "ui/PixelDrawing.h"

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace ui
{
double ditherThreshold (int x, int y)
{
    static constexpr int matrix[4][4] = { { 0, 8, 2, 10 }, { 12, 4, 14, 6 }, { 3, 11, 1, 9 }, { 15, 7, 13, 5 } };
    // Example: at (5, 2), row 2 and column 1 give 11, so the threshold is 11.5 / 16, about 0.72.
    return (matrix[y & 3][x & 3] + 0.5) / 16.0;
}

void drawLine (PixelCanvas& canvas, int x0, int y0, int x1, int y1, uint32_t colour)
{
    forEachLinePixel (x0, y0, x1, y1, [&canvas, colour] (int x, int y) { canvas.setPixel (x, y, colour); });
}

int pointerPixel (float coordinate)
{
    constexpr float limit = 1.0e6f;
    // Clamping before the cast keeps the float inside int range, where the conversion is defined.
    return (int) std::clamp (coordinate, -limit, limit);
}

int nearestPixel (double v)
{
    return (int) std::lround (v);
}

uint32_t withBrightness (uint32_t colour, float factor)
{
    return juce::Colour (colour).withMultipliedBrightness (factor).getARGB();
}

void ditherFillColumn (PixelCanvas& canvas, int x, int ditherColumn, int y0, int y1, double threshold, uint32_t colour)
{
    for (int y = std::min (y0, y1); y <= std::max (y0, y1); ++y)
        if (ditherThreshold (ditherColumn, y) < threshold)
            canvas.setPixel (x, y, colour);
}

void ColumnCurve::add (PixelCanvas& canvas, int x, int y)
{
    // Example: with a previous row of 10 and a new row of 14, rows 10 to 14 of column x are
    // filled, a 5-pixel run that joins the two columns.
    if (started && std::abs (y - previousY) > 1)
        canvas.fillRect (x, std::min (y, previousY), 1, std::abs (y - previousY) + 1, colour);
    else
        canvas.setPixel (x, y, colour);
    // The first call only plots a pixel, because there is no earlier row to join.
    started = true;
    previousY = y;
}
} // namespace ui
