#pragma once

#include "ui/Painters.h"

#include <juce_graphics/juce_graphics.h>

// The help line in the upper right of the editor: the title, the value and one or two rows of
// description of whatever control the pointer rests on (Ui::helpTitle, helpValue, helpText).
namespace ui
{
struct Ui;

// Where the help line sits: below the source strip, right of the stage.
juce::Rectangle<int> helpLineBounds();

// The widest a row of description may be.
constexpr int helpRowWidth = 344;

// Splits a text at blanks (and other white space) into lines no wider than maxWidth, each line
// its words joined by one blank. Words are never split: a word wider than maxWidth gets a line of
// its own. A text without words gives no lines.
juce::StringArray wrapText (const juce::String& text, int maxWidth);

// The rows of description the help line shows, at most two: the first wrapped line and, when the
// text needs more than two, the second and third joined and shortened to one row, so that the
// reader gets as much as fits.
juce::StringArray helpRows (const juce::String& description);

// Paints the help line from the Ui's help texts; without a title it shows a hint instead.
void paintHelpLine (const Ui& ui, PixelCanvas& canvas);

// paintHelpLine for a function widget at helpLineBounds().
Painter helpLinePainter();
} // namespace ui
