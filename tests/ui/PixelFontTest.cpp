/*
 * Tests the pixel font. It checks the glyph table's widths and lit columns, which glyph `glyphFor`
 * gives each code point, and the `textWidth` and `fitText` measurements of `PixelCanvas`. Width
 * counts the lit columns of each glyph plus one pixel between glyphs, and text is handled per code
 * point rather than per byte of UTF-8.
 */
#include "CanvasTestSupport.h"

#include "ui/PixelCanvas.h"
#include "ui/PixelFont.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

using canvastest::utf8;

namespace
{
// Indexes the table directly, so callers keep `code` in 0 to `tableSize` - 1.
const pixelfont::Glyph& tableGlyph (int code) { return pixelfont::glyphTable()[static_cast<size_t> (code)]; }
} // namespace

TEST (PixelFontTable, CodesWithoutAGlyphHaveWidthZero)
{
    const std::string withoutGlyph = "$\\`{}";

    for (int code = 0; code < pixelfont::tableSize; ++code)
    {
        // Control codes below 32, DEL (127) and the five listed characters must be the only
        // width-0 entries.
        const bool hasNoGlyph = code < 32 || code == 127 || withoutGlyph.find (static_cast<char> (code)) != std::string::npos;
        EXPECT_EQ (tableGlyph (code).width == 0, hasNoGlyph) << "code " << code;
    }
}

TEST (PixelFontTable, GlyphsLightOnlyColumnsWithinTheirWidth)
{
    for (int code = 0; code < pixelfont::tableSize; ++code)
    {
        const auto& glyph = tableGlyph (code);
        // Widths run from 0 to 5 columns.
        ASSERT_GE (glyph.width, 0) << "code " << code;
        ASSERT_LE (glyph.width, 5) << "code " << code;

        for (const uint8_t row : glyph.rows)
        {
            // Only the low five bits are columns, so higher bits must be clear.
            EXPECT_EQ (row & ~0x1F, 0) << "code " << code;
            // Columns at or past the width stay unlit, so no glyph pixel lands in the gap before
            // the next glyph.
            for (int column = glyph.width; column < pixelfont::columnCount; ++column)
                EXPECT_FALSE (pixelfont::isLit (row, column)) << "code " << code << ", column " << column;
        }
    }
}

TEST (PixelFontTable, CapitalsAndDigitsStandOnRowsZeroToSix)
{
    // Capitals and digits use rows 0 to 6 and leave both descender rows empty.
    for (const char c : std::string ("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"))
    {
        const auto& rows = tableGlyph (c).rows;
        EXPECT_NE (rows[0], 0) << c;
        EXPECT_NE (rows[6], 0) << c;
        EXPECT_EQ (rows[7], 0) << c;
        EXPECT_EQ (rows[8], 0) << c;
    }
}

TEST (PixelFontTable, GlyphsHaveTheirListedRows)
{
    struct Case
    {
        char code;
        int32_t width;
        std::array<uint8_t, pixelfont::rowCount> rows;
    };
    // Spot checks of exact widths and rows, including the narrow space (3) and i (1) and j, which
    // uses the descender rows.
    const Case cases[] = {
        { ' ', 3, { 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00 } },
        { '%', 5, { 0x18, 0x19, 0x02, 0x04, 0x08, 0x13, 0x03, 0x00, 0x00 } },
        { 'A', 5, { 0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11, 0x00, 0x00 } },
        { 'I', 3, { 0x1C, 0x08, 0x08, 0x08, 0x08, 0x08, 0x1C, 0x00, 0x00 } },
        { 'i', 1, { 0x10, 0x00, 0x10, 0x10, 0x10, 0x10, 0x10, 0x00, 0x00 } },
        { 'j', 3, { 0x04, 0x00, 0x04, 0x04, 0x04, 0x04, 0x04, 0x14, 0x08 } },
        { 'm', 5, { 0x00, 0x00, 0x1E, 0x15, 0x15, 0x15, 0x15, 0x00, 0x00 } },
        { '~', 5, { 0x00, 0x00, 0x08, 0x15, 0x02, 0x00, 0x00, 0x00, 0x00 } },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (tableGlyph (c.code).width, c.width) << c.code;
        EXPECT_EQ (tableGlyph (c.code).rows, c.rows) << c.code;
    }
}

TEST (PixelFontLookup, CodePointsWithoutAGlyphBorrowOne)
{
    struct Case
    {
        char32_t codePoint;
        char drawnAs;
    };
    const Case cases[] = {
        { U'A', 'A' },      { U' ', ' ' },      { U'~', '~' },      { U'$', '?' },     { U'\\', '?' },
        { U'`', '?' },      { U'{', '?' },      { U'}', '?' },      { 0, '?' },        { U'\n', '?' },
        { 31, '?' },        { 127, '?' },       { 0xE9, '?' },      { 0x130, 'I' },    { 0x131, 'i' },
        { 0x1F600, '?' },   { 0x10FFFF, '?' },
    };

    for (const auto& c : cases)
        EXPECT_EQ (&pixelfont::glyphFor (c.codePoint), &tableGlyph (c.drawnAs))
            << "U+" << std::hex << static_cast<uint32_t> (c.codePoint);
}

TEST (PixelFontMetrics, TextWidthCountsGlyphsAndTheGapsBetweenThem)
{
    struct Case
    {
        const char* text;
        int width;
    };
    // Width is the sum of glyph widths plus one per gap: "AB" is 5 + 1 + 5 = 11, and the empty
    // string is 0.
    const Case cases[] = {
        { "", 0 },
        { "A", 5 },
        { "AB", 11 },
        { "i", 1 },
        { " ", 3 },
        { "A B", 15 },       // 5 + 1 + 3 + 1 + 5
        { "i.i", 5 },        // three 1-pixel glyphs and two gaps
        { "Wave 12", 37 },   // W 5, a 4, v 5, e 4, space 3, 1 5, 2 5 and six gaps
        { "$", 5 },          // drawn as "?"
        { "\n", 5 },         // drawn as "?"
        { "\xC3\xA9", 5 },   // e-acute: one code point drawn as "?", not two
        { "\xC4\xB1", 1 },   // dotless i, drawn as "i"
        { "\xC4\xB0", 3 },   // capital I with dot above, drawn as "I"
    };

    for (const auto& c : cases)
        EXPECT_EQ (PixelCanvas::textWidth (utf8 (c.text)), c.width) << '"' << c.text << '"';
}

TEST (PixelFontMetrics, FitTextShortensWithADot)
{
    // Widths: A, B and C are 5 wide, "." 1, and glyphs are 1 apart, so ABC is 17 wide,
    // "AB." 13 and "A." 7.
    struct Case
    {
        const char* text;
        int maxWidth;
        const char* fitted;
    };
    // Text that fits is kept whole; otherwise code points are dropped from the end until the rest
    // plus "." fits. For 16, "AB." at 13 fits, and for 12 only "A." at 7 does. When even "A." is
    // too wide the result is "." alone, even for width 0, while empty text stays empty.
    const Case cases[] = {
        { "ABC", 100, "ABC" },
        { "ABC", 17, "ABC" },
        { "ABC", 16, "AB." },
        { "ABC", 13, "AB." },
        { "ABC", 12, "A." },
        { "ABC", 11, "A." },
        { "ABC", 7, "A." },
        { "ABC", 6, "." },
        { "ABC", 0, "." },
        { "Hello", 6, "." },
        { "", 0, "" },
        { "iiii", 6, "ii." },                    // iiii is 7 wide, "iii." 7, "ii." 5
        { "\xC3\xA9\xC3\xA9", 7, "\xC3\xA9." }, // drops whole code points: e-acute is one "?"
    };

    for (const auto& c : cases)
        EXPECT_EQ (PixelCanvas::fitText (utf8 (c.text), c.maxWidth).toStdString(), std::string (c.fitted))
            << '"' << c.text << "\" in " << c.maxWidth;
}
