#pragma once

#include "ui/Widget.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <functional>

namespace ui
{
struct ModEntry;

// Offers the modulation destinations in two menus at the anchor: first the categories that hold
// any, then that category's destinations in table order. Envelope and LFO parameters are left out
// (they are reached by dropping a chip on their knobs). onChosen receives the parameter index.
void pickDestination (Ui& ui, juce::Rectangle<int> anchor, std::function<void (int param)> onChosen);

// Every modulation connection as a row: source, destination, amount bar, polarity and remove.
// Slots with amount 0 are listed too, so a connection switched off by dragging stays editable.
// "+ Add" builds a connection through a source menu and the destination picker; "Clear all"
// empties the matrix. The wheel scrolls the rows.
class MatrixW : public Widget
{
public:
    explicit MatrixW (juce::Rectangle<int> bounds);

    void paint (Ui& ui, PixelCanvas& canvas) override;
    void press (Ui& ui, const PointerEvent& e) override;
    void drag (Ui& ui, const PointerEvent& e) override;
    void release (Ui& ui, const PointerEvent& e) override;
    void wheel (Ui& ui, const PointerEvent& e, float direction) override;

    int32_t dragSlot = -1; // the slot whose amount bar is held, -1 when none

private:
    int visibleRows() const { return (h - 24) / 11; }
    int rowTop (int row) const { return y + 14 + 11 * row; }
    juce::Rectangle<int> addButton() const { return { x + w - 64, y + h - 12, 60, 11 }; }
    juce::Rectangle<int> clearButton() const { return { x + w - 128, y + h - 12, 60, 11 }; }

    void paintRow (PixelCanvas& canvas, int row, const ModEntry* entry) const;
    void paintFooter (Ui& ui, PixelCanvas& canvas, int entryCount) const;
    void pressRow (Ui& ui, const ModEntry& entry, int px, int rowY);
    void setAmountFrom (Ui& ui, int px) const;
    void openAddSequence (Ui& ui) const;
};
} // namespace ui
