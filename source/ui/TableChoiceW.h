#pragma once

#include "ui/Widget.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdint>

namespace ui
{
// The wavetable chooser of an oscillator (a_table or b_table): the built-in tables and, after
// them, the user table. Its menu lists the built-in tables under their categories, then the user
// table and the import of a new one.
class TableChoiceW : public Widget
{
public:
    TableChoiceW (int param, juce::Rectangle<int> bounds);

    void paint (Ui& ui, PixelCanvas& canvas) override;
    void press (Ui& ui, const PointerEvent& e) override;
    void wheel (Ui& ui, const PointerEvent&, float direction) override;
    void describe (Ui& ui, juce::String& title, juce::String& value, juce::String& text) override;

    int32_t param;

private:
    // The selected table, 0 .. number of built-in tables, the last standing for the user table.
    int tableIndex (const Ui& ui) const;
    void openTableMenu (Ui& ui);
};
} // namespace ui
