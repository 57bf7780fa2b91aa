#pragma once

#include "ui/Widget.h"

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace ui
{
// One oscillator's picture: its wavetable as a stack of ten frames with the current frame bright
// at the depth of its position, or, for a Modal oscillator, the engine's sixteen band levels.
// Dragging across it or turning the wheel sets the wavetable position.
class OscDisplayW : public Widget
{
public:
    static constexpr int framePoints = 96;
    static constexpr int stackFrames = 10;

    OscDisplayW (int oscillatorIndex, juce::Rectangle<int> bounds);

    void paint (Ui& ui, PixelCanvas& canvas) override;
    void press (Ui& ui, const PointerEvent& e) override;
    void drag (Ui& ui, const PointerEvent& e) override;
    void release (Ui& ui, const PointerEvent& e) override;
    void doubleClick (Ui& ui, const PointerEvent& e) override;
    void wheel (Ui& ui, const PointerEvent& e, float direction) override;
    int32_t modTarget() const override;
    void describe (Ui& ui, juce::String& title, juce::String& value, juce::String& text) override;

private:
    using Frame = std::array<float, framePoints>;

    int row (int offset) const;
    void setPositionFromPointer (Ui& ui, float pointerX);
    void paintBands (const Ui& ui, PixelCanvas& canvas, uint32_t colour) const;
    void paintStack (const Ui& ui, PixelCanvas& canvas, bool on);
    void paintFrame (PixelCanvas& canvas, const Frame& frame, float depth, uint32_t colour) const;

    int osc;
    bool dragging = false;
    // The built-in table whose stack is rendered (-1: none); the user table's stack is drawn at
    // every paint.
    int cachedTable = -1;
    std::array<Frame, stackFrames> stack {};
    Frame current {};
};
} // namespace ui
