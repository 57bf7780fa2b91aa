#pragma once

#include "ui/Widget.h"

#include <juce_graphics/juce_graphics.h>

namespace ui
{
// The on-screen keyboard along the bottom of the editor: 85 keys from C1 to C8. A press plays the
// key under the pointer, louder the lower on the key it lands; dragging glides from key to key,
// stopping each note before the next starts, and dragging off the keys stops the note. A key is
// lit while the engine plays its note, whatever played it, and while the mouse holds it.
class KeyboardW : public Widget
{
public:
    static constexpr int lowestNote = 24;  // C1
    static constexpr int highestNote = 108; // C8

    explicit KeyboardW (juce::Rectangle<int> bounds);

    void paint (Ui& ui, PixelCanvas& canvas) override;
    void press (Ui& ui, const PointerEvent& e) override;
    void drag (Ui& ui, const PointerEvent& e) override;
    void release (Ui& ui, const PointerEvent& e) override;
    // The help value names the key held with the mouse.
    void describe (Ui& ui, juce::String& title, juce::String& value, juce::String& text) override;

    // The key under a framebuffer point, or -1: black keys lie over the white ones, and the free
    // column between two white keys belongs to no key below the black keys.
    int keyAt (float px, float py) const;

private:
    void playAt (Ui& ui, const PointerEvent& e);
    juce::Rectangle<int> keyBounds (int note) const;
    bool isLit (const Ui& ui, int note) const;

    int heldNote = -1; // the key held with the mouse, -1 for none
};
} // namespace ui
