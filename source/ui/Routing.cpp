/*
 * Each pointer handler first records the position in ui.pointerX and ui.pointerY, then hands the
 * event to whichever of the browser, the menu or the widget list holds the pointer. The handlers
 * share state through Ui. A move sets hover, and so does a release. A press sets captured and
 * pointerUp clears it. While dragSource is above none, pointerUp consumes it and resets it. Help
 * texts follow hover through refreshHelp, so only moves and exits refresh them.
 */
#include "ui/Routing.h"

#include "params/ModSource.h"
#include "presets/ExtraState.h"
#include "processor/EditorLink.h"
#include "ui/ParamEdit.h"

namespace ui
{
namespace
{
// Pixel height of one menu row, used to turn a y offset into a row number.
constexpr int menuRowHeight = 10;

void storePointer (Ui& ui, const PointerEvent& event)
{
    ui.pointerX = event.x;
    ui.pointerY = event.y;
}

bool overlayOpen (const Ui& ui) { return ui.menu.open || ui.browser.open; }
} // namespace

Widget* widgetAt (Ui& ui, float x, float y)
{
    // Walks backwards so the widget drawn last, on top, wins where two overlap; widgets that are
    // not live are skipped even when the point is inside them.
    for (auto it = ui.widgets.rbegin(); it != ui.widgets.rend(); ++it)
    {
        auto& widget = **it;
        if (widget.isLive (ui) && widget.hitTest (x, y))
            return &widget;
    }
    return nullptr;
}

int menuItemAt (const Ui& ui, float x, float y)
{
    const auto& menu = ui.menu;
    const int ix = (int) x;
    const int iy = (int) y;
    // The bounds test is half-open: a point at menu.x + menu.w is already outside.
    if (! menu.open || ix < menu.x || ix >= menu.x + menu.w || iy < menu.y || iy >= menu.y + menu.h)
        return -1;

    // The first pixel column and row of the menu are its border; they count as the first cell.
    const int column = (ix - menu.x - 1) / menu.columnWidth;
    const int row = (iy - menu.y - 1) / menuRowHeight;
    // Items fill each column top to bottom; with 8 rows per column, column 1 row 2 is item 10.
    const int index = column * menu.rowsPerColumn + row;
    if (column >= menu.columns || row < 0 || row >= menu.rowsPerColumn || index >= (int) menu.items.size())
        return -1;
    return index;
}

void clickMenu (Ui& ui, float x, float y)
{
    const int index = menuItemAt (ui, x, y);
    // The callback may open the next menu, which replaces the stored one.
    const auto callback = ui.menu.callback;

    if (index < 0)
    {
        ui.menu.open = false;
        return;
    }
    if (ui.menu.items[(size_t) index].isHeader)
        return;

    // The menu is closed before the callback runs, so a menu the callback opens stays open.
    ui.menu.open = false;
    if (callback)
        callback (index);
}

void refreshHelp (Ui& ui)
{
    ui.helpTitle.clear();
    ui.helpValue.clear();
    ui.helpText.clear();
    // While the menu is open the texts stay empty, even with a widget hovered.
    if (ui.hover != nullptr && ! ui.menu.open)
        ui.hover->describe (ui, ui.helpTitle, ui.helpValue, ui.helpText);
}

void rebuildActiveMods (Ui& ui)
{
    ui.activeMods.clear();
    const auto& slots = ui.link.extraState().slots;
    for (size_t i = 0; i < slots.size(); ++i)
    {
        const auto& slot = slots[i];
        const int32_t source = slot.source.load();
        const int32_t dest = slot.dest.load();
        const float amount = slot.amount.load();
        // The slot index i is stored with each entry, so an entry maps back to its slot even when
        // earlier slots are skipped.
        if (source > ModSource::none && dest >= 0 && amount != 0.0f)
            ui.activeMods.push_back ({ (int32_t) i, source, dest, amount, (uint8_t) (slot.bipolar.load() != 0 ? 1 : 0) });
    }
}

void pointerMove (Ui& ui, const RoutingOverlays& overlays, const PointerEvent& event)
{
    storePointer (ui, event);

    if (ui.browser.open)
    {
        // Without a presetAt function no preset counts as hovered; widget hover and help are left
        // as they were.
        ui.browser.hoveredPreset = overlays.presetAt ? overlays.presetAt (ui, event.x, event.y) : -1;
        return;
    }
    if (ui.menu.open)
    {
        ui.menu.hoverIndex = menuItemAt (ui, event.x, event.y);
        return;
    }

    ui.hover = widgetAt (ui, event.x, event.y);
    // hoverStone is -1 whenever nothing is hovered or no stoneAt is supplied.
    ui.hoverStone = ui.hover != nullptr && overlays.stoneAt ? overlays.stoneAt (*ui.hover, event.x, event.y) : -1;
    refreshHelp (ui);
}

void pointerExit (Ui& ui, const PointerEvent& event)
{
    storePointer (ui, event);
    // While a widget holds the capture, leaving the window keeps hover and help, so a drag that
    // strays outside and returns carries on unchanged.
    if (ui.captured != nullptr)
        return;

    ui.hover = nullptr;
    ui.hoverStone = -1;
    refreshHelp (ui);
}

void pointerDown (Ui& ui, const RoutingOverlays& overlays, const PointerEvent& event)
{
    storePointer (ui, event);

    // The menu is checked before the browser, so a menu open over the browser gets the press.
    if (ui.menu.open)
    {
        clickMenu (ui, event.x, event.y);
        return;
    }
    if (ui.browser.open)
    {
        if (overlays.browser != nullptr)
            overlays.browser->press (ui, event);
        return;
    }

    // The widget under the press takes the capture even if its press does nothing; drags and the
    // release then go to it wherever the pointer is.
    ui.captured = widgetAt (ui, event.x, event.y);
    if (ui.captured != nullptr)
        ui.captured->press (ui, event);
}

void pointerDrag (Ui& ui, const PointerEvent& event)
{
    storePointer (ui, event);
    // Drags are dropped while an overlay is open, but a capture taken earlier is kept until the
    // release.
    if (overlayOpen (ui))
        return;

    if (ui.captured != nullptr)
        ui.captured->drag (ui, event);
    // During a source drag the drop target under the pointer lights up.
    if (ui.dragSource > ModSource::none)
        ui.hover = widgetAt (ui, event.x, event.y);
}

void pointerUp (Ui& ui, const PointerEvent& event)
{
    storePointer (ui, event);

    // The captured widget sees its release before any drop is connected, and dragSource is reset
    // whether or not a target took it.
    if (ui.captured != nullptr)
        ui.captured->release (ui, event);

    if (ui.dragSource > ModSource::none)
    {
        if (auto* target = widgetAt (ui, event.x, event.y))
            if (const int32_t dest = target->modTarget(); dest >= 0)
                addModulation (ui, ui.dragSource, dest);
        ui.dragSource = ModSource::none;
    }

    ui.captured = nullptr;
    // Hover is recomputed but help is not; the next move refreshes it.
    ui.hover = widgetAt (ui, event.x, event.y);
}

void pointerDoubleClick (Ui& ui, const PointerEvent& event)
{
    storePointer (ui, event);
    if (overlayOpen (ui))
        return;

    if (auto* widget = widgetAt (ui, event.x, event.y))
        widget->doubleClick (ui, event);
}

void pointerWheel (Ui& ui, const RoutingOverlays& overlays, const PointerEvent& event, float deltaY)
{
    storePointer (ui, event);
    if (deltaY == 0.0f)
        return;

    // Only the sign is passed on, so each wheel event is one step whatever its size.
    const float direction = deltaY > 0.0f ? 1.0f : -1.0f;
    if (ui.browser.open)
    {
        if (overlays.browser != nullptr)
            overlays.browser->wheel (ui, event, direction);
        return;
    }
    if (ui.menu.open)
        return;

    if (auto* widget = widgetAt (ui, event.x, event.y))
        widget->wheel (ui, event, direction);
}
} // namespace ui
