/*
 * Maps a modulation source number to its short label from a local table, or to its long name from
 * ModSource, clamping first so any number gives a valid index.
 */
#include "ui/SourceNames.h"

#include "params/ModSource.h"

namespace ui
{
namespace
{
int32_t clampedSource (int32_t source)
{
    return juce::jlimit<int32_t> (ModSource::none, ModSource::count - 1, source);
}
} // namespace

juce::String sourceShortName (int32_t source)
{
    // Indexed by the clamped source number, so the order of the entries must follow the source
    // numbering.
    static const char* const shortNames[ModSource::count] = { "-",    "ENV1", "ENV2", "ENV3", "ENV4", "LFO1", "LFO2",
                                                              "LFO3", "LFO4", "MAC1", "MAC2", "MAC3", "MAC4", "VEL",
                                                              "NOTE", "MW",   "AT",   "BEND", "RAND" };
    return shortNames[clampedSource (source)];
}

juce::String sourceLongName (int32_t source)
{
    return ModSource::name (clampedSource (source));
}
} // namespace ui
