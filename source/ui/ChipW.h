#pragma once

#include "ui/Widget.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdint>

namespace ui
{
// A modulation source chip, the start of drag-to-modulate: pressing it makes its source the
// current one (and shows an LFO's page), dragging it more than dragThreshold pixels starts a
// source drag that the editor ends by dropping the source on a knob.
class ChipW : public Widget
{
public:
    static constexpr float dragThreshold = 3.0f;

    // Without a label the chip shows the source's short name.
    ChipW (int32_t source, juce::Rectangle<int> bounds, juce::String label = {});

    void paint (Ui& ui, PixelCanvas& canvas) override;
    void press (Ui& ui, const PointerEvent& e) override;
    void drag (Ui& ui, const PointerEvent& e) override;
    void release (Ui& ui, const PointerEvent& e) override;

    int32_t source;
    juce::String label;
    bool armed = false; // pressed, and not yet moved far enough to start a source drag
};
} // namespace ui
