#pragma once

#include "params/ModSource.h"
#include "Voice.h"
#include "params/BlockTypes.h"
#include "wavetables/UserWavetable.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>

// The per-processor synthesis engine: a fixed pool of voices, the allocation and voice modes, the
// sustain pedal, and what the editor is shown of the voices.
class SynthEngine
{
public:
    static constexpr int numVoices = 36;
    static constexpr int queueCapacity = 64;
    static constexpr int noteStackSize = 16;

    SynthEngine();

    void prepare (double sampleRate);

    void noteOn (int note, float velocity, const BlockContext& ctx);
    void releaseKey (int note, const BlockContext& ctx);
    void noteOff (int note, const BlockContext& ctx);
    void setSustain (bool down, const BlockContext& ctx);
    void allNotesOff();
    void allSoundOff();

    // Adds all active voices into the buffers for n samples, then advances the engine clock and
    // publishes the display values. The voices' control work runs once per step of 32 samples on a
    // grid counted from prepare, so the result does not depend on how a stream is cut into calls;
    // a step the calls leave unfinished continues in the next call.
    void renderVoices (float* left, float* right, int n, const BlockContext& ctx);

    // Ends the current control step here, as every note event does, so that an event takes effect
    // at its own sample. The processor calls it before a controller change.
    void cutSteps();

    // The instance's user table, for the calls until the next one: the processor sets it per block.
    void setUserTable (const Wavetable& table) { userTable = &table; }

    double getTime() const { return (double) position / sampleRate; }
    bool isKeyDown (int note) const { return keyDown[(size_t) note]; }
    bool isSustainDown() const { return sustainPedal; }
    const Voice& voice (int index) const { return voices[(size_t) index]; }
    int noteStackCount() const { return stackCount; }

    // Editor side: takes up to maxEvents queued note starts and key releases, oldest first.
    int drainNoteEvents (KeyEvent* destination, int maxEvents);

    std::array<std::atomic<float>, 16> bandLevels;
    std::array<std::atomic<uint32_t>, 4> noteMask;
    std::atomic<float> newestVoiceFrequency { 0.0f };
    std::array<std::atomic<float>, ModSource::count> newestVoiceSources;

private:
    void startVoice (Voice& v, int note, float velocity, bool retrigger, float glideFrom, const BlockContext& ctx);
    Voice& chooseVoiceForPoly (const BlockContext& ctx);
    void handOverToSpare (Voice& v);
    void queueNoteEvent (int note, float velocity, bool on);
    void removeFromStack (int note);
    void publishDisplay();
    Voice* newestVoice();
    void renderStepPart (float* left, float* right, int n);

    static constexpr int stepGrid = 32;

    double sampleRate = 48000.0;
    // Samples rendered since prepare, and how far the current control step has got.
    int64_t position = 0;
    int stepLength = 0;
    int stepDone = 0;
    const Wavetable* userTable = &initialUserTable();
    uint32_t serialCounter = 0;
    float lastNote = -1.0f;
    std::array<bool, 128> keyDown {};
    std::array<bool, 128> sustained {};
    bool sustainPedal = false;
    std::array<int, noteStackSize> noteStack {};
    int stackCount = 0;

    juce::AbstractFifo noteEvents { queueCapacity };
    std::array<KeyEvent, queueCapacity> noteEventStorage {};

    std::array<Voice, numVoices> voices;

    // Working space of one call within a step: the voices that render it, their buses and filters.
    std::array<Voice*, numVoices> chunkVoices {};
    std::array<VoiceBuses, numVoices> chunkBuses {};
    std::array<FilterJob, numVoices> filterJobs {};
};
