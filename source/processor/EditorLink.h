#pragma once

#include "params/BlockTypes.h"
#include "params/EffectOrder.h"

#include <cstdint>

struct ExtraState;
class PresetManager;
class UserWavetable;

namespace juce
{
class AudioProcessorValueTreeState;
}

// Peak sample magnitudes of the output since the editor last took them.
struct OutputPeaks
{
    float left = 0.0f;
    float right = 0.0f;
    float level = 0.0f;
};

// Everything the editor may read from the audio side and write to it, callable from the message
// thread while audio runs. Published values are single atomic words, so nothing here waits for
// the audio thread or makes it wait; the editor never touches the engine or the effects.
class EditorLink
{
public:
    static constexpr int scopeSize = 4096;
    static constexpr int numBandLevels = 16;
    static constexpr int numNoteMaskWords = 4;

    virtual ~EditorLink() = default;

    // Reads ------------------------------------------------------------------------------------

    // Each peak is taken with an exchange against 0, so no peak between two calls is lost.
    virtual OutputPeaks takePeaks() = 0;

    // The mono output ring: the position the next sample goes to, and any sample of the ring
    // (the index wraps). The ring is read without locking; a read may mix two blocks.
    virtual int scopeWritePosition() const = 0;
    virtual float scopeSample (int index) const = 0;

    // A modulation source's value as the processor computed it for this block (global scope).
    virtual float globalSourceValue (int32_t source) const = 0;
    // A modulation source's value in the newest sounding voice, and that voice's pitch in Hz
    // (0 when no voice sounds).
    virtual float voiceSourceValue (int32_t source) const = 0;
    virtual float newestVoiceFrequency() const = 0;

    // Bit n % 32 of word n / 32 is set while a voice with its gate on plays note n.
    virtual uint32_t noteMaskWord (int word) const = 0;
    virtual float bandLevel (int band) const = 0;
    // Note starts and key releases since the last call, oldest first; returns how many it wrote.
    virtual int drainNoteEvents (KeyEvent* destination, int maxEvents) = 0;

    // The host parameters, and the preset list with its actions (load, save, favourites, ...).
    virtual juce::AudioProcessorValueTreeState& getValueTreeState() = 0;
    virtual PresetManager& getPresetManager() = 0;

    // This instance's user wavetable: the editor imports into it and draws it.
    virtual UserWavetable& userWavetable() = 0;

    // Writes -----------------------------------------------------------------------------------

    // Plays a note at the start of the next block; dropped when the queue of 64 is full.
    virtual void queueKeyEvent (int note, float velocity, bool on) = 0;

    // Modulation slots and custom LFO shape points, written and read word by word.
    virtual ExtraState& extraState() = 0;

    // Stores a valid order as given, anything else as the default order.
    virtual void setFxOrder (const fx::EffectOrder& order) = 0;
    virtual fx::EffectOrder getFxOrder() const = 0;

    // Silences every voice at the start of the next block (the panic button).
    virtual void requestAllSoundOff() = 0;
};
