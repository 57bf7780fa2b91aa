/*
 * Draws and drives drop-down boxes for choice parameters. The free helpers paint the box face and
 * tell which end a press hit. ChoiceW uses both, turning a press into a one-value step or a menu
 * opened through Ui, and a wheel turn into a step. Every change passes through selectChoice, which
 * clamps to the row's range.
 */
#include "ui/ChoiceW.h"

#include "params/ParamSpec.h"
#include "ui/KnobW.h"
#include "ui/ParamEdit.h"
#include "ui/Painters.h"
#include "ui/Palette.h"
#include "ui/Ui.h"

#include <vector>

namespace ui
{
namespace
{
// How far from either end of a box a press steps instead of opening the menu.
constexpr int arrowZone = 11;

// Three columns of heights 1, 3 and 5 centred on yc, from the tip outwards.
void paintTriangle (PixelCanvas& canvas, int tipX, int direction, int yc, uint32_t colour)
{
    // Columns span 1, 3 and 5 rows outward from the tip, so direction +1 points the arrow left and
    // -1 points it right.
    for (int column = 0; column < 3; ++column)
        canvas.fillRect (tipX + direction * column, yc - column, 1, 2 * column + 1, colour);
}

// param indexes paramSpecs directly, so it must be a valid parameter index.
const ParamSpec& rowOf (int param) { return paramSpecs()[(size_t) param]; }

// index counts from the row's minimum and is clamped to its range.
void selectChoice (Ui& ui, int param, int index)
{
    const auto& row = rowOf (param);
    // A row from 0 to 3 gives last 3, so index 5 writes 3 and -1 writes 0.
    const int last = (int) (row.max - row.min);
    setParamPlain (ui, param, row.min + (float) juce::jlimit (0, last, index));
}
} // namespace

void paintChoiceBox (PixelCanvas& canvas, const Widget& box, bool hovered, const juce::String& text,
                     int textWidthLimit, bool arrows)
{
    const int x = box.x, y = box.y, w = box.w, h = box.h;
    fillFramedRect (canvas, boundsOf (box), hovered ? pal::Teal : pal::Groove, pal::Well);
    drawCentredText (canvas, PixelCanvas::fitText (text, textWidthLimit), x + w / 2, y + h / 2 - 3,
                     hovered ? pal::AmberLight : pal::TextBright);

    if (! arrows)
        return;
    const uint32_t arrowColour = hovered ? pal::Teal : pal::TextDim;
    paintTriangle (canvas, x + 4, +1, y + h / 2, arrowColour);
    paintTriangle (canvas, x + w - 5, -1, y + h / 2, arrowColour);
}

int arrowStepAt (const Widget& box, float px)
{
    // For a box at x 100 that is 60 wide, px below 111 gives -1 and px above 149 gives 1. In a box
    // narrower than 22 pixels the zones overlap and the left one wins, being checked first.
    if (px < (float) (box.x + arrowZone))
        return -1;
    if (px > (float) (box.x + box.w - arrowZone))
        return 1;
    return 0;
}

ChoiceW::ChoiceW (int paramIndex, juce::Rectangle<int> bounds, int rowsPerColumn, bool withArrows)
    : param (paramIndex), maxRows (rowsPerColumn), arrows (withArrows)
{
    place (*this, bounds);
}

void ChoiceW::paint (Ui& ui, PixelCanvas& canvas)
{
    // The text limit leaves 20 pixels for frame and triangles with arrows, and 8 without them.
    paintChoiceBox (canvas, *this, ui.hover == this, paramValueText (ui, param), arrows ? w - 20 : w - 8, arrows);
}

void ChoiceW::press (Ui& ui, const PointerEvent& e)
{
    const auto& row = rowOf (param);
    const int index = paramInt (ui, param) - (int) row.min;

    if (arrows)
    {
        if (const int step = arrowStepAt (*this, e.x); step != 0)
        {
            selectChoice (ui, param, index + step);
            return;
        }
    }

    std::vector<MenuItem> items;
    const int last = (int) (row.max - row.min);
    for (int k = 0; k <= last; ++k)
        items.push_back ({ k < row.choices.size() ? row.choices[k] : juce::String ((int) row.min + k) });

    // The callback keeps a copy of param rather than this, and receives the menu position k
    // counted from 0, the same base as index.
    auto choose = [&ui, choiceParam = param] (int k) { selectChoice (ui, choiceParam, k); };
    ui.openMenu (boundsOf (*this), std::move (items), index, std::move (choose), maxRows);
}

void ChoiceW::wheel (Ui& ui, const PointerEvent&, float direction)
{
    // Turning the wheel up moves towards the top of the list.
    const int index = paramInt (ui, param) - (int) rowOf (param).min;
    // Clamping in selectChoice holds the wheel at the first or last value.
    selectChoice (ui, param, index + (direction > 0.0f ? -1 : 1));
}

void ChoiceW::describe (Ui& ui, juce::String& title, juce::String& value, juce::String& text)
{
    describeParameter (ui, param, title, value, text);
}
} // namespace ui
