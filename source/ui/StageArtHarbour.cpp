/*
 * Paints the harbour picture once and animates two layers over it. paintHarbour draws sky, far
 * shore, bridge, water and quay back to front, each covering what came before. cableRow gives the
 * main cable's shape to both paintBridge, which hangs a hanger from it every hangerPitch columns,
 * and harbourStrings, which lights those same hangers band by band. twinklingStars scans the
 * finished picture once for its brightest stars; harbourSkyAndWater twinkles them each frame and
 * moves the moon's glitter and the band glints on the water. harbourScene returns the three
 * functions as one StageScene.
 */
#include "ui/StageArt.h"
#include "ui/StageArtTools.h"

#include "ui/Palette.h"
#include "ui/PixelDrawing.h"

#include <algorithm>
#include <array>
#include <cmath>

// Stage 0, strings: a night harbour seen from the quay, a suspension bridge whose hangers light
// up with the spectrum, the moon and its glitter on the water, the town on the far shore.
namespace ui
{
namespace
{
using namespace stageart;

constexpr int horizon = 66;
constexpr int moonX = 46, moonY = 19;
constexpr int deckY = 49;
constexpr int towerLeft = 140, towerRight = 262, towerTop = 18;
constexpr int anchorage = 100; // where the backstay meets the deck on the headland
constexpr int hangerPitch = 7;
// The span hanger for band 0, the first one right of the left tower.
constexpr int firstSpanHanger = towerLeft + hangerPitch;
constexpr int quayTop = 100;

// The main cable's row at a column: backstay, parabolic span between the towers, side span.
double cableRow (int x)
{
    // Backstay: from just above the deck at the anchorage up to the tower top at x = 140; at x =
    // 120 it is 18 + 30 × 0.5^1.3 ≈ 30.2.
    if (x < towerLeft)
        return towerTop + (deckY - 1 - towerTop) * std::pow ((towerLeft - x) / double (towerLeft - anchorage), 1.3);
    if (x <= towerRight)
    {
        // u runs from -1 to 1 between the towers, so the parabola touches both tower tops and sags
        // to row 43 at x = 201.
        const double u = (x - (towerLeft + towerRight) / 2.0) / ((towerRight - towerLeft) / 2.0);
        return deckY - 6 - (deckY - 6 - towerTop) * u * u;
    }
    // Side span: from the right tower's top down to row 40 at the picture's right edge.
    return towerTop + (deckY - 9 - towerTop) * std::pow ((x - towerRight) / double (stageWidth - towerRight), 1.2);
}

void paintSky (StagePicture& p)
{
    fillBands (p, 0, stageWidth, 0,
               { { pal::Ink, 10 }, { pal::Well, 12 }, { pal::Panel, 12 }, { pal::Frame, 10 }, { pal::Header, 12 },
                 { pal::FrameLight, 6 }, { pal::Groove, 4 } },
               3);
    fillGlow (p, moonX, moonY, 26, pal::Groove, 0.55);
    fillGlow (p, moonX, moonY, 17, pal::Outline, 0.6);

    // Stars only down to row 57, and never within 20 pixels of the moon.
    for (int y = 0; y < 58; ++y)
        for (int x = 0; x < stageWidth; ++x)
            if (hash01 (x, y, 1) < 0.007 && std::hypot (x - moonX, y - moonY) > 20)
            {
                const double kind = hash01 (x, y, 2);
                p.set (x, y, kind < 0.2 ? pal::Star : (kind < 0.55 ? pal::Lilac : pal::Text));
            }

    fillDisc (p, moonX, moonY, 10, pal::Lilac);
    // A Star disc offset up and left over the Lilac one leaves a shaded rim on the lower right;
    // the small Lilac discs are craters.
    fillDisc (p, moonX - 2, moonY - 1, 9, pal::Star);
    fillDisc (p, moonX - 3, moonY - 2, 2.2, pal::Lilac);
    fillDisc (p, moonX + 4, moonY + 4, 1.6, pal::Lilac);
    fillDisc (p, moonX - 1, moonY + 5, 1.2, pal::Lilac);
    fillDisc (p, moonX + 5, moonY - 4, 1.0, pal::Lilac);
}

// The far shore: a headland on the left with a lit town, low hills to the right.
void paintFarShore (StagePicture& p)
{
    std::array<int, stageWidth> shore {};
    for (int x = 0; x < stageWidth; ++x)
    {
        double top = 60 - 3 * std::sin (x * 0.045 + 0.5) - 1.5 * std::sin (x * 0.11);
        // West of x = 110 the shore rises into a headland that peaks at row 52 over x = 55.
        if (x < 110)
            top = std::min (top, 52 + (x - 55) * (x - 55) / 300.0);
        shore[(size_t) x] = (int) top;
        fillRect (p, x, shore[(size_t) x], 1, horizon - shore[(size_t) x], pal::Panel);
    }

    // Buildings stand side by side from x = 6, each 5 to 11 wide and rising 4 to 12 rows above the
    // shore under its middle, down to the horizon.
    for (int x = 6; x < 100;)
    {
        const int w = 5 + (int) (hash01 (x, 0, 3) * 7);
        const int h = 4 + (int) (hash01 (x, 1, 3) * 9);
        const int top = shore[(size_t) std::min (x + w / 2, stageWidth - 1)] - h;
        fillRect (p, x, top, w, horizon - top, pal::Frame);
        // Window grid on every third row and second column; about 35 % are lit, in three warm
        // colours.
        for (int wy = top + 2; wy < horizon - 2; wy += 3)
            for (int wx = x + 1; wx < x + w - 1; wx += 2)
            {
                const double light = hash01 (wx, wy, 4);
                if (light < 0.35)
                    p.set (wx, wy, light < 0.12 ? pal::Amber : (light < 0.25 ? pal::AmberMid : pal::Yellow));
            }
        // A gap of 1 to 3 columns before the next building.
        x += w + 1 + (int) (hash01 (x, 2, 3) * 3);
    }
}

void paintBridge (StagePicture& p)
{
    // A hanger every 7 columns counted from the left tower, which also picks x = 105, 112 and so
    // on along the backstay; the two tower columns are skipped.
    for (int x = anchorage; x < stageWidth; ++x)
        if ((x - towerLeft) % hangerPitch == 0 && x != towerLeft && x != towerRight)
            fillRect (p, x, (int) cableRow (x) + 1, 1, deckY - (int) cableRow (x) - 1, pal::TextDim);

    for (int x = anchorage; x < stageWidth; ++x)
    {
        // Each column fills up or down to the next column's row, so the steep backstay is drawn
        // without gaps.
        const int y = (int) std::lround (cableRow (x));
        const int next = (int) std::lround (cableRow (std::min (x + 1, stageWidth - 1)));
        fillRect (p, x, std::min (y, next), 1, std::abs (next - y) + 1, pal::Text);
    }

    // The deck starts at x = 96, a little west of the anchorage.
    fillRect (p, 96, deckY, stageWidth - 96, 1, pal::Outline);
    fillRect (p, 96, deckY + 1, stageWidth - 96, 2, pal::Header);
    for (int x = anchorage; x < stageWidth; x += 9)
        p.set (x, deckY - 1, pal::Amber);

    // Each tower runs from above the cable top down to the row above the horizon, with three
    // Outline cross-beams and a Red light on top.
    for (const int tower : { towerLeft, towerRight })
    {
        const int height = horizon - towerTop + 2;
        fillRect (p, tower - 2, towerTop - 2, 5, height, pal::Groove);
        fillRect (p, tower - 2, towerTop - 2, 1, height, pal::TextDim);
        fillRect (p, tower - 3, towerTop - 3, 7, 2, pal::Outline);
        fillRect (p, tower - 3, towerTop + 10, 7, 1, pal::Outline);
        fillRect (p, tower - 3, deckY + 8, 7, 1, pal::Outline);
        p.set (tower, towerTop - 4, pal::Red);
    }
}

void paintWater (StagePicture& p)
{
    fillBands (p, 0, stageWidth, horizon, { { pal::Header, 4 }, { pal::Frame, 12 }, { pal::Panel, 12 }, { pal::Well, 6 } },
               3);
    // Ripples: hashed five-pixel dashes with a gap every fifth column, lighter above row 80.
    for (int y = horizon + 1; y < quayTop; ++y)
        for (int x = 0; x < stageWidth; ++x)
            if (x % 5 != 0 && hash01 (x / 5, y, 5) < 0.12)
                p.set (x, y, y < 80 ? pal::Groove : pal::Header);

    // The towers' reflections, broken by the ripples.
    for (const int tower : { towerLeft, towerRight })
        for (int y = horizon + 2; y < 92; y += 2)
        {
            // The sideways wobble grows with distance from the horizon, to about 2 pixels at row
            // 90.
            const int offset = (int) std::lround (std::sin (y * 1.3) * (y - horizon) / 12.0);
            fillRect (p, tower - 2 + offset, y, 5, 1, pal::Groove);
        }

    // The moon's glitter, wider toward the viewer.
    for (int y = horizon + 2; y < 98; y += 2)
    {
        // Half-width grows with depth and is hashed per row: at row 96 it lies between 5.75 and
        // 9.5.
        const double half = 2 + (y - horizon) * (0.5 + 0.5 * hash01 (0, y, 6)) / 4;
        const double centre = moonX + std::lround (std::sin (y * 0.7) * 1.5);
        const int left = (int) (centre - half), right = (int) (centre + half);
        fillRect (p, left, y, right - left + 1, 1, pal::TextDim);
        fillRect (p, left + 1, y, right - left - 1, 1, pal::Text);
        // A Star core a third of the width; wide rows also get a dark break.
        fillRect (p, (int) (centre - half / 3), y, std::max ((int) (2 * half / 3), 1), 1, pal::Star);
        if (half > 5)
            fillRect (p, (int) (centre + (hash01 (1, y, 6) - 0.5) * half), y, 2, 1, pal::Frame);
    }

    // A small sailboat: hull, mast, two sails and a dotted reflection under the hull.
    const double bx = 222, by = 86;
    fillPolygon (p, { { bx - 10, by - 3 }, { bx + 11, by - 3 }, { bx + 7, by + 1 }, { bx - 7, by + 1 } }, pal::Well);
    drawLine (p, (int) bx, (int) by - 4, (int) bx, (int) by - 26, pal::Groove);
    fillPolygon (p, { { bx + 1, by - 25 }, { bx + 1, by - 5 }, { bx + 12, by - 5 } }, pal::TextDim);
    fillPolygon (p, { { bx - 1, by - 22 }, { bx - 1, by - 5 }, { bx - 9, by - 5 } }, pal::Text);
    for (int x = (int) bx - 9; x < bx + 10; x += 2)
        p.set (x, (int) by + 2, pal::Header);
}

// The stone quay in front, where the stones stand.
void paintQuay (StagePicture& p)
{
    fillRect (p, 0, quayTop, stageWidth, 1, pal::Outline);
    fillRect (p, 0, quayTop + 1, stageWidth, 2, pal::Groove);
    fillRect (p, 0, quayTop + 3, stageWidth, stageHeight - quayTop - 3, pal::Panel);
    // Stone courses every 6 rows with joints every 22 columns, shifted by 11 on alternate courses.
    for (int y = quayTop + 3, course = 0; y < stageHeight; y += 6, ++course)
    {
        fillRect (p, 0, y, stageWidth, 1, pal::Well);
        const int offset = course % 2 == 0 ? 0 : 11;
        for (int x = offset; x < stageWidth; x += 22)
        {
            fillRect (p, x, y, 1, 6, pal::Well);
            fillRect (p, x + 1, y + 1, 20, 1, pal::Frame);
        }
    }
}

void paintHarbour (StagePicture& p)
{
    paintSky (p);
    paintFarShore (p);
    paintBridge (p);
    paintWater (p);
    paintQuay (p);
}

struct SkyStar
{
    int x, y;
    uint32_t dark; // the sky beside it, shown while it fades out
};

// The brightest stars of the picture twinkle.
const std::vector<SkyStar>& twinklingStars()
{
    // Built once, on the first call, from stagePicture (0). The 20-pixel distance test leaves out
    // the moon's own Star disc, and each star's left neighbour is kept as its fade colour.
    static const auto stars = []
    {
        std::vector<SkyStar> found;
        const auto& picture = stagePicture (0);
        for (int y = 0; y < horizon - 10; ++y)
            for (int x = 1; x < stageWidth; ++x)
                if (picture.at (x, y) == pal::Star && std::hypot (x - moonX, y - moonY) > 20)
                    found.push_back ({ x, y, picture.at (x - 1, y) });
        return found;
    }();
    return stars;
}

// Dominant: twinkling stars and the moon's glitter dancing on the water with the low bands.
void harbourSkyAndWater (const StageInputs& in, StagePen& pen)
{
    for (const auto& star : twinklingStars())
        twinkleStar (pen, star.x, star.y, star.dark, in);

    const float lows = lowBands (in);
    for (int y = horizon + 2; y < 98; y += 2)
    {
        // The glitter sways further and widens with the low bands; at lows 0 near the horizon,
        // half truncates to 0 and leaves a single pixel.
        const double sway = std::sin (y * 0.7 + in.frame * 0.15) * (1.5 + 3.0 * lows);
        const int half = (int) ((1 + (y - horizon) / 8.0) * (0.3 + lows));
        const int centre = moonX + (int) std::lround (sway);
        pen.fillRect (centre - half, y, 2 * half + 1, 1, y % 4 == 0 ? pal::TextBright : pal::Lilac);
    }

    // Glints on the open water, one per band.
    for (int b = 0; b < numStageBands; ++b)
    {
        if (in.bands[(size_t) b] < 0.25)
            continue;
        // A glint for each band of at least 0.25, jumping every 6 frames to somewhere between x =
        // 80 and 310, on a row fixed for that band.
        const int x = 80 + (int) (hash01 (b, in.frame / 6, 9) * 230);
        const int y = horizon + 4 + (int) (hash01 (b, 3, 9) * 28);
        pen.fillRect (x, y, in.bands[(size_t) b] > 0.6 ? 3 : 2, 1, pal::Text);
    }
}

uint32_t stringColour (float tone)
{
    static constexpr std::array<uint32_t, 5> colours { pal::Teal, pal::TealLight, pal::Lilac, pal::AmberLight, pal::Amber };
    // tone is split into fifths: 0.5 picks Lilac, and values outside 0 to 1 clamp to the ends.
    return colours[(size_t) std::clamp ((int) (tone * 5.0f), 0, 4)];
}

// Blended: the hangers of the span light up from the deck, one band each; struck strings flash
// in dashes, bowed ones glow solid, blown ones shimmer.
void harbourStrings (const StageInputs& in, StagePen& pen)
{
    const uint32_t colour = stringColour (in.tone);
    for (int b = 0; b < numStageBands; ++b)
    {
        // Band b lights span hanger b + 1; the hangers stay between the towers while
        // firstSpanHanger + 7 × (numStageBands - 1) is below towerRight.
        const int x = firstSpanHanger + hangerPitch * b;
        const int top = (int) cableRow (x) + 1;
        // The lit length runs up from the deck; a full band lights every row between the deck and
        // the cable.
        const int lit = (int) std::lround (std::clamp (in.bands[(size_t) b], 0.0f, 1.0f) * (deckY - top));
        for (int i = 0; i < lit; ++i)
        {
            const int y = deckY - 1 - i;
            // exciter 0 shows two rows in three, moving with the frame; 2 shows a scrolling 60 %
            // dither; any other value is solid.
            const bool shown = in.exciter == 0   ? (y + in.frame) % 3 != 0
                               : in.exciter == 2 ? ditherThreshold (x, y + in.frame) < 0.6
                                                 : true;
            if (shown)
                pen.plot (x, y, i == lit - 1 ? pal::Star : colour);
        }
    }
}
} // namespace

StageScene harbourScene()
{
    return { paintHarbour, harbourSkyAndWater, harbourStrings };
}
} // namespace ui
