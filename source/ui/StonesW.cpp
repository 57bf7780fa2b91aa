/*
 * Turns presses and drags over the stones into note on and off messages through Ui::playNote. The
 * constructor places the widget as a band of the scene. stoneUnder shifts a framebuffer point into
 * scene coordinates and asks the stone layout which stone's area holds it. press and drag both go
 * through playAt, which tracks currentStone; release stops the note that is held.
 */
#include "ui/StonesW.h"

#include "ui/PixelDrawing.h"
#include "ui/StoneLayout.h"
#include "ui/Ui.h"

#include <algorithm>

namespace ui
{
namespace
{
// The widget is the band of the scene from this row down, the height of the stones' areas and
// a little more.
constexpr int stripTop = 100;
constexpr int sceneWidth = 332;
constexpr int stripHeight = 20;
} // namespace

StonesW::StonesW (juce::Point<int> sceneOrigin)
    : originX (sceneOrigin.x), originY (sceneOrigin.y)
{
    x = originX;
    y = originY + stripTop;
    w = sceneWidth;
    h = stripHeight;
}

int StonesW::stoneUnder (float px, float py) const
{
    // Subtracting the scene origin gives the scene-relative point that stoneAt expects.
    return stoneAt (pointerPixel (px) - originX, pointerPixel (py) - originY);
}

void StonesW::playAt (Ui& ui, const PointerEvent& e)
{
    const int stone = stoneUnder (e.x, e.y);
    // Staying on the same stone, or moving within the gaps between stones, sends nothing, so a
    // drag never retriggers the held note.
    if (stone == currentStone)
        return;

    if (currentStone >= 0)
        ui.playNote (stoneNote (currentStone), 0.0f, false);
    currentStone = stone;
    if (stone >= 0)
        ui.playNote (stoneNote (stone), velocity, true);
}

void StonesW::press (Ui& ui, const PointerEvent& e)
{
    playAt (ui, e);
}

void StonesW::drag (Ui& ui, const PointerEvent& e)
{
    playAt (ui, e);
}

void StonesW::release (Ui& ui, const PointerEvent&)
{
    if (currentStone < 0)
        return;
    ui.playNote (stoneNote (currentStone), 0.0f, false);
    currentStone = -1;
}

int stoneUnderPointer (const Widget& hovered, float px, float py)
{
    // Any other kind of hovered widget yields -1, so hovering elsewhere marks no stone.
    const auto* stones = dynamic_cast<const StonesW*> (&hovered);
    return stones != nullptr ? stones->stoneUnder (px, py) : -1;
}
} // namespace ui
