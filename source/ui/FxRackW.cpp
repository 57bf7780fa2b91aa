/*
 * Draws the effect rack as one row per effect, in the order ui.link.getFxOrder() holds, and turns
 * pointer input into changes of the selected effect, the on switches and that order. press records
 * the effect under the pointer in dragEffect, unless the press lands in the LED column, which
 * toggles the switch instead. drag then moves that effect to the row under the pointer and writes
 * the new order back to the link, and release clears dragEffect. Every call reads the order fresh,
 * so paint, press and drag always agree with the order the link reports.
 */
#include "ui/FxRackW.h"

#include "params/ParamIds.h"
#include "processor/EditorLink.h"
#include "ui/EffectPages.h"
#include "ui/ParamEdit.h"
#include "ui/Painters.h"
#include "ui/Palette.h"
#include "ui/Ui.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace ui
{
namespace
{
constexpr int rowPitch = 9; // 8 drawn pixels and a gap
// Presses less than this many pixels right of the rack's left edge hit the LED, which is drawn at
// x + 3 .. x + 6.
constexpr int ledColumnWidth = 9;
constexpr uint32_t selectedRowColour = 0xFF1C3A44;
constexpr uint32_t evenRowColour = 0xFF0E0820;
constexpr uint32_t ledOffColour = 0xFF2A2050;

// A switch counts as on at a plain value of 0.5 or more.
bool isOn (const Ui& ui, int effect)
{
    return paramPlain (ui, effectOnSwitches[effect]) >= 0.5f;
}

// Clamped so that an out-of-range entry in the order still indexes effectPageNames and
// effectOnSwitches.
int effectInRow (const Ui& ui, int row) { return juce::jlimit (0, numEffectPages - 1, ui.link.getFxOrder()[(size_t) row]); }
} // namespace

FxRackW::FxRackW (juce::Rectangle<int> bounds)
{
    place (*this, bounds);
}

int FxRackW::rowAt (float py) const
{
    // Example: a pointer 20 pixels below y gives row 20 / 9 = 2; points above the first row or
    // below the last clamp to them.
    return juce::jlimit (0, numEffectPages - 1, ((int) std::floor (py) - y) / rowPitch);
}

void FxRackW::paint (Ui& ui, PixelCanvas& canvas)
{
    // k is the row and the chain position, shown as k + 1 at the right; effect is whatever the
    // order puts in that row.
    for (int k = 0; k < numEffectPages; ++k)
    {
        const int ry = y + rowPitch * k;
        const int effect = effectInRow (ui, k);
        const bool on = isOn (ui, effect);
        const bool selected = effect == ui.selectedEffect;

        // Unselected rows alternate two backgrounds, odd rows in the panel colour.
        if (selected)
            fillFramedRect (canvas, { x, ry, w, 8 }, pal::Select, selectedRowColour);
        else
            canvas.fillRect (x, ry, w, 8, k % 2 == 1 ? pal::Panel : evenRowColour);

        canvas.fillRect (x + 3, ry + 2, 4, 4, on ? pal::Teal : ledOffColour);
        const uint32_t nameColour = selected ? pal::AmberLight : (on ? pal::TextBright : pal::Text);
        canvas.drawText (effectPageNames[effect], x + 11, ry + 1, nameColour);
        canvas.drawText (juce::String (k + 1), x + w - 12, ry + 1, pal::TextDim);
    }
}

void FxRackW::press (Ui& ui, const PointerEvent& e)
{
    const int effect = effectInRow (ui, rowAt (e.y));
    ui.selectedEffect = effect;

    // A press in the LED column toggles the switch and starts no drag, so dragEffect keeps the -1
    // left by the last release.
    if (e.x < (float) (x + ledColumnWidth))
    {
        setParamPlain (ui, effectOnSwitches[effect], isOn (ui, effect) ? 0.0f : 1.0f);
        return;
    }
    dragEffect = effect;
}

void FxRackW::drag (Ui& ui, const PointerEvent& e)
{
    // Drags that follow an LED press do nothing.
    if (dragEffect < 0)
        return;

    auto order = ui.link.getFxOrder();
    const int target = rowAt (e.y);
    // current is the dragged effect's row now; a value at or past numEffectPages means the effect
    // was not found in the order.
    int current = (int) (std::find (order.begin(), order.end(), dragEffect) - order.begin());
    if (current >= numEffectPages || current == target)
        return;

    // Swapping neighbours keeps the order a permutation at every step.
    const int step = target > current ? 1 : -1;
    // Example: moving from row 5 to row 2 swaps rows 5/4, 4/3 and 3/2, leaving the other effects
    // in their order.
    for (; current != target; current += step)
        std::swap (order[(size_t) current], order[(size_t) (current + step)]);
    // The next drag event reads the order back from the link, so current is found afresh each
    // time.
    ui.link.setFxOrder (order);
}

void FxRackW::release (Ui&, const PointerEvent&)
{
    dragEffect = -1;
}
} // namespace ui
