/*
 * Applies modulation connections to a snapshot of parameter values, one scope at a time.
 * Connections are filtered to valid sources and to rows of the scope, then summed per destination.
 * Each sum is added in that row's normalised domain and clamped once. reachesVoiceParams applies
 * the same filters to tell whether a voice needs its own copy, and modulatedVoiceParams uses that
 * answer to skip the copy.
 */
#include "Modulation.h"

#include "params/ModSource.h"

#include <algorithm>
#include <cmath>

namespace
{
// Global scope takes continuous rows only, voice scope also integer rows; a row whose own scope
// differs is never touched.
bool servesRow (ModScope scope, const ParamSpec& row)
{
    if (row.modScope != scope)
        return false;
    if (scope == ModScope::voice)
        return row.kind == ParamKind::continuous || row.kind == ParamKind::integer;
    return row.kind == ParamKind::continuous;
}

float sourceValueFor (const ActiveConnection& c, const float* sources)
{
    float v = sources[c.source];
    const bool naturallyBipolar = ModSource::isNaturallyBipolar (c.source);
    if (c.bipolar && ! naturallyBipolar)
        v = 2.0f * v - 1.0f;
    else if (! c.bipolar && naturallyBipolar)
        v = (v + 1.0f) * 0.5f;
    return v;
}
} // namespace

void modulateParams (ModScope scope, const float* snapshot, const ActiveConnection* connections,
                     int numConnections, const float* sources, ParamValues& out)
{
    // Every row starts as the snapshot, so rows that no connection reaches pass through unchanged.
    std::copy (snapshot, snapshot + numParams, out.begin());
    if (numConnections <= 0)
        return;

    // This runs twice per voice per chunk, so the work follows the connections, never the
    // 262 rows: sums are kept per distinct destination, at most one per connection.
    constexpr int maxTouched = 32;
    int touchedRows[maxTouched];
    float sums[maxTouched];
    int numTouched = 0;

    const auto& rows = paramSpecs();
    // Connections past the 32nd are ignored, which also keeps numTouched within the arrays.
    const int count = std::min (numConnections, maxTouched);

    for (int i = 0; i < count; ++i)
    {
        const auto& c = connections[i];
        if (c.destination < 0 || c.destination >= numParams)
            continue;
        if (c.source <= ModSource::none || c.source >= ModSource::count)
            continue;
        if (! servesRow (scope, rows[(size_t) c.destination]))
            continue;

        const float contribution = sourceValueFor (c, sources) * c.amount;
        // Connections to one row share a slot, found by a linear search over the rows touched so
        // far.
        int t = 0;
        while (t < numTouched && touchedRows[t] != c.destination)
            ++t;
        if (t == numTouched)
        {
            touchedRows[numTouched] = c.destination;
            sums[numTouched++] = 0.0f;
        }
        sums[t] += contribution;
    }

    for (int t = 0; t < numTouched; ++t)
    {
        // A non-finite amount or source must never reach the audio path; the value stays put.
        if (! std::isfinite (sums[t]))
            continue;
        const auto d = (size_t) touchedRows[t];
        const auto& row = rows[d];
        // Summing before the clamp lets opposite connections cancel: from 0.9 normalised, +0.3 and
        // -0.3 leave 0.9, where clamping each in turn would give 0.7.
        const float x = juce::jlimit (0.0f, 1.0f, toNormalised (row, snapshot[d]) + sums[t]);
        out[d] = fromNormalised (row, x);
    }
}

bool reachesVoiceParams (const ActiveConnection* connections, int numConnections)
{
    const auto& rows = paramSpecs();
    // Checks the same conditions as modulateParams, so false means modulateVoice would only copy
    // the snapshot.
    const int count = std::min (numConnections, numModSlots);
    for (int i = 0; i < count; ++i)
    {
        const auto& c = connections[i];
        if (c.destination >= 0 && c.destination < numParams && c.source > ModSource::none && c.source < ModSource::count
            && servesRow (ModScope::voice, rows[(size_t) c.destination]))
            return true;
    }
    return false;
}

const float* modulatedVoiceParams (const float* snapshot, const ActiveConnection* connections, int numConnections,
                                   const float* sources, ParamValues& out)
{
    // The result points into either the snapshot or out, and stays valid only as long as that
    // storage.
    if (! reachesVoiceParams (connections, numConnections))
        return snapshot;
    modulateVoice (snapshot, connections, numConnections, sources, out);
    return out.data();
}
