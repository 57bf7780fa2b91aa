#pragma once

#include "ui/Widget.h"

#include <juce_graphics/juce_graphics.h>

namespace ui
{
// A picture of the effect selected in the rack (Ui::selectedEffect), drawn from its parameters on
// every frame: transfer curves for Distortion, Compressor and Clipper, response curves for EQ and
// Filter, echoes and decay for Delay and Reverb, band levels for the Multiband, and a scrolling
// sine for the modulation effects.
class FxCurveW : public Widget
{
public:
    explicit FxCurveW (juce::Rectangle<int> bounds);

    void paint (Ui& ui, PixelCanvas& canvas) override;
};
} // namespace ui
