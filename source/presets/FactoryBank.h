#pragma once

#include "PresetEntry.h"

#include <vector>

// The built-in presets, in the order the host and the browser list them. Building them anew gives
// an identical list.
std::vector<PresetEntry> buildFactoryBank();

// The list built once per process on first use (thread-safe) and shared read-only by every
// instance, so a new instance does not pay for building it.
const std::vector<PresetEntry>& factoryBank();
