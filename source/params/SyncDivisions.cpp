/*
 * Maps a stored tempo-division choice to its length in beats, where 1/4 counts as one beat.
 */
#include "SyncDivisions.h"

#include <algorithm>

const std::array<SyncDivision, numSyncDivisions> syncDivisions { {
    { "1/32 T", 1.0 / 12.0 }, { "1/32", 1.0 / 8.0 },  { "1/32 D", 3.0 / 16.0 },
    { "1/16 T", 1.0 / 6.0 },  { "1/16", 1.0 / 4.0 },  { "1/16 D", 3.0 / 8.0 },
    { "1/8 T", 1.0 / 3.0 },   { "1/8", 1.0 / 2.0 },   { "1/8 D", 3.0 / 4.0 },
    { "1/4 T", 2.0 / 3.0 },   { "1/4", 1.0 },         { "1/4 D", 3.0 / 2.0 },
    { "1/2 T", 4.0 / 3.0 },   { "1/2", 2.0 },         { "1/2 D", 3.0 },
    { "1/1 T", 8.0 / 3.0 },   { "1/1", 4.0 },         { "1/1 D", 6.0 },
} };

float divisionBeats (float divisionValue)
{
    // Truncates before clamping: 10.9 gives index 10 (1/4, one beat) and -2 gives index 0.
    const int index = std::clamp ((int) divisionValue, 0, numSyncDivisions - 1);
    return (float) syncDivisions[(size_t) index].beats;
}
