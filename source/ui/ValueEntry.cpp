/*
 * Applies values typed by the user, or a chosen file, to host parameters. Typed text is first
 * screened and normalised against the parameter's spec row. The host parameter then parses it, and
 * the result is written in one begin, set, end gesture. A wavetable import updates the user table,
 * then the stored path, then the table parameter.
 */
#include "ui/ValueEntry.h"

#include "processor/EditorLink.h"
#include "presets/ExtraState.h"
#include "presets/PresetManager.h"
#include "ui/ParamEdit.h"
#include "wavetables/UserWavetable.h"
#include "wavetables/WavetableBank.h"

#include <cmath>

namespace ui
{
namespace
{
// A choice typed in any case reads as the choice itself: the host's choice parser matches case.
juce::String asTheParameterWritesIt (const ParamSpec& row, const juce::String& typed)
{
    const auto text = typed.trim();
    if (row.kind == ParamKind::choice)
        for (const auto& choice : row.choices)
            if (choice.equalsIgnoreCase (text))
                return choice;
    return text;
}

bool namesAValue (const ParamSpec& row, const juce::String& typed)
{
    const auto text = typed.trim();
    // Any digit passes here and leaves the real parsing to the parameter; for example, "abc1" is
    // accepted at this stage.
    if (text.containsAnyOf ("0123456789"))
        return true;
    if (row.kind == ParamKind::choice)
        for (const auto& choice : row.choices)
            if (choice.equalsIgnoreCase (text))
                return true;
    // The words on and off count only for switch parameters.
    return row.kind == ParamKind::toggle && (text.equalsIgnoreCase ("on") || text.equalsIgnoreCase ("off"));
}
} // namespace

bool enterTypedValue (Ui& ui, int param, const juce::String& text)
{
    if (! juce::isPositiveAndBelow (param, numParams) || ! namesAValue (paramSpecs()[(size_t) param], text))
        return false;

    auto* parameter = ui.params[(size_t) param];
    const float normalised = parameter->getValueForText (asTheParameterWritesIt (paramSpecs()[(size_t) param], text));
    // A parse that yields NaN or infinity sets nothing.
    if (! std::isfinite (normalised))
        return false;

    parameter->beginChangeGesture();
    // Clamped, so an out-of-range parse lands on the nearest end of the range.
    parameter->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, normalised));
    parameter->endChangeGesture();
    return true;
}

bool importUserWavetable (Ui& ui, int tableParam, const juce::File& file)
{
    if (! file.existsAsFile() || ! juce::isPositiveAndBelow (tableParam, numParams))
        return false;

    // An empty result from importFile counts as a refusal, and it is checked before anything else
    // changes.
    if (ui.link.userWavetable().importFile (file).isEmpty())
        return false;

    ui.link.getPresetManager().setUserWavePath (file.getFullPathName());
    // The user table's index is the number of built-in tables.
    setParamPlain (ui, tableParam, (float) wavetableBank().builtInCount());
    return true;
}
} // namespace ui
