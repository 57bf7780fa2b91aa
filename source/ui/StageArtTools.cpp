/*
 * Paints flat and dithered shapes into a StagePicture and provides small helpers that the stage
 * overlays share. Every shape tests pixel centres. Dithered fills compare the shared
 * ditherThreshold pattern with a density, so a given density always sets the same pixels. hash01
 * gives repeatable noise, blendColour mixes opaque colours, and bandAt and lowBands read levels
 * from StageInputs. twinkleStar combines these to animate one star through a StagePen.
 */
#include "ui/StageArtTools.h"

#include "ui/Palette.h"
#include "ui/PixelDrawing.h"

#include <algorithm>
#include <cmath>

namespace ui::stageart
{
double hash01 (int x, int y, int seed)
{
    // Unsigned 32-bit arithmetic, so overflow wraps instead of being undefined; the shifts and
    // xors then mix high bits into low ones.
    uint32_t h = (uint32_t) x * 374761393u + (uint32_t) y * 668265263u + (uint32_t) seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    // Only the low 16 bits are kept, so the result runs from 0 to 1 inclusive in steps of 1/65535.
    return (double) (h & 0xFFFFu) / 65535.0;
}

void fillRect (StagePicture& picture, int x, int y, int w, int h, uint32_t colour)
{
    // Clipped to the stage; a width or height of zero or less draws nothing.
    for (int row = std::max (y, 0); row < std::min (y + h, stageHeight); ++row)
        for (int column = std::max (x, 0); column < std::min (x + w, stageWidth); ++column)
            picture.set (column, row, colour);
}

void fillPolygon (StagePicture& picture, const std::vector<Point>& points, uint32_t colour, double density)
{
    if (points.size() < 3)
        return;
    double top = points.front().y, bottom = points.front().y;
    for (const auto& p : points)
    {
        top = std::min (top, p.y);
        bottom = std::max (bottom, p.y);
    }

    std::vector<double> crossings;
    for (int y = std::max ((int) std::floor (top), 0); y < std::min ((int) std::ceil (bottom) + 1, stageHeight); ++y)
    {
        const double centre = y + 0.5;
        crossings.clear();
        for (size_t i = 0; i < points.size(); ++i)
        {
            const auto& a = points[i];
            const auto& b = points[(i + 1) % points.size()];
            // The half-open test counts a vertex shared by two edges only once, and it skips
            // horizontal edges, so the division never has b.y == a.y.
            if ((a.y <= centre && centre < b.y) || (b.y <= centre && centre < a.y))
                crossings.push_back (a.x + (centre - a.y) * (b.x - a.x) / (b.y - a.y));
        }
        std::sort (crossings.begin(), crossings.end());
        // Sorted crossings pair up as entry and exit; a lone last crossing is ignored.
        for (size_t i = 0; i + 1 < crossings.size(); i += 2)
        {
            // A pixel is filled when its centre lies in [left, right): crossings 2.3 and 5.7 give
            // first = ceil(1.8) = 2 and end = ceil(5.2) = 6, so pixels 2 to 5.
            const int first = std::max ((int) std::ceil (crossings[i] - 0.5), 0);
            const int end = std::min ((int) std::ceil (crossings[i + 1] - 0.5), stageWidth);
            for (int x = first; x < end; ++x)
                if (density >= 1.0 || ditherThreshold (x, y) < density)
                    picture.set (x, y, colour);
        }
    }
}

void fillDisc (StagePicture& picture, double cx, double cy, double radius, uint32_t colour, double density)
{
    // The scan covers the bounding box with a one-pixel margin; only pixels whose centres fall
    // inside the radius are set.
    for (int y = (int) (cy - radius - 1); y < (int) (cy + radius + 2); ++y)
        for (int x = (int) (cx - radius - 1); x < (int) (cx + radius + 2); ++x)
        {
            const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
            if (dx * dx + dy * dy <= radius * radius && (density >= 1.0 || ditherThreshold (x, y) < density))
                picture.set (x, y, colour);
        }
}

void fillGlow (StagePicture& picture, double cx, double cy, double radius, uint32_t colour, double strength)
{
    for (int y = (int) (cy - radius - 1); y < (int) (cy + radius + 2); ++y)
        for (int x = (int) (cx - radius - 1); x < (int) (cx + radius + 2); ++x)
        {
            const double distance = std::hypot (x + 0.5 - cx, y + 0.5 - cy);
            // Density falls linearly: at half the radius, a strength of 0.8 sets the pixels whose
            // threshold is below 0.4.
            if (distance < radius && ditherThreshold (x, y) < strength * (1.0 - distance / radius))
                picture.set (x, y, colour);
        }
}

void drawLine (StagePicture& picture, int x0, int y0, int x1, int y1, uint32_t colour)
{
    forEachLinePixel (x0, y0, x1, y1, [&picture, colour] (int x, int y) { picture.set (x, y, colour); });
}

void fillBands (StagePicture& picture, int x0, int x1, int top, std::initializer_list<Band> bands, int fade)
{
    int y = top;
    for (auto band = bands.begin(); band != bands.end(); ++band)
    {
        fillRect (picture, x0, y, x1 - x0, band->height, band->colour);
        const auto next = band + 1;
        if (next != bands.end())
            for (int j = 0; j < fade; ++j)
            {
                // The fade overwrites this band's last `fade` rows. With height 10 at y = 0 and
                // fade 2, rows 8 and 9 take the next colour at densities 1/3 and 2/3.
                const int row = y + band->height - fade + j;
                const double density = (j + 1.0) / (fade + 1.0);
                for (int x = std::max (x0, 0); x < std::min (x1, stageWidth); ++x)
                    if (ditherThreshold (x, row) < density)
                        picture.set (x, row, next->colour);
            }
        y += band->height;
    }
}

uint32_t blendColour (uint32_t from, uint32_t to, float amount)
{
    const float t = std::clamp (amount, 0.0f, 1.0f);
    uint32_t result = 0xFF000000u;
    // Shifts 0, 8 and 16 cover the three colour channels; alpha is always 0xFF.
    for (int shift = 0; shift <= 16; shift += 8)
    {
        const float a = (float) ((from >> shift) & 0xFFu), b = (float) ((to >> shift) & 0xFFu);
        // Rounded to nearest: halfway between 0 and 255 gives lround(127.5) = 128.
        result |= (uint32_t) std::lround (a + (b - a) * t) << shift;
    }
    return result;
}

float bandAt (const StageInputs& inputs, float position)
{
    const float p = std::clamp (position, 0.0f, 1.0f) * (numStageBands - 1);
    // Capping lower at numStageBands - 2 keeps lower + 1 in range, so position 1 reads the last
    // band with t = 1.
    const int lower = std::min ((int) p, numStageBands - 2);
    const float t = p - (float) lower;
    return inputs.bands[(size_t) lower] + (inputs.bands[(size_t) lower + 1] - inputs.bands[(size_t) lower]) * t;
}

float lowBands (const StageInputs& inputs)
{
    return (inputs.bands[0] + inputs.bands[1] + inputs.bands[2] + inputs.bands[3]) / 4.0f;
}

void twinkleStar (StagePen& pen, int x, int y, uint32_t dark, const StageInputs& inputs)
{
    // Phase (about 0 to 2π) and speed (0.05 to 0.15 radians per frame) come from the star's own
    // coordinates, so neighbouring stars drift out of step.
    const double phase = hash01 (x, y, 77) * 6.2832;
    const double speed = 0.05 + 0.1 * hash01 (y, x, 78);
    const double wave = 0.5 + 0.5 * std::sin (inputs.frame * speed + phase);
    // With energy 0, light stays at or below 0.6: the star only goes dark or is left as painted.
    // With energy 1, light is at least 0.4: the star flares once the wave passes 0.3 and shows the
    // cross once it passes 0.5.
    const double light = wave * (0.6 + 0.4 * inputs.energy) + 0.4 * inputs.energy;
    if (light < 0.15)
        pen.plot (x, y, dark);
    else if (light > 0.7)
    {
        pen.plot (x, y, pal::Star);
        if (light > 0.9)
        {
            pen.plot (x - 1, y, pal::Text);
            pen.plot (x + 1, y, pal::Text);
            pen.plot (x, y - 1, pal::Text);
            pen.plot (x, y + 1, pal::Text);
        }
    }
}
} // namespace ui::stageart
