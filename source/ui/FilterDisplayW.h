#pragma once

#include "ui/Widget.h"

#include <juce_graphics/juce_graphics.h>

namespace ui
{
// The voice filter's magnitude response from 20 Hz to 20 kHz, blended by its mix, with level
// lines and the cutoff marker. Dragging sets cutoff (across, logarithmic) and resonance (up).
class FilterDisplayW : public Widget
{
public:
    explicit FilterDisplayW (juce::Rectangle<int> bounds);

    void paint (Ui& ui, PixelCanvas& canvas) override;
    void press (Ui& ui, const PointerEvent& e) override;
    void drag (Ui& ui, const PointerEvent& e) override;
    void release (Ui& ui, const PointerEvent& e) override;
    void doubleClick (Ui& ui, const PointerEvent& e) override;
    void describe (Ui& ui, juce::String& title, juce::String& value, juce::String& text) override;

private:
    void applyPoint (Ui& ui, const PointerEvent& e) const;
};
} // namespace ui
