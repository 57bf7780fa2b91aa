#pragma once

#include "ui/KnobStyle.h"
#include "ui/Widget.h"

#include <juce_core/juce_core.h>

#include <cstdint>

namespace ui
{
// The parameter's current value as the host shows it.
juce::String paramValueText (const Ui& ui, int param);

// The help line of a parameter-bound control: the parameter's display name, its value text and
// its help text.
void describeParameter (const Ui& ui, int param, juce::String& title, juce::String& value, juce::String& text);

// A parameter knob: a dithered body with a pointer and a scale of dots, and around it one ring per
// modulation connection of the parameter, with a dot where the modulation currently puts the
// value. Dragging the body changes the value (one host gesture from press to release), dragging a
// ring changes that connection's amount (no host gesture: amounts are not host parameters).
// A modulatable knob is a drop target for source chips.
class KnobW : public Widget
{
public:
    KnobW (int param, juce::String label, int cx, int cy, int radius, KnobStyle style);

    void paint (Ui& ui, PixelCanvas& canvas) override;
    void press (Ui& ui, const PointerEvent& e) override;
    void drag (Ui& ui, const PointerEvent& e) override;
    void release (Ui& ui, const PointerEvent& e) override;
    void doubleClick (Ui& ui, const PointerEvent& e) override;
    void wheel (Ui& ui, const PointerEvent& e, float direction) override;
    int32_t modTarget() const override;
    void describe (Ui& ui, juce::String& title, juce::String& value, juce::String& text) override;

    enum DragMode : int32_t { idle = 0, valueDrag = 1, amountDrag = 2 };

    int32_t param;
    juce::String label;
    int32_t cx, cy;
    int32_t radius;
    KnobStyle style;
    int32_t dragMode = idle;
    int32_t dragSlot = -1;    // the slot whose ring was grabbed last
    float startValue = 0.0f;  // normalised value when the value drag began
    float startAmount = 0.0f; // slot amount when the ring drag began

private:
    // The band around the body where a click grabs a modulation ring instead of the value.
    bool isOnRingBand (float px, float py) const;
    void openContextMenu (Ui& ui, const PointerEvent& e);
    void paintBody (PixelCanvas& canvas) const;
    void paintScale (PixelCanvas& canvas, float value) const;
    void paintModulation (Ui& ui, PixelCanvas& canvas, float value) const;
};
} // namespace ui
