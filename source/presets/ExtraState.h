#pragma once

#include "ShapePoint.h"
#include "presets/ModSlot.h"

#include <juce_data_structures/juce_data_structures.h>

#include <array>
#include <atomic>

// The part of a sound that is not a host parameter: modulation connections, effect order, the
// drawn LFO shapes and the user wavetable path. Host state, preset files and the factory bank
// all store it through writeExtraState/readExtraState, so there is one writer and one reader.
// The audio thread reads the slots, the order and the shapes while the message thread writes them.
struct ExtraState
{
    static constexpr int numSlots = 32;
    static constexpr int numEffects = 12;
    static constexpr int numShapes = 4;
    static constexpr int shapePoints = 256;

    ExtraState();

    std::array<ModSlot, numSlots> slots;
    std::array<std::atomic<int32_t>, numEffects> fxOrder;
    std::array<std::array<ShapePoint, shapePoints>, numShapes> lfoShapes;
    juce::String userWavePath;
};

// Whether a slot is stored: a source, a destination and a non-zero amount (NaN counts).
bool countsForSaving (const ModSlot& slot);

void resetExtraState (ExtraState& extra);
void setFxOrder (ExtraState& extra, const int (&order)[ExtraState::numEffects]);
void writeExtraState (const ExtraState& extra, juce::ValueTree& tree);
void readExtraState (ExtraState& extra, const juce::ValueTree& tree);
