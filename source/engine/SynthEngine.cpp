#include "SynthEngine.h"

#include <algorithm>

SynthEngine::SynthEngine()
{
    for (auto& level : bandLevels)
        level.store (0.0f);
    for (auto& word : noteMask)
        word.store (0);
    for (auto& value : newestVoiceSources)
        value.store (0.0f);
}

void SynthEngine::prepare (double rate)
{
    sampleRate = rate;
    keyDown.fill (false);
    sustained.fill (false);
    sustainPedal = false;
    time = 0.0;
    for (auto& level : bandLevels)
        level.store (0.0f);
    for (auto& word : noteMask)
        word.store (0);
}

void SynthEngine::noteOn (int note, float velocity, const BlockContext&)
{
    const int n = std::clamp (note, 0, 127);
    keyDown[(size_t) n] = true;
    sustained[(size_t) n] = false;
    queueNoteEvent (n, velocity, true);
}

void SynthEngine::releaseKey (int note, const BlockContext& ctx)
{
    const int n = std::clamp (note, 0, 127);
    keyDown[(size_t) n] = false;
    queueNoteEvent (n, 0.0f, false);
    if (sustainPedal)
        sustained[(size_t) n] = true;
    else
        noteOff (n, ctx);
}

void SynthEngine::noteOff (int note, const BlockContext&)
{
    sustained[(size_t) std::clamp (note, 0, 127)] = false;
}

void SynthEngine::setSustain (bool down, const BlockContext& ctx)
{
    sustainPedal = down;
    if (down)
        return;
    for (int n = 0; n < 128; ++n)
        if (sustained[(size_t) n])
            noteOff (n, ctx);
}

void SynthEngine::allNotesOff()
{
    keyDown.fill (false);
    sustained.fill (false);
}

void SynthEngine::allSoundOff()
{
    allNotesOff();
}

void SynthEngine::renderVoices (float*, float*, int n, const BlockContext&)
{
    time += (double) n / sampleRate;
    publishDisplay();
}

int SynthEngine::drainNoteEvents (KeyEvent* destination, int maxEvents)
{
    const auto scope = noteEvents.read (std::min (maxEvents, noteEvents.getNumReady()));
    int written = 0;
    for (int i = 0; i < scope.blockSize1; ++i)
        destination[written++] = noteEventStorage[(size_t) (scope.startIndex1 + i)];
    for (int i = 0; i < scope.blockSize2; ++i)
        destination[written++] = noteEventStorage[(size_t) (scope.startIndex2 + i)];
    return written;
}

void SynthEngine::queueNoteEvent (int note, float velocity, bool on)
{
    if (noteEvents.getFreeSpace() < 1)
        return;
    const auto scope = noteEvents.write (1);
    const int index = scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2;
    noteEventStorage[(size_t) index] = { note, velocity, on ? 1 : 0 };
}

void SynthEngine::publishDisplay()
{
    std::array<uint32_t, 4> mask {};
    for (int n = 0; n < 128; ++n)
        if (keyDown[(size_t) n] || sustained[(size_t) n])
            mask[(size_t) (n / 32)] |= 1u << (n % 32);
    for (size_t w = 0; w < mask.size(); ++w)
        noteMask[w].store (mask[w]);
}
