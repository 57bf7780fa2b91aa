#pragma once

#include <cstdint>
#include <functional>
#include <string>

// A parameter sweep soak of the whole processor: every parameter at its minimum and at its
// maximum on the default sound, every parameter at its minimum, maximum and random values at
// once, in all three voice modes, with notes 0..127 at velocities 0..1. Each episode plays its
// notes, sends all notes off and renders the release tails until no voice is left, then a stretch
// of silent tail. Every block must come out finite and within the limiter's ceiling, and no voice
// may outlive the longest release.
struct SoakSettings
{
    double sampleRate = 48000.0;
    int blockSize = 512;
    // Length of the notes of one episode, and of the silent tail rendered after its voices ended.
    double soundingSeconds = 0.5;
    double silentTailSeconds = 0.5;
    // The fixed schedule always runs whole; random-value episodes then follow until this much
    // audio has been rendered.
    double minimumSeconds = 0.0;
    uint32_t seed = 1;
};

struct SoakReport
{
    int episodes = 0;
    int64_t samples = 0;
    float peak = 0.0f;
    // The first fault, described; empty when there was none.
    std::string fault;

    // Wall time of blocks while notes sound and of blocks after the last voice ended: a silent
    // tail much slower than sound is the mark of denormal arithmetic.
    double soundingBlockSeconds = 0.0;
    int64_t soundingSamples = 0;
    double silentBlockSeconds = 0.0;
    int64_t silentSamples = 0;

    double seconds (double sampleRate) const { return (double) samples / sampleRate; }
};

// Called after each episode with the report so far; return false to stop early.
using SoakProgress = std::function<bool (const SoakReport&)>;

// Runs the soak on a fresh processor. Stops at the first fault.
SoakReport runParameterSoak (const SoakSettings& settings, const SoakProgress& progress = {});

// Time after all notes off within which every voice must have ended: the longest envelope release
// and modal release, with room to spare.
constexpr double longestReleaseSeconds = 40.0;
