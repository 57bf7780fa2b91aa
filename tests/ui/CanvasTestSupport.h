#pragma once

#include "ui/Palette.h"
#include "ui/PixelCanvas.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace canvastest
{
// Pixel art, one string per row: '#' is lit, anything else is not.
using Art = std::vector<std::string>;

// Art from font rows written as hex, `leftmostBit` being the bit of column 0.
inline Art artFromRows (const std::vector<unsigned>& rows, int leftmostBit, int columns)
{
    Art art;
    for (const unsigned row : rows)
    {
        std::string line;
        for (int column = 0; column < columns; ++column)
            line += ((row >> (leftmostBit - column)) & 1u) != 0 ? '#' : '.';
        art.push_back (line);
    }
    return art;
}

// A pixel-font glyph: bit 4 is the leftmost column.
inline Art glyphArt (const std::vector<unsigned>& rows, int width) { return artFromRows (rows, 4, width); }

// A logo letter: eight columns, bit 7 the leftmost.
inline Art logoLetterArt (const std::vector<unsigned>& rows) { return artFromRows (rows, 7, 8); }

inline juce::String utf8 (const char* text) { return juce::String (juce::CharPointer_UTF8 (text)); }

// Pieces of art of equal height placed side by side, `gap` unlit columns apart.
inline Art besideEachOther (const std::vector<Art>& pieces, int gap)
{
    Art art = pieces.front();
    for (size_t i = 1; i < pieces.size(); ++i)
        for (size_t row = 0; row < art.size(); ++row)
            art[row] += std::string (static_cast<size_t> (gap), '.') + pieces[i][row];
    return art;
}

inline std::vector<uint32_t> pixelsOf (const juce::Image& image)
{
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    std::vector<uint32_t> pixels;
    pixels.reserve (static_cast<size_t> (image.getWidth() * image.getHeight()));
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            pixels.push_back (data.getPixelColour (x, y).getARGB());
    return pixels;
}

inline int countPixelsOtherThan (const juce::Image& image, uint32_t colour)
{
    int count = 0;
    for (const uint32_t pixel : pixelsOf (image))
        count += pixel != colour ? 1 : 0;
    return count;
}

// Checks the whole image: the lit cells of the art, placed with their top-left corner at (x, y)
// and each enlarged to a scale x scale block, show `ink` where they fall inside the image; every
// other pixel shows `background`.
inline ::testing::AssertionResult imageShows (const juce::Image& image, const Art& art, int x, int y,
                                               int scale, uint32_t ink, uint32_t background)
{
    const int width = image.getWidth();
    const int height = image.getHeight();
    std::vector<uint32_t> expected (static_cast<size_t> (width * height), background);

    for (int row = 0; row < static_cast<int> (art.size()); ++row)
        for (int column = 0; column < static_cast<int> (art[static_cast<size_t> (row)].size()); ++column)
            if (art[static_cast<size_t> (row)][static_cast<size_t> (column)] == '#')
                for (int py = y + row * scale; py < y + (row + 1) * scale; ++py)
                    for (int px = x + column * scale; px < x + (column + 1) * scale; ++px)
                        if (juce::isPositiveAndBelow (px, width) && juce::isPositiveAndBelow (py, height))
                            expected[static_cast<size_t> (py * width + px)] = ink;

    const auto actual = pixelsOf (image);
    int mismatches = 0;
    std::string first;
    for (size_t i = 0; i < actual.size(); ++i)
    {
        if (actual[i] == expected[i])
            continue;
        if (mismatches++ == 0)
            first = "first at (" + std::to_string (static_cast<int> (i) % width) + ", "
                    + std::to_string (static_cast<int> (i) / width) + "): expected "
                    + juce::String::toHexString (static_cast<int> (expected[i])).toStdString() + ", got "
                    + juce::String::toHexString (static_cast<int> (actual[i])).toStdString();
    }

    if (mismatches == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << mismatches << " pixels differ, " << first;
}

// A canvas painted over with one background colour, so every drawing shows as a change. Drawing
// contexts load JUCE's default typeface, whose cache only JUCE's shutdown releases.
class CanvasTest : public ::testing::Test
{
protected:
    CanvasTest() { canvas.fillRect (0, 0, PixelCanvas::width, PixelCanvas::height, background); }

    static constexpr uint32_t background = pal::Ink;
    static constexpr uint32_t ink = pal::AmberLight;

    juce::ScopedJuceInitialiser_GUI juceRuntime;
    PixelCanvas canvas;
};
} // namespace canvastest
