#pragma once

#include "ModSlot.h"

#include <array>

// Edits of the modulation matrix made by the editor and the presets. Every field is written with
// one atomic store; the audio thread filters half-done edits.

using ModSlots = std::array<ModSlot, 32>;

bool isSlotInUse (const ModSlot& slot);

// Whether a connection from source to dest can exist: a known source and a modulated parameter.
bool canConnect (int source, int dest);

// Connects source to dest: reuses a slot that already links the pair (a zero amount becomes 0.5),
// otherwise takes the first free slot with the source's natural polarity and amount 0.5.
// Returns the slot index, or -1 for a destination that cannot be modulated, an unknown source or
// a full matrix.
int addModulation (ModSlots& slots, int source, int dest);

void clearSlot (ModSlot& slot);
void invertSlot (ModSlot& slot);
void togglePolarity (ModSlot& slot);

// Amounts are clamped to -1..1, and tiny ones snap to 0 so a connection can be switched off by dragging.
void setSlotAmount (ModSlot& slot, float amount);
