#pragma once

#include "ui/PixelCanvas.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>

namespace ui
{
struct Ui;

// One pointer event in framebuffer pixels: the window position divided by the window scale.
struct PointerEvent
{
    float x = 0.0f, y = 0.0f;         // where the pointer is
    float downX = 0.0f, downY = 0.0f; // where the button went down
    float dx = 0.0f, dy = 0.0f;       // movement since the previous pointer event
    int clicks = 1;
    bool shift = false, ctrl = false, alt = false;
    bool rightButton = false;
};

// A rectangle of the framebuffer that paints itself and may react to the pointer. Widgets live in
// one flat list (Ui::widgets) whose order is the paint order: later widgets lie on top, for
// painting and for hitting. A widget is live when it belongs to every tab (tab -1) or to the
// current one, and its visibleWhen (if any) holds; only live widgets are painted and hit.
class Widget
{
public:
    virtual ~Widget() = default;

    virtual void paint (Ui& ui, PixelCanvas& canvas) = 0;
    // True when the point, rounded down, lies inside the rectangle (right and bottom edges excluded).
    virtual bool hitTest (float px, float py) const;
    virtual void press (Ui&, const PointerEvent&) {}
    // The pointer moved while this widget holds the capture, also outside its rectangle.
    virtual void drag (Ui&, const PointerEvent&) {}
    virtual void release (Ui&, const PointerEvent&) {}
    virtual void doubleClick (Ui&, const PointerEvent&) {}
    // One wheel step: +1 turned up (away from the user), -1 down.
    virtual void wheel (Ui&, const PointerEvent&, float /*direction*/) {}
    // The parameter a dropped modulation source connects to, or -1 when this is no drop target.
    virtual int32_t modTarget() const { return -1; }
    // Fills the help line; by default the widget's own title and text.
    virtual void describe (Ui& ui, juce::String& title, juce::String& value, juce::String& text);

    bool isLive (const Ui& ui) const;

    int x = 0, y = 0, w = 0, h = 0;
    int tab = -1;
    std::function<bool (const Ui&)> visibleWhen;
    juce::String helpTitle;
    juce::String helpText;
};
} // namespace ui
