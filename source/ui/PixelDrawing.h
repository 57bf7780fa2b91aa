#pragma once

#include "ui/PixelCanvas.h"

#include <cstdint>

namespace ui
{
// The threshold of the 4 x 4 ordered dither at a framebuffer pixel, (m + 0.5) / 16 for the
// matrix entry m at row y mod 4 and column x mod 4. Tying it to the absolute position keeps
// dithered areas still when what is drawn over them changes.
double ditherThreshold (int x, int y);

// A one-pixel line, both ends included.
void drawLine (PixelCanvas& canvas, int x0, int y0, int x1, int y1, uint32_t colour);
} // namespace ui
