#pragma once

#include "ui/Widget.h"

#include <juce_graphics/juce_graphics.h>

namespace ui
{
// The current preset's name, marked " *" while the sound differs from the loaded preset. A press
// opens the preset browser; the help line shows the preset's category and description.
class NameW : public Widget
{
public:
    explicit NameW (juce::Rectangle<int> bounds);

    void paint (Ui& ui, PixelCanvas& canvas) override;
    void press (Ui& ui, const PointerEvent& event) override;
    void describe (Ui& ui, juce::String& title, juce::String& value, juce::String& text) override;
};

// The favourite mark of the current preset; a press adds the preset to the favourites or removes it.
class FavW : public Widget
{
public:
    explicit FavW (juce::Rectangle<int> bounds);

    void paint (Ui& ui, PixelCanvas& canvas) override;
    void press (Ui& ui, const PointerEvent& event) override;
};

// The window scale ("2.0x size"); a press steps the window to the next size.
class ScaleW : public Widget
{
public:
    explicit ScaleW (juce::Rectangle<int> bounds);

    void paint (Ui& ui, PixelCanvas& canvas) override;
    void press (Ui& ui, const PointerEvent& event) override;
};
} // namespace ui
