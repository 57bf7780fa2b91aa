#pragma once

#include "ModSource.h"
#include "processor/BlockTypes.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>

// The per-processor synthesis engine: it takes note events on the audio thread, renders the
// voices between them and publishes what the editor shows.
class SynthEngine
{
public:
    static constexpr int queueCapacity = 64;

    SynthEngine();

    void prepare (double sampleRate);

    void noteOn (int note, float velocity, const BlockContext& ctx);
    void releaseKey (int note, const BlockContext& ctx);
    void noteOff (int note, const BlockContext& ctx);
    void setSustain (bool down, const BlockContext& ctx);
    void allNotesOff();
    void allSoundOff();

    // Adds all active voices into the buffers for n samples, then advances the engine clock.
    void renderVoices (float* left, float* right, int n, const BlockContext& ctx);

    double getTime() const { return time; }
    bool isKeyDown (int note) const { return keyDown[(size_t) note]; }
    bool isSustainDown() const { return sustainPedal; }

    // Editor side: takes up to maxEvents queued note starts and key releases, oldest first.
    int drainNoteEvents (KeyEvent* destination, int maxEvents);

    std::array<std::atomic<float>, 16> bandLevels;
    std::array<std::atomic<uint32_t>, 4> noteMask;
    std::atomic<float> newestVoiceFrequency { 0.0f };
    std::array<std::atomic<float>, ModSource::count> newestVoiceSources;

private:
    void queueNoteEvent (int note, float velocity, bool on);
    void publishDisplay();

    double sampleRate = 48000.0;
    double time = 0.0;
    std::array<bool, 128> keyDown {};
    std::array<bool, 128> sustained {};
    bool sustainPedal = false;

    juce::AbstractFifo noteEvents { queueCapacity };
    std::array<KeyEvent, queueCapacity> noteEventStorage {};
};
