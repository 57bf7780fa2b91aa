#include "ui/PixelCanvas.h"

#include "ui/LogoFont.h"
#include "ui/PixelFont.h"

#include <algorithm>
#include <cstring>

namespace
{
const pixelfont::Glyph& glyphOf (juce::juce_wchar codePoint)
{
    return pixelfont::glyphFor (static_cast<char32_t> (codePoint));
}

// Each maximal run of lit pixels in a glyph row is one fill: text is most of what a frame draws,
// and runs need far fewer fills than single pixels.
void fillGlyphRow (PixelCanvas& canvas, uint8_t row, int x, int y, uint32_t colour)
{
    int column = 0;

    while (column < pixelfont::columnCount)
    {
        if (! pixelfont::isLit (row, column))
        {
            ++column;
            continue;
        }

        const int runStart = column;
        while (column < pixelfont::columnCount && pixelfont::isLit (row, column))
            ++column;
        canvas.fillRect (x + runStart, y, column - runStart, 1, colour);
    }
}

// The word a colour is stored as in the image's memory (premultiplied, native order).
// An opaque colour is stored as it is (premultiplying changes nothing); the editor draws almost only
// opaque colours, and this runs for every pixel.
uint32_t storedPixel (uint32_t colour)
{
    if ((colour >> 24) == 0xFFu)
        return colour;
    return juce::Colour (colour).getPixelARGB().getNativeARGB();
}
} // namespace

PixelCanvas::PixelCanvas()
    : image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType())
{
    // A software image keeps its pixels in its own memory for its whole life, so the address
    // stays valid after the bitmap data object is gone.
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);
    pixels = data.data;
    lineStride = data.lineStride;
}

void PixelCanvas::fillRect (int x, int y, int w, int h, uint32_t colour)
{
    const int left = std::max (x, 0);
    const int top = std::max (y, 0);
    const int right = (int) std::min ((int64_t) x + w, (int64_t) width);
    const int bottom = (int) std::min ((int64_t) y + h, (int64_t) height);
    if (w <= 0 || h <= 0 || left >= right || top >= bottom)
        return;

    const uint32_t stored = storedPixel (colour);
    for (int row = top; row < bottom; ++row)
        std::fill (lineAt (row) + left, lineAt (row) + right, stored);
}

void PixelCanvas::setPixel (int x, int y, uint32_t colour)
{
    if (! juce::isPositiveAndBelow (x, width) || ! juce::isPositiveAndBelow (y, height))
        return;
    lineAt (y)[x] = storedPixel (colour);
}

void PixelCanvas::copyRow (int x, int y, const uint32_t* colours, int count)
{
    if (! juce::isPositiveAndBelow (y, height))
        return;
    const int first = std::max (0, -x);
    const int last = (int) std::min ((int64_t) count, (int64_t) width - x);
    uint32_t* line = lineAt (y);
    for (int i = first; i < last; ++i)
        line[x + i] = storedPixel (colours[i]);
}

void PixelCanvas::drawText (const juce::String& text, int x, int y, uint32_t colour)
{
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto& glyph = glyphOf (p.getAndAdvance());

        for (int row = 0; row < pixelfont::rowCount; ++row)
            fillGlyphRow (*this, glyph.rows[static_cast<size_t> (row)], x, y + row, colour);

        x += glyph.width + 1;
    }
}

int PixelCanvas::textWidth (const juce::String& text)
{
    int advance = 0;

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
        advance += glyphOf (p.getAndAdvance()).width + 1;

    // The gap after the last glyph is not part of the text.
    return std::max (advance - 1, 0);
}

juce::String PixelCanvas::fitText (const juce::String& text, int maxWidth)
{
    if (textWidth (text) <= maxWidth)
        return text;

    // Dropping characters from the end until the rest with "." fits, in one pass: a start of the
    // text whose glyphs advance by A pixels is A + (width of ".") wide with the dot, which only grows
    // with every character kept.
    const int dotWidth = glyphOf ('.').width;
    const auto start = text.getCharPointer();
    auto keptEnd = start;
    int advance = 0;

    for (auto p = start; ! p.isEmpty();)
    {
        advance += glyphOf (p.getAndAdvance()).width + 1;
        if (advance + dotWidth > maxWidth)
            break;
        keptEnd = p;
    }

    return juce::String (start, keptEnd) + ".";
}

void PixelCanvas::drawLogoText (const juce::String& text, int x, int y, uint32_t colour, int scale)
{
    if (scale < 1)
        return;

    for (auto p = text.getCharPointer(); ! p.isEmpty(); x += logofont::cellSize * scale)
    {
        const auto& rows = logofont::letterRows (static_cast<char32_t> (p.getAndAdvance()));

        for (int row = 0; row < logofont::cellSize; ++row)
            for (int column = 0; column < logofont::cellSize; ++column)
                if (logofont::isLit (rows[static_cast<size_t> (row)], column))
                    fillRect (x + column * scale, y + row * scale, scale, scale, colour);
    }
}

void PixelCanvas::drawScaled (juce::Graphics& g, juce::Rectangle<int> area)
{
    if (area.isEmpty())
        return;

    const int targetWidth = area.getWidth();
    const int targetHeight = area.getHeight();
    if (enlarged.getWidth() != targetWidth || enlarged.getHeight() != targetHeight)
    {
        // Opaque: the window copies it without blending.
        enlarged = juce::Image (juce::Image::RGB, targetWidth, targetHeight, false, juce::SoftwareImageType());
        // Target pixel t shows source pixel floor(t * size / targetSize): whole blocks, and at 1.5
        // or 2.5 blocks that alternate in size.
        sourceColumns.resize ((size_t) targetWidth);
        for (int tx = 0; tx < targetWidth; ++tx)
            sourceColumns[(size_t) tx] = (int) ((int64_t) tx * width / targetWidth);
    }

    const juce::Image::BitmapData target (enlarged, juce::Image::BitmapData::writeOnly);
    int previousRow = -1;
    for (int ty = 0; ty < targetHeight; ++ty)
    {
        const int sy = (int) ((int64_t) ty * height / targetHeight);
        auto* out = target.getLinePointer (ty);
        if (sy == previousRow)
        {
            std::memcpy (out, target.getLinePointer (ty - 1), (size_t) (targetWidth * target.pixelStride));
            continue;
        }
        const auto* in = lineAt (sy);
        for (int tx = 0; tx < targetWidth; ++tx)
        {
            const uint32_t argb = in[sourceColumns[(size_t) tx]];
            reinterpret_cast<juce::PixelRGB*> (out + tx * target.pixelStride)
                ->setARGB (0xFF, (uint8_t) (argb >> 16), (uint8_t) (argb >> 8), (uint8_t) argb);
        }
        previousRow = sy;
    }

    g.drawImageAt (enlarged, area.getX(), area.getY());
}
