#pragma once

#include "ui/PixelCanvas.h"

#include <cstdint>

namespace ui
{
// The threshold of the 4 x 4 ordered dither at a framebuffer pixel, (m + 0.5) / 16 for the
// matrix entry m at row y mod 4 and column x mod 4. Tying it to the absolute position keeps
// dithered areas still when what is drawn over them changes.
double ditherThreshold (int x, int y);

// Visits the pixels of a one-pixel line, both ends included (Bresenham: one per step along the
// longer axis), so any pixel store can draw lines.
template <typename Plot>
void forEachLinePixel (int x0, int y0, int x1, int y1, Plot plot)
{
    const int dx = x1 > x0 ? x1 - x0 : x0 - x1, dy = -(y1 > y0 ? y1 - y0 : y0 - y1);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    for (int error = dx + dy;;)
    {
        plot (x0, y0);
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

// A one-pixel line, both ends included.
void drawLine (PixelCanvas& canvas, int x0, int y0, int x1, int y1, uint32_t colour);

// The framebuffer pixel a pointer coordinate lies in, truncated toward zero; bounded so that a
// pointer far outside the window still converts safely.
int pointerPixel (float coordinate);

// v rounded to the nearest integer, halves away from zero: where a value lands on the pixel grid.
int nearestPixel (double v);

// The colour with its brightness scaled, as the displays dim their fills and inactive parts.
uint32_t withBrightness (uint32_t colour, float factor);

// Sets the pixels of column x from row y0 to row y1 (both included, either order) whose dither
// threshold is below the given one: a see-through fill under a curve. The dither column counts
// from the display area's left edge (ditherColumn), so a fill keeps its pattern wherever it sits.
void ditherFillColumn (PixelCanvas& canvas, int x, int ditherColumn, int y0, int y1, double threshold, uint32_t colour);

// A curve drawn one column at a time: one pixel per column, plus a vertical line joining it to
// the previous column's row when the two lie more than one row apart, so steep parts stay joined.
class ColumnCurve
{
public:
    explicit ColumnCurve (uint32_t curveColour) : colour (curveColour) {}

    void add (PixelCanvas& canvas, int x, int y);

private:
    uint32_t colour;
    bool started = false;
    int previousY = 0;
};
} // namespace ui
