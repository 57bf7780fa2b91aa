/*
 * Provides three top-bar widgets that read and change the preset manager and editor state through
 * Ui. NameW shows the current preset's name with a modified mark and fills the help line from the
 * preset list. FavW toggles the favourite flag, keyed by the current preset name. ScaleW shows the
 * window scale and asks the editor to change it. Each hook call is skipped when the editor has
 * installed no hook.
 */
#include "ui/TopBar.h"

#include "presets/PresetManager.h"
#include "processor/EditorLink.h"
#include "ui/Painters.h"
#include "ui/Palette.h"
#include "ui/Ui.h"

namespace ui
{
namespace
{
// One line of text centred in the widget's box.
void drawCentred (PixelCanvas& canvas, const Widget& box, const juce::String& text, uint32_t colour)
{
    drawCentredText (canvas, text, box.x + box.w / 2, box.y + box.h / 2 - 3, colour);
}
} // namespace

NameW::NameW (juce::Rectangle<int> bounds) { place (*this, bounds); }

void NameW::paint (Ui& ui, PixelCanvas& canvas)
{
    const auto& presets = ui.link.getPresetManager();
    const bool modified = presets.isModified();

    fillFramedRect (canvas, boundsOf (*this), ui.hover == this ? pal::Teal : pal::Groove, pal::Well);
    const auto name = presets.getCurrentName() + (modified ? " *" : "");
    // Yellow marks a modified sound; amber marks one that matches the loaded preset.
    drawCentred (canvas, *this, PixelCanvas::fitText (name, w - 10), modified ? pal::Yellow : pal::AmberLight);
}

void NameW::press (Ui& ui, const PointerEvent&)
{
    if (ui.hooks.openBrowser)
        ui.hooks.openBrowser();
}

void NameW::describe (Ui& ui, juce::String& title, juce::String& value, juce::String& text)
{
    const auto& presets = ui.link.getPresetManager();
    title = "Preset: " + presets.getCurrentName();

    const int index = presets.getCurrentIndex();
    // A negative index has no preset entry to read. In that case the help line shows an empty
    // value and the widget's own help text.
    if (index < 0)
    {
        value = {};
        text = helpText;
        return;
    }
    // The index is used directly, so it must lie within getPresets() whenever it is non-negative.
    const auto& preset = presets.getPresets()[(size_t) index];
    value = preset.category;
    text = preset.description;
}

FavW::FavW (juce::Rectangle<int> bounds) { place (*this, bounds); }

void FavW::paint (Ui& ui, PixelCanvas& canvas)
{
    const auto& presets = ui.link.getPresetManager();
    const bool hovered = ui.hover == this;

    fillFramedRect (canvas, boundsOf (*this), hovered ? pal::Teal : pal::Outline, pal::Header);
    // Amber when the current name is a favourite; otherwise brighter on hover than at rest.
    const uint32_t colour = presets.isFavorite (presets.getCurrentName()) ? pal::AmberLight
                            : hovered                                      ? pal::Text
                                                                           : pal::TextDim;
    canvas.drawText ("*", x + 5, y + 4, colour);
}

void FavW::press (Ui& ui, const PointerEvent&)
{
    auto& presets = ui.link.getPresetManager();
    // Favourites are looked up and toggled by the preset name, not by its index.
    presets.toggleFavorite (presets.getCurrentName());
}

ScaleW::ScaleW (juce::Rectangle<int> bounds) { place (*this, bounds); }

void ScaleW::paint (Ui& ui, PixelCanvas& canvas)
{
    const bool hovered = ui.hover == this;
    fillFramedRect (canvas, boundsOf (*this), hovered ? pal::Teal : pal::Outline, pal::Header);
    drawCentred (canvas, *this, juce::String (ui.windowScale, 1) + "x size", hovered ? pal::AmberLight : pal::Text);
}

void ScaleW::press (Ui& ui, const PointerEvent&)
{
    if (ui.hooks.cycleScale)
        ui.hooks.cycleScale();
}
} // namespace ui
