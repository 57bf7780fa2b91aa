#pragma once

#include "ui/Widget.h"

#include <juce_graphics/juce_graphics.h>

#include <functional>

namespace ui
{
// A push button that runs its action on press; its help title is its label.
class ButtonW : public Widget
{
public:
    ButtonW (juce::Rectangle<int> bounds, juce::String label, std::function<void (Ui&)> onClick);

    void paint (Ui& ui, PixelCanvas& canvas) override;
    void press (Ui& ui, const PointerEvent&) override;

    juce::String label;
    std::function<void (Ui&)> onClick;
};
} // namespace ui
