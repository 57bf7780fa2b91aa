/*
 * Looks a preset name up, by exact match, in a fixed table of measured trims in dB, and returns 0
 * for any name the table lacks.
 */
#include "LoudnessTrims.h"

#include <map>

float loudnessTrimFor (const juce::String& presetName)
{
    static const std::map<juce::String, float> trims {
        { "Init", -4.1f },        { "808 Classic", -4.5f }, { "Reese Bass", -1.1f },
        { "Wobble Bass", -1.8f }, { "Supersaw Lead", -3.5f }, { "8-Bit Lead", -6.3f },
        { "Soft Pluck", -4.7f },  { "Evolving Pad", -10.9f }, { "Crystal Strike", 0.4f },
        { "Kick Deep", 2.6f },
    };

    const auto it = trims.find (presetName);
    return it == trims.end() ? 0.0f : it->second;
}
