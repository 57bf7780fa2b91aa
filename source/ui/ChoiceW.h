#pragma once

#include "ui/Widget.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdint>

namespace ui
{
// The face of a drop-down box: frame, the value text centred and, with arrows, a triangle at
// each end. textWidthLimit is the width the text is shortened to.
void paintChoiceBox (PixelCanvas& canvas, const Widget& box, bool hovered, const juce::String& text,
                     int textWidthLimit, bool arrows);

// -1 for a press on the left arrow of a box, +1 on the right one, 0 elsewhere.
int arrowStepAt (const Widget& box, float px);

// A drop-down for a choice parameter: a press opens a menu of its values, the wheel steps
// through them, and with arrows a press on either end steps one value without the menu.
class ChoiceW : public Widget
{
public:
    ChoiceW (int param, juce::Rectangle<int> bounds, int maxRows, bool arrows);

    void paint (Ui& ui, PixelCanvas& canvas) override;
    void press (Ui& ui, const PointerEvent& e) override;
    void wheel (Ui& ui, const PointerEvent&, float direction) override;
    void describe (Ui& ui, juce::String& title, juce::String& value, juce::String& text) override;

    int32_t param;
    int32_t maxRows; // rows per column of the menu
    bool arrows;
};
} // namespace ui
