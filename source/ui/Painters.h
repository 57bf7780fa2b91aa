#pragma once

#include "ui/PixelCanvas.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <functional>

namespace ui
{
struct Ui;
class Widget;

// What a function widget paints.
using Painter = std::function<void (Ui&, PixelCanvas&)>;

// A section panel: outlined frame with a light top line and, when titled, a header band.
Painter panelPainter (juce::Rectangle<int> bounds, juce::String title, uint32_t titleColour);

// One line of text at the rectangle's top-left corner; the rectangle's size is not used.
Painter captionPainter (juce::Rectangle<int> bounds, juce::String text, uint32_t colour);

// The starfield behind everything: it covers the whole framebuffer, which is never cleared.
Painter backgroundPainter();

// Text centred on centreX: it starts at centreX - width / 2 (integer division).
void drawCentredText (PixelCanvas& canvas, const juce::String& text, int centreX, int y, uint32_t colour);

// A widget's rectangle, and setting it from one.
juce::Rectangle<int> boundsOf (const Widget& widget);
void place (Widget& widget, juce::Rectangle<int> bounds);

// A one-pixel border in one colour around an inside in another: the face of every box control.
void fillFramedRect (PixelCanvas& canvas, juce::Rectangle<int> area, uint32_t border, uint32_t inside);
} // namespace ui
