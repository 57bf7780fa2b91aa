/*
 * Prepares state documents for saving and restoring. Before a save it orders the PARAM children by
 * table row, and before parsing it checks that a stored block is complete and readable. After
 * parsing it gives every row a finite value or none, and after a restore it puts each discrete
 * parameter back on a step.
 */
#include "StateDocument.h"

#include "params/ParamSpec.h"
#include "presets/XmlText.h"

#include <cmath>
#include <vector>

namespace
{
const juce::Identifier paramType ("PARAM");
const juce::Identifier idKey ("id");
const juce::Identifier valueKey ("value");

// The first 8 bytes are a header, and bytes 4 to 7 hold the text's length, little-endian.
constexpr int headerBytes = 8;
} // namespace

juce::ValueTree inTableOrder (const juce::ValueTree& state)
{
    // Moving each found child to the end in turn leaves the table's children last and in table
    // order. Children whose ids match no row stay in front, in their old order.
    auto ordered = state.createCopy();
    for (const auto& row : paramSpecs())
    {
        auto param = ordered.getChildWithProperty (idKey, row.id);
        if (param.isValid())
            ordered.moveChild (ordered.indexOf (param), ordered.getNumChildren() - 1, nullptr);
    }
    return ordered;
}

bool holdsReadableXml (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= headerBytes)
        return false;
    // Widened to 64 bits so the subtraction cannot overflow. A length above the bytes after the
    // header means the text was cut short.
    const auto announced = (juce::int64) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
    if (announced > (juce::int64) sizeInBytes - headerBytes)
        return false;
    return isParsableXmlText (juce::String::fromUTF8 (static_cast<const char*> (data) + headerBytes, (int) announced));
}

juce::ValueTree restorableState (const juce::XmlElement& xml, const juce::AudioProcessorValueTreeState& parameters)
{
    auto tree = juce::ValueTree::fromXml (xml);

    // With the value removed, the value-tree state gives that parameter its default.
    for (auto child : tree)
        if (child.hasProperty (valueKey) && ! std::isfinite ((double) child[valueKey]))
            child.removeProperty (valueKey, nullptr);

    // One pass over the children rather than a search per parameter: restoring reads 262 of them.
    std::vector<bool> present ((size_t) numParams, false);
    for (const auto& child : tree)
        if (const int index = paramIndexOf (child[idKey].toString()); index >= 0)
            present[(size_t) index] = true;

    for (const auto& row : paramSpecs())
    {
        if (present[(size_t) (&row - paramSpecs().data())])
            continue;
        juce::ValueTree param (paramType);
        param.setProperty (idKey, row.id, nullptr);
        // Takes the parameter's current plain value, so the restore leaves that parameter
        // unchanged.
        param.setProperty (valueKey, parameters.getRawParameterValue (row.id)->load(), nullptr);
        tree.appendChild (param, nullptr);
    }
    return tree;
}

void settleOnRestoredSteps (juce::AudioProcessorValueTreeState& parameters)
{
    for (const auto& row : paramSpecs())
    {
        auto* parameter = parameters.getParameter (row.id);
        if (parameter == nullptr || ! parameter->isDiscrete())
            continue;
        const float restored = parameter->convertTo0to1 (parameters.getRawParameterValue (row.id)->load());
        // Written only on a mismatch, so a parameter already on its step sends nothing to the
        // host.
        if (parameter->getValue() != restored)
            parameter->setValueNotifyingHost (restored);
    }
}
