/*
 * Tests the computer-keyboard note input, where letter keys on two rows play semitones upward from
 * note 60, Z and X shift the octave within three either way, and held keys ignore auto-repeat.
 * Each test drives a ui::KeyboardNotes through keyPressed and keysReleased against the fixture's
 * ui, then compares the recorded note calls in notes. Releases only stop notes whose keys are no
 * longer reported down.
 */
#include "UiTestSupport.h"

#include "ui/KeyboardNotes.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <set>
#include <vector>

using namespace uitest;

namespace
{
class KeyboardNotesTest : public UiTest
{
protected:
    // A letter key as JUCE reports it: the capital as key code, the typed letter as text.
    bool press (char letter)
    {
        return keyboard.keyPressed (ui, juce::CharacterFunctions::toUpperCase ((juce::juce_wchar) letter), letter);
    }

    // The predicate answers which key codes are still held; an empty set releases every held key.
    bool releaseAllBut (const std::set<int>& stillDown)
    {
        return keyboard.keysReleased (ui, [&stillDown] (int keyCode) { return stillDown.count (keyCode) > 0; });
    }

    ui::KeyboardNotes keyboard;
};

NoteCall on (int note) { return { note, 0.8f, true }; }
NoteCall off (int note) { return { note, 0.0f, false }; }
} // namespace

// The note stops as 60, the pitch it started at, even though Z lowered the octave before the
// release; the next A plays 48.
TEST_F (KeyboardNotesTest, AKeyStopsTheNoteItStartedAfterAnOctaveChange)
{
    EXPECT_TRUE (press ('a'));
    EXPECT_TRUE (press ('z'));
    EXPECT_TRUE (releaseAllBut ({}));
    EXPECT_TRUE (press ('a'));

    EXPECT_EQ (notes, (std::vector<NoteCall> { on (60), off (60), on (48) }));
}

TEST_F (KeyboardNotesTest, AutoRepeatPlaysNothingMore)
{
    press ('a');
    press ('a');
    press ('a');
    EXPECT_EQ (notes, (std::vector<NoteCall> { on (60) }));
}

TEST_F (KeyboardNotesTest, TheTwoRowsPlaySixteenSemitonesFromC)
{
    const char* const keys = "awsedftgyhujkolp";
    for (int i = 0; i < 16; ++i)
    {
        notes.clear();
        EXPECT_TRUE (press (keys[i]));
        releaseAllBut ({});
        EXPECT_EQ (notes, (std::vector<NoteCall> { on (60 + i), off (60 + i) })) << keys[i];
    }
}

TEST_F (KeyboardNotesTest, TheOctaveStaysWithinThreeEitherWay)
{
    struct Case
    {
        const char* octaveKeys;
        int octave;
        char key;
        int note;
    };
    // Octave shifts clamp: five Z reach -3 and a sixth key X lifts it to -2, so W (semitone 1)
    // plays 60 - 24 + 1 = 37; five X give 3, and P (semitone 15) plays 60 + 36 + 15 = 111.
    const Case cases[] = {
        { "x", 1, 'a', 72 },       { "xxxxx", 3, 'p', 111 }, { "zzzzz", -3, 'a', 24 },
        { "zzzzzx", -2, 'w', 37 }, { "xz", 0, 'k', 72 },
    };
    for (const auto& c : cases)
    {
        ui::KeyboardNotes fresh;
        notes.clear();
        for (const char* k = c.octaveKeys; *k != 0; ++k)
            EXPECT_TRUE (fresh.keyPressed (ui, juce::CharacterFunctions::toUpperCase ((juce::juce_wchar) *k), *k));
        EXPECT_EQ (fresh.octave(), c.octave) << c.octaveKeys;
        fresh.keyPressed (ui, juce::CharacterFunctions::toUpperCase ((juce::juce_wchar) c.key), c.key);
        EXPECT_EQ (notes, (std::vector<NoteCall> { on (c.note) })) << c.octaveKeys << " " << c.key;
    }
}

TEST_F (KeyboardNotesTest, CapitalsAndKeysWithoutTextPlayLikeTheirLetters)
{
    EXPECT_TRUE (keyboard.keyPressed (ui, 'S', 'S'));
    // A key code with no text is still mapped through its letter.
    EXPECT_TRUE (keyboard.keyPressed (ui, 'D', 0));
    EXPECT_EQ (notes, (std::vector<NoteCall> { on (62), on (64) }));
}

TEST_F (KeyboardNotesTest, OtherKeysAreLeftToTheHost)
{
    EXPECT_FALSE (press ('q'));
    EXPECT_FALSE (press ('1'));
    EXPECT_FALSE (keyboard.keyPressed (ui, juce::KeyPress::spaceKey, ' '));
    // With no menu open, Escape is not consumed.
    EXPECT_FALSE (keyboard.keyPressed (ui, juce::KeyPress::escapeKey, 0));
    EXPECT_TRUE (notes.empty());
    EXPECT_EQ (keyboard.octave(), 0);
}

TEST_F (KeyboardNotesTest, EscapeClosesAnOpenMenu)
{
    ui.openMenu ({ 10, 10, 10, 10 }, { { "ONE" } }, -1, {}, 18);
    EXPECT_TRUE (keyboard.keyPressed (ui, juce::KeyPress::escapeKey, 0));
    EXPECT_FALSE (ui.menu.open);
}

TEST_F (KeyboardNotesTest, OnlyKeysNoLongerDownAreReleased)
{
    press ('a');
    press ('e');
    press ('g');
    notes.clear();

    // A and G stay down, so only E (63) stops; the repeat call finds nothing to release and
    // returns false.
    EXPECT_TRUE (releaseAllBut ({ 'A', 'G' }));
    EXPECT_EQ (notes, (std::vector<NoteCall> { off (63) }));

    notes.clear();
    EXPECT_FALSE (releaseAllBut ({ 'A', 'G' }));
    EXPECT_TRUE (notes.empty());

    // A released key plays again when pressed again; a held one still does not.
    press ('e');
    // A is still held, so pressing it again plays nothing.
    press ('a');
    EXPECT_EQ (notes, (std::vector<NoteCall> { on (63) }));
}
