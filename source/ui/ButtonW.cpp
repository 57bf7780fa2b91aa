/*
 * Paints a framed button whose outline and label light up while the pointer is over it. Its action
 * runs on press, without waiting for release.
 */
#include "ui/ButtonW.h"

#include "ui/Painters.h"
#include "ui/Palette.h"
#include "ui/Ui.h"

#include <utility>

namespace ui
{
ButtonW::ButtonW (juce::Rectangle<int> bounds, juce::String labelText, std::function<void (Ui&)> action)
    : label (std::move (labelText)), onClick (std::move (action))
{
    place (*this, bounds);
    helpTitle = label;
}

void ButtonW::paint (Ui& ui, PixelCanvas& canvas)
{
    const bool hovered = ui.hover == this;
    fillFramedRect (canvas, boundsOf (*this), hovered ? pal::Teal : pal::Outline, pal::Header);
    canvas.fillRect (x + 1, y + 1, w - 2, 1, pal::FrameLight);
    drawCentredText (canvas, label, x + w / 2, y + h / 2 - 3, hovered ? pal::AmberLight : pal::Text);
}

void ButtonW::press (Ui& ui, const PointerEvent&)
{
    // A button built with an empty action does nothing when pressed.
    if (onClick)
        onClick (ui);
}
} // namespace ui
