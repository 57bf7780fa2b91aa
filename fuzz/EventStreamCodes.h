#pragma once

#include <cstdint>

// The event stream's encoding: the first byte picks the sample rate, then each step is one code
// byte (taken modulo codeCount) followed by its own bytes. Shared by the fuzz target and the seed
// writer.
namespace EventStreamCode
{
enum : uint8_t
{
    midiEvent = 0,     // channel, kind, data 1, data 2, position (16 bits, signed)[, raw status, length]
    parameter = 1,     // index (16 bits), kind, value bytes
    slotField = 2,     // slot, any-word flag, field, value bytes
    effectOrder = 3,   // shuffle or raw entry, then its bytes
    shapePoints = 4,   // shape, start, count, any-word flag, one value per point
    keyEvent = 5,      // note, velocity, on
    panic = 6,
    tempo = 7,         // kind[, value bytes]
    prepare = 8,       // sample rate
    renderBlock = 9,   // size kind[, size bytes], channel choice
    codeCount = 10
};

// Kinds of MIDI event after the channel byte.
enum : uint8_t { noteOn = 0, noteOff = 1, pitchWheel = 2, channelPressure = 3, knownController = 4, anyController = 5,
                 polyPressure = 6, rawBytes = 7 };
} // namespace EventStreamCode
