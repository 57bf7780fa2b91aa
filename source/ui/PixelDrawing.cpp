#include "ui/PixelDrawing.h"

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
} // namespace ui
