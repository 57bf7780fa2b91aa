#pragma once

#include "ui/StageArt.h"

#include <cstdint>
#include <initializer_list>
#include <vector>

// Shapes the stage pictures are painted from, and small helpers the overlays share. Pixels are
// scene pixels; a pixel belongs to a shape when its centre (x + 0.5, y + 0.5) does. Dithered
// fills use the same ordered pattern as the rest of the editor, so their texture lines up.
namespace ui::stageart
{
struct Point
{
    double x = 0.0, y = 0.0;
};

// A band of a vertical run of flat colours: the next colour is dithered in over the last rows.
struct Band
{
    uint32_t colour = 0;
    int height = 0;
};

// A fixed pseudo-random value in 0..1 for a point and a seed: texture that is the same on every
// run and machine.
double hash01 (int x, int y, int seed);

void fillRect (StagePicture& picture, int x, int y, int w, int h, uint32_t colour);

// A polygon (even-odd rule); with a density below 1 only that share of its pixels, dithered.
void fillPolygon (StagePicture& picture, const std::vector<Point>& points, uint32_t colour, double density = 1.0);

void fillDisc (StagePicture& picture, double cx, double cy, double radius, uint32_t colour, double density = 1.0);

// A soft light: dithered pixels whose density falls from `strength` at the centre to 0 at the radius.
void fillGlow (StagePicture& picture, double cx, double cy, double radius, uint32_t colour, double strength);

// A one-pixel line, both ends included.
void drawLine (StagePicture& picture, int x0, int y0, int x1, int y1, uint32_t colour);

// Horizontal bands from row top down, between columns x0 (included) and x1 (excluded); each
// boundary fades into the next colour over `fade` rows.
void fillBands (StagePicture& picture, int x0, int x1, int top, std::initializer_list<Band> bands, int fade);

// Each channel moved from `from` toward `to` by amount 0..1; opaque.
uint32_t blendColour (uint32_t from, uint32_t to, float amount);

// The band level at a position 0..1 across the spectrum, interpolated between bands.
float bandAt (const StageInputs& inputs, float position);

// The mean of the lowest four bands: the beat of the bass.
float lowBands (const StageInputs& inputs);

// A star of the picture that twinkles at its own pace: now and then it goes out (the sky colour
// `dark` covers it), at its peaks it flares, with a cross of light when the sound is loud.
void twinkleStar (StagePen& pen, int x, int y, uint32_t dark, const StageInputs& inputs);
} // namespace ui::stageart
