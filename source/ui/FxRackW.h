#pragma once

#include "ui/Widget.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdint>

namespace ui
{
// The twelve effects in processing order, one row each: the LED switches an effect on or off,
// a press on the row selects the effect whose page is shown, and dragging the row moves the
// effect through the chain (the processor follows every step of the drag).
class FxRackW : public Widget
{
public:
    explicit FxRackW (juce::Rectangle<int> bounds);

    void paint (Ui& ui, PixelCanvas& canvas) override;
    void press (Ui& ui, const PointerEvent& e) override;
    void drag (Ui& ui, const PointerEvent& e) override;
    void release (Ui& ui, const PointerEvent& e) override;

    int32_t dragEffect = -1; // the effect being dragged, -1 when none

private:
    // The row under a pointer y, clamped to the twelve rows.
    int rowAt (float py) const;
};
} // namespace ui
