#pragma once

#include "ui/PixelCanvas.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

// Checks that drawing stays inside a box. Tests using it need a juce::ScopedJuceInitialiser_GUI
// alive, as for every canvas.
namespace textfit
{
inline std::string describe (juce::Rectangle<int> r) { return r.toString().toStdString(); }

// The smallest rectangle holding every pixel of the canvas that differs from `background`, empty
// when there is none.
inline juce::Rectangle<int> changedArea (const PixelCanvas& canvas, uint32_t background)
{
    const juce::Image::BitmapData data (canvas.getImage(), juce::Image::BitmapData::readOnly);
    juce::Rectangle<int> area;
    bool any = false;
    for (int y = 0; y < PixelCanvas::height; ++y)
    {
        for (int x = 0; x < PixelCanvas::width; ++x)
        {
            if (data.getPixelColour (x, y).getARGB() == background)
                continue;
            const juce::Rectangle<int> pixel (x, y, 1, 1);
            area = any ? area.getUnion (pixel) : pixel;
            any = true;
        }
    }
    return area;
}

// Every pixel of the canvas that differs from `background` lies inside the box.
inline ::testing::AssertionResult changesStayInside (const PixelCanvas& canvas, uint32_t background,
                                                     juce::Rectangle<int> box)
{
    const auto changed = changedArea (canvas, background);
    if (changed.isEmpty() || box.contains (changed))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "drawing covers " << describe (changed) << ", outside " << describe (box);
}

// Every pixel that drawText lights for the text at (x, y) lies inside the box. The text is drawn
// alone on a blank canvas, moved so that the box and the text's whole cell lie on the canvas:
// the canvas edge would otherwise hide the very pixels that stick out.
inline ::testing::AssertionResult textStaysInside (const juce::String& text, int x, int y, juce::Rectangle<int> box)
{
    constexpr int lineHeight = 9;
    const juce::Rectangle<int> cell (x, y, juce::jmax (PixelCanvas::textWidth (text), 1), lineHeight);
    const auto checked = cell.getUnion (box);
    if (checked.getWidth() > PixelCanvas::width || checked.getHeight() > PixelCanvas::height)
        return ::testing::AssertionFailure() << "\"" << text << "\" at (" << x << ", " << y << ") spans "
                                             << describe (checked) << ", more than the canvas, around "
                                             << describe (box);

    constexpr uint32_t blank = 0xFF000000, ink = 0xFFFFFFFF;
    PixelCanvas canvas;
    canvas.fillRect (0, 0, PixelCanvas::width, PixelCanvas::height, blank);
    const auto shift = -checked.getPosition();
    canvas.drawText (text, x + shift.x, y + shift.y, ink);

    const auto lit = changedArea (canvas, blank);
    if (lit.isEmpty() || box.translated (shift.x, shift.y).contains (lit))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "\"" << text << "\" at (" << x << ", " << y << ") lights "
                                         << describe (lit.translated (-shift.x, -shift.y)) << ", outside "
                                         << describe (box);
}
} // namespace textfit
