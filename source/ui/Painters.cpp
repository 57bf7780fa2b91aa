/*
 * Supplies the reusable painting pieces of the editor: painters that capture a rectangle, text and
 * colours by value and draw into the framebuffer whenever they are called, plus small helpers for
 * widget rectangles, framed boxes and centred text. The starfield keeps its star pixels in a
 * function-local static built on first use, so each later frame only fills the ink colour and sets
 * those pixels. Panels draw their frame first and then, only when titled, a header band over the
 * top rows.
 */
#include "ui/Painters.h"

#include "ui/Palette.h"
#include "ui/Widget.h"

#include <utility>
#include <vector>

namespace ui
{
namespace
{
// A star sits where a fixed hash of the pixel position falls in its top 1.5 %, on the pixels whose
// column has the parity of their row.
bool isStar (uint32_t x, uint32_t y)
{
    const uint32_t a = y * 668265263u + x * 374761393u + 2147483645u;
    const uint32_t b = (a ^ (a >> 13)) * 1274126177u;
    return (double) ((b ^ (b >> 16)) & 0xFFFFu) / 65535.0 > 0.985;
}

// The hash never changes, so the stars are found once rather than on every frame.
const std::vector<juce::Point<int>>& starPositions()
{
    // The lambda runs once, on the first call to starPositions. C++ makes the initialisation of a
    // function-local static thread-safe.
    static const auto stars = []
    {
        std::vector<juce::Point<int>> found;
        // Only every other pixel of a row is tested: row 0 starts at column 0 and row 1 at column
        // 1, which halves the hash work.
        for (int y = 0; y < PixelCanvas::height; ++y)
            for (int x = y % 2; x < PixelCanvas::width; x += 2)
                if (isStar ((uint32_t) x, (uint32_t) y))
                    found.push_back ({ x, y });
        return found;
    }();
    return stars;
}

constexpr uint32_t starColour = 0xFF14102C;
} // namespace

void drawCentredText (PixelCanvas& canvas, const juce::String& text, int centreX, int y, uint32_t colour)
{
    // Example: text 11 pixels wide centred on 50 starts at 50 - 11 / 2 = 45.
    canvas.drawText (text, centreX - PixelCanvas::textWidth (text) / 2, y, colour);
}

juce::Rectangle<int> boundsOf (const Widget& widget)
{
    return { widget.x, widget.y, widget.w, widget.h };
}

void place (Widget& widget, juce::Rectangle<int> bounds)
{
    widget.x = bounds.getX();
    widget.y = bounds.getY();
    widget.w = bounds.getWidth();
    widget.h = bounds.getHeight();
}

void fillFramedRect (PixelCanvas& canvas, juce::Rectangle<int> area, uint32_t border, uint32_t inside)
{
    canvas.fillRect (area.getX(), area.getY(), area.getWidth(), area.getHeight(), border);
    // The inner fill overwrites all but the outer ring, which leaves a one-pixel border. In an
    // area 2 pixels wide or less, the inner width is 0 or less and fillRect draws nothing, so the
    // whole area stays border colour.
    canvas.fillRect (area.getX() + 1, area.getY() + 1, area.getWidth() - 2, area.getHeight() - 2, inside);
}

Painter panelPainter (juce::Rectangle<int> bounds, juce::String title, uint32_t titleColour)
{
    // The bounds, title and colour are captured by value, so the painter does not depend on the
    // caller's arguments after it returns. The Ui argument is not used.
    return [bounds, title = std::move (title), titleColour] (Ui&, PixelCanvas& canvas)
    {
        const int x = bounds.getX(), y = bounds.getY(), w = bounds.getWidth();
        fillFramedRect (canvas, bounds, pal::Outline, pal::Frame);
        canvas.fillRect (x + 1, y + 1, w - 2, 1, pal::FrameLight);

        if (title.isEmpty())
            return;

        // The header band covers rows y+1 to y+10 and paints over the light top line, so that line
        // is drawn again over it.
        canvas.fillRect (x + 1, y + 1, w - 2, 10, pal::Header);
        canvas.fillRect (x + 1, y + 1, w - 2, 1, pal::FrameLight);
        canvas.drawText (title, x + 5, y + 2, titleColour);
    };
}

Painter captionPainter (juce::Rectangle<int> bounds, juce::String text, uint32_t colour)
{
    // Only the top-left position is captured.
    return [position = bounds.getPosition(), text = std::move (text), colour] (Ui&, PixelCanvas& canvas)
    { canvas.drawText (text, position.x, position.y, colour); };
}

Painter backgroundPainter()
{
    return [] (Ui&, PixelCanvas& canvas)
    {
        // The ink fill covers every framebuffer pixel, so whatever the previous frame left there
        // is replaced before the stars are drawn.
        canvas.fillRect (0, 0, PixelCanvas::width, PixelCanvas::height, pal::Ink);
        for (const auto& star : starPositions())
            canvas.setPixel (star.x, star.y, starColour);
    };
}
} // namespace ui
