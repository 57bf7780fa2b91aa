#pragma once

#include <array>

// The tempo divisions that LFO sync and the Delay's synced times choose from, in the order of
// their choice texts.
struct SyncDivision
{
    const char* name;
    double beats;
};

constexpr int numSyncDivisions = 18;
extern const std::array<SyncDivision, numSyncDivisions> syncDivisions;

// Beat length of a division value as stored in a parameter (truncated, clamped to the table).
float divisionBeats (float divisionValue);
