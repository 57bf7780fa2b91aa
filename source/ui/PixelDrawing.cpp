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
    return (matrix[y & 3][x & 3] + 0.5) / 16.0;
}

// Bresenham: one pixel per step along the longer axis.
void drawLine (PixelCanvas& canvas, int x0, int y0, int x1, int y1, uint32_t colour)
{
    const int dx = std::abs (x1 - x0), dy = -std::abs (y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    for (int error = dx + dy;;)
    {
        canvas.setPixel (x0, y0, colour);
        if (x0 == x1 && y0 == y1)
            return;
        const int doubled = 2 * error;
        if (doubled >= dy)
        {
            error += dy;
            x0 += sx;
        }
        if (doubled <= dx)
        {
            error += dx;
            y0 += sy;
        }
    }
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
    if (started && std::abs (y - previousY) > 1)
        canvas.fillRect (x, std::min (y, previousY), 1, std::abs (y - previousY) + 1, colour);
    else
        canvas.setPixel (x, y, colour);
    started = true;
    previousY = y;
}
} // namespace ui
