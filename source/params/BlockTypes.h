#pragma once

#include <cstdint>

// Records handed between the processor, the engine and the editor on every block.

struct KeyEvent
{
    int32_t note = 0;
    float velocity = 0.0f;
    int32_t on = 0;
};

// A modulation slot that acts in the current block, copied once so voices never touch atomics.
struct ActiveConnection
{
    int32_t source = 0;
    int32_t destination = -1;
    float amount = 0.0f;
    bool bipolar = true;
};

constexpr int numModSlots = 32;
constexpr int numCustomLfoShapes = 4;
constexpr int customShapePoints = 256;

// What the engine needs to render one segment of a block.
struct BlockContext
{
    const float* params = nullptr;
    const ActiveConnection* connections = nullptr;
    int32_t numConnections = 0;
    const float* customShapes[numCustomLfoShapes] = {};
    double tempo = 120.0;
    double time = 0.0;
    float modWheel = 0.0f;
    float aftertouch = 0.0f;
    float pitchBend = 0.0f;
};
