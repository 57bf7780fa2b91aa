/*
 * Paints the crystal cave picture once and animates two layers over it. paintCave builds the still
 * picture in a fixed order: rock, ceiling and floor first, then the hanging and wall crystals,
 * then the floor crystals back to front, and last the pool, which copies colours from rows already
 * painted above it. caveGlints and caveResonance draw through a StagePen each frame from
 * StageInputs. They reuse floorCrystals and Crystal::along, so their light lands on the painted
 * crystals. crystalCaveScene hands the three functions out as one StageScene.
 */
#include "ui/StageArt.h"
#include "ui/StageArtTools.h"

#include "ui/Palette.h"
#include "ui/PixelDrawing.h"

#include <algorithm>
#include <array>
#include <cmath>

// Stage 1, crystal: a cave whose crystal clusters glow from within with the spectrum, glinting at
// their tips, over a still underground pool that the stones cross.
namespace ui
{
namespace
{
using namespace stageart;

constexpr double pi = 3.14159265358979;
// Column on which the background glows and the pool's bass rings are centred.
constexpr int caveCentre = 170;
constexpr int poolTop = 100;

struct Shades
{
    // Four tones of one crystal: light and mid for the two faces, dark for the shaded strip,
    // highlight for the edge line and the inner glint rays.
    uint32_t light, mid, dark, highlight;
};

constexpr Shades teal { pal::Teal, pal::TealMid, pal::TealDark, pal::TealLight };
constexpr Shades lilac { pal::Lilac, pal::TextDim, pal::Groove, pal::Star };
constexpr Shades pink { pal::Pink, pal::PinkMid, pal::FrameLight, pal::PinkLight };

// A hexagonal prism seen from the side: base centre, length of the body, width, lean from the
// vertical (radians, clockwise) and colours.
struct Crystal
{
    double x, y, length, width, angle;
    Shades shades;

    // Maps crystal coordinates to picture coordinates: a runs along the axis from the base toward
    // the tip, b across it, positive to the right when upright. With angle 0, along (10, 2) is (x
    // + 2, y - 10); with angle pi the crystal points down.
    Point along (double a, double b) const
    {
        return { x + std::sin (angle) * a + std::cos (angle) * b, y - std::cos (angle) * a + std::sin (angle) * b };
    }
    // Distance from base to tip: the pointed cap adds 0.9 of the width to the body, so the central
    // crystal reaches 56 + 14 × 0.9 = 68.6.
    double reach() const { return length + width * 0.9; }
};

// The clusters on the floor; the first sixteen also carry the spectrum, one band each, so the
// low bands sit in the big central cluster.
constexpr std::array<Crystal, 18> floorCrystals { {
    { 176, 97, 56, 14, 0.08, teal },   { 160, 97, 44, 12, -0.15, teal },  { 186, 96, 34, 10, 0.4, teal },
    { 150, 96, 30, 9, -0.45, teal },   { 196, 97, 20, 7, 0.75, teal },    { 140, 97, 16, 6, -0.8, teal },
    { 36, 96, 34, 10, 0.1, lilac },    { 282, 96, 28, 9, -0.25, pink },  { 48, 95, 24, 8, 0.35, lilac },
    { 296, 96, 18, 7, 0.4, pink },     { 26, 96, 18, 7, -0.3, lilac },   { 270, 96, 14, 6, -0.7, pink },
    { 60, 96, 14, 6, 0.7, lilac },     { 234, 95, 12, 5, 0.3, lilac },   { 96, 95, 10, 5, -0.2, pink },
    { 306, 96, 10, 5, 0.9, pink },     { 112, 96, 7, 4, 0.5, teal },      { 252, 95, 8, 4, -0.4, teal },
} };

// Back to front: the tall central crystal stands in front of its neighbours.
constexpr std::array<int, floorCrystals.size()> paintOrder { 3, 2, 1, 0, 4, 5, 8, 6, 12, 10, 7, 9, 11, 15, 14, 13, 16, 17 };

struct Stalactite
{
    // Column of the centre, length down from the ceiling and width at the root, in pixels.
    int x, length, width;
};

constexpr std::array<Stalactite, 10> stalactites { {
    { 70, 18, 7 }, { 84, 9, 4 }, { 104, 26, 8 }, { 126, 12, 5 }, { 150, 8, 4 },
    { 196, 14, 6 }, { 214, 30, 9 }, { 236, 10, 5 }, { 252, 20, 7 }, { 266, 8, 4 },
} };

// Lowest row of the ceiling rock at a column: two summed sines around row 6, truncated, so it
// stays between rows 1 and 11.
int ceilingRow (int x)
{
    return (int) (6 + 3 * std::sin (x * 0.09) + 2 * std::sin (x * 0.23 + 1));
}

// Crystals hanging from the tips of three stalactites, and two growing out of the walls.
std::array<Crystal, 5> otherCrystals()
{
    // A function rather than a constant because the hanging crystals' bases depend on ceilingRow.
    // Angles near pi turn them point-down, and each base sits a few rows above its stalactite's
    // tip (22 below the ceiling on the 26-long one), so the crystal grows out of the stone.
    return { {
        { 104, (double) ceilingRow (104) + 22, 8, 4, pi - 0.1, teal },
        { 214, (double) ceilingRow (214) + 26, 10, 5, pi + 0.12, teal },
        { 252, (double) ceilingRow (252) + 16, 6, 3, pi - 0.3, teal },
        { 34, 45, 12, 5, 1.0, lilac },
        { 300, 61, 12, 5, -1.2, pink },
    } };
}

void paintCrystal (StagePicture& p, const Crystal& c)
{
    const double half = c.width / 2;
    const Point tip = c.along (c.reach(), 0);
    // Left face in the light shade, from the left edge to the axis, closed through the tip so the
    // cap shares its shading.
    fillPolygon (p, { c.along (0, -half), c.along (c.length, -half), tip, c.along (c.length, 0), c.along (0, 0) },
                 c.shades.light);
    // Right face in the mid shade, sharing the axis and the tip with the left face.
    fillPolygon (p, { c.along (0, 0), c.along (c.length, 0), tip, c.along (c.length, half), c.along (0, half) },
                 c.shades.mid);
    // Dark strip over the outer half of the right face, body only, so the cap stays mid-toned.
    fillPolygon (p, { c.along (0, half * 0.5), c.along (c.length, half * 0.5), c.along (c.length, half), c.along (0, half) },
                 c.shades.dark);
    // Highlight along the left edge, inset 0.6 px to stay inside the light face, from 15 % up the
    // body to the shoulder.
    const Point a = c.along (c.length * 0.15, -half + 0.6), b = c.along (c.length, -half + 0.6);
    drawLine (p, (int) std::lround (a.x), (int) std::lround (a.y), (int) std::lround (b.x), (int) std::lround (b.y),
              c.shades.highlight);
}

void paintRock (StagePicture& p)
{
    fillRect (p, 0, 0, stageWidth, stageHeight, pal::Panel);
    // Three nested glows, widest first, brighten the back wall around the cave centre.
    fillGlow (p, caveCentre, 60, 130, pal::Frame, 1.7);
    fillGlow (p, caveCentre, 66, 84, pal::Header, 1.5);
    fillGlow (p, caveCentre, 76, 44, pal::FrameLight, 1.1);

    // Strata in the back wall.
    for (int y = 10; y < 95; ++y)
        for (int x = 0; x < stageWidth; ++x)
            if ((y + x / 12) % 3 == 0 && hash01 (x / 9, (y + x / 12) / 3, 11) < 0.05)
                p.set (x, y, pal::Frame);

    // Wall outlines run down to row 98; their first and last points close each polygon along the
    // picture's edge.
    const std::vector<Point> leftWall { { 0, 0 },   { 58, 0 },  { 50, 10 }, { 44, 22 }, { 34, 30 }, { 36, 44 },
                                        { 26, 58 }, { 30, 74 }, { 18, 88 }, { 20, 98 }, { 0, 98 } };
    const std::vector<Point> rightWall { { stageWidth, 0 }, { 272, 0 },  { 282, 12 }, { 290, 20 }, { 296, 36 }, { 306, 46 },
                                         { 302, 60 },       { 312, 76 }, { 308, 90 }, { 316, 98 }, { stageWidth, 98 } };
    for (const auto* wall : { &leftWall, &rightWall })
    {
        fillPolygon (p, *wall, pal::Ink);
        // The lit edge faces the cave's centre.
        const int inward = wall == &leftWall ? -1 : 1;
        // Skips the edge along the top of the picture and the last one along row 98, so only the
        // edges facing the cave are outlined.
        for (size_t i = 1; i + 2 < wall->size(); ++i)
        {
            const auto& a = (*wall)[i];
            const auto& b = (*wall)[i + 1];
            drawLine (p, (int) a.x, (int) a.y, (int) b.x, (int) b.y, pal::Outline);
            // The Groove line is shifted one pixel into the rock, so the Outline line is the one
            // seen from the centre.
            drawLine (p, (int) a.x + inward, (int) a.y, (int) b.x + inward, (int) b.y, pal::Groove);
        }
    }
    // Speckles any Ink pixel above row 98 with Panel; it runs before the ceiling and stalactites
    // are drawn, so only the walls get this texture.
    for (int y = 0; y < 98; ++y)
        for (int x = 0; x < stageWidth; ++x)
            if (p.at (x, y) == pal::Ink && hash01 (x / 3, y / 2, 13) < 0.08)
                p.set (x, y, pal::Panel);

    for (int x = 0; x < stageWidth; ++x)
    {
        fillRect (p, x, 0, 1, ceilingRow (x), pal::Ink);
        p.set (x, ceilingRow (x), pal::Groove);
    }
    for (const auto& s : stalactites)
    {
        // Starts a row above the ceiling line so the triangle's base meets the rock without a
        // seam.
        const int top = ceilingRow (s.x) - 1;
        fillPolygon (p, { { s.x - s.width / 2.0, (double) top }, { s.x + s.width / 2.0, (double) top }, { s.x + 0.5, (double) top + s.length } },
                     pal::Ink);
        drawLine (p, (int) (s.x - s.width / 2.0), top, s.x, top + s.length - 1, pal::Outline);
        drawLine (p, (int) (s.x + s.width / 2.0), top, s.x + 1, top + s.length - 2, pal::Groove);
    }

    for (int x = 0; x < stageWidth; ++x)
    {
        // The floor line waves between about rows 89 and 96; the pool later covers everything from
        // row 100 down.
        const int floor = (int) (93 + 2 * std::sin (x * 0.07) + 1.5 * std::sin (x * 0.19 + 2));
        fillRect (p, x, floor, 1, stageHeight - floor, pal::Frame);
        p.set (x, floor, pal::Groove);
    }
}

// The pool mirrors the crystals in every other row, broken by ripples.
void paintPool (StagePicture& p)
{
    fillBands (p, 0, stageWidth, poolTop, { { pal::Panel, 8 }, { pal::Well, 12 } }, 3);
    // Every other row from two below the surface copies row 196 - y: row 102 copies row 94 and row
    // 110 copies row 86. Only crystal shades are copied, darkened, so rock stays out of the
    // reflection; this needs the crystals painted first.
    for (int y = poolTop + 2; y < stageHeight; y += 2)
        for (int x = 0; x < stageWidth; ++x)
        {
            const uint32_t mirrored = p.at (x, 2 * poolTop - y - 4);
            if (mirrored == pal::Teal || mirrored == pal::TealLight)
                p.set (x, y, pal::TealMid);
            else if (mirrored == pal::TealMid)
                p.set (x, y, pal::Select);
            else if (mirrored == pal::Pink || mirrored == pal::PinkLight)
                p.set (x, y, pal::PinkMid);
            else if (mirrored == pal::Lilac || mirrored == pal::Star)
                p.set (x, y, pal::TextDim);
        }
    // Ripples on every third row in hashed six-pixel dashes with a gap at each multiple of six,
    // drawn over the reflection.
    for (int y = poolTop + 2; y < stageHeight; y += 3)
        for (int x = 0; x < stageWidth; ++x)
            if (x % 6 != 0 && hash01 (x / 6, y, 12) < 0.14)
                p.set (x, y, pal::TealDark);
    // Drawn last so the bright water line covers the top edge of the reflection.
    fillRect (p, 0, poolTop, stageWidth, 1, pal::Select);
}

void paintCave (StagePicture& p)
{
    // Order matters: each step paints over the ones before it, and paintPool reads the finished
    // crystals.
    paintRock (p);
    for (const auto& c : otherCrystals())
        paintCrystal (p, c);
    for (const int i : paintOrder)
        paintCrystal (p, floorCrystals[(size_t) i]);
    paintPool (p);
}

// Dominant: light glints on the crystal tips, more often when loud, and motes of light rising
// through the cave.
void caveGlints (const StageInputs& in, StagePen& pen)
{
    // Each floor crystal has its own phase, 1.7 rad apart. A glint shows while the wave is at
    // least 0.85 at silence, falling to 0.35 at full energy, so louder input keeps more tips lit.
    for (size_t i = 0; i < floorCrystals.size(); ++i)
    {
        const double wave = std::sin (in.frame * 0.09 + (double) i * 1.7);
        if (wave < 0.85 - 0.5 * in.energy)
            continue;
        // One pixel inside the tip so the glint's centre lands on the crystal.
        const Point tip = floorCrystals[i].along (floorCrystals[i].reach() - 1, 0);
        const int x = (int) std::lround (tip.x), y = (int) std::lround (tip.y);
        // Near the wave's peak each arm grows to two pixels, the outer one in the light shade.
        const int arm = wave > 0.97 ? 2 : 1;
        pen.plot (x, y, pal::Star);
        for (int d = 1; d <= arm; ++d)
        {
            const uint32_t ray = d == 1 ? floorCrystals[i].shades.highlight : floorCrystals[i].shades.light;
            pen.plot (x - d, y, ray);
            pen.plot (x + d, y, ray);
            pen.plot (x, y - d, ray);
            pen.plot (x, y + d, ray);
        }
    }

    // From 4 motes at silence up to 16 at full energy.
    const int motes = 4 + (int) (in.energy * 12);
    for (int i = 0; i < motes; ++i)
    {
        // Each mote has its own speed, 0.2 to 0.4 px per frame, and its own start. rise wraps
        // every 80 rows, so the mote climbs from row 96 to about row 17 and starts again.
        const double rise = std::fmod (in.frame * (0.2 + 0.2 * hash01 (i, 1, 14)) + hash01 (i, 2, 14) * 80, 80);
        const int x = 60 + (int) (hash01 (i, 0, 14) * 220 + 3 * std::sin (in.frame * 0.05 + i));
        const int y = 96 - (int) rise;
        // Motes more than 60 rows up turn TealMid; below that, every third one is Lilac.
        pen.plot (x, y, rise > 60 ? pal::TealMid : (i % 3 == 0 ? pal::Lilac : pal::Teal));
    }
}

uint32_t coreColour (float tone, const Shades& shades)
{
    if (tone < 0.35f)
        return shades.highlight;
    return tone < 0.7f ? pal::Star : pal::AmberLight;
}

// Blended: each of sixteen crystals fills with light from its base, as high as its band; the
// bass sends rings across the pool.
void caveResonance (const StageInputs& in, StagePen& pen)
{
    // Band b lights floorCrystals[b], so numStageBands must not exceed that array's 18 entries.
    for (int b = 0; b < numStageBands; ++b)
    {
        const auto& c = floorCrystals[(size_t) b];
        // Height reached in pixels. Band 0.5 on the central crystal gives 0.5 × 67.6 = 33.8, which
        // lights t = 1 to 33, with t = 33 in Star because 34 exceeds 33.8.
        const double lit = std::clamp (in.bands[(size_t) b], 0.0f, 1.0f) * (c.reach() - 1);
        const uint32_t colour = coreColour (in.tone, c.shades);
        for (double t = 1; t <= lit; t += 1)
        {
            // The column sits slightly left of the axis, on the light face.
            const Point p = c.along (t, -c.width * 0.15);
            pen.plot ((int) std::lround (p.x), (int) std::lround (p.y), t + 1 > lit ? pal::Star : colour);
            // Crystals at least 9 wide get a second column just right of the axis.
            if (c.width >= 9)
            {
                const Point q = c.along (t, c.width * 0.1);
                pen.plot ((int) std::lround (q.x), (int) std::lround (q.y), colour);
            }
        }
    }

    const float lows = lowBands (in);
    if (lows < 0.1f)
        return;
    // The ring grows from radius 6 to 54 over 40 frames, then restarts.
    const double radius = std::fmod (in.frame * 1.2, 48.0) + 6.0;
    const uint32_t ring = lows > 0.5f ? pal::Teal : pal::TealMid;
    // Only the lower half of a flattened ellipse, 2.2 wide and 0.35 high per unit of radius, so
    // the ring spreads over the water. Stepping by 1 / radius keeps the point count in proportion
    // to the size; the dither drops more points the quieter the lows.
    for (double a = 0; a < pi; a += 1.0 / radius)
    {
        const int x = caveCentre + (int) std::lround (std::cos (a) * radius * 2.2);
        const int y = poolTop + 2 + (int) std::lround (std::sin (a) * radius * 0.35);
        if (ditherThreshold (x, y) < lows)
            pen.plot (x, y, ring);
    }
}
} // namespace

StageScene crystalCaveScene()
{
    // The still picture first, then the dominant and blended layers.
    return { paintCave, caveGlints, caveResonance };
}
} // namespace ui
