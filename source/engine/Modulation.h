#pragma once

#include "params/BlockTypes.h"
#include "params/ParamSpec.h"

#include <array>

using ParamValues = std::array<float, numParams>;

// Adds the connections that reach destinations of the given scope, in each destination's
// normalised domain, with one clamp per destination.
void modulateParams (ModScope scope, const float* snapshot, const ActiveConnection* connections,
                     int numConnections, const float* sources, ParamValues& out);

inline void modulateGlobal (const float* snapshot, const ActiveConnection* connections, int numConnections,
                            const float* sources, ParamValues& out)
{
    modulateParams (ModScope::global, snapshot, connections, numConnections, sources, out);
}

inline void modulateVoice (const float* snapshot, const ActiveConnection* connections, int numConnections,
                           const float* sources, ParamValues& out)
{
    modulateParams (ModScope::voice, snapshot, connections, numConnections, sources, out);
}

// True when a connection reaches a per-voice destination, so that a voice's parameters can differ
// from the snapshot.
bool reachesVoiceParams (const ActiveConnection* connections, int numConnections);

// The per-voice modulated parameters as an array: the snapshot itself when no connection reaches
// a per-voice destination (the values would equal it bit for bit), otherwise `out` filled by
// modulateVoice.
const float* modulatedVoiceParams (const float* snapshot, const ActiveConnection* connections, int numConnections,
                                   const float* sources, ParamValues& out);
