#pragma once

#include "ui/Widget.h"

#include <juce_graphics/juce_graphics.h>

namespace ui
{
// The row of tabs that switches the lower section: tab i is names[i], and selecting it sets
// Ui::currentTab to i.
class TabBarW : public Widget
{
public:
    TabBarW (juce::Rectangle<int> bounds, juce::StringArray names);

    void paint (Ui& ui, PixelCanvas& canvas) override;
    void press (Ui& ui, const PointerEvent& e) override;

    juce::StringArray names;

private:
    int tabWidth() const;
};
} // namespace ui
