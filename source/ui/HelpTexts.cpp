#include "ui/HelpTexts.h"

namespace ui
{
namespace
{
struct ParamGroup
{
    const char* prefix;
    const char* label;
    int category;
};

// Searched in this order; the first prefix an id begins with is its group.
const ParamGroup paramGroups[] = {
    { "a_", "OSC A", 1 },
    { "b_", "OSC B", 2 },
    { "sub_", "Sub", 3 },
    { "noise_", "Noise", 4 },
    { "flt_", "Filter", 5 },
    { "e1_", "Env 1", envelopeCategory },
    { "e2_", "Env 2", envelopeCategory },
    { "e3_", "Env 3", envelopeCategory },
    { "e4_", "Env 4", envelopeCategory },
    { "l1_", "LFO 1", lfoCategory },
    { "l2_", "LFO 2", lfoCategory },
    { "l3_", "LFO 3", lfoCategory },
    { "l4_", "LFO 4", lfoCategory },
    { "hd_", "Hyper/Dim", 6 },
    { "dist_", "Distortion", 7 },
    { "fl_", "Flanger", 8 },
    { "ph_", "Phaser", 9 },
    { "ch_", "Chorus", 10 },
    { "dl_", "Delay", 11 },
    { "cp_", "Comp", 12 },
    { "eq_", "EQ", 13 },
    { "ff_", "FX Filter", 14 },
    { "rv_", "Reverb", 15 },
    { "cl_", "Clipper", 16 },
    { "mb_", "Multiband", 17 },
};

constexpr int hyperDimensionCategory = 6;

const char* const categoryNames[categoryCount] = {
    "Global", "OSC A",  "OSC B", "Sub",        "Noise", "Filter",    "Hyper/Dim", "Distortion", "Flanger",
    "Phaser", "Chorus", "Delay", "Compressor", "EQ",    "FX Filter", "Reverb",    "Clipper",    "Multiband",
};

const ParamGroup* groupOf (const juce::String& id)
{
    for (const auto& group : paramGroups)
        if (id.startsWith (group.prefix))
            return &group;
    return nullptr;
}

bool isParamIndex (int param) { return param >= 0 && param < numParams; }

const ParamSpec& rowOf (int param) { return paramSpecs()[(size_t) param]; }

bool isOscillatorId (const juce::String& id) { return id.startsWith ("a_") || id.startsWith ("b_"); }

juce::String lookUp (const HelpTable& table, const juce::String& key)
{
    const auto found = table.find (key);
    return found != table.end() ? found->second : juce::String();
}

// The text of the row's block table: oscillator ids lose "a_" or "b_", envelope and LFO ids their
// three-character prefix. Ids are told apart by their first letter only, so "eq_..." asks the
// envelope table too and simply finds nothing there.
juce::String blockHelpText (const juce::String& id)
{
    if (isOscillatorId (id))
        return lookUp (oscillatorHelpTable(), id.substring (2));
    if (id.startsWithChar ('e'))
        return lookUp (envelopeHelpTable(), id.substring (3));
    if (id.startsWithChar ('l'))
        return lookUp (lfoHelpTable(), id.substring (3));
    return {};
}
} // namespace

juce::String displayNameOf (const ParamSpec& row)
{
    const auto* group = groupOf (row.id);
    // Hyper/Dimension names already say "Hyper" or "Dimension".
    if (group == nullptr || group->category == hyperDimensionCategory)
        return row.name;

    const juce::String label (group->label);
    // The two oscillators share their row names ("WT Pos"), so the oscillator always leads.
    if (isOscillatorId (row.id))
        return label + " " + row.name;

    const auto firstWord = label.upToFirstOccurrenceOf (" ", false, false);
    if (row.name.startsWithIgnoreCase (firstWord))
        return row.name;
    return label + " " + row.name;
}

juce::String paramDisplayName (int param)
{
    return isParamIndex (param) ? displayNameOf (rowOf (param)) : juce::String();
}

int categoryOf (const juce::String& id)
{
    const auto* group = groupOf (id);
    return group != nullptr ? group->category : 0;
}

int paramCategory (int param)
{
    return isParamIndex (param) ? categoryOf (rowOf (param).id) : 0;
}

juce::String categoryName (int category)
{
    return categoryNames[juce::jlimit (0, categoryCount - 1, category)];
}

juce::String helpTextOf (const ParamSpec& row)
{
    const auto blockText = blockHelpText (row.id);
    if (blockText.isNotEmpty())
        return blockText;

    const auto generalText = lookUp (generalHelpTable(), row.id);
    if (generalText.isNotEmpty())
        return generalText;

    return displayNameOf (row);
}

juce::String paramHelpText (int param)
{
    return isParamIndex (param) ? helpTextOf (rowOf (param)) : juce::String();
}
} // namespace ui
