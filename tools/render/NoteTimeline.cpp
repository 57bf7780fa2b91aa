/*
 * Builds the timelines the renderer plays, from a note list, a standard MIDI file or a fixed
 * phrase, and trims a timeline at a cut point. Each builder fills a NoteTimeline's event sequence
 * with messages timed in seconds and sorts it. cutAndRelease relies on that sorted order: it keeps
 * what comes before the cut and closes any notes still open there.
 */
#include "NoteTimeline.h"

#include <set>
#include <utility>

namespace
{
// Messages a synth acts on; meta events (tempo, names) and sysex stay with the file.
bool isPlayable (const juce::MidiMessage& message)
{
    // Program changes are not in this list, so they are dropped from a MIDI file along with meta
    // events and sysex.
    return message.isNoteOnOrOff() || message.isController() || message.isPitchWheel()
        || message.isChannelPressure() || message.isAftertouch();
}

double firstTempoBpm (const juce::MidiFile& file)
{
    juce::MidiMessageSequence tempos;
    file.findAllTempoEvents (tempos);
    // Sorting puts the earliest tempo event first, so the file's opening tempo is reported even
    // when later changes exist; a file without tempo events falls back to 120 BPM.
    tempos.sort();

    if (tempos.getNumEvents() == 0)
        return 120.0;

    const double secondsPerQuarter = tempos.getEventPointer (0)->message.getTempoSecondsPerQuarterNote();
    // A zero or negative quarter-note length also falls back to 120; 0.5 s per quarter gives 60 /
    // 0.5 = 120 BPM.
    return secondsPerQuarter > 0.0 ? 60.0 / secondsPerQuarter : 120.0;
}
} // namespace

NoteTimeline timelineFromNotes (const std::vector<NoteSpec>& notes)
{
    NoteTimeline timeline;

    // Note-offs go in first so that a note ending where the same note starts again is released
    // before it restarts; the sort keeps that order among equal times.
    for (const auto& n : notes)
        timeline.events.addEvent (juce::MidiMessage::noteOff (1, n.note).withTimeStamp (n.start + n.length));
    for (const auto& n : notes)
        timeline.events.addEvent (juce::MidiMessage::noteOn (1, n.note, (juce::uint8) n.velocity).withTimeStamp (n.start));

    timeline.events.sort();
    return timeline;
}

std::optional<NoteTimeline> timelineFromMidiFile (const juce::File& file)
{
    juce::FileInputStream stream (file);
    juce::MidiFile midi;

    if (! stream.openedOk() || file.isDirectory() || ! midi.readFrom (stream))
        return std::nullopt;

    NoteTimeline timeline;
    // Only this first tempo reaches the plug-in's play head, while the event times below still
    // follow every tempo change, because convertTimestampTicksToSeconds applies the file's whole
    // tempo map.
    timeline.tempoBpm = firstTempoBpm (midi);
    midi.convertTimestampTicksToSeconds();

    for (int t = 0; t < midi.getNumTracks(); ++t)
        for (const auto* holder : *midi.getTrack (t))
            if (isPlayable (holder->message))
                timeline.events.addEvent (holder->message);

    timeline.events.sort();
    return timeline;
}

NoteTimeline defaultPhrase()
{
    return timelineFromNotes ({
        { 48, 0.0, 1.0, 96 },  { 55, 0.0, 1.0, 96 },  { 64, 0.0, 1.0, 96 },
        { 72, 1.0, 0.25, 100 }, { 76, 1.25, 0.25, 100 }, { 79, 1.5, 0.25, 100 }, { 84, 1.75, 0.75, 110 },
    });
}

juce::MidiMessageSequence cutAndRelease (const juce::MidiMessageSequence& events, double cutSeconds)
{
    juce::MidiMessageSequence result;
    std::multiset<std::pair<int, int>> held;

    for (const auto* holder : events)
    {
        const auto& message = holder->message;
        // The sequence is sorted, so the first event at or past the cut ends the walk; an event
        // exactly at the cut is dropped.
        if (message.getTimeStamp() >= cutSeconds)
            break;

        // held is a multiset of channel and note pairs, so a note struck twice needs two note-offs
        // to count as released; a note-off without a matching note-on still passes through.
        const std::pair<int, int> key { message.getChannel(), message.getNoteNumber() };
        if (message.isNoteOn())
            held.insert (key);
        else if (message.isNoteOff())
            if (const auto it = held.find (key); it != held.end())
                held.erase (it);

        result.addEvent (message);
    }

    for (const auto& [channel, note] : held)
        result.addEvent (juce::MidiMessage::noteOff (channel, note).withTimeStamp (cutSeconds));

    return result;
}
