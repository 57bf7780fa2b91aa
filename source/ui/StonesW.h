#pragma once

#include "ui/Widget.h"

#include <juce_graphics/juce_graphics.h>

namespace ui
{
// The strip along the stones of the stage scene that plays them: a press plays the stone under
// the pointer, dragging moves from stone to stone (stopping each note before the next starts) and
// off the stones stops the note. It paints nothing: the stage visual draws the stones.
class StonesW : public Widget
{
public:
    // Stones always play at this velocity.
    static constexpr float velocity = 0.8f;

    // The widget covers the row of stones of the scene whose top-left corner is sceneOrigin.
    explicit StonesW (juce::Point<int> sceneOrigin);

    void paint (Ui&, PixelCanvas&) override {}
    void press (Ui& ui, const PointerEvent& e) override;
    void drag (Ui& ui, const PointerEvent& e) override;
    void release (Ui& ui, const PointerEvent& e) override;

    // The stone under a framebuffer point, -1 for none.
    int stoneUnder (float px, float py) const;

private:
    void playAt (Ui& ui, const PointerEvent& e);

    int originX = 0, originY = 0;
    int currentStone = -1; // the stone held with the mouse, -1 for none
};

// The stone under a framebuffer point when the hovered widget is a stones widget, else -1: what
// the editor's routing asks to light the stone under the pointer.
int stoneUnderPointer (const Widget& hovered, float px, float py);
} // namespace ui
