/*
 * Computes key rectangles from note numbers, hit-tests pointer points against them, paints the
 * keys and plays notes for the mouse. keyBounds places each note from the count of white keys
 * below it, and both keyAt and paint rely on it. playAt is shared by press and drag, so a glide
 * and a fresh press behave alike. heldNote is the one note the mouse sounds: it is stopped before
 * another starts and on release. A key is lit from heldNote or from the note bits the link
 * reports.
 */
#include "ui/KeyboardW.h"

#include "processor/EditorLink.h"
#include "ui/Painters.h"
#include "ui/Palette.h"
#include "ui/PixelDrawing.h"
#include "ui/Ui.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>

namespace ui
{
namespace
{
// C1..C8 holds 50 white keys; 50 * 13 = 650 pixels, centred in the widget by keyBounds.
constexpr int whiteKeyCount = 50;
constexpr int whitePitch = 13; // a 12-pixel key and one free column
constexpr int whiteWidth = 12;
constexpr int blackWidth = 7;
constexpr int blackOffset = 3; // a black key starts this far left of the white key above it


constexpr float topVelocity = 0.4f;
constexpr float velocityRange = 0.6f;
constexpr float softestVelocity = 0.3f;

constexpr uint32_t whiteBody = 0xFFCFC8EA;
constexpr uint32_t whiteEdge = 0xFFA8A0CC;
constexpr uint32_t labelColour = 0xFF4A4070;
constexpr uint32_t blackBorder = 0xFF050309;
constexpr uint32_t blackBody = 0xFF2A2052;
constexpr uint32_t blackHighlight = 0xFF4A3F7A;

// Pitch class 0 is C, and 1, 3, 6, 8 and 10 are the sharps; notes here are never below lowestNote,
// so % gives 0..11.
bool isBlackKey (int note)
{
    const int pitchClass = note % 12;
    return pitchClass == 1 || pitchClass == 3 || pitchClass == 6 || pitchClass == 8 || pitchClass == 10;
}

// How many of the keys below the note are white: the white key's slot, or for a black key the
// slot of the white key above it.
int whiteKeysBelow (int note)
{
    int count = 0;
    // Example: E1 (28) has C1 and D1 below it, count 2; C#1 (25) has C1, count 1, so its black key
    // starts 3 pixels left of D1's slot and overlaps C1 and D1.
    for (int n = KeyboardW::lowestNote; n < note; ++n)
        if (! isBlackKey (n))
            ++count;
    return count;
}
} // namespace

KeyboardW::KeyboardW (juce::Rectangle<int> bounds)
{
    place (*this, bounds);
}

juce::Rectangle<int> KeyboardW::keyBounds (int note) const
{
    // The white keys are centred in the widget.
    const int left = (w - whitePitch * whiteKeyCount) / 2 + x;
    const int slotX = left + whitePitch * whiteKeysBelow (note);
    if (isBlackKey (note))
        return { slotX - blackOffset, y, blackWidth, h * 5 / 9 };
    return { slotX, y, whiteWidth, h };
}

int KeyboardW::keyAt (float px, float py) const
{
    const int ix = pointerPixel (px);
    const int iy = pointerPixel (py);
    // Black keys are tested first because they cover the tops of the white keys.
    for (const bool black : { true, false })
        for (int note = lowestNote; note <= highestNote; ++note)
            if (isBlackKey (note) == black && keyBounds (note).contains (ix, iy))
                return note;
    return -1;
}

bool KeyboardW::isLit (const Ui& ui, int note) const
{
    // noteMaskWord (i) holds notes 32 * i .. 32 * i + 31, one bit each; note 60 is bit 28 of word
    // 1.
    return note == heldNote || ((ui.link.noteMaskWord (note / 32) >> (note % 32)) & 1u) != 0;
}

void KeyboardW::paint (Ui& ui, PixelCanvas& canvas)
{
    // White keys first, so the second pass paints the black keys over them.
    for (int note = lowestNote; note <= highestNote; ++note)
    {
        if (isBlackKey (note))
            continue;
        const auto key = keyBounds (note);
        const bool lit = isLit (ui, note);
        canvas.fillRect (key.getX(), key.getY(), key.getWidth(), key.getHeight(), lit ? pal::Teal : whiteBody);
        canvas.fillRect (key.getX(), key.getBottom() - 2, key.getWidth(), 2, lit ? pal::TealMid : whiteEdge);
        // Each C is labelled with octave note / 12 - 1, so 60 reads C4.
        if (note % 12 == 0)
            canvas.drawText ("C" + juce::String (note / 12 - 1), key.getX() + 2, key.getBottom() - 9, labelColour);
    }

    for (int note = lowestNote; note <= highestNote; ++note)
    {
        if (! isBlackKey (note))
            continue;
        const auto key = keyBounds (note);
        const bool lit = isLit (ui, note);
        // A dark one-pixel border at the sides and bottom parts the black key from the white keys
        // under it.
        canvas.fillRect (key.getX() - 1, key.getY(), key.getWidth() + 2, key.getHeight() + 1, blackBorder);
        canvas.fillRect (key.getX(), key.getY(), key.getWidth(), key.getHeight(), lit ? pal::TealMid : blackBody);
        canvas.fillRect (key.getX() + 1, key.getY(), key.getWidth() - 2, 1, lit ? pal::TealLight : blackHighlight);
    }
}

void KeyboardW::playAt (Ui& ui, const PointerEvent& e)
{
    const int key = keyAt (e.x, e.y);
    // Dragging within the held key, or over empty space with nothing held, changes nothing.
    if (key == heldNote)
        return;

    // The old note stops before the new one starts; moving off the keys stops it and leaves
    // heldNote at -1.
    if (heldNote >= 0)
        ui.playNote (heldNote, 0.0f, false);
    heldNote = key;
    if (key < 0)
        return;

    // The velocity comes from where the key was entered: the top row plays softest.
    const float depth = (e.y - (float) y) / (float) h;
    // Example: entering a key three quarters of the way down gives 0.4 + 0.6 * 0.75 = 0.85; the
    // result is clamped to 0.3..1.
    ui.playNote (key, std::clamp (topVelocity + velocityRange * depth, softestVelocity, 1.0f), true);
}

void KeyboardW::press (Ui& ui, const PointerEvent& e)
{
    playAt (ui, e);
}

void KeyboardW::drag (Ui& ui, const PointerEvent& e)
{
    playAt (ui, e);
}

void KeyboardW::release (Ui& ui, const PointerEvent&)
{
    if (heldNote >= 0)
        ui.playNote (heldNote, 0.0f, false);
    heldNote = -1;
}

void KeyboardW::describe (Ui&, juce::String& title, juce::String& value, juce::String& text)
{
    title = helpTitle;
    // Middle C is octave 4 here, as in the C labels drawn on the keys.
    value = heldNote >= 0 ? juce::MidiMessage::getMidiNoteName (heldNote, true, true, 4) : juce::String();
    text = helpText;
}
} // namespace ui
