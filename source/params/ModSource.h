#pragma once

#include <cstdint>

// Modulation sources; arrays of source values are indexed by these numbers.
namespace ModSource
{
enum : int32_t
{
    none = 0,
    env1 = 1,
    lfo1 = 5,
    macro1 = 9,
    velocity = 13,
    note = 14,
    modWheel = 15,
    aftertouch = 16,
    pitchBend = 17,
    random = 18,
};

constexpr int count = 19;

// The names the editor's source menus show.
inline const char* name (int32_t source)
{
    static const char* const names[count] = { "None",   "Env 1",   "Env 2",   "Env 3",      "Env 4",
                                              "LFO 1",  "LFO 2",   "LFO 3",   "LFO 4",      "Macro 1",
                                              "Macro 2", "Macro 3", "Macro 4", "Velocity",  "Note",
                                              "Mod Wheel", "Aftertouch", "Pitch Bend", "Random" };
    return source >= 0 && source < count ? names[source] : "";
}

// LFOs, note, pitch bend and random swing both ways; everything else lives in 0..1.
constexpr bool isNaturallyBipolar (int32_t source)
{
    return (source >= lfo1 && source < lfo1 + 4) || source == note || source == pitchBend || source == random;
}
} // namespace ModSource
