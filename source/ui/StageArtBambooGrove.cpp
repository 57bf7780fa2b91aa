/*
 * The grove picture is painted back to front: sky bands, far stalks, mist, lantern glow, middle
 * stalks and leaves, the lantern, near stalks and leaves, then the ground. Every random choice
 * comes from hash01 with fixed seeds, so the picture comes out the same each time it is painted.
 * The fireflies overlay repaints the lantern's flame over the same rectangles paintLantern uses,
 * so those coordinates must stay in step.
 */
#include "ui/StageArt.h"
#include "ui/StageArtTools.h"

#include "ui/Palette.h"
#include "ui/PixelDrawing.h"

#include <algorithm>
#include <array>
#include <cmath>

// Stage 2, tubes: a bamboo grove at night around a glowing stone lantern, with fireflies, and a
// mist over the ground whose outline is the spectrum.
namespace ui
{
namespace
{
using namespace stageart;

constexpr double pi = 3.14159265358979;
// Horizontal centre of the lantern, shared by the picture, its glow and the flickering flame
// overlay.
constexpr int lanternX = 168;

int groundRow (int x)
{
    // Truncated to rows between 93 and 99; the ground, the grass and the base of the mist overlay
    // all follow this line.
    return (int) (96 + 2 * std::sin (x * 0.05) + std::sin (x * 0.17));
}

struct StalkStyle
{
    int width;
    uint32_t body, light, shade;
    bool highlight; // a bright stripe on the wide stalks in front
    int nodeGap;
    int seed;
};

// A slightly leaning bamboo stalk from `top` down to `bottom`, with its nodes.
void paintStalk (StagePicture& p, int x, int top, int bottom, const StalkStyle& s)
{
    // The lean is between -0.04 and 0.04 pixels per row: the stalk sits at x at its bottom and
    // shifts up to about 4 pixels by the top of a 96-row stalk.
    const double lean = (hash01 (x, 0, s.seed) - 0.5) * 0.08;
    const auto leftEdge = [&] (int y) { return (int) std::lround (x + lean * (bottom - y) - s.width / 2.0); };
    // Edge stripes are a quarter of the width, at least one pixel; stalks narrower than 3 are
    // plain.
    const int edge = std::max (s.width / 4, 1);
    for (int y = top; y < bottom; ++y)
    {
        const int x0 = leftEdge (y);
        fillRect (p, x0, y, s.width, 1, s.body);
        if (s.width >= 3)
        {
            fillRect (p, x0 + 1, y, edge, 1, s.light);
            fillRect (p, x0 + s.width - edge, y, edge, 1, s.shade);
        }
        if (s.highlight)
            p.set (x0 + 1 + edge, y, pal::Green);
    }
    // Stalks of width 4 or more get a node collar one pixel wider on each side.
    const int collar = s.width >= 4 ? 1 : 0;
    // The lowest node sits half a gap to one and a half gaps above the bottom, hashed per stalk,
    // so neighbouring stalks do not line up; nodes repeat every nodeGap rows while more than 2
    // rows below the top.
    for (int y = bottom - s.nodeGap / 2 - (int) (hash01 (x, 1, s.seed) * s.nodeGap); y > top + 2; y -= s.nodeGap)
    {
        const int x0 = leftEdge (y);
        fillRect (p, x0 - collar, y, s.width + 2 * collar, 1, s.light);
        fillRect (p, x0, y + 1, s.width, 1, s.shade);
    }
}

void paintLeaf (StagePicture& p, Point from, double length, double angle, uint32_t colour)
{
    const double ux = std::cos (angle), uy = std::sin (angle);
    // (nx, ny) is the unit normal. The leaf is a quadrilateral from base to tip, widest at 40% of
    // its length: 2 pixels out on one side and 1 on the other.
    const double nx = -uy, ny = ux;
    constexpr double width = 2.0;
    fillPolygon (p,
                 { from,
                   { from.x + ux * length * 0.4 + nx * width, from.y + uy * length * 0.4 + ny * width },
                   { from.x + ux * length, from.y + uy * length },
                   { from.x + ux * length * 0.4 - nx * width * 0.5, from.y + uy * length * 0.4 - ny * width * 0.5 } },
                 colour);
}

// A spray of drooping leaves around a point.
void paintLeaves (StagePicture& p, int x, int y, int count, std::initializer_list<uint32_t> colours, int seed, double length)
{
    for (int i = 0; i < count; ++i)
    {
        // pi/2 points straight down in picture coordinates, so leaves droop. The spread of about
        // ±1.6 can reach just above horizontal, and any angle below 0 is redrawn in 0.35 to pi -
        // 0.35.
        double angle = pi / 2 + (hash01 (i, x, seed) - 0.5) * 3.2;
        if (angle < 0)
            angle = 0.35 + hash01 (i, y, seed + 1) * (pi - 0.7);
        const Point from { x + (hash01 (i, 3, seed) - 0.5) * 6, y + (hash01 (i, 4, seed) - 0.5) * 4 };
        // Lengths vary from 0.6 to 1.2 times `length`; colours cycle through the list by leaf
        // index.
        paintLeaf (p, from, length * (0.6 + 0.6 * hash01 (i, 7, seed)), angle,
                   *(colours.begin() + (size_t) i % colours.size()));
    }
}

void paintLantern (StagePicture& p)
{
    const int x = lanternX;
    const uint32_t stone = pal::TextDim, lit = pal::Lilac, dark = pal::Groove;
    // Built from the base upward in overlapping rectangles, each later one painting over the
    // earlier ones; the flame rectangles in rows 59 to 66 are the ones groveFireflies repaints.
    fillRect (p, x - 11, 92, 23, 5, dark);
    fillRect (p, x - 11, 92, 23, 1, stone);
    fillRect (p, x - 8, 88, 17, 4, stone);
    fillRect (p, x - 8, 88, 17, 1, lit);
    fillRect (p, x + 5, 89, 4, 3, dark);
    fillRect (p, x - 3, 72, 7, 16, stone);
    fillRect (p, x - 3, 72, 2, 16, lit);
    fillRect (p, x + 2, 72, 2, 16, dark);
    fillRect (p, x - 7, 69, 15, 3, stone);
    fillRect (p, x - 7, 69, 15, 1, lit);
    fillRect (p, x - 6, 57, 13, 12, dark);
    fillRect (p, x - 4, 59, 9, 8, pal::Amber);
    fillRect (p, x - 3, 60, 7, 6, pal::Yellow);
    fillRect (p, x - 1, 61, 3, 4, pal::AmberLight);
    fillRect (p, x, 59, 1, 8, dark);
    fillPolygon (p, { { x - 15.0, 57 }, { x + 16.0, 57 }, { x + 10.0, 51 }, { x - 9.0, 51 } }, stone);
    fillRect (p, x - 15, 56, 31, 1, lit);
    fillPolygon (p, { { x - 9.0, 51 }, { x + 10.0, 51 }, { x + 3.0, 47 }, { x - 2.0, 47 } }, dark);
    fillDisc (p, x + 0.5, 45, 2.5, stone);
    // Redraws row 57 dark over the roof's lower edge, leaving a shadow line under the lit row 56.
    fillRect (p, x - 15, 57, 31, 1, dark);
}

void paintGround (StagePicture& p)
{
    for (int x = 0; x < stageWidth; ++x)
    {
        // Each column is filled from its ground row to the bottom, and its top pixel is lit.
        fillRect (p, x, groundRow (x), 1, stageHeight - groundRow (x), pal::Well);
        p.set (x, groundRow (x), pal::Panel);
    }
    for (int i = 0; i < 90; ++i)
    {
        const int x = (int) (hash01 (i, 0, 41) * stageWidth);
        const int base = groundRow (std::min (x, stageWidth - 1));
        const int height = 3 + (int) (hash01 (i, 1, 41) * 6);
        const uint32_t colour = hash01 (i, 2, 41) < 0.6 ? pal::TealDark : pal::Select;
        // Each tuft is three lines fanning out from one base, the outer two 2 pixels shorter.
        for (int k = -1; k <= 1; ++k)
            drawLine (p, x + k, base, x + 2 * k, base - height + 2 * std::abs (k), colour);
    }
    for (int y = 100; y < stageHeight; ++y)
        for (int x = 0; x < stageWidth; ++x)
            if (hash01 (x / 2, y, 42) < 0.04)
                p.set (x, y, pal::Panel);
}

void paintGrove (StagePicture& p)
{
    fillRect (p, 0, 0, stageWidth, stageHeight, pal::Ink);
    fillBands (p, 0, stageWidth, 0,
               { { pal::Ink, 14 }, { pal::Well, 16 }, { pal::Panel, 16 }, { pal::Frame, 14 }, { pal::Header, 12 },
                 { pal::Groove, 10 }, { pal::Header, 14 } },
               4);

    const StalkStyle far { 2, pal::Outline, pal::Groove, pal::Header, false, 14, 21 };
    // 26 far stalks, 12 pixels apart with up to 7 pixels of jitter, span x 6 to about 313.
    for (int i = 0; i < 26; ++i)
        paintStalk (p, 6 + i * 12 + (int) (hash01 (i, 0, 21) * 8), 0, 96, far);

    // Mist between the far and the middle stalks.
    for (int y = 62; y < 96; ++y)
        for (int x = 0; x < stageWidth; ++x)
            if (ditherThreshold (x, y) < 0.45 * (1 - std::abs (y - 82) / 20.0))
                p.set (x, y, pal::Groove);
    fillGlow (p, lanternX, 66, 30, pal::AmberDark, 0.5);

    const StalkStyle middle { 4, pal::TealDark, pal::Select, pal::Panel, false, 18, 22 };
    for (const int x : { 30, 52, 88, 112, 132, 206, 226, 250, 288, 316 })
        paintStalk (p, x, 0, 98, middle);
    int spray = 0;
    for (const int x : { 30, 88, 132, 226, 288 })
    {
        paintLeaves (p, x, 10 + (int) (hash01 (spray, 0, 23) * 30), 5, { pal::TealDark, pal::Select }, 23 + spray, 10);
        ++spray;
    }

    paintLantern (p);

    struct NearStalk
    {
        int x, width;
    };
    // Every near stalk is at least 6 wide, so each gets the highlight stripe.
    for (const auto& s : { NearStalk { 10, 9 }, { 46, 7 }, { 72, 8 }, { 262, 8 }, { 298, 9 }, { 324, 7 } })
        paintStalk (p, s.x, 0, 100, { s.width, pal::TealMid, pal::Teal, pal::TealDark, s.width >= 6, 24, 24 });
    spray = 0;
    for (const auto& at : { Point { 10, 18 }, { 46, 34 }, { 72, 8 }, { 262, 14 }, { 298, 30 }, { 324, 6 }, { 110, 0 },
                            { 200, 2 }, { 150, 0 }, { 240, 0 } })
    {
        paintLeaves (p, (int) at.x, (int) at.y, 7, { pal::TealMid, pal::Teal, pal::Select, pal::Green }, 31 + spray, 14);
        ++spray;
    }

    paintGround (p);
    for (const auto& at : { Point { 96, 84 }, { 122, 64 }, { 216, 76 }, { 240, 90 }, { 60, 70 }, { 284, 58 } })
        p.set ((int) at.x, (int) at.y, pal::Green);
}

// Dominant: fireflies wandering and blinking, more of them when loud; they rise on breath and
// blink quickly when struck. The lantern's flame flickers with the sound.
void groveFireflies (const StageInputs& in, StagePen& pen)
{
    // From 6 fireflies in silence to 24 at full energy.
    const int count = 6 + (int) (in.energy * 18);
    const double blinkRate = in.exciter == 0 ? 0.35 : 0.15;
    for (int i = 0; i < count; ++i)
    {
        const double t = in.frame;
        // Each one circles a hashed home (x 30 to 302, y 48 to 92) on its own slow sines,
        // phase-offset by its index.
        double x = 30 + hash01 (i, 0, 61) * 272 + 18 * std::sin (t * (0.011 + 0.01 * hash01 (i, 1, 61)) + i);
        double y = 48 + hash01 (i, 2, 61) * 44 + 7 * std::sin (t * (0.017 + 0.01 * hash01 (i, 3, 61)) + 2 * i);
        // On breath they climb up to 40 pixels and drop back, in a 160-frame cycle offset per
        // firefly.
        if (in.exciter == 2)
            y -= std::fmod (t * 0.25 + hash01 (i, 4, 61) * 40, 40);
        const double blink = std::sin (t * blinkRate + i * 2.1);
        // A firefly is dark while its blink sine is below -0.2, a little under half of each cycle.
        // Above 0.6 it is yellow; above 0.85 it also gets a four-pixel halo.
        if (blink < -0.2)
            continue;
        const int px = (int) x, py = (int) y;
        pen.plot (px, py, blink > 0.6 ? pal::Yellow : pal::Green);
        if (blink > 0.85)
        {
            pen.plot (px - 1, py, pal::TealMid);
            pen.plot (px + 1, py, pal::TealMid);
            pen.plot (px, py - 1, pal::TealMid);
            pen.plot (px, py + 1, pal::TealMid);
        }
    }

    // Ranges from energy - 0.5 to energy + 0.5, so louder sound passes the 0.6 and 0.2 thresholds
    // more of the time.
    const double flicker = std::sin (in.frame * 0.7) * 0.5 + in.energy;
    pen.fillRect (lanternX - 3, 60, 7, 6, flicker > 0.6 ? pal::AmberLight : pal::Yellow);
    pen.fillRect (lanternX - 1, 61, 3, 4, flicker > 0.2 ? pal::Star : pal::AmberLight);
    // The dark bar is redrawn last so it stays over the flame, as in the picture.
    pen.fillRect (lanternX, 59, 1, 8, pal::Groove);
}

uint32_t mistColour (float tone, bool crest)
{
    // Tone picks the colour pair in thirds (below 0.35, below 0.7, the rest); the crest row takes
    // the first colour of each pair.
    if (tone < 0.35f)
        return crest ? pal::Teal : pal::TealMid;
    if (tone < 0.7f)
        return crest ? pal::Lilac : pal::TextDim;
    return crest ? pal::Amber : pal::AmberMid;
}

// Blended: a mist rising from the ground, drifting, as high in each column as the spectrum there.
void groveMist (const StageInputs& in, StagePen& pen)
{
    // The dither pattern shifts one column every 3 frames, so the mist seems to drift while its
    // outline stays on the spectrum.
    const int drift = in.frame / 3;
    for (int x = 0; x < stageWidth; ++x)
    {
        const float level = bandAt (in, (float) x / (stageWidth - 1));
        // At most 26 rows at level 1; columns under one row are skipped.
        const int height = (int) (level * 26.0f);
        if (height < 1)
            continue;
        const int base = groundRow (x);
        for (int k = 0; k <= height; ++k)
        {
            // Density falls from 0.75 at the ground toward the crest; for height 3 it is 0.75,
            // 0.56, 0.375, 0.19.
            const double density = 0.75 * (1.0 - (double) k / (height + 1));
            if (ditherThreshold (x + drift, base - k) < density)
                pen.plot (x, base - k, mistColour (in.tone, k == height));
        }
    }
}
} // namespace

StageScene bambooGroveScene()
{
    // The order follows StageScene's fields: picture painter, dominant overlay, blended overlay.
    return { paintGrove, groveFireflies, groveMist };
}
} // namespace ui
