#pragma once

#include "ui/Ui.h"

#include <cstdint>
#include <vector>

// How widgets change host parameters and modulation connections. Every host change made by one
// click, wheel step, menu choice or reset is its own gesture; a drag is one gesture from press to
// release, opened and closed by the widget around setParamPlainInGesture.
namespace ui
{
// Sets a parameter to a plain value (clamped to its range) as one gesture.
void setParamPlain (Ui& ui, int index, float plainValue);

// Sets a parameter to a plain value inside a gesture the caller has begun (a drag).
void setParamPlainInGesture (Ui& ui, int index, float plainValue);

// Sets a parameter to its table default as one gesture.
void resetParam (Ui& ui, int index);

// The parameter's plain value, as the host stores it.
float paramPlain (const Ui& ui, int index);

// The parameter's plain value rounded to the nearest integer, halves away from zero: the index
// of a choice or table row.
int paramInt (const Ui& ui, int index);

// The connections in activeMods that modulate the parameter, in slot order.
std::vector<ModEntry> modsTargeting (const Ui& ui, int index);

// Connects a source to a destination parameter: a slot already holding the pair is reused (a zero
// amount is revived to 0.5), otherwise the first free slot gets the source's natural polarity
// and amount 0.5. Returns the slot, or -1 for a destination that cannot be modulated, no source,
// or a full matrix. Each slot word is written with one atomic exchange.
int addModulation (Ui& ui, int32_t source, int32_t dest);
} // namespace ui
