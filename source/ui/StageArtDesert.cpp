/*
 * Paints the desert picture once and animates two layers over it. paintDesert fills the night,
 * then paintSky and paintLand draw back to front, so the dunes cover the pyramids' feet and the
 * foreground sand covers the dunes. skyOutline scans the finished picture a single time for its
 * Star pixels and, per column, for the first sand-coloured row. desertStars uses that scan to
 * twinkle the stars and add shooting stars, and desertAurora uses it to stop the curtain above the
 * land and moon. desertScene returns the three functions as one StageScene.
 */
#include "ui/StageArt.h"
#include "ui/StageArtTools.h"

#include "ui/Palette.h"
#include "ui/PixelDrawing.h"

#include <algorithm>
#include <array>
#include <cmath>

// Stage 3, voices: a desert at dusk, dunes lit from the west, pyramids on the horizon and the
// ruins of a temple under the Milky Way; the spectrum sings in the sky as an aurora.
namespace ui
{
namespace
{
using namespace stageart;

constexpr int horizon = 64;
constexpr int auroraFloor = 48; // the lowest row the aurora reaches

// A band along the line through (40, 4), dropping 1 row every 5 columns. distance is the vertical
// gap in units of 10 rows, so pixels within 10 rows count as inside; it is set even when the
// result is false.
bool inMilkyWay (int x, int y, double& distance)
{
    distance = std::abs ((y - 4) - (x - 40) * 0.2) / 10.0;
    return distance < 1.0;
}

void paintSky (StagePicture& p)
{
    fillBands (p, 0, stageWidth, 0,
               { { pal::Ink, 12 }, { pal::Well, 12 }, { pal::Panel, 10 }, { pal::Frame, 8 }, { pal::Header, 8 },
                 { pal::FrameLight, 6 }, { pal::Outline, 5 }, { pal::PinkMid, 3 } },
               3);

    for (int y = 0; y < horizon - 8; ++y)
        for (int x = 0; x < stageWidth; ++x)
        {
            double distance = 0;
            if (! inMilkyWay (x, y, distance))
                continue;
            // Haze is densest on the band's centre line and fades to nothing at its edges, broken
            // up by a hash over 3 × 2 blocks.
            const double haze = (1 - distance) * (0.5 + 0.6 * hash01 (x / 3, y / 2, 51));
            if (ditherThreshold (x, y) < haze * 0.8)
                p.set (x, y, haze < 0.7 ? pal::Groove : pal::Outline);
        }

    for (int y = 0; y < horizon - 6; ++y)
        for (int x = 0; x < stageWidth; ++x)
        {
            double distance = 0;
            // Stars are three and a half times as dense inside the Milky Way.
            const double chance = inMilkyWay (x, y, distance) ? 0.042 : 0.012;
            if (hash01 (x, y, 52) < chance)
            {
                const double kind = hash01 (x, y, 53);
                // About 15 % of stars are Star, the only colour skyOutline collects for twinkling.
                p.set (x, y, kind < 0.15 ? pal::Star : (kind < 0.5 ? pal::Lilac : pal::Text));
            }
        }

    // A thin crescent low in the west.
    fillDisc (p, 300, 40, 6, pal::AmberLight);
    // A Frame disc offset up and to the right covers most of the amber one, leaving a thin
    // crescent.
    fillDisc (p, 302.5, 38.5, 6, pal::Frame);
}

void paintPyramid (StagePicture& p, int centre, int base, int height)
{
    // The apex stands height rows above the horizon; the rows run on two past it.
    const int top = horizon - height;
    for (int y = top; y < horizon + 2; ++y)
    {
        // Half-width grows linearly from the apex: the 64-wide, 28-high pyramid reaches 32 at row
        // 64.
        const double half = (y - top) * base / 2.0 / height;
        const int left = (int) std::lround (centre - half), right = (int) std::lround (centre + half);
        // The edge between the lit and shaded faces slants right a quarter pixel per row, so the
        // west face widens downward.
        const int ridge = (int) std::lround (centre + (y - top) * 0.25);
        fillRect (p, left, y, ridge - left, 1, pal::AmberMid);
        fillRect (p, ridge, y, right - ridge + 1, 1, pal::AmberDark);
        // Every fourth row, dotted darker pixels mark a course of stone.
        if ((y - top) % 4 == 3)
            for (int x = left; x < right; ++x)
                if (x % 2 == 0)
                    p.set (x, y, x < ridge ? pal::AmberDark : pal::Frame);
        p.set (left, y, pal::Amber);
    }
}

// A dune lit from the west: the lit slope lies left of a slanting line through the crest.
void paintDune (StagePicture& p, int centre, int crest, int halfWidth, double drop)
{
    // Columns are clamped to the picture, so a dune may extend past either side.
    for (int x = std::max (centre - halfWidth, 0); x < std::min (centre + halfWidth, stageWidth); ++x)
    {
        const double u = std::abs (x - centre) / (double) halfWidth;
        // Top row of the profile: crest in the middle, sinking by drop at the ends, with the power
        // 1.6 keeping the crest rounded.
        const int top = (int) (crest + drop * std::pow (u, 1.6));
        for (int y = top; y < stageHeight; ++y)
            p.set (x, y, x < centre + (y - crest) * 0.8 ? pal::AmberMid : pal::AmberDark);
        if (x < centre)
            p.set (x, top, pal::Amber);
    }
}

void paintColumn (StagePicture& p, int x, int top, bool broken)
{
    // Every column stands on row 96, so top sets its height.
    constexpr int foot = 96;
    fillRect (p, x - 3, top, 7, foot - top, pal::AmberMid);
    fillRect (p, x - 3, top, 2, foot - top, pal::Amber);
    fillRect (p, x + 2, top, 2, foot - top, pal::AmberDark);
    for (int y = top + 3; y < foot - 2; ++y)
        if (y % 2 == 0)
            p.set (x, y, pal::AmberDark);
    // A broken column gets a jagged top in place of a capital.
    if (broken)
        fillPolygon (p, { { x - 3.0, (double) top }, { x - 1.0, top - 3.0 }, { x + 1.0, top - 1.0 }, { x + 3.0, top - 4.0 }, { x + 4.0, (double) top } },
                     pal::AmberMid);
    else
    {
        fillRect (p, x - 5, top - 3, 11, 3, pal::AmberMid);
        fillRect (p, x - 5, top - 3, 11, 1, pal::AmberLight);
    }
    fillRect (p, x - 5, foot - 2, 11, 3, pal::AmberMid);
    fillRect (p, x - 5, foot - 2, 11, 1, pal::Amber);
    fillRect (p, x + 3, foot - 2, 3, 3, pal::AmberDark);
}

void paintLand (StagePicture& p)
{
    for (int x = 0; x < stageWidth; ++x)
    {
        // Far ridge just above the horizon, under the pyramids and dunes that follow.
        const int far = (int) (horizon - 3 - 3 * std::sin (x * 0.03 + 1) - 2 * std::sin (x * 0.08));
        fillRect (p, x, far, 1, stageHeight - far, pal::Frame);
        p.set (x, far, pal::PinkMid);
    }
    paintPyramid (p, 214, 64, 28);
    paintPyramid (p, 268, 36, 17);
    paintDune (p, 150, 71, 130, 16);
    paintDune (p, 300, 75, 90, 14);
    paintDune (p, 30, 79, 90, 12);

    paintColumn (p, 30, 44, false);
    paintColumn (p, 56, 44, false);
    // Lintel across both capitals, rows 37 to 40.
    fillRect (p, 22, 37, 43, 4, pal::AmberMid);
    fillRect (p, 22, 37, 43, 1, pal::AmberLight);
    fillRect (p, 22, 40, 43, 1, pal::AmberDark);
    paintColumn (p, 84, 62, true);
    // A fallen block beside the broken column.
    fillRect (p, 98, 90, 14, 7, pal::AmberMid);
    fillRect (p, 98, 90, 14, 1, pal::Amber);
    fillRect (p, 108, 91, 4, 6, pal::AmberDark);

    // The sand in front, where the stones lie, with wind ripples.
    for (int x = 0; x < stageWidth; ++x)
    {
        // The foreground starts near row 99 and covers the dunes' lower rows.
        const int ground = (int) (99 + 1.5 * std::sin (x * 0.04 + 2));
        fillRect (p, x, ground, 1, stageHeight - ground, pal::AmberDark);
        p.set (x, ground, pal::AmberMid);
    }
    // Ripples on every fourth row from 102, where a wavy sine climbs above 0.82.
    for (int y = 102; y < stageHeight; y += 4)
        for (int x = 0; x < stageWidth; ++x)
            if (std::sin (x * 0.19 + y * 0.7 + 2 * std::sin (x * 0.05)) > 0.82)
                p.set (x, y, pal::AmberMid);
}

void paintDesert (StagePicture& p)
{
    fillRect (p, 0, 0, stageWidth, stageHeight, pal::Ink);
    paintSky (p);
    paintLand (p);
}

bool isSand (uint32_t colour)
{
    // All four amber shades count as land, including the moon's AmberLight.
    return colour == pal::AmberDark || colour == pal::AmberMid || colour == pal::Amber || colour == pal::AmberLight;
}

struct SkyStar
{
    int x, y;
    uint32_t dark;
};

struct SkyOutline
{
    std::vector<SkyStar> stars;
    std::array<int, stageWidth> auroraBottom {}; // per column, above the ruins, pyramids and moon
};

const SkyOutline& skyOutline()
{
    // Built once, on the first call, from the finished picture returned by stagePicture (3).
    static const auto outline = []
    {
        SkyOutline found;
        const auto& picture = stagePicture (3);
        for (int x = 0; x < stageWidth; ++x)
        {
            int bottom = 0;
            // Walks down to the first sand-coloured pixel or to auroraFloor, whichever comes
            // first; a column with sand at row 0 gets 0 and no aurora.
            while (bottom < auroraFloor && ! isSand (picture.at (x, bottom)))
                ++bottom;
            found.auroraBottom[(size_t) x] = bottom;
        }
        for (int y = 0; y < horizon - 6; ++y)
            for (int x = 1; x < stageWidth; ++x)
                if (picture.at (x, y) == pal::Star)
                    found.stars.push_back ({ x, y, picture.at (x - 1, y) });
        return found;
    }();
    return outline;
}

// Dominant: the brightest stars twinkle, and shooting stars cross the sky, often when loud.
void desertStars (const StageInputs& in, StagePen& pen)
{
    for (const auto& star : skyOutline().stars)
        twinkleStar (pen, star.x, star.y, star.dark, in);

    constexpr int period = 90, flight = 16;
    // A shot every 90 frames, flying for the first 16 of them.
    const int shot = in.frame / period, t = in.frame % period;
    const bool loud = in.energy > 0.15f;
    // When quiet, only every fourth shot flies; above energy 0.15, every one does.
    if (t >= flight || (! loud && shot % 4 != 0))
        return;
    // Starts anywhere from column 40 to 240 and row 4 to 22, fixed for each shot by its index.
    const double startX = 40 + hash01 (shot, 0, 54) * 200, startY = 4 + hash01 (shot, 1, 54) * 18;
    static constexpr std::array<uint32_t, 6> trail { pal::Star, pal::TextBright, pal::Lilac, pal::Text, pal::TextDim, pal::Groove };
    for (size_t i = 0; i < trail.size(); ++i)
    {
        // Each trail pixel lags the head by half a frame's travel, 2 columns and 0.75 rows, and
        // appears only once the head has moved that far.
        const double step = t - (double) i * 0.5;
        if (step < 0)
            break;
        pen.plot ((int) (startX + step * 4), (int) (startY + step * 1.5), trail[i]);
    }
}

// The aurora's colours for the vowel: I, E, A, O, U from teal through green and pink to lilac.
std::array<uint32_t, 2> auroraColours (float tone)
{
    static constexpr std::array<std::array<uint32_t, 2>, 5> colours { { { pal::TealLight, pal::Teal },
                                                                      { pal::TealLight, pal::Green },
                                                                      { pal::AmberLight, pal::Amber },
                                                                      { pal::PinkLight, pal::Pink },
                                                                      { pal::Star, pal::Lilac } } };
    // tone is split into fifths: 0.5 gives index 2, the amber pair, and values outside 0 to 1
    // clamp to the ends.
    return colours[(size_t) std::clamp ((int) (tone * 5.0f), 0, 4)];
}

// Blended: an aurora curtain across the sky, each column as long as the spectrum there, waving
// slowly; its colours follow the vowel.
void desertAurora (const StageInputs& in, StagePen& pen)
{
    const auto colours = auroraColours (in.tone);
    const auto& bottom = skyOutline().auroraBottom;
    for (int x = 0; x < stageWidth; ++x)
    {
        // Each column samples the spectrum at its share of the width: the leftmost at 0, the
        // rightmost at 1.
        const float level = bandAt (in, (float) x / (stageWidth - 1));
        if (level < 0.03f)
            continue;
        // The curtain's top waves between about rows 2 and 18, with two sines moving in opposite
        // directions.
        const int top = 10 + (int) (5 * std::sin (x * 0.035 + in.frame * 0.04) + 3 * std::sin (x * 0.11 - in.frame * 0.07));
        // From 4 rows at the threshold up to 34 at full level; the loop also stops at the column's
        // auroraBottom.
        const int length = 4 + (int) (level * 30.0f);
        for (int k = 0; k < length && top + k < bottom[(size_t) x]; ++k)
        {
            const int y = top + k;
            // Dither density falls from 0.85 at the top to nothing at the end, so the curtain
            // fades downward; its first two rows take the brighter colour.
            if (ditherThreshold (x, y) < 0.85 * (1.0 - (double) k / length))
                pen.plot (x, y, k < 2 ? colours[0] : colours[1]);
        }
    }
}
} // namespace

StageScene desertScene()
{
    return { paintDesert, desertStars, desertAurora };
}
} // namespace ui
