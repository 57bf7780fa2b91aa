#pragma once

#include "ui/Ui.h"

#include <functional>

// Turns the editor window's pointer events, already in framebuffer pixels, into the widget
// protocol. Input modes are tested in this order: the preset browser open (it takes the pointer),
// the pop-up menu open (it takes the pointer), normal. A widget keeps the capture from button
// down to button up.
namespace ui
{
// What the editor owns beside the widget list and lends to the routing.
struct RoutingOverlays
{
    // The preset browser: takes every press and wheel step while ui.browser.open.
    Widget* browser = nullptr;
    // The preset-list index under a framebuffer point while the browser is open, -1 for none.
    std::function<int (Ui& ui, float x, float y)> presetAt;
    // The stage stone under a framebuffer point when `hovered` is the stones widget, else -1.
    std::function<int (const Widget& hovered, float x, float y)> stoneAt;
};

// The last live widget of the list whose hit test accepts the point (later widgets lie on top),
// or nullptr.
Widget* widgetAt (Ui& ui, float x, float y);

// The index of the menu item under a point, -1 when the menu is closed or no item is there.
int menuItemAt (const Ui& ui, float x, float y);

// A click while the menu is open: outside any item it closes the menu, on a header it keeps it
// open, on another item it closes the menu and then calls the menu's callback with the index.
void clickMenu (Ui& ui, float x, float y);

// Clears the help texts and, while no menu is open, lets the hovered widget fill them.
void refreshHelp (Ui& ui);

// Copies the modulation slots that act (a source, a destination and a non-zero amount) into
// activeMods, in slot order.
void rebuildActiveMods (Ui& ui);

void pointerMove (Ui& ui, const RoutingOverlays& overlays, const PointerEvent& event);
void pointerExit (Ui& ui, const PointerEvent& event);
void pointerDown (Ui& ui, const RoutingOverlays& overlays, const PointerEvent& event);
void pointerDrag (Ui& ui, const PointerEvent& event);
// Also ends a source drag: a source dropped on a widget with a modulation target is connected.
void pointerUp (Ui& ui, const PointerEvent& event);
void pointerDoubleClick (Ui& ui, const PointerEvent& event);
// deltaY is the wheel's vertical movement, positive when turned away from the user; a wheel event
// without vertical movement (horizontal scrolling) reaches nothing.
void pointerWheel (Ui& ui, const RoutingOverlays& overlays, const PointerEvent& event, float deltaY);
} // namespace ui
