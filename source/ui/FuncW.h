#pragma once

#include "ui/Widget.h"

#include <juce_graphics/juce_graphics.h>

#include <functional>

namespace ui
{
// A widget that only paints, through a stored function: panels, captions, hint lines and the
// background. It never takes pointer events, so whatever lies under it stays reachable.
class FuncW : public Widget
{
public:
    FuncW (juce::Rectangle<int> bounds, std::function<void (Ui&, PixelCanvas&)> painter);

    void paint (Ui& ui, PixelCanvas& canvas) override;
    bool hitTest (float, float) const override { return false; }

    std::function<void (Ui&, PixelCanvas&)> painter;
};
} // namespace ui
