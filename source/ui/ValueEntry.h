#pragma once

#include "ui/Ui.h"

namespace ui
{
// Applies text typed into a parameter's value dialog through the parameter's own text parser, in
// one host gesture. Text that names no value of the parameter (no number, and no choice or switch
// text) changes nothing. Returns whether the parameter was set.
bool enterTypedValue (Ui& ui, int param, const juce::String& text);

// Makes an audio file the user wavetable: on success the sound remembers the file's path and the
// table parameter selects the user table. A file the import refuses changes nothing. Returns
// whether the table was imported.
bool importUserWavetable (Ui& ui, int tableParam, const juce::File& file);
} // namespace ui
