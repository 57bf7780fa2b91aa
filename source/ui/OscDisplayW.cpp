/*
 * Draws one oscillator and lets the pointer set its wavetable position. paint chooses by the type
 * parameter: type 1 shows band levels from the editor link, any other type a stack of frames
 * rendered from the selected wavetable. press, drag and release edit the position inside one host
 * change gesture, while wheel wraps each step in its own. Rendered frames stay in stack and
 * current between paints, and cachedTable tells paintStack whether the stack still matches the
 * chosen built-in table.
 */
#include "ui/OscDisplayW.h"

#include "params/ParamIds.h"
#include "params/ParamSpec.h"
#include "params/ParamText.h"
#include "processor/EditorLink.h"
#include "ui/Painters.h"
#include "ui/ParamEdit.h"
#include "ui/Palette.h"
#include "ui/PixelDrawing.h"
#include "ui/Ui.h"
#include "wavetables/UserWavetable.h"
#include "wavetables/WavetableBank.h"

#include <algorithm>
#include <cmath>

namespace ui
{
namespace
{
constexpr uint32_t currentFrameColour = 0xFFFFE9A0;
constexpr float wheelStep = 0.03f;
} // namespace

OscDisplayW::OscDisplayW (int oscillatorIndex, juce::Rectangle<int> bounds) : osc (oscillatorIndex)
{
    place (*this, bounds);
}

int OscDisplayW::row (int offset) const
{
    return pid::oscillators[osc] + offset;
}

int32_t OscDisplayW::modTarget() const
{
    return row (pid::osc::pos);
}

void OscDisplayW::setPositionFromPointer (Ui& ui, float pointerX)
{
    // With w = 204, a pointer at x + 102 gives 100 / 200 = 0.5; outside the interior it clamps to
    // 0 or 1.
    const float position = std::clamp ((pointerX - (float) x - 2.0f) / (float) (w - 4), 0.0f, 1.0f);
    ui.params[(size_t) row (pid::osc::pos)]->setValueNotifyingHost (position);
}

void OscDisplayW::press (Ui& ui, const PointerEvent& e)
{
    // With type 1 no gesture begins and dragging stays false, so drag and release do nothing.
    if (paramInt (ui, row (pid::osc::type)) == 1)
        return;
    ui.params[(size_t) row (pid::osc::pos)]->beginChangeGesture();
    dragging = true;
    setPositionFromPointer (ui, e.x);
}

void OscDisplayW::drag (Ui& ui, const PointerEvent& e)
{
    if (dragging)
        setPositionFromPointer (ui, e.x);
}

void OscDisplayW::release (Ui& ui, const PointerEvent&)
{
    // Only a press that began a gesture ends one, keeping begin and end paired.
    if (! dragging)
        return;
    ui.params[(size_t) row (pid::osc::pos)]->endChangeGesture();
    dragging = false;
}

void OscDisplayW::doubleClick (Ui& ui, const PointerEvent&)
{
    resetParam (ui, row (pid::osc::pos));
}

void OscDisplayW::wheel (Ui& ui, const PointerEvent&, float direction)
{
    auto& position = *ui.params[(size_t) row (pid::osc::pos)];
    position.beginChangeGesture();
    // Each step moves the normalised value by 0.03 times direction, clamped to 0..1: from 0.99,
    // one step up gives 1.
    position.setValueNotifyingHost (std::clamp (position.getValue() + wheelStep * direction, 0.0f, 1.0f));
    position.endChangeGesture();
}

void OscDisplayW::describe (Ui& ui, juce::String& title, juce::String& value, juce::String& text)
{
    const int pos = row (pid::osc::pos);
    title = helpTitle;
    value = "WT Pos " + formatParamValue (paramSpecs()[(size_t) pos], paramPlain (ui, pos));
    text = helpText;
}

void OscDisplayW::paint (Ui& ui, PixelCanvas& canvas)
{
    fillFramedRect (canvas, boundsOf (*this), ui.hover == this ? pal::Teal : pal::Groove, pal::Well);
    const bool on = paramPlain (ui, row (pid::osc::on)) >= 0.5f;
    if (paramInt (ui, row (pid::osc::type)) == 1)
        paintBands (ui, canvas, on ? pal::Teal : pal::TextDim);
    else
        paintStack (ui, canvas, on);
}

void OscDisplayW::paintBands (const Ui& ui, PixelCanvas& canvas, uint32_t colour) const
{
    const int ix = x + 2, iy = y + 2, iw = std::max (w - 4, 0), ih = std::max (h - 4, 0);
    canvas.fillRect (ix, iy + ih - 1, iw, 1, pal::Groove);

    // Each band gets an equal share of the interior width, one pixel of it left as a gap.
    const int barWidth = iw / EditorLink::numBandLevels;
    int s = 0;
    for (int k = 0; k < EditorLink::numBandLevels; ++k)
    {
        // The square root lifts quiet bands into view; 1.4 lets a strong band fill the height.
        const float d = std::clamp (std::sqrt (std::max (ui.link.bandLevel (k), 0.0f)) * 1.4f, 0.0f, 1.0f);
        // A level of 0.25 gives sqrt 0.5 times 1.4 = 0.7 of the height less 8 pixels; any level
        // above about 0.51 fills it.
        const int height = nearestPixel ((ih - 8) * (double) d);
        canvas.fillRect (ix + s, iy + ih - height - 1, barWidth - 1, height, withBrightness (colour, 0.35f + 0.65f * d));
        // Bars narrower than 2 pixels still advance one pixel per band.
        s += barWidth >= 2 ? barWidth : 1;
    }
    canvas.drawText ("MODAL", ix + 3, iy + 1, pal::Text);
}

void OscDisplayW::paintStack (const Ui& ui, PixelCanvas& canvas, bool on)
{
    const auto& bank = wavetableBank();
    // A table index equal to builtInCount stands for the user wavetable.
    const int table = std::clamp (paramInt (ui, row (pid::osc::table)), 0, bank.builtInCount());
    const float position = paramPlain (ui, row (pid::osc::pos));

    const auto renderFrames = [&] (const Wavetable& source, bool withStack)
    {
        // Stack frame i is rendered at position i / 9, from 0 to 1; current is rendered at every
        // paint, since the position can change between any two.
        if (withStack)
            for (int i = 0; i < stackFrames; ++i)
                renderDisplay (source, (float) i / (float) (stackFrames - 1), stack[(size_t) i].data(), framePoints);
        renderDisplay (source, position, current.data(), framePoints);
    };

    // An import or a state restore on any thread may replace the user table between two frames,
    // so its stack is drawn anew each time; a built-in table's only when the choice changes.
    if (table == bank.builtInCount())
    {
        ui.link.userWavetable().withCurrent ([&] (const Wavetable& user) { renderFrames (user, true); });
        // Resetting the cache makes a later switch to any built-in table render its stack again.
        cachedTable = -1;
    }
    else
    {
        renderFrames (bank.tableFor (table), table != cachedTable);
        cachedTable = table;
    }

    // Back to front, each frame further back sits higher, further right and darker.
    for (int i = 0; i < stackFrames; ++i)
    {
        // Frame 0 has depth 1 and brightness 0.25, frame 9 depth 0 and brightness 0.8; the current
        // frame takes depth 1 - position, level with the stack frame of that position.
        const float depth = 1.0f - (float) i / (float) (stackFrames - 1);
        paintFrame (canvas, stack[(size_t) i], depth, withBrightness (on ? pal::Teal : pal::TextDim, 0.25f + 0.55f * (1.0f - depth)));
    }
    paintFrame (canvas, current, 1.0f - position, on ? currentFrameColour : pal::Text);

    const int ix = x + 2, iy = y + 2, iw = std::max (w - 4, 0), ih = std::max (h - 4, 0);
    canvas.fillRect (ix, iy + ih - 2, iw, 1, pal::Groove);
    // With iw = 200, position 0.5 places the amber marker about 98 pixels along the bottom line.
    canvas.fillRect (ix + nearestPixel ((iw - 3) * (double) position), iy + ih - 3, 3, 3, pal::Amber);
}

void OscDisplayW::paintFrame (PixelCanvas& canvas, const Frame& frame, float depth, uint32_t colour) const
{
    const int ix = x + 2, iy = y + 2, iw = std::max (w - 4, 0), ih = std::max (h - 4, 0);
    // The width leaves room for the right shift of up to 12 pixels, so the deepest frame's last
    // point falls at ix + iw - 2, inside the interior.
    const double width = iw - 14;
    const double amplitude = (ih - 20) * 0.5;
    const double baseline = iy + ih - 6 - amplitude;

    int previousX = 0, previousY = 0;
    for (int j = 0; j < framePoints; ++j)
    {
        const int px = nearestPixel (j / (double) (framePoints - 1) * width + ix + 12.0 * depth);
        // Depth raises a frame by up to 9 pixels; each sample is scaled by amplitude about the
        // baseline and joined by a line to the one before.
        const int py = nearestPixel (baseline - 9.0 * depth - amplitude * frame[(size_t) j]);
        if (j > 0)
            drawLine (canvas, previousX, previousY, px, py, colour);
        previousX = px;
        previousY = py;
    }
}
} // namespace ui
