#include "ParamText.h"

#include <cmath>

namespace
{
// Rounds halves away from zero, as the host texts and integer rows require.
int roundHalfAway (float v) { return (int) std::lround (v); }

// Rounds halves to even, as the percentage and angle texts require.
int roundHalfEven (float v) { return (int) std::nearbyint (v); }

juce::String panText (float value)
{
    const int n = roundHalfEven (std::abs (value) * 100.0f);
    if (n == 0)
        return "C";
    return (value < 0.0f ? "L " : "R ") + juce::String (n);
}

juce::String continuousText (const ParamSpec& row, float value)
{
    const auto& unit = row.unit;

    if (unit == "%")
        return juce::String (roundHalfEven (value * 100.0f)) + " %";
    if (unit == "dB")
        return juce::String (value, 1) + " dB";
    if (unit == "Hz")
    {
        if (value >= 1000.0f)
            return juce::String (value / 1000.0f, 2) + " kHz";
        return juce::String (value, value < 100.0f ? 1 : 0) + " Hz";
    }
    if (unit == "ms")
    {
        if (value >= 1000.0f)
            return juce::String (value / 1000.0f, 2) + " s";
        return juce::String (value, value < 10.0f ? 1 : 0) + " ms";
    }
    if (unit == "s")
        return juce::String (value, 2) + " s";
    if (unit == "st" || unit == "ct")
    {
        // A value this close to a whole number shows as that number, not as its long decimals.
        const float whole = std::round (value);
        if (std::abs (value - whole) <= 0.05f)
            return juce::String ((int) whole) + " " + unit;
        return juce::String (value, 1) + " " + unit;
    }
    if (unit == "deg")
        return juce::String (roundHalfEven (value)) + " deg";
    if (unit == ":1")
        return juce::String (value, 1) + ":1";
    if (row.min == -1.0f && row.max == 1.0f)
        return panText (value);
    return juce::String (value, 2);
}

// Whether a name already starts with its group's word. A longer word may begin a longer one
// ("Distortion On" in the group "Dist"); the oscillators' one-letter words must stand alone, or
// "Attack" and "Blend" would pass for oscillator A's and B's.
bool showsGroup (const juce::String& name, const juce::String& groupWord)
{
    if (groupWord.length() > 1)
        return name.startsWithIgnoreCase (groupWord);
    return name.upToFirstOccurrenceOf (" ", false, false).equalsIgnoreCase (groupWord);
}
} // namespace

juce::String formatParamValue (const ParamSpec& row, float value)
{
    switch (row.kind)
    {
        case ParamKind::integer:
            return juce::String (roundHalfAway (value));
        case ParamKind::toggle:
            return value >= 0.5f ? "On" : "Off";
        case ParamKind::choice:
        {
            if (row.choices.isEmpty())
                return {};
            const int index = juce::jlimit (0, row.choices.size() - 1, roundHalfAway (value));
            return row.choices[index];
        }
        case ParamKind::continuous:
            break;
    }
    return continuousText (row, value);
}

float parseParamText (const ParamSpec& row, const juce::String& text)
{
    const auto lower = text.trim().toLowerCase();

    if (row.kind == ParamKind::choice)
        for (int i = 0; i < row.choices.size(); ++i)
            if (row.choices[i].equalsIgnoreCase (lower))
                return (float) i;

    if (row.kind == ParamKind::toggle && (lower == "on" || lower == "off"))
        return lower == "on" ? 1.0f : 0.0f;

    float number = lower.retainCharacters ("0123456789.-+").getFloatValue();

    if (row.unit == "%")
    {
        // A typed "-40" on a -1..1 percentage row means -40 %, just as "40" means 40 %.
        if ((std::abs (number) > 1.0f && row.max <= 1.5f) || lower.containsChar ('%'))
            number /= 100.0f;
    }
    else if (row.unit == "Hz")
    {
        if (lower.containsChar ('k'))
            number *= 1000.0f;
    }
    else if (row.unit == "ms")
    {
        if (lower.endsWithChar ('s') && ! lower.endsWith ("ms"))
            number *= 1000.0f;
    }

    return juce::jlimit (row.min, row.max, number);
}

juce::String hostParamName (const ParamSpec& row)
{
    static const std::pair<const char*, const char*> groups[] = {
        { "a_", "A " },          { "b_", "B " },          { "sub_", "Sub " },     { "noise_", "Noise " },
        { "flt_", "Filter " },   { "e1_", "Env1 " },      { "e2_", "Env2 " },     { "e3_", "Env3 " },
        { "e4_", "Env4 " },      { "l1_", "LFO1 " },      { "l2_", "LFO2 " },     { "l3_", "LFO3 " },
        { "l4_", "LFO4 " },      { "hd_", "Hyper/Dim " }, { "dist_", "Dist " },   { "fl_", "Flanger " },
        { "ph_", "Phaser " },    { "ch_", "Chorus " },    { "dl_", "Delay " },    { "cp_", "Comp " },
        { "eq_", "EQ " },        { "ff_", "FX Filter " }, { "rv_", "Reverb " },   { "cl_", "Clipper " },
        { "mb_", "Multiband " },
    };

    for (const auto& [prefix, label] : groups)
    {
        if (! row.id.startsWith (prefix))
            continue;

        const juce::String groupLabel (label);
        if (showsGroup (row.name, groupLabel.upToFirstOccurrenceOf (" ", false, false)))
            return row.name;
        return groupLabel + row.name;
    }
    return row.name;
}
