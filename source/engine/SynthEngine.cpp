/*
 * Turns note, sustain and panic events into work for a fixed pool of voices in poly, mono or
 * legato mode. It renders the pool in steps aligned to a grid on an absolute sample position. Each
 * event first cuts the running step, so the next render begins a fresh, shorter step and voices
 * take the change at once. Within a step, the sources of all active voices render first, then all
 * filters in one batch, then each voice mixes its buses. Key events go into a FIFO read by
 * drainNoteEvents, and display values are published through atomics after each block.
 */
#include "SynthEngine.h"

#include "params/ParamIds.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int voiceModeRow = pid::voice_mode;
constexpr int polyVoicesRow = pid::poly_voices;

enum VoiceModeValue { poly = 0, mono = 1, legato = 2 };

// The mode row holds a float; the cast truncates it for comparison with VoiceModeValue.
int voiceModeOf (const BlockContext& ctx) { return (int) ctx.params[voiceModeRow]; }
} // namespace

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
    // Voice ids start at 1; every voice is prepared before any is reset.
    for (int k = 1; k <= numVoices; ++k)
        voices[(size_t) (k - 1)].prepare ((float) rate, k);
    for (auto& v : voices)
        v.reset();

    keyDown.fill (false);
    sustained.fill (false);
    sustainPedal = false;
    stackCount = 0;
    lastNote = -1.0f;
    // lastNote stays -1 until a note plays; startVoice passes it on as the glide start.
    serialCounter = 0;
    position = 0;
    stepLength = stepDone = 0;

    for (auto& level : bandLevels)
        level.store (0.0f);
    for (auto& word : noteMask)
        word.store (0);
}

void SynthEngine::startVoice (Voice& v, int note, float velocity, bool retrigger, float glideFrom, const BlockContext& ctx)
{
    // Only a retrigger of a still-sounding voice needs a spare; a legato start keeps the running
    // waveform.
    if (retrigger && v.active && ! v.kill)
        handOverToSpare (v);
    v.start (note, velocity, retrigger, glideFrom, ctx);
    // Serials only grow, so the largest marks the newest voice and the smallest the oldest.
    v.serial = ++serialCounter;
    lastNote = (float) note;
}

void SynthEngine::handOverToSpare (Voice& v)
{
    // A retrigger redraws the oscillators' phases, so that every attack starts alike; cutting
    // from the old waveform to the new one would click. The old sound goes on in a free voice
    // and fades out with the kill fade while the restarted voice fades in by the same factor.
    // The free voice keeps its own identity and random generator for the notes it plays later.
    for (auto& spare : voices)
    {
        // If every other voice is active, the loop ends with no copy and the voice restarts
        // without a fade-in.
        if (spare.active || &spare == &v)
            continue;
        const auto ownRandom = spare.random;
        const auto ownId = spare.id;
        // The whole voice, filter and envelopes included, goes on sounding in the spare.
        spare = v;
        spare.random = ownRandom;
        spare.id = ownId;
        spare.kill = true;
        v.fadeInRemaining = 1.0f;
        return;
    }
}

Voice& SynthEngine::chooseVoiceForPoly (const BlockContext& ctx)
{
    // The voice limit is clamped to 1..32, whatever the row holds.
    const int limit = std::clamp ((int) ctx.params[polyVoicesRow], 1, 32);

    int held = 0;
    Voice* oldestHeld = nullptr;
    for (auto& v : voices)
    {
        if (! (v.active && v.gate && ! v.kill))
            continue;
        ++held;
        if (oldestHeld == nullptr || v.serial < oldestHeld->serial)
            oldestHeld = &v;
    }
    // At the limit the oldest held voice is only marked to fade and keeps its slot, so a free
    // voice can still take the new note: with limit 4 and four held voices, a fifth note kills the
    // first and plays in a fifth slot.
    if (held >= limit && oldestHeld != nullptr)
        oldestHeld->kill = true;

    // A free voice is returned without reset; the voices taken below are still sounding and are
    // reset first.
    for (auto& v : voices)
        if (! v.active)
            return v;

    Voice* chosen = nullptr;
    for (auto& v : voices)
        if (v.kill)
        {
            chosen = &v;
            break;
        }

    // With none killed, the released voice whose first envelope is lowest is taken, and failing
    // that the oldest voice by serial.
    if (chosen == nullptr)
        for (auto& v : voices)
            if (! v.gate && (chosen == nullptr || v.envelopes[0].value < chosen->envelopes[0].value))
                chosen = &v;

    if (chosen == nullptr)
        for (auto& v : voices)
            if (chosen == nullptr || v.serial < chosen->serial)
                chosen = &v;

    chosen->reset();
    return *chosen;
}

void SynthEngine::cutSteps()
{
    // Only a partly rendered step is cut; one not begun or already finished needs nothing.
    if (stepDone > 0 && stepDone < stepLength)
        for (auto& v : voices)
            if (v.active)
                v.cutStep();
    // Zeroing both makes renderVoices begin a new step at the next sample, ending at the next grid
    // line; for a grid of 32 at position 100 that step lasts 28 samples.
    stepLength = stepDone = 0;
}

void SynthEngine::noteOn (int note, float velocity, const BlockContext& ctx)
{
    cutSteps();
    const int n = std::clamp (note, 0, 127);
    keyDown[(size_t) n] = true;
    // A fresh press clears the pedal's hold on this key.
    sustained[(size_t) n] = false;
    queueNoteEvent (n, velocity, true);

    if (voiceModeOf (ctx) == poly)
    {
        // A key already sounding in a voice retriggers that voice rather than taking a second one.
        for (auto& v : voices)
            if (v.active && ! v.kill && v.note == n)
            {
                startVoice (v, n, velocity, true, lastNote, ctx);
                return;
            }

        startVoice (chooseVoiceForPoly (ctx), n, velocity, true, lastNote, ctx);
        return;
    }

    removeFromStack (n);
    // When the stack is full, the note still plays but is not kept for returning to.
    if (stackCount < noteStackSize)
        noteStack[(size_t) stackCount++] = n;

    auto& v = voices[0];
    // Legato glides from the voice's current pitch without a retrigger only while its gate is
    // held; otherwise the note restarts and glides from the last note.
    if (voiceModeOf (ctx) == legato && v.active && v.gate && ! v.kill)
        startVoice (v, n, velocity, false, v.pitch, ctx);
    else
        startVoice (v, n, velocity, true, lastNote, ctx);
}

void SynthEngine::releaseKey (int note, const BlockContext& ctx)
{
    cutSteps();
    const int n = std::clamp (note, 0, 127);
    keyDown[(size_t) n] = false;
    queueNoteEvent (n, 0.0f, false);
    // With the pedal down the voice keeps its gate; setSustain releases it when the pedal comes
    // up.
    if (sustainPedal)
        sustained[(size_t) n] = true;
    else
        noteOff (n, ctx);
}

void SynthEngine::noteOff (int note, const BlockContext& ctx)
{
    const int n = std::clamp (note, 0, 127);

    if (voiceModeOf (ctx) == poly)
    {
        for (auto& v : voices)
            if (v.active && v.gate && v.note == n)
                v.release();
        return;
    }

    removeFromStack (n);
    auto& v = voices[0];
    if (! v.active)
        return;

    // Releasing one of several held keys returns to the newest key still held, at velocity 0.8,
    // retriggering in mono and gliding on in legato; nothing happens if that key already sounds,
    // and a released key that was not sounding only leaves the stack.
    if (stackCount > 0)
    {
        const int newest = noteStack[(size_t) (stackCount - 1)];
        if (newest != v.note)
            startVoice (v, newest, 0.8f, voiceModeOf (ctx) == mono, v.pitch, ctx);
    }
    else if (n == v.note)
    {
        v.release();
    }
}

void SynthEngine::setSustain (bool down, const BlockContext& ctx)
{
    cutSteps();
    sustainPedal = down;
    if (down)
        return;
    // Releases only keys marked while the pedal was down and now up; keys still held keep
    // sounding.
    for (int n = 0; n < 128; ++n)
        if (sustained[(size_t) n] && ! keyDown[(size_t) n])
        {
            sustained[(size_t) n] = false;
            noteOff (n, ctx);
        }
}

void SynthEngine::allNotesOff()
{
    cutSteps();
    for (auto& v : voices)
        if (v.active)
            v.release();
    keyDown.fill (false);
    sustained.fill (false);
    stackCount = 0;
}

void SynthEngine::allSoundOff()
{
    cutSteps();
    // Unlike allNotesOff, voices fade out through the kill fade instead of their release.
    for (auto& v : voices)
        if (v.active)
            v.kill = true;
    keyDown.fill (false);
    sustained.fill (false);
    stackCount = 0;
}

void SynthEngine::removeFromStack (int note)
{
    int kept = 0;
    // Compacts in place, keeping the order and dropping every copy of the note.
    for (int i = 0; i < stackCount; ++i)
        if (noteStack[(size_t) i] != note)
            noteStack[(size_t) kept++] = noteStack[(size_t) i];
    stackCount = kept;
}

void SynthEngine::renderVoices (float* left, float* right, int n, const BlockContext& ctx)
{
    // Sources are watched only through connections: the newest voice's are settled when they are
    // published for the editor.
    const VoiceBlock block (ctx, ctx.numConnections > 0);
    for (int done = 0; done < n;)
    {
        if (stepDone >= stepLength)
        {
            // Steps end on multiples of stepGrid of the absolute position, so every voice steps
            // together across blocks.
            stepLength = stepGrid - (int) (position % stepGrid);
            stepDone = 0;
            const double t = (double) position / sampleRate;
            // True when the step runs past the end of this block, where a later event may cut it.
            const bool mayBeCut = n - done < stepLength;
            for (auto& v : voices)
                if (v.active)
                    v.beginStep (block, t, stepLength, mayBeCut);
        }
        // A step can span blocks; count is whichever is shorter, the rest of the step or the rest
        // of the block.
        const int count = std::min (n - done, stepLength - stepDone);
        renderStepPart (left + done, right + done, count);
        stepDone += count;
        position += count;
        done += count;
    }
    publishDisplay();
}

void SynthEngine::renderStepPart (float* left, float* right, int n)
{
    // Step by step across all voices rather than voice by voice: voices are independent and every
    // voice's steps start at the same offsets, so the output is the same, and the filters of all
    // voices can run together.
    int count = 0;
    for (auto& v : voices)
    {
        if (! v.active)
            continue;
        // Bus slots follow the order of active voices, so chunkVoices[i] and chunkBuses[i] belong
        // together.
        auto& buses = chunkBuses[(size_t) count];
        buses.clear();
        v.renderSources (buses, n, *userTable);
        chunkVoices[(size_t) count++] = &v;
    }

    int jobs = 0;
    for (int i = 0; i < count; ++i)
    {
        auto& v = *chunkVoices[(size_t) i];
        // Only voices whose step has filtered set become jobs for the batch.
        if (v.step.filtered)
        {
            auto& buses = chunkBuses[(size_t) i];
            auto& job = filterJobs[(size_t) jobs++];
            job.state = &v.filter;
            job.left = buses.filterLeft.data();
            job.right = buses.filterRight.data();
            job.settings = v.step.filter;
        }
    }
    processAll (filterJobs.data(), jobs, n);

    for (int i = 0; i < count; ++i)
        chunkVoices[(size_t) i]->mixBuses (chunkBuses[(size_t) i], left, right, n);
}

int SynthEngine::drainNoteEvents (KeyEvent* destination, int maxEvents)
{
    // The ring may wrap, so the events arrive as two regions, copied in order.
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
    // When the FIFO is full the event is dropped.
    if (noteEvents.getFreeSpace() < 1)
        return;
    const auto scope = noteEvents.write (1);
    // A one-event write lands in whichever region has room.
    const int index = scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2;
    noteEventStorage[(size_t) index] = { note, velocity, on ? 1 : 0 };
}

void SynthEngine::publishDisplay()
{
    std::array<float, 16> bands {};
    std::array<uint32_t, 4> mask {};
    for (const auto& v : voices)
    {
        if (! v.active)
            continue;
        addBands (v.modalA, bands.data());
        addBands (v.modalB, bands.data());
        // Four 32-bit words hold 128 notes: note 61 sets bit 29 of word 1.
        if (v.gate)
            mask[(size_t) (v.note / 32)] |= 1u << (v.note % 32);
    }
    Voice* newest = newestVoice();

    for (size_t b = 0; b < bands.size(); ++b)
        bandLevels[b].exchange (std::max (bandLevels[b].load() * 0.92f, bands[b]));
    for (size_t w = 0; w < mask.size(); ++w)
        noteMask[w].exchange (mask[w]);

    // Equal temperament with note 69 at 440 Hz, so pitch 81 gives 880 Hz; 0 when no voice is
    // active.
    newestVoiceFrequency.exchange (newest != nullptr ? 440.0f * std::exp2 ((newest->pitch - 69.0f) / 12.0f) : 0.0f);
    if (newest != nullptr)
    {
        newest->settleSources();
        for (size_t s = 0; s < newestVoiceSources.size(); ++s)
            newestVoiceSources[s].exchange (newest->sources[s]);
    }
}

Voice* SynthEngine::newestVoice()
{
    // The largest serial; a later voice in the pool wins an equal one.
    Voice* newest = nullptr;
    for (auto& v : voices)
        if (v.active && (newest == nullptr || v.serial >= newest->serial))
            newest = &v;
    return newest;
}
