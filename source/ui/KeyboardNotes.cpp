/*
 * Turns computer-key events into notes played through ui.playNote, keeping heldNotes as the map
 * from each key code still down to the note it started. keyPressed handles Escape, octave changes
 * and note keys; keysReleased needs a test of which keys are still down, and stops and forgets
 * every other held key.
 */
#include "ui/KeyboardNotes.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace ui
{
namespace
{
constexpr int lowestOctave = -3;
constexpr int highestOctave = 3;
// At octave 0 'a' plays 60; octaves -3..3 and semitones 0..15 span notes 24..111.
constexpr int middleC = 60;

// Index i is i semitones above C: the home row holds the white keys, the row above the black ones.
const juce::String pianoKeys ("awsedftgyhujkolp");
} // namespace

bool KeyboardNotes::keyPressed (Ui& ui, int keyCode, juce::juce_wchar textCharacter)
{
    if (keyCode == juce::KeyPress::escapeKey && ui.menu.open)
    {
        ui.menu.open = false;
        return true;
    }

    // Falls back to the key code when the key brings no character, lowered so Shift or Caps Lock
    // still hits the same note.
    const auto character = juce::CharacterFunctions::toLowerCase (textCharacter != 0 ? textCharacter
                                                                                     : (juce::juce_wchar) keyCode);
    if (character == 'z' || character == 'x')
    {
        currentOctave = juce::jlimit (lowestOctave, highestOctave, currentOctave + (character == 'x' ? 1 : -1));
        return true;
    }

    const int semitone = pianoKeys.indexOfChar (character);
    if (semitone < 0)
        return false;

    // A repeat finds its key in heldNotes and plays nothing, yet still returns true so the host
    // does not get the key.
    if (heldNotes.count (keyCode) == 0)
    {
        // Example: octave -1 and 'j' (index 11) give 60 - 12 + 11 = 59.
        const int note = juce::jlimit (0, 127, middleC + 12 * currentOctave + semitone);
        heldNotes[keyCode] = note;
        ui.playNote (note, velocity, true);
    }
    return true;
}

bool KeyboardNotes::keysReleased (Ui& ui, const std::function<bool (int keyCode)>& isStillDown)
{
    bool anyReleased = false;
    // erase returns the following entry, which keeps the loop valid while removing.
    for (auto it = heldNotes.begin(); it != heldNotes.end();)
    {
        if (isStillDown (it->first))
        {
            ++it;
            continue;
        }
        ui.playNote (it->second, 0.0f, false);
        it = heldNotes.erase (it);
        anyReleased = true;
    }
    return anyReleased;
}
} // namespace ui
