/*
 * Lists the modulation slots as editable rows and turns presses on them into writes to those
 * slots. Both paint and press rebuild the rows from the slots' atomics through listedConnections,
 * and press uses the same column ranges and row pitch as paint, so a change to one must be
 * mirrored in the other. The scroll offset lives in ui.matrixScroll, which wheel and paint share.
 * An amount drag runs from press, which sets dragSlot, through drag to release, which clears it.
 * Menus keep only a slot index and write that slot when a choice arrives.
 */
#include "ui/MatrixW.h"

#include "params/ModSource.h"
#include "params/ParamSpec.h"
#include "presets/ExtraState.h"
#include "presets/ModSlotEditing.h"
#include "processor/EditorLink.h"
#include "ui/HelpTexts.h"
#include "ui/ParamEdit.h"
#include "ui/Painters.h"
#include "ui/Palette.h"
#include "ui/PixelDrawing.h"
#include "ui/SourceNames.h"
#include "ui/Ui.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace ui
{
namespace
{
constexpr uint32_t evenRowColour = 0xFF0E0820;
constexpr uint32_t removeColour = 0xFF3A1020;
constexpr int numSourcesInMenu = ModSource::count - 1; // every source but None
constexpr int destinationMenuRows = 20;
constexpr int amountHalfWidth = 123; // pixels from the centre line to a full amount
constexpr const char* emptyText =
    "No modulation yet. Drag a source chip (ENV, LFO, MACRO...) onto any knob, or press Add.";

// Keeps the order of modTargetList; an empty result keeps the category out of the picker.
std::vector<int> destinationsIn (int category)
{
    std::vector<int> params;
    for (int param : modTargetList())
        if (paramCategory (param) == category)
            params.push_back (param);
    return params;
}

ModSlot& slotAt (Ui& ui, int32_t slot) { return ui.link.extraState().slots[(size_t) slot]; }

// Unlike activeMods, connections with amount 0 are listed: they can still be edited here.
std::vector<ModEntry> listedConnections (Ui& ui)
{
    std::vector<ModEntry> entries;
    const auto& slots = ui.link.extraState().slots;
    for (int32_t i = 0; i < (int32_t) slots.size(); ++i)
    {
        const auto& s = slots[(size_t) i];
        const int32_t source = s.source.load();
        const int32_t dest = s.dest.load();
        // A slot counts only with a source other than None and a destination of 0 or more; the
        // entry keeps the slot index, and bipolar is reduced to 0 or 1.
        if (source != ModSource::none && dest >= 0)
            entries.push_back ({ i, source, dest, s.amount.load(), (uint8_t) (s.bipolar.load() != 0 ? 1 : 0) });
    }
    return entries;
}

std::vector<MenuItem> sourceMenuItems()
{
    std::vector<MenuItem> items;
    // Source 0 is None and is left out, so menu item k stands for source k + 1; the handlers below
    // add that 1 back.
    for (int32_t source = 1; source <= numSourcesInMenu; ++source)
        items.push_back ({ sourceLongName (source) });
    return items;
}

bool inRange (int value, int start, int end) { return value >= start && value < end; }

// Floors rather than truncates, so a pointer at -0.5 lands on pixel -1, not 0, and a point just
// outside the left or top edge never counts as inside.
int integerCoordinate (float value) { return (int) std::floor (value); }
} // namespace

void pickDestination (Ui& ui, juce::Rectangle<int> anchor, std::function<void (int)> onChosen)
{
    std::vector<int> categories;
    std::vector<MenuItem> items;
    for (int category = 0; category < categoryCount; ++category)
    {
        // Only categories holding a destination get an item, and categories records which category
        // each item stands for.
        if (destinationsIn (category).empty())
            continue;
        categories.push_back (category);
        items.push_back ({ categoryName (category) });
    }

    // The second menu is built when a category is picked; params is captured by value so the
    // chosen row maps back to the parameter index handed to onChosen.
    auto openCategory = [&ui, anchor, categories, onChosen = std::move (onChosen)] (int item) {
        const auto params = destinationsIn (categories[(size_t) item]);
        std::vector<MenuItem> names;
        for (int param : params)
            names.push_back ({ paramDisplayName (param) });
        ui.openMenu (anchor, std::move (names), -1,
                     [params, onChosen] (int chosen) { onChosen (params[(size_t) chosen]); }, destinationMenuRows);
    };
    ui.openMenu (anchor, std::move (items), -1, std::move (openCategory), destinationMenuRows);
}

MatrixW::MatrixW (juce::Rectangle<int> bounds)
{
    place (*this, bounds);
}

void MatrixW::paint (Ui& ui, PixelCanvas& canvas)
{
    canvas.drawText ("Source", x + 6, y + 3, pal::TextDim);
    canvas.drawText ("Destination", x + 68, y + 3, pal::TextDim);
    canvas.drawText ("Amount", x + 284, y + 3, pal::TextDim);
    canvas.drawText ("Polarity", x + 540, y + 3, pal::TextDim);

    const auto entries = listedConnections (ui);
    const int rows = visibleRows();
    // Clamps the scroll so the last page is full: 12 connections in 8 visible rows allow offsets 0
    // to 4, and fewer connections than rows force 0.
    ui.matrixScroll = juce::jlimit (0, std::max (0, (int) entries.size() - rows), ui.matrixScroll);

    for (int i = 0; i < rows; ++i)
    {
        const size_t e = (size_t) (ui.matrixScroll + i);
        // Rows past the list get nullptr and show only their stripe.
        paintRow (canvas, i, e < entries.size() ? &entries[e] : nullptr);
    }
    if (entries.empty())
        canvas.drawText (emptyText, x + 8, y + 16, pal::TextDim);

    paintFooter (ui, canvas, (int) entries.size());
}

void MatrixW::paintRow (PixelCanvas& canvas, int row, const ModEntry* entry) const
{
    const int ry = rowTop (row);
    canvas.fillRect (x + 2, ry, w - 6, 10, row % 2 == 1 ? pal::Panel : evenRowColour);
    if (entry == nullptr)
        return;

    const uint32_t colour = sourceColour (entry->source);
    canvas.fillRect (x + 4, ry, 56, 10, withBrightness (colour, 0.25f));
    drawCentredText (canvas, sourceLongName (entry->source), x + 32, ry + 2, colour);

    canvas.drawText (PixelCanvas::fitText (paramDisplayName (entry->dest), 204), x + 68, ry + 2, pal::TextBright);

    const int centre = x + 407;
    fillFramedRect (canvas, { x + 282, ry, 250, 10 }, pal::Groove, pal::Well);
    // An amount of 1 spans 123 pixels from the centre line: 0.5 gives lround(61.5) = 62 pixels,
    // drawn right of centre when positive and left when negative, and 0 still shows a 1 pixel bar.
    const int length = (int) std::lround (std::abs (entry->amount) * (float) amountHalfWidth);
    const int barX = entry->amount >= 0.0f ? centre : centre - length;
    canvas.fillRect (barX, ry + 2, std::max (length, 1), 6, colour);
    canvas.fillRect (centre, ry + 1, 1, 8, pal::TextDim);
    const juce::String percent = juce::String ((int) std::nearbyint (entry->amount * 100.0f)) + "%";
    // The number sits on the side the bar does not cover.
    drawCentredText (canvas, percent, entry->amount >= 0.0f ? x + 385 : x + 429, ry + 2, pal::TextBright);

    fillFramedRect (canvas, { x + 538, ry, 34, 10 }, pal::Groove, pal::Header);
    if (entry->bipolar != 0)
        drawCentredText (canvas, "BI", x + 555, ry + 2, pal::Teal);
    else
        drawCentredText (canvas, "UNI", x + 555, ry + 2, pal::Amber);

    canvas.fillRect (x + 578, ry, 14, 10, removeColour);
    drawCentredText (canvas, "x", x + 585, ry + 1, pal::Red);
}

void MatrixW::paintFooter (Ui& ui, PixelCanvas& canvas, int entryCount) const
{
    const juce::Point<int> pointer (integerCoordinate (ui.pointerX), integerCoordinate (ui.pointerY));
    auto paintButton = [&] (juce::Rectangle<int> button, const juce::String& label, uint32_t litFrame) {
        // The last pixel row of the button does not react, as in the press.
        const bool lit = ui.hover == this && button.withTrimmedBottom (1).contains (pointer);
        fillFramedRect (canvas, button, lit ? litFrame : pal::Outline, pal::Header);
        drawCentredText (canvas, label, button.getCentreX(), button.getY() + 2, lit ? pal::AmberLight : pal::Text);
    };
    paintButton (addButton(), "+ Add", pal::Teal);
    paintButton (clearButton(), "Clear all", pal::Red);

    canvas.drawText (juce::String (entryCount) + " / " + juce::String (ExtraState::numSlots) + " slots", x + 6,
                     y + h - 10, pal::TextDim);
}

void MatrixW::press (Ui& ui, const PointerEvent& e)
{
    dragSlot = -1;
    const int px = integerCoordinate (e.x);
    const int py = integerCoordinate (e.y);

    // A press in the footer strip goes to Add or Clear all, whose x ranges match addButton and
    // clearButton.
    if (inRange (py, y + h - 12, y + h - 1))
    {
        if (inRange (px, x + w - 64, x + w - 4))
        {
            openAddSequence (ui);
            return;
        }
        if (inRange (px, x + w - 128, x + w - 68))
        {
            // Clears every slot, listed or not.
            for (auto& slot : ui.link.extraState().slots)
                slot.clear();
            return;
        }
    }

    const auto entries = listedConnections (ui);
    // Rows are 11 pixels apart but 10 tall, so the pixel between two rows hits nothing; the loop
    // stops at the first row with no connection, as none below has one.
    for (int i = 0; i < visibleRows(); ++i)
    {
        const size_t e = (size_t) (ui.matrixScroll + i);
        if (e >= entries.size())
            return;
        if (inRange (py, rowTop (i), rowTop (i) + 10))
        {
            pressRow (ui, entries[e], px, rowTop (i));
            return;
        }
    }
}

void MatrixW::pressRow (Ui& ui, const ModEntry& entry, int px, int rowY)
{
    const int32_t slotIndex = entry.slot;
    auto& slot = slotAt (ui, slotIndex);

    // The x ranges match the cells paintRow draws: remove, polarity, amount well, source chip,
    // destination name.
    if (inRange (px, x + 578, x + 592))
    {
        slot.clear();
    }
    else if (inRange (px, x + 538, x + 572))
    {
        togglePolarity (slot);
    }
    else if (inRange (px, x + 282, x + 532))
    {
        // Recording the slot lets drag keep setting its amount until release.
        dragSlot = slotIndex;
        setAmountFrom (ui, px);
    }
    else if (inRange (px, x + 4, x + 60))
    {
        // The menu remembers the slot, not the connection: the choice writes that slot whatever
        // happened to it meanwhile.
        auto chooseSource = [&ui, slotIndex] (int item) {
            auto& s = slotAt (ui, slotIndex);
            s.write (item + 1, s.dest.load(), s.bipolar.load(), s.amount.load());
        };
        // The menu preselects the current source, entry.source - 1.
        ui.openMenu ({ x + 4, rowY, 56, 10 }, sourceMenuItems(), entry.source - 1, std::move (chooseSource),
                     numSourcesInMenu);
    }
    else if (inRange (px, x + 66, x + 276))
    {
        pickDestination (ui, { x + 66, rowY, 210, 10 }, [&ui, slotIndex] (int param) {
            auto& s = slotAt (ui, slotIndex);
            s.write (s.source.load(), param, s.bipolar.load(), s.amount.load());
        });
    }
}

void MatrixW::setAmountFrom (Ui& ui, int px) const
{
    // Divides the distance from the centre line by 123: x + 468 gives 61 / 123, about 0.5, and the
    // well's right edge gives 125 / 123, slightly past 1, before setSlotAmount.
    setSlotAmount (slotAt (ui, dragSlot), (float) (px - (x + 407)) / (float) amountHalfWidth);
}

void MatrixW::openAddSequence (Ui& ui) const
{
    // Add takes two menus at the Add button: a source, then a destination through pickDestination;
    // the pair then goes to addModulation.
    const auto anchor = addButton();
    auto chooseSource = [&ui, anchor] (int item) {
        const int32_t source = item + 1;
        pickDestination (ui, anchor, [&ui, source] (int param) { addModulation (ui, source, param); });
    };
    ui.openMenu (anchor, sourceMenuItems(), -1, std::move (chooseSource), numSourcesInMenu);
}

void MatrixW::drag (Ui& ui, const PointerEvent& e)
{
    if (dragSlot >= 0)
        setAmountFrom (ui, integerCoordinate (e.x));
}

void MatrixW::release (Ui&, const PointerEvent&)
{
    dragSlot = -1;
}

// A positive direction moves one row up, any other value one row down.
void MatrixW::wheel (Ui& ui, const PointerEvent&, float direction)
{
    // Only the lower end is clamped here; the paint clamps the upper one against the list.
    if (direction > 0.0f)
        ui.matrixScroll = std::max (0, ui.matrixScroll - 1);
    else
        ui.matrixScroll += 1;
}
} // namespace ui
