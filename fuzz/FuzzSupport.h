#pragma once

#include "processor/PluginProcessor.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

// What every fuzz target shares: the process set-up, the failure report and the output check.

// Starts the framework's message manager once and points the user data folder at a fresh
// temporary folder (deleted at exit), so no input ever reads or writes the user's own presets.
void initialiseFuzzProcess();

// A scratch folder of this run for the files a target writes.
const juce::File& fuzzScratchFolder();

// Prints what went wrong and aborts: libFuzzer saves the input that got here as a crash.
[[noreturn]] void fuzzFailure (const char* what);

inline void fuzzCheck (bool condition, const char* what)
{
    if (! condition)
        fuzzFailure (what);
}

// Aborts unless every sample of the first two channels is finite and within the limiter's ceiling.
void checkLimitedOutput (const juce::AudioBuffer<float>& buffer, int numSamples);

// Plays a held chord and its release through the processor at its prepared rate, checking every
// block: what any restored sound must survive.
void playCheckedPhrase (ZindoAudioProcessor& processor);

// Reads fuzz bytes front to back; once they run out every read gives zeros.
class FuzzBytes
{
public:
    FuzzBytes (const uint8_t* data, size_t size) : next (data), end (data + size) {}

    bool empty() const { return next == end; }
    size_t remaining() const { return (size_t) (end - next); }

    uint8_t byte() { return next < end ? *next++ : 0; }

    // Little-endian.
    uint16_t u16()
    {
        const uint16_t low = byte();
        return (uint16_t) (low | byte() << 8);
    }

    uint32_t u32()
    {
        const uint32_t low = u16();
        return low | (uint32_t) u16() << 16;
    }

    // Any 32-bit pattern: NaN, infinities and denormals included.
    float anyFloat()
    {
        const uint32_t bits = u32();
        float value;
        std::memcpy (&value, &bits, sizeof value);
        return value;
    }

    // 0..1 in 255 steps, both ends included.
    float unit() { return (float) byte() / 255.0f; }

private:
    const uint8_t* next;
    const uint8_t* end;
};
