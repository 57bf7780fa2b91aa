/*
 * Draws a modulation-source chip in its source's colour and turns a press followed by a long
 * enough drag into a drag of that source by setting Ui::dragSource. A press also makes the chip
 * the last-used source and, for one of the four LFOs, selects that LFO.
 */
#include "ui/ChipW.h"

#include "params/ModSource.h"
#include "ui/Painters.h"
#include "ui/Palette.h"
#include "ui/SourceNames.h"
#include "ui/Ui.h"

#include <cmath>
#include <utility>

namespace ui
{
ChipW::ChipW (int32_t sourceToUse, juce::Rectangle<int> bounds, juce::String labelText)
    : source (sourceToUse), label (labelText.isEmpty() ? sourceShortName (sourceToUse) : std::move (labelText))
{
    place (*this, bounds);
    helpTitle = sourceLongName (source);
    helpText = "Modulation source. Drag it onto any knob that has a coloured ring to modulate it; "
               "drag the ring to set the amount.";
}

void ChipW::paint (Ui& ui, PixelCanvas& canvas)
{
    const juce::Colour c (sourceColour (source));
    const bool hovered = ui.hover == this;
    // A hovered chip or the last-chosen source gets the full-colour rim and the brighter label;
    // other chips are dimmed.
    const bool active = hovered || source == ui.lastModSource;

    canvas.fillRect (x, y, w, h, active ? c.getARGB() : c.withMultipliedBrightness (0.45f).getARGB());
    // The inner fill darkens in the source colour while this source is being dragged.
    canvas.fillRect (x + 1, y + 1, w - 2, h - 2,
                     ui.dragSource == source ? c.withMultipliedBrightness (0.6f).getARGB() : pal::Panel);
    canvas.fillRect (x + 1, y + 1, w - 2, 1, c.withMultipliedBrightness (hovered ? 1.0f : 0.6f).getARGB());
    drawCentredText (canvas, label, x + w / 2, y + h / 2 - 3, active ? c.brighter (0.4f).getARGB() : c.getARGB());
}

void ChipW::press (Ui& ui, const PointerEvent&)
{
    ui.lastModSource = source;
    // The four LFO sources follow lfo1, so this yields a selectedLfo from 0 to 3.
    if (source >= ModSource::lfo1 && source < ModSource::lfo1 + 4)
        ui.selectedLfo = source - ModSource::lfo1;
    armed = true;
}

void ChipW::drag (Ui& ui, const PointerEvent& e)
{
    // Only the first move beyond dragThreshold from the press point starts the drag. Disarming
    // then makes later moves do nothing here.
    if (armed && std::hypot (e.x - e.downX, e.y - e.downY) > dragThreshold)
    {
        ui.dragSource = source;
        armed = false;
    }
}

void ChipW::release (Ui&, const PointerEvent&)
{
    // Release only disarms, so a press without enough movement never starts a drag. Ui::dragSource
    // is not cleared here.
    armed = false;
}
} // namespace ui
