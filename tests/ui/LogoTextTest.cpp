/*
 * Checks the logo font's per-character row data and the canvas call that draws text with it. The
 * LogoFont tests read logofont::letterRows directly. They cover the listed letters, a thickness
 * rule for every printable ASCII character, case folding, and blank results outside the font. The
 * DrawLogoTextTest cases render through drawLogoText and compare the image against art built by
 * the shared canvas test helpers, so both sides must agree on 8-pixel cells.
 */
#include "CanvasTestSupport.h"

#include "ui/LogoFont.h"
#include "ui/PixelCanvas.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace canvastest;

namespace
{
// The logo's own letters, rows as listed for the logo font.
const std::vector<unsigned> letterZ = { 0xFE, 0x0E, 0x1C, 0x38, 0x70, 0xE0, 0xFE, 0x00 };
const std::vector<unsigned> letterI = { 0x7E, 0x18, 0x18, 0x18, 0x18, 0x18, 0x7E, 0x00 };
const std::vector<unsigned> letterN = { 0xC6, 0xE6, 0xF6, 0xDE, 0xCE, 0xC6, 0xC6, 0x00 };
const std::vector<unsigned> letterD = { 0xF8, 0xCC, 0xC6, 0xC6, 0xC6, 0xCC, 0xF8, 0x00 };
const std::vector<unsigned> letterO = { 0x7C, 0xC6, 0xC6, 0xC6, 0xC6, 0xC6, 0x7C, 0x00 };

// Logo letters sit in 8-pixel cells with no gap of their own.
const Art zindo = besideEachOther ({ logoLetterArt (letterZ), logoLetterArt (letterI), logoLetterArt (letterN),
                                     logoLetterArt (letterD), logoLetterArt (letterO) },
                                   0);

// Copies the font's fixed rows into a vector so EXPECT_EQ can compare them with the listed tables
// and print both on a mismatch.
std::vector<unsigned> rowsOf (char32_t codePoint)
{
    const auto& rows = logofont::letterRows (codePoint);
    return { rows.begin(), rows.end() };
}
} // namespace

TEST (LogoFont, TheLogoLettersHaveTheirListedRows)
{
    EXPECT_EQ (rowsOf (U'Z'), letterZ);
    EXPECT_EQ (rowsOf (U'I'), letterI);
    EXPECT_EQ (rowsOf (U'N'), letterN);
    EXPECT_EQ (rowsOf (U'D'), letterD);
    EXPECT_EQ (rowsOf (U'O'), letterO);
}

// Covers code points 33 through 126. Every lit pixel needs a lit neighbour in the same row, so no
// stroke is one pixel wide across, and each character must light at least one pixel.
TEST (LogoFont, EveryPrintableCharacterHasABoldShape)
{
    for (char32_t c = 33; c <= 126; ++c)
    {
        const auto& rows = logofont::letterRows (c);
        int lit = 0;

        for (const uint8_t row : rows)
        {
            for (int column = 0; column < logofont::cellSize; ++column)
            {
                if (! logofont::isLit (row, column))
                    continue;
                ++lit;
                // The column checks keep column - 1 and column + 1 inside 0 to cellSize - 1, so a
                // pixel on a cell edge is only compared with the neighbour on its inner side.
                const bool litBeside = (column > 0 && logofont::isLit (row, column - 1))
                                       || (column < logofont::cellSize - 1 && logofont::isLit (row, column + 1));
                EXPECT_TRUE (litBeside) << "a stroke one pixel thin in character " << static_cast<char> (c);
            }
        }

        EXPECT_GT (lit, 0) << "character " << static_cast<char> (c);
    }
}

// Each of a to z must give exactly the rows of its capital; c - U'a' + U'A' maps, for example, 'q'
// to 'Q'.
TEST (LogoFont, SmallLettersDrawAsCapitals)
{
    for (char32_t c = U'a'; c <= U'z'; ++c)
        EXPECT_EQ (logofont::letterRows (c), logofont::letterRows (c - U'a' + U'A')) << static_cast<char> (c);
}

TEST (LogoFont, SpaceAndCodePointsOutsideTheFontAreBlank)
{
    const logofont::LetterRows blank {};

    // Space, two control characters, 127, a Latin-1 letter and a code point above U+FFFF must all
    // give a value-initialised LetterRows.
    for (const char32_t c : { U' ', char32_t (0), char32_t (31), char32_t (127), char32_t (0xE9), char32_t (0x1F600) })
        EXPECT_EQ (logofont::letterRows (c), blank) << "U+" << std::hex << static_cast<uint32_t> (c);
}

using DrawLogoTextTest = CanvasTest;

TEST_F (DrawLogoTextTest, ZindoAtScaleOneCovers40By7Pixels)
{
    // Five letters in 8-pixel cells with no gap span 40 pixels at scale 1, with the first cell's
    // top-left at (100, 50).
    canvas.drawLogoText ("ZINDO", 100, 50, ink, 1);

    EXPECT_TRUE (imageShows (canvas.getImage(), zindo, 100, 50, 1, ink, background));
}

TEST_F (DrawLogoTextTest, EachLitBitBecomesAScaleByScaleSquare)
{
    for (const int scale : { 2, 3 })
    {
        // The background is repainted before each scale so the larger drawing is not judged
        // against what the previous one left behind.
        canvas.fillRect (0, 0, 700, 440, background);
        canvas.drawLogoText ("ZINDO", 10, 20, ink, scale);

        EXPECT_TRUE (imageShows (canvas.getImage(), zindo, 10, 20, scale, ink, background)) << "scale " << scale;
    }
}

TEST_F (DrawLogoTextTest, EveryCodePointAdvancesOneCellDrawnOrNot)
{
    // U+00E9 and the line break have no logo letter, so only Z is drawn, one cell in.
    for (const char* leading : { " ", "\xC3\xA9", "\n" })
    {
        canvas.fillRect (0, 0, 700, 440, background);
        // Each leading code point moves the pen one 8-pixel cell, drawn or not. At scale 2 that is
        // 16 pixels, so Z is expected at x = 30 + 16 = 46.
        canvas.drawLogoText (utf8 (leading) + "Z", 30, 40, ink, 2);

        EXPECT_TRUE (imageShows (canvas.getImage(), logoLetterArt (letterZ), 30 + 8 * 2, 40, 2, ink, background))
            << "after \"" << leading << '"';
    }
}

TEST_F (DrawLogoTextTest, NonPositiveScaleDrawsNothing)
{
    // No fill runs between the two scales, so a pass with scale -2 also shows that scale 0 left
    // every pixel at the background.
    for (const int scale : { 0, -2 })
    {
        canvas.drawLogoText ("ZINDO", 100, 100, ink, scale);
        EXPECT_EQ (countPixelsOtherThan (canvas.getImage(), background), 0) << "scale " << scale;
    }
}
