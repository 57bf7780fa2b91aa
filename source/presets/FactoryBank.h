#pragma once

#include "PresetEntry.h"

#include <vector>

// The built-in presets, in the order the host and the browser list them. Built in code once per
// preset manager; rebuilding gives an identical list.
std::vector<PresetEntry> buildFactoryBank();
