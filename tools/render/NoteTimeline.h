#pragma once

#include "RenderOptions.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <optional>

// What the renderer plays: channel messages timed in seconds, and the tempo to report to the
// plug-in.
struct NoteTimeline
{
    juce::MidiMessageSequence events;
    double tempoBpm = 120.0;
};

NoteTimeline timelineFromNotes (const std::vector<NoteSpec>& notes);

// Every track of the file merged, at the file's own tempo map; nullopt when it is unreadable.
std::optional<NoteTimeline> timelineFromMidiFile (const juce::File& file);

// A chord and a short rising line, so a render without notes still has something to hear.
NoteTimeline defaultPhrase();

// The events before the cut, with a note-off at the cut for every note still held there.
juce::MidiMessageSequence cutAndRelease (const juce::MidiMessageSequence& events, double cutSeconds);
