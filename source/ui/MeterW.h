#pragma once

#include "ui/Widget.h"

#include <juce_graphics/juce_graphics.h>

namespace ui
{
// The output level meter: two rows of segments, left channel above right, lit up to the editor's
// meterL / meterR levels, green up to three quarters, then yellow, red at the top.
class MeterW : public Widget
{
public:
    explicit MeterW (juce::Rectangle<int> bounds);

    void paint (Ui& ui, PixelCanvas& canvas) override;
};
} // namespace ui
