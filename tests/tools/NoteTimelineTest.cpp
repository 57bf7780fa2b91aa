/*
 * Checks the note timeline builders: timelineFromNotes turns note specs (note, start, length,
 * velocity) into a time-stamped MIDI sequence with a tempo, timelineFromMidiFile reads a Standard
 * MIDI File into the same shape or returns nothing, and cutAndRelease truncates a sequence at a
 * given time. expectEvents compares a produced sequence with a list of expected events field by
 * field. writeMidiFile puts a juce::MidiFile into a ScratchDirectory, so the file reader is
 * exercised from bytes on disk rather than from an in-memory object.
 */
#include "HostTestSupport.h"
#include "NoteTimeline.h"

#include <vector>

namespace
{
// One expected MIDI event: time in seconds, note-on or note-off, note number, and a velocity that
// is only checked for note-ons.
struct Event
{
    double seconds;
    bool on;
    int note;
    int velocity;
};

void expectEvents (const juce::MidiMessageSequence& sequence, const std::vector<Event>& expected)
{
    // A count mismatch stops the comparison here, so the loop below never indexes past the end of
    // expected.
    ASSERT_EQ (sequence.getNumEvents(), (int) expected.size());

    for (int i = 0; i < sequence.getNumEvents(); ++i)
    {
        const auto& message = sequence.getEventPointer (i)->message;
        const auto& e = expected[(size_t) i];
        // Timestamps come from tick-to-seconds arithmetic, so they are compared within 1e-9 s;
        // each failure is tagged with its event index.
        EXPECT_NEAR (message.getTimeStamp(), e.seconds, 1.0e-9) << i;
        EXPECT_EQ (message.isNoteOn(), e.on) << i;
        // Checking both isNoteOn and isNoteOff rules out any other kind of message slipping in at
        // that position.
        EXPECT_EQ (message.isNoteOff(), ! e.on) << i;
        EXPECT_EQ (message.getNoteNumber(), e.note) << i;
        // Expected note-offs carry velocity 0 only as a placeholder, so their velocity is not
        // compared.
        if (e.on)
        {
            EXPECT_EQ (message.getVelocity(), e.velocity) << i;
        }
    }
}

void writeMidiFile (const juce::File& file, const juce::MidiFile& midi)
{
    // JUCE's FileOutputStream appends to an existing file, so the old file is removed first to get
    // a file holding only this MIDI data.
    file.deleteFile();
    juce::FileOutputStream stream (file);
    ASSERT_TRUE (stream.openedOk());
    ASSERT_TRUE (midi.writeTo (stream));
}
} // namespace

// The first C4 ends at 0.5 s, exactly where the second begins; its note-off must come before the
// new note-on at the same timestamp, or the release would cut off the new note.
TEST (NoteTimeline, NotesReleaseBeforeTheSameNoteStartsAgain)
{
    const auto timeline = timelineFromNotes ({ { 60, 0.0, 0.5, 100 }, { 60, 0.5, 0.5, 90 }, { 64, 0.25, 1.0, 80 } });

    expectEvents (timeline.events, { { 0.0, true, 60, 100 },
                                     { 0.25, true, 64, 80 },
                                     { 0.5, false, 60, 0 },
                                     { 0.5, true, 60, 90 },
                                     { 1.0, false, 60, 0 },
                                     { 1.25, false, 64, 0 } });
    // A timeline built from plain notes has no tempo of its own and reports 120 bpm.
    EXPECT_EQ (timeline.tempoBpm, 120.0);
}

TEST (NoteTimeline, MidiFilePlaysAtItsOwnTempoMap)
{
    juce::MidiMessageSequence conductor;
    // 600000 microseconds per quarter is 100 bpm, so at 480 ticks per quarter one tick lasts
    // 0.00125 s.
    conductor.addEvent (juce::MidiMessage::tempoMetaEvent (600000), 0.0);          // 100 bpm
    // Tick 960 is the start of the third quarter; from there one quarter lasts 0.3 s.
    conductor.addEvent (juce::MidiMessage::tempoMetaEvent (300000), 960.0);        // 200 bpm from the third quarter
    // A text meta event at tick 0 must not appear among the timeline's note events.
    conductor.addEvent (juce::MidiMessage::textMetaEvent (1, "not a note"), 0.0);

    juce::MidiMessageSequence notes;
    // Tick 480 is one quarter at 100 bpm, so 0.6 s; the off at tick 960 lands at 1.2 s.
    notes.addEvent (juce::MidiMessage::noteOn (2, 60, (juce::uint8) 90), 480.0);
    notes.addEvent (juce::MidiMessage::noteOff (2, 60), 960.0);
    // Tick 1440 is one 200 bpm quarter past tick 960, so 1.2 + 0.3 = 1.5 s, and the off at tick
    // 1920 lands at 1.8 s.
    notes.addEvent (juce::MidiMessage::noteOn (2, 67, (juce::uint8) 70), 1440.0);
    notes.addEvent (juce::MidiMessage::noteOff (2, 67), 1920.0);

    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (480);
    midi.addTrack (conductor);
    midi.addTrack (notes);

    const ScratchDirectory scratch;
    writeMidiFile (scratch.file ("tempo.mid"), midi);

    const auto timeline = timelineFromMidiFile (scratch.file ("tempo.mid"));
    ASSERT_TRUE (timeline.has_value());
    // tempoBpm reports the tempo in force at the start, 100, not the later 200.
    EXPECT_NEAR (timeline->tempoBpm, 100.0, 1.0e-9);
    // A quarter lasts 0.6 s up to tick 960 and 0.3 s after it.
    expectEvents (timeline->events, { { 0.6, true, 60, 90 }, { 1.2, false, 60, 0 }, { 1.5, true, 67, 70 }, { 1.8, false, 67, 0 } });
}

TEST (NoteTimeline, RejectsUnreadableMidiFiles)
{
    const ScratchDirectory scratch;
    scratch.file ("empty.mid").create();
    scratch.file ("text.mid").replaceWithText ("this is not a MIDI file");
    // The bytes begin like a MIDI header chunk but stop before its content is complete.
    const char truncated[] = { 'M', 'T', 'h', 'd', 0, 0, 0, 6, 0 };
    scratch.file ("truncated.mid").replaceWithData (truncated, sizeof (truncated));

    for (const auto* name : { "missing.mid", "empty.mid", "text.mid", "truncated.mid", "" })
        EXPECT_FALSE (timelineFromMidiFile (scratch.file (name)).has_value()) << name;
}

// Cutting at 1.0 s: note 64 ends on its own at 0.75 s, note 60 (held until 2.0 s) gets a forced
// note-off at 1.0 s, and note 67 (starting at 1.5 s) is dropped together with its note-off.
TEST (NoteTimeline, CutDropsLaterEventsAndReleasesHeldNotes)
{
    const auto timeline = timelineFromNotes ({ { 60, 0.0, 2.0, 100 }, { 64, 0.5, 0.25, 100 }, { 67, 1.5, 1.0, 100 } });

    expectEvents (cutAndRelease (timeline.events, 1.0), { { 0.0, true, 60, 100 },
                                                         { 0.5, true, 64, 100 },
                                                         { 0.75, false, 64, 0 },
                                                         { 1.0, false, 60, 0 } });
}
