#include "ui/ParamEdit.h"

#include "engine/ModSlotEditing.h"
#include "params/ModSource.h"
#include "presets/ExtraState.h"
#include "processor/EditorLink.h"

#include <cmath>

namespace ui
{
namespace
{
constexpr float newConnectionAmount = 0.5f;

const ParamSpec& rowOf (int index) { return paramSpecs()[(size_t) index]; }

// The audio thread reads the words one by one and filters half-written slots, so the order only
// has to match what it expects: source, dest, bipolar, amount.
void writeSlot (ModSlot& slot, int32_t source, int32_t dest, int32_t bipolar, float amount)
{
    slot.source.exchange (source);
    slot.dest.exchange (dest);
    slot.bipolar.exchange (bipolar);
    slot.amount.exchange (amount);
}

bool isModulationDestination (int32_t dest)
{
    return juce::isPositiveAndBelow (dest, numParams) && rowOf (dest).modScope != ModScope::none;
}
} // namespace

void setParamPlainInGesture (Ui& ui, int index, float plainValue)
{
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
    return fromNormalised (rowOf (index), ui.params[(size_t) index]->getValue());
}

int paramInt (const Ui& ui, int index)
{
    return (int) std::lround (paramPlain (ui, index));
}

std::vector<ModEntry> modsTargeting (const Ui& ui, int index)
{
    std::vector<ModEntry> entries;
    for (const auto& entry : ui.activeMods)
        if (entry.dest == index)
            entries.push_back (entry);
    return entries;
}

int addModulation (Ui& ui, int32_t source, int32_t dest)
{
    if (source <= ModSource::none || ! isModulationDestination (dest))
        return -1;

    auto& slots = ui.link.extraState().slots;
    int used = -1;

    for (size_t i = 0; i < slots.size() && used < 0; ++i)
        if (slots[i].source.load() == source && slots[i].dest.load() == dest)
            used = (int) i;

    for (size_t i = 0; i < slots.size() && used < 0; ++i)
    {
        if (isSlotInUse (slots[i]))
            continue;
        writeSlot (slots[i], source, dest, ModSource::isNaturallyBipolar (source) ? 1 : 0, newConnectionAmount);
        used = (int) i;
    }

    if (used >= 0)
    {
        auto& slot = slots[(size_t) used];
        // Dropping a source where it already acts leaves the connection alone, unless it was
        // switched off: then it comes back at the strength of a new one, keeping its polarity.
        if (slot.amount.load() == 0.0f)
            writeSlot (slot, source, dest, slot.bipolar.load() != 0 ? 1 : 0, newConnectionAmount);
    }

    ui.lastModSource = source;
    return used;
}
} // namespace ui
