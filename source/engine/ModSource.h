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

// LFOs, note, pitch bend and random swing both ways; everything else lives in 0..1.
constexpr bool isNaturallyBipolar (int32_t source)
{
    return (source >= lfo1 && source < lfo1 + 4) || source == note || source == pitchBend || source == random;
}
} // namespace ModSource
