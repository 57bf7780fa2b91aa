/*
 * Builds the built-in preset list by running each category's adder in a fixed order into one
 * vector, then appends a master_trim to each preset whose measured trim exceeds 0.05 dB in size.
 * factoryBank holds that result in a function-local static, so it is built once and then shared.
 */
#include "FactoryBank.h"

#include "FactoryPresets.h"
#include "LoudnessTrims.h"

#include <cmath>

std::vector<PresetEntry> buildFactoryBank()
{
    std::vector<PresetEntry> bank;
    addInitPresets (bank);
    add808Presets (bank);
    addBassPresets (bank);
    addLeadPresets (bank);
    addPluckPresets (bank);
    addKeysPresets (bank);
    addPadPresets (bank);
    addArpPresets (bank);
    addFxPresets (bank);
    addVocalPresets (bank);
    addModalPresets (bank);
    addDrumsPresets (bank);

    // Appended last so the trim wins over any master_trim a recipe sets itself.
    for (auto& entry : bank)
    {
        const float trim = loudnessTrimFor (entry.name);
        // Trims within ±0.05 dB add nothing. For example, an unlisted name returns 0 and keeps its
        // recipe unchanged.
        if (std::abs (trim) > 0.05f)
            entry.params.push_back ({ "master_trim", trim });
    }
    return bank;
}

const std::vector<PresetEntry>& factoryBank()
{
    static const std::vector<PresetEntry> bank = buildFactoryBank();
    return bank;
}
