/*
 * Implements parameter and modulation edits on the Ui state. Plain values pass through the
 * parameter table's conversion to the host's 0 to 1 range and back. The one-shot setters wrap the
 * in-gesture setter between the beginning and end of a change gesture.
 */
#include "ui/ParamEdit.h"

#include "params/ModSource.h"
#include "presets/ExtraState.h"
#include "presets/ModSlotEditing.h"
#include "processor/EditorLink.h"

#include <cmath>

namespace ui
{
namespace
{
const ParamSpec& rowOf (int index) { return paramSpecs()[(size_t) index]; }
} // namespace

void setParamPlainInGesture (Ui& ui, int index, float plainValue)
{
    // The value is clamped after conversion, so a plain value outside the row's range lands on 0
    // or 1.
    const float normalised = juce::jlimit (0.0f, 1.0f, toNormalised (rowOf (index), plainValue));
    ui.params[(size_t) index]->setValueNotifyingHost (normalised);
}

void setParamPlain (Ui& ui, int index, float plainValue)
{
    auto& param = *ui.params[(size_t) index];
    param.beginChangeGesture();
    setParamPlainInGesture (ui, index, plainValue);
    param.endChangeGesture();
}

void resetParam (Ui& ui, int index)
{
    setParamPlain (ui, index, rowOf (index).defaultValue);
}

float paramPlain (const Ui& ui, int index)
{
    // getValue is the host's normalised value, converted back with the same table row.
    return fromNormalised (rowOf (index), ui.params[(size_t) index]->getValue());
}

int paramInt (const Ui& ui, int index)
{
    return (int) std::lround (paramPlain (ui, index));
}

std::vector<ModEntry> modsTargeting (const Ui& ui, int index)
{
    std::vector<ModEntry> entries;
    // activeMods is walked in order, so the result keeps its order.
    for (const auto& entry : ui.activeMods)
        if (entry.dest == index)
            entries.push_back (entry);
    return entries;
}

int addModulation (Ui& ui, int32_t source, int32_t dest)
{
    // The global addModulation edits the slots held in the processor link's extra state. Its
    // result, including -1, is returned unchanged.
    const int slot = ::addModulation (ui.link.extraState().slots, source, dest);
    // A full matrix still remembers the source the user reached for.
    if (canConnect (source, dest))
        ui.lastModSource = source;
    return slot;
}
} // namespace ui
