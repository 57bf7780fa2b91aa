/*
 * Shows an on/off parameter either as a small checkbox with a label or as a button face, and flips
 * it on a press. The state is read from the host parameter's normalised value on every paint, so
 * automation shows up without any stored copy. The colours for the on state are derived from the
 * accent colour.
 */
#include "ui/ToggleW.h"

#include "ui/KnobW.h"
#include "ui/ParamEdit.h"
#include "ui/Painters.h"
#include "ui/Palette.h"
#include "ui/Ui.h"

#include <utility>

namespace ui
{
namespace
{
constexpr uint32_t boxEdge = 0xFF050309;
constexpr uint32_t boxOff = 0xFF2A2050;
constexpr uint32_t boxGlintOff = 0xFF4A3F7A;
} // namespace

ToggleW::ToggleW (int paramIndex, juce::String labelText, juce::Rectangle<int> bounds, bool checkboxStyle, uint32_t accentColour)
    : param (paramIndex), label (std::move (labelText)), checkbox (checkboxStyle), accent (accentColour)
{
    place (*this, bounds);
}

bool ToggleW::isOn (const Ui& ui) const
{
    // Any normalised value in the upper half, 0.5 included, reads as on.
    return ui.params[(size_t) param]->getValue() >= 0.5f;
}

void ToggleW::paint (Ui& ui, PixelCanvas& canvas)
{
    const bool on = isOn (ui);
    const bool hovered = ui.hover == this;
    if (checkbox)
        paintCheckbox (canvas, on, hovered);
    else
        paintButton (canvas, on, hovered);
}

void ToggleW::paintCheckbox (PixelCanvas& canvas, bool on, bool hovered) const
{
    const juce::Colour accentColour (accent);
    // yc is the vertical centre; the 7x7 edge spans rows yc-3 to yc+3.
    const int yc = y + h / 2;

    canvas.fillRect (x + 1, yc - 3, 7, 7, boxEdge);
    // The inner 5x5 fill is a half-brightness accent when on and a fixed dark colour when off.
    canvas.fillRect (x + 2, yc - 2, 5, 5, on ? accentColour.withMultipliedBrightness (0.5f).getARGB() : boxOff);
    if (on)
        canvas.fillRect (x + 3, yc - 1, 3, 3, accent);
    // A one-pixel glint at the inner square's top-left corner. It is drawn after the fills so it
    // stays visible in both states.
    canvas.setPixel (x + 3, yc - 1, on ? accentColour.brighter (0.8f).getARGB() : boxGlintOff);

    const uint32_t labelColour = hovered ? pal::AmberLight : (on ? pal::TextBright : pal::Text);
    canvas.drawText (label, x + 11, y + h / 2 - 3, labelColour);
}

void ToggleW::paintButton (PixelCanvas& canvas, bool on, bool hovered) const
{
    const juce::Colour accentColour (accent);
    fillFramedRect (canvas, boundsOf (*this), hovered ? pal::Teal : pal::Groove,
                    on ? accentColour.withMultipliedBrightness (0.55f).getARGB() : pal::Well);
    if (on)
        canvas.fillRect (x + 1, y + 1, w - 2, 1, accent);
    drawCentredText (canvas, label, x + w / 2, y + h / 2 - 3, on ? pal::TextBright : pal::Text);
}

void ToggleW::press (Ui& ui, const PointerEvent&)
{
    // Writes plain 0 or 1, the opposite of what isOn currently reads.
    setParamPlain (ui, param, isOn (ui) ? 0.0f : 1.0f);
}

void ToggleW::describe (Ui& ui, juce::String& title, juce::String& value, juce::String& text)
{
    describeParameter (ui, param, title, value, text);
}
} // namespace ui
