#pragma once

#include "ui/Ui.h"

#include <functional>
#include <map>

namespace ui
{
// Playing notes from the computer keyboard: the row "awsedftgyhujkolp" is an octave and a half of
// piano keys from C, "z" and "x" move the octave (-3..3), and Escape closes an open menu. Keys are
// tracked by key code, so auto-repeat plays nothing more and each key stops the very note it
// started, whatever the octave is by then. The editor sends keys here only while the preset
// browser is closed (the browser takes every key while it is open).
class KeyboardNotes
{
public:
    static constexpr float velocity = 0.8f;

    // A key went down or repeats. Returns true when the key was used, false when the host may
    // have it.
    bool keyPressed (Ui& ui, int keyCode, juce::juce_wchar textCharacter);

    // Stops the note of every held key for which isStillDown says no longer; true when any stopped.
    bool keysReleased (Ui& ui, const std::function<bool (int keyCode)>& isStillDown);

    int octave() const { return currentOctave; }

private:
    int currentOctave = 0;
    std::map<int, int> heldNotes; // key code -> the note it plays
};
} // namespace ui
