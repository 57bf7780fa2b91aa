/*
 * Tests `PixelCanvas`, the 700 x 440 ARGB framebuffer the UI paints into. It checks its starting
 * contents, how `fillRect` and `setPixel` clip to the image, how `drawText` lays out and
 * substitutes pixel-font glyphs, and how `drawScaled` enlarges the framebuffer into a window. The
 * `CanvasTest` fixture supplies a `canvas` that starts filled with `background` and an `ink`
 * colour. Expected pictures are built as `Art` rows and compared with the helpers from the support
 * header.
 */
#include "CanvasTestSupport.h"

#include "ui/Palette.h"
#include "ui/PixelCanvas.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

using namespace canvastest;

namespace
{
// Glyphs of the pixel font, rows as the font table lists them.
const Art capitalA = glyphArt ({ 0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11, 0x00, 0x00 }, 5);

// The glyph rows run past row 6 into the two descender rows, which only letters such as g use.
const Art smallG = glyphArt ({ 0x00, 0x00, 0x0E, 0x12, 0x12, 0x0E, 0x02, 0x12, 0x0C }, 4);

const Art questionMark = glyphArt ({ 0x0E, 0x11, 0x01, 0x02, 0x04, 0x00, 0x04, 0x00, 0x00 }, 5);

// A rectangle in framebuffer pixels; cases also use zero and negative sizes.
struct Area
{
    int x, y, w, h;
};
} // namespace

TEST (PixelCanvasImage, StartsAsTransparentBlackArgbOfTheFramebufferSize)
{
    // The JUCE GUI runtime is kept alive for as long as the canvas and its image exist.
    const juce::ScopedJuceInitialiser_GUI juceRuntime;
    const PixelCanvas canvas;
    const auto& image = canvas.getImage();

    EXPECT_EQ (image.getWidth(), 700);
    EXPECT_EQ (image.getHeight(), 440);
    EXPECT_EQ (image.getFormat(), juce::Image::ARGB);
    // Every one of the 700 * 440 pixels equals 0: transparent black, not the fixture's background.
    EXPECT_EQ (countPixelsOtherThan (image, 0x00000000), 0);
}

using FillRectTest = CanvasTest;

TEST_F (FillRectTest, FillsExactlyThePartInsideTheImage)
{
    struct Case
    {
        Area requested;
        Area filled;
    };
    // Clipping keeps only the overlap with 0..699 by 0..439: (-5, -5, 10, 10) leaves 5 x 5 at the
    // origin, and (-10, 100, 800, 1) leaves the whole 700-pixel row.
    const Case cases[] = {
        { { 10, 20, 3, 4 }, { 10, 20, 3, 4 } },
        { { 0, 0, 700, 440 }, { 0, 0, 700, 440 } },
        { { -5, -5, 10, 10 }, { 0, 0, 5, 5 } },
        { { 695, 435, 10, 10 }, { 695, 435, 5, 5 } },
        { { -10, 100, 800, 1 }, { 0, 100, 700, 1 } },
        { { 699, -3, 1, 1000 }, { 699, 0, 1, 440 } },
    };

    for (const auto& c : cases)
    {
        // The image is reset before each case so ink from the previous case cannot satisfy or
        // spoil this one.
        canvas.fillRect (0, 0, 700, 440, background);
        canvas.fillRect (c.requested.x, c.requested.y, c.requested.w, c.requested.h, ink);

        // A block of '#' rows the size of the filled area, checked at its corner against ink
        // inside and background everywhere else.
        const Art block (static_cast<size_t> (c.filled.h), std::string (static_cast<size_t> (c.filled.w), '#'));
        EXPECT_TRUE (imageShows (canvas.getImage(), block, c.filled.x, c.filled.y, 1, ink, background))
            << "fillRect (" << c.requested.x << ", " << c.requested.y << ", " << c.requested.w << ", "
            << c.requested.h << ")";
    }
}

TEST_F (FillRectTest, DrawsNothingWithoutAreaOrOutsideTheImage)
{
    // Negative widths or heights must not be read as spans to the left or above, and rectangles
    // that start at 700 or 440 or end at 0 touch no pixel.
    const Area cases[] = {
        { 10, 10, 0, 5 },   { 10, 10, 5, 0 },  { 10, 10, -3, 5 }, { 10, 10, 5, -3 },
        { 10, 10, -5, -5 }, { 700, 0, 5, 5 },  { 0, 440, 5, 5 },  { -5, 0, 5, 5 },
        { 0, -5, 5, 5 },    { -100, -100, 50, 50 },
    };

    // Nothing is reset between cases, so any stray pixel also fails every later case.
    for (const auto& c : cases)
    {
        canvas.fillRect (c.x, c.y, c.w, c.h, ink);
        EXPECT_EQ (countPixelsOtherThan (canvas.getImage(), background), 0)
            << "fillRect (" << c.x << ", " << c.y << ", " << c.w << ", " << c.h << ")";
    }
}

using SetPixelTest = CanvasTest;

TEST_F (SetPixelTest, ReplacesExactlyOnePixel)
{
    // The four corners test both ends of each axis, and (350, 200) a pixel in the middle.
    const juce::Point<int> points[] = { { 0, 0 }, { 699, 0 }, { 0, 439 }, { 699, 439 }, { 350, 200 } };

    for (const auto& p : points)
    {
        canvas.fillRect (0, 0, 700, 440, background);
        canvas.setPixel (p.x, p.y, ink);
        EXPECT_TRUE (imageShows (canvas.getImage(), { "#" }, p.x, p.y, 1, ink, background))
            << "setPixel (" << p.x << ", " << p.y << ")";
    }
}

TEST_F (SetPixelTest, DoesNotBlendWithThePixelBelow)
{
    // Blending half-transparent red over the opaque background would leave an opaque pixel.
    canvas.setPixel (10, 10, 0x80FF0000);

    // Alpha 0x80 survives, so `setPixel` stores the value as given.
    EXPECT_EQ (canvas.getImage().getPixelAt (10, 10).getAlpha(), 0x80);
}

TEST_F (SetPixelTest, IgnoresPixelsOutsideTheImage)
{
    // Right of the last column or below the last row are the places where an unchecked write lands
    // in the next row or past the end of the pixel memory.
    const juce::Point<int> points[] = {
        { -1, 0 },  { 700, 0 },   { 0, -1 },  { 0, 440 },      { 700, 439 },
        { 699, 440 }, { -1, -1 }, { 700, 440 }, { INT_MIN, 0 }, { 0, INT_MAX },
    };

    for (const auto& p : points)
    {
        canvas.setPixel (p.x, p.y, ink);
        EXPECT_EQ (countPixelsOtherThan (canvas.getImage(), background), 0)
            << "setPixel (" << p.x << ", " << p.y << ")";
    }
}

using DrawTextTest = CanvasTest;

TEST_F (DrawTextTest, LightsTheGlyphPixelsWithTheGapBetweenGlyphs)
{
    // A covers x 20 to 24 and g starts at 26 after the 1-pixel gap; both glyphs use the same top
    // row 30, with g's descender below it.
    canvas.drawText ("Ag", 20, 30, ink);

    EXPECT_TRUE (imageShows (canvas.getImage(), besideEachOther ({ capitalA, smallG }, 1), 20, 30, 1, ink, background));
}

TEST_F (DrawTextTest, ClipsGlyphsAtTheImageEdges)
{
    // (695, 10) ends exactly on the last column, (-3, -4) loses its left and top, (697, 435) its
    // right and bottom, and (300, 436) all but four rows.
    const juce::Point<int> positions[] = { { 695, 10 }, { -3, -4 }, { 697, 435 }, { 300, 436 } };

    for (const auto& p : positions)
    {
        canvas.fillRect (0, 0, 700, 440, background);
        canvas.drawText ("A", p.x, p.y, ink);
        EXPECT_TRUE (imageShows (canvas.getImage(), capitalA, p.x, p.y, 1, ink, background))
            << "drawText at (" << p.x << ", " << p.y << ")";
    }
}

TEST_F (DrawTextTest, DrawsOnlyWhatFitsWhenTheTextRunsOffTheRightEdge)
{
    // B would start at 701: nothing of it may appear, neither clipped nor wrapped to the next row.
    canvas.drawText ("AB", 695, 10, ink);

    // A fills 695 to 699, the gap falls on 700, so B would start outside the image.
    EXPECT_TRUE (imageShows (canvas.getImage(), capitalA, 695, 10, 1, ink, background));
}

TEST_F (DrawTextTest, SubstitutesGlyphsForCodePointsWithoutTheirOwn)
{
    struct Case
    {
        const char* text;
        const char* drawnAs;
    };
    const Case cases[] = {
        { "$", "?" },
        { "\\", "?" },
        { "\n", "?" },
        { "\xC3\xA9", "?" },         // e with acute accent
        { "\xF0\x9F\x98\x80", "?" }, // an emoji, four bytes of UTF-8
        { "\xC4\xB1", "i" },         // dotless i
        { "\xC4\xB0", "I" },         // capital I with dot above
    };

    for (const auto& c : cases)
    {
        canvas.fillRect (0, 0, 700, 440, background);
        // The reference picture is the substitute drawn at the same place.
        canvas.drawText (utf8 (c.drawnAs), 40, 50, ink);
        const auto expected = pixelsOf (canvas.getImage());

        canvas.fillRect (0, 0, 700, 440, background);
        canvas.drawText (utf8 (c.text), 40, 50, ink);

        // Requiring some ink first keeps two empty images from counting as a match.
        EXPECT_NE (countPixelsOtherThan (canvas.getImage(), background), 0) << c.drawnAs;
        EXPECT_TRUE (pixelsOf (canvas.getImage()) == expected) << "text " << c.text << " should draw as " << c.drawnAs;
    }
}

TEST_F (DrawTextTest, AdvancesOneGlyphPerCodePoint)
{
    // The two-byte e-acute is one code point: the A after it starts one question mark later.
    canvas.drawText (utf8 ("\xC3\xA9" "A"), 0, 0, ink);

    // The question mark covers x 0 to 4 and A begins at 6, one glyph and one gap later.
    EXPECT_TRUE (imageShows (canvas.getImage(), besideEachOther ({ questionMark, capitalA }, 1), 0, 0, 1, ink, background));
}

TEST (PixelCanvasScreen, EveryFramebufferPixelBecomesASolidBlock)
{
    const juce::ScopedJuceInitialiser_GUI juceRuntime;
    PixelCanvas canvas;
    canvas.fillRect (0, 0, 700, 440, pal::Ink);

    // A checkerboard: any smoothing between neighbours would show as mixed colours.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            canvas.setPixel (x, y, (x + y) % 2 == 0 ? pal::TextBright : pal::Red);
    // A teal block on the last 100 columns and 40 rows checks that the far edges map to the last
    // framebuffer pixels.
    canvas.fillRect (600, 400, 100, 40, pal::Teal);

    // Whole blocks at 2 and 3; at 1.5 and 2.5 blocks alternate in size, pixel x showing x / scale.
    const auto framebuffer = pixelsOf (canvas.getImage());
    for (const double scale : { 1.5, 2.0, 2.5, 3.0 })
    {
        // The windows are 1050 x 660, 1400 x 880, 1750 x 1100 and 2100 x 1320.
        const int w = (int) std::lround (700 * scale), h = (int) std::lround (440 * scale);
        juce::Image window (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
        {
            // The `Graphics` is destroyed at the end of the block, before the window's pixels are
            // read.
            juce::Graphics g (window);
            canvas.drawScaled (g, window.getBounds());
        }

        const auto shown = pixelsOf (window);
        int mismatches = 0;
        // Each window pixel must equal the framebuffer pixel at (int) (x / scale): at 1.5, window
        // x 0 and 1 show x 0, 2 shows 1 and 3 shows 2, so the blocks are 2, 1, 2, 1 pixels wide.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (shown[static_cast<size_t> (y * w + x)]
                    != framebuffer[static_cast<size_t> ((int) (y / scale) * 700 + (int) (x / scale))])
                    ++mismatches;

        EXPECT_EQ (mismatches, 0) << "scale " << scale;
    }
}
