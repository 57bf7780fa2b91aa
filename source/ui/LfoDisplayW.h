#pragma once

#include "ui/Widget.h"

#include <juce_graphics/juce_graphics.h>

namespace ui
{
// The selected LFO's waveform with a marker at its current value. With the Custom shape the user
// draws the wave here: each pointer sample sets the point under it, and the points between two
// samples are interpolated so a fast stroke leaves no gaps.
class LfoDisplayW : public Widget
{
public:
    explicit LfoDisplayW (juce::Rectangle<int> bounds);

    void paint (Ui& ui, PixelCanvas& canvas) override;
    void press (Ui& ui, const PointerEvent& e) override;
    void drag (Ui& ui, const PointerEvent& e) override;
    void release (Ui& ui, const PointerEvent& e) override;
    void describe (Ui& ui, juce::String& title, juce::String& value, juce::String& text) override;

private:
    void drawPoint (Ui& ui, float px, float py);

    bool drawing = false;
    int lastIndex = -1;
    float lastValue = 0.0f;
};
} // namespace ui
