#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

namespace ui
{
// The names a modulation source goes by in the editor: the short one on chips and the drag tag
// ("ENV1", "LFO3", "MW"), the long one in help texts and menus ("Env 1", "LFO 3", "Mod Wheel").
// Numbers outside the sources take the name of the nearest one (below 0 is None, above 18 Random).
juce::String sourceShortName (int32_t source);
juce::String sourceLongName (int32_t source);
} // namespace ui
