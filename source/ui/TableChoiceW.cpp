/*
 * Shows and edits an oscillator's wavetable parameter as a plain index: 0 to builtInCount-1 for
 * the bank's built-in tables and builtInCount for the user table. The arrows and the wheel step
 * the index by one, clamped at both ends. A press anywhere else opens a menu whose items map,
 * through a parallel list of values, either to a table index or to one of two negative markers.
 */
#include "ui/TableChoiceW.h"

#include "ui/ChoiceW.h"
#include "ui/KnobW.h"
#include "ui/Painters.h"
#include "ui/ParamEdit.h"
#include "ui/Ui.h"
#include "wavetables/WavetableBank.h"

#include <algorithm>
#include <vector>

namespace ui
{
namespace
{
constexpr int menuRows = 14;
// Both markers are negative, so they never collide with a table index, which is always 0 or more.
constexpr int headerValue = -1;
constexpr int importValue = -2;

// The user table sits directly after the built-in tables, so its index equals the number of
// built-ins.
int userTableIndex() { return wavetableBank().builtInCount(); }

// The text in the box.
juce::String boxText (int index)
{
    return index == userTableIndex() ? juce::String ("User: wav") : wavetableBank().tableFor (index).name;
}

void selectTable (Ui& ui, int param, int index)
{
    // Clamping means a step past either end stays on the first table or the user table instead of
    // wrapping around.
    setParamPlain (ui, param, (float) juce::jlimit (0, userTableIndex(), index));
}
} // namespace

TableChoiceW::TableChoiceW (int paramIndex, juce::Rectangle<int> bounds) : param (paramIndex)
{
    place (*this, bounds);
}

int TableChoiceW::tableIndex (const Ui& ui) const
{
    return juce::jlimit (0, userTableIndex(), paramInt (ui, param));
}

void TableChoiceW::paint (Ui& ui, PixelCanvas& canvas)
{
    paintChoiceBox (canvas, *this, ui.hover == this, boxText (tableIndex (ui)), w - 22, true);
}

void TableChoiceW::press (Ui& ui, const PointerEvent& e)
{
    // A non-zero step from arrowStepAt moves the index by that step; any other press opens the
    // menu.
    if (const int step = arrowStepAt (*this, e.x); step != 0)
        selectTable (ui, param, tableIndex (ui) + step);
    else
        openTableMenu (ui);
}

void TableChoiceW::openTableMenu (Ui& ui)
{
    static const char* const categoryNames[] = { "Basic", "Spectral / Digital", "Vocal / Instrument", "Bass" };

    const auto& bank = wavetableBank();
    const int current = tableIndex (ui);
    std::vector<MenuItem> items;
    std::vector<int> values; // per item: a table index, headerValue or importValue
    auto add = [&] (const juce::String& text, bool header, int value)
    {
        items.push_back ({ text, header });
        values.push_back (value);
    };

    // Built-in tables are matched by category number against 0..3. A table with any other category
    // number appears in no section.
    for (int category = 0; category < 4; ++category)
    {
        add (categoryNames[category], true, headerValue);
        for (int t = 0; t < bank.builtInCount(); ++t)
            if (bank.tableFor (t).category == category)
                add (bank.tableFor (t).name, false, t);
    }
    add ("User", true, headerValue);
    add ("User Wavetable", false, userTableIndex());
    add ("Import WAV...", false, importValue);

    // Finds the position of the first item whose value is the current table. Headers carry -1 and
    // never match.
    const int selected = (int) (std::find (values.begin(), values.end(), current) - values.begin());
    // values and param are captured by copy because the menu calls this callback later, after the
    // local vector is gone.
    auto choose = [&ui, tableParam = param, values] (int item)
    {
        const int value = values[(size_t) item];
        // A header carries headerValue and falls through both branches, so choosing one changes
        // nothing. The import runs only when the editor has installed its hook.
        if (value >= 0)
            setParamPlain (ui, tableParam, (float) value);
        else if (value == importValue && ui.hooks.importUserWave)
            ui.hooks.importUserWave (tableParam);
    };
    ui.openMenu (boundsOf (*this), std::move (items), selected, std::move (choose), menuRows);
}

void TableChoiceW::wheel (Ui& ui, const PointerEvent&, float direction)
{
    // Turning the wheel up moves towards the top of the list.
    selectTable (ui, param, tableIndex (ui) + (direction > 0.0f ? -1 : 1));
}

void TableChoiceW::describe (Ui& ui, juce::String& title, juce::String& value, juce::String& text)
{
    describeParameter (ui, param, title, value, text);
    const int index = tableIndex (ui);
    // Replaces the value text that describeParameter wrote with the table's name.
    value = index == userTableIndex() ? juce::String ("User wavetable") : wavetableBank().tableFor (index).name;
}
} // namespace ui
