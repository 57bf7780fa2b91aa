#pragma once

#include "ParamIds.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <vector>

// One row of the parameter table (ParamTable.h). A row's position is its index: the engine, the
// effects and the modulation matrix address parameters by index (pid::...), state and presets by id.

enum class ParamKind : int32_t { continuous = 0, integer = 1, toggle = 2, choice = 3 };
enum class ParamSkew : int32_t { linear = 0, logarithmic = 1, power = 2 };
enum class ModScope : int32_t { none = 0, voice = 1, global = 2 };

struct ParamSpec
{
    juce::String id;
    juce::String name;
    ParamKind kind = ParamKind::continuous;
    float min = 0.0f;
    float max = 1.0f;
    float defaultValue = 0.0f;
    ParamSkew skew = ParamSkew::linear;
    juce::String unit;
    ModScope modScope = ModScope::none;
    juce::StringArray choices;
};

constexpr int numParams = pid::count;
static_assert (numParams == 262, "a new row changes what hosts see: extend the pinned id order too");

const std::array<ParamSpec, numParams>& paramSpecs();

// Index of the row with this id, or -1: for ids read from files. Code names rows as pid::...
int paramIndexOf (const juce::String& id);

// Ascending indices of every modulation destination (148 rows).
const std::vector<int>& modTargetList();

float toNormalised (const ParamSpec& row, float plainValue);
float fromNormalised (const ParamSpec& row, float normalisedValue);

// The table defaults in index order.
const std::array<float, numParams>& paramDefaults();
