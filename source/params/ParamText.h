#pragma once

#include "ParamSpec.h"

// How hosts show the rows. The renderer and the end-to-end tests compare what a host shows with
// these without linking the plug-in, so they live with the table.

// The row's name with its group in front ("Filter Cutoff"), unless the name already starts with it.
juce::String hostParamName (const ParamSpec& row);

// A row's value as the plug-in shows it ("250 ms", "1.20 kHz", "L 30", a choice text) and back.
// The host sees these texts; a renderer that hosts the plug-in shows them too.
juce::String formatParamValue (const ParamSpec& row, float value);

// Reads what a user typed ("2k", "-40", "on", a choice text, ignoring case) into a plain value
// inside the row's range.
float parseParamText (const ParamSpec& row, const juce::String& text);
