#include "Modulation.h"

#include "ModSource.h"

#include <cmath>

namespace
{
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

void modulateParams (ModScope scope, const ParamValues& snapshot, const ActiveConnection* connections,
                     int numConnections, const float* sources, ParamValues& out)
{
    out = snapshot;
    if (numConnections <= 0)
        return;

    ParamValues sum {};
    std::array<bool, numParams> touched {};
    const auto& rows = paramSpecs();

    for (int i = 0; i < numConnections; ++i)
    {
        const auto& c = connections[i];
        if (c.destination < 0 || c.destination >= numParams)
            continue;
        if (c.source <= ModSource::none || c.source >= ModSource::count)
            continue;
        if (! servesRow (scope, rows[(size_t) c.destination]))
            continue;

        sum[(size_t) c.destination] += sourceValueFor (c, sources) * c.amount;
        touched[(size_t) c.destination] = true;
    }

    for (size_t d = 0; d < (size_t) numParams; ++d)
    {
        if (! touched[d])
            continue;
        // A non-finite amount or source must never reach the audio path; the value stays put.
        if (! std::isfinite (sum[d]))
            continue;
        const auto& row = rows[d];
        const float x = juce::jlimit (0.0f, 1.0f, toNormalised (row, snapshot[d]) + sum[d]);
        out[d] = fromNormalised (row, x);
    }
}
