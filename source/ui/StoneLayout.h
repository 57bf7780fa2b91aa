#pragma once

#include <juce_graphics/juce_graphics.h>

// The twelve stones at the foot of the stage scene: their notes, where they are drawn and where
// they answer the pointer. Shared by the stones widget (which plays them) and the stage visual
// (which draws them). All rectangles are relative to the scene's top-left corner.
namespace ui
{
constexpr int numStones = 12;

// The note stone 0..11 plays; indices below 0 give the first stone's note, above 11 the last one's.
int stoneNote (int stone);

// The stone whose note lies nearest to a note; the lower stone when two are equally near.
int nearestStone (int note);

// The 17 x 11 picture of a stone.
juce::Rectangle<int> stoneBody (int stone);

// The area that answers the pointer for a stone: a few pixels around its picture, with a gap of
// three columns to the next stone's area.
juce::Rectangle<int> stoneArea (int stone);

// The stone whose area holds the scene-relative point, -1 for none.
int stoneAt (int lx, int ly);
} // namespace ui
