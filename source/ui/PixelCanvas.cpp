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
void fillGlyphRow (juce::Graphics& g, uint8_t row, int x, int y)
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
        g.fillRect (x + runStart, y, column - runStart, 1);
    }
}
} // namespace

PixelCanvas::PixelCanvas()
    : image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType())
{
}

void PixelCanvas::finishFrame()
{
    graphics.reset();
}

juce::Graphics& PixelCanvas::frameGraphics()
{
    if (! graphics)
        graphics.emplace (image);
    return *graphics;
}

void PixelCanvas::fillRect (int x, int y, int w, int h, uint32_t colour)
{
    if (w <= 0 || h <= 0)
        return;

    auto& g = frameGraphics();
    g.setColour (juce::Colour (colour));
    g.fillRect (x, y, w, h);
}

void PixelCanvas::setPixel (int x, int y, uint32_t colour)
{
    if (! juce::isPositiveAndBelow (x, width) || ! juce::isPositiveAndBelow (y, height))
        return;

    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);
    pixels.setPixelColour (x, y, juce::Colour (colour));
}

void PixelCanvas::drawText (const juce::String& text, int x, int y, uint32_t colour)
{
    auto& g = frameGraphics();
    g.setColour (juce::Colour (colour));

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto& glyph = glyphOf (p.getAndAdvance());

        for (int row = 0; row < pixelfont::rowCount; ++row)
            fillGlyphRow (g, glyph.rows[static_cast<size_t> (row)], x, y + row);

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

    auto& g = frameGraphics();
    g.setColour (juce::Colour (colour));

    for (auto p = text.getCharPointer(); ! p.isEmpty(); x += logofont::cellSize * scale)
    {
        const auto& rows = logofont::letterRows (static_cast<char32_t> (p.getAndAdvance()));

        for (int row = 0; row < logofont::cellSize; ++row)
            for (int column = 0; column < logofont::cellSize; ++column)
                if (logofont::isLit (rows[static_cast<size_t> (row)], column))
                    g.fillRect (x + column * scale, y + row * scale, scale, scale);
    }
}

void PixelCanvas::drawScaled (juce::Graphics& g, juce::Rectangle<int> area)
{
    if (area.isEmpty())
        return;

    if (enlarged.getWidth() != area.getWidth() || enlarged.getHeight() != area.getHeight())
        enlarged = juce::Image (juce::Image::ARGB, area.getWidth(), area.getHeight(), false, juce::SoftwareImageType());

    finishFrame();
    const juce::Image::BitmapData source (image, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData target (enlarged, juce::Image::BitmapData::writeOnly);
    const int targetWidth = area.getWidth();
    const int targetHeight = area.getHeight();

    // Target pixel t shows source pixel floor(t * size / targetSize): whole blocks, and at 1.5 or
    // 2.5 blocks that alternate in size.
    int previousRow = -1;
    for (int ty = 0; ty < targetHeight; ++ty)
    {
        const int sy = (int) ((int64_t) ty * height / targetHeight);
        auto* out = reinterpret_cast<uint32_t*> (target.getLinePointer (ty));
        if (sy == previousRow)
        {
            std::memcpy (out, target.getLinePointer (ty - 1), (size_t) targetWidth * sizeof (uint32_t));
            continue;
        }
        const auto* in = reinterpret_cast<const uint32_t*> (source.getLinePointer (sy));
        for (int tx = 0; tx < targetWidth; ++tx)
            out[tx] = in[(int64_t) tx * width / targetWidth];
        previousRow = sy;
    }

    g.drawImageAt (enlarged, area.getX(), area.getY());
}
