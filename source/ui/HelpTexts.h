#pragma once

#include "params/ParamSpec.h"

#include <juce_core/juce_core.h>

#include <map>

// How the editor names and explains parameters: the help line, the modulation matrix and the
// value dialog show a parameter under its display name, and the help line explains it with a text
// from one of four fixed tables keyed by parameter id.
namespace ui
{
// Categories the matrix groups destinations by; envelopes and LFOs lie beyond them, since their
// parameters are reached by dropping a chip on their knobs.
constexpr int categoryCount = 18;
constexpr int envelopeCategory = 19;
constexpr int lfoCategory = 20;

// The row's name with its group in front ("Filter Cutoff", "Env 1 Attack", "OSC A WT Pos"), unless
// the group is Hyper/Dimension or the name already starts with the group's first word ("Sub On").
// Ids without a group prefix ("master_vol", "macro1") show the bare name.
juce::String paramDisplayName (int param);
juce::String displayNameOf (const ParamSpec& row);

// The category of the row's id prefix, 0 (Global) when it has none.
int paramCategory (int param);
int categoryOf (const juce::String& id);

// "Global", "OSC A" ... "Multiband"; a category outside 0..17 takes the nearest name.
juce::String categoryName (int category);

// The description the help line shows for a parameter: an oscillator, envelope or LFO row first
// asks its block's table by the id without the block prefix, then every row asks the general
// table by its whole id; a row found in neither is described by its display name.
juce::String paramHelpText (int param);
juce::String helpTextOf (const ParamSpec& row);

using HelpTable = std::map<juce::String, juce::String>;

// The four tables. Oscillator keys follow "a_" or "b_", envelope keys "e1_" ... "e4_", LFO keys
// "l1_" ... "l4_"; general keys are whole ids. Each is built once, on first use.
const HelpTable& oscillatorHelpTable();
const HelpTable& envelopeHelpTable();
const HelpTable& lfoHelpTable();
const HelpTable& generalHelpTable();
} // namespace ui
