#pragma once

#include "ui/Widget.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdint>

namespace ui
{
// An on/off switch for a switch parameter, drawn as a small checkbox with the label at its right
// or as a button face with the label centred. A press flips it in one host gesture.
class ToggleW : public Widget
{
public:
    ToggleW (int param, juce::String label, juce::Rectangle<int> bounds, bool checkbox, uint32_t accent);

    void paint (Ui& ui, PixelCanvas& canvas) override;
    void press (Ui& ui, const PointerEvent&) override;
    void describe (Ui& ui, juce::String& title, juce::String& value, juce::String& text) override;

    int32_t param;
    juce::String label;
    bool checkbox;
    uint32_t accent;

private:
    bool isOn (const Ui& ui) const;
    void paintCheckbox (PixelCanvas& canvas, bool on, bool hovered) const;
    void paintButton (PixelCanvas& canvas, bool on, bool hovered) const;
};
} // namespace ui
