/*
 * Paints the stereo meter: each row has one 2 pixel segment per 3 pixels of interior width, and
 * segment i lights only when the level exceeds i / segments. With 20 segments, 15 to 18 are yellow
 * and 19 alone red; unlit segments are dimmed versions of their colour.
 */
#include "ui/MeterW.h"

#include "ui/Painters.h"
#include "ui/Palette.h"
#include "ui/PixelDrawing.h"
#include "ui/Ui.h"

namespace ui
{
namespace
{
constexpr int segmentPitch = 3;
constexpr float unlitBrightness = 0.18f;

uint32_t segmentColour (float position)
{
    if (position < 0.75f)
        return pal::Green;
    return position < 0.92f ? pal::Yellow : pal::Red;
}

} // namespace

MeterW::MeterW (juce::Rectangle<int> bounds)
{
    place (*this, bounds);
}

void MeterW::paint (Ui& ui, PixelCanvas& canvas)
{
    fillFramedRect (canvas, boundsOf (*this), pal::Groove, pal::Well);

    const int rowHeight = (h - 4) / 2;
    const int segments = (w - 4) / segmentPitch;
    const float levels[] = { ui.meterL, ui.meterR };
    for (int row = 0; row < 2; ++row)
        for (int i = 0; i < segments; ++i)
        {
            const float position = (float) i / (float) segments;
            const uint32_t colour = segmentColour (position);
            canvas.fillRect (x + 2 + segmentPitch * i, y + 2 + row * rowHeight, 2, rowHeight - 1,
                             levels[row] > position ? colour : withBrightness (colour, unlitBrightness));
        }
}
} // namespace ui
