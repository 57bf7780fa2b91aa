#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <vector>

// The editor's framebuffer: every widget draws into this 700 x 440 image with the operations below,
// and the window shows it enlarged with hard pixel edges. Coordinates are integer pixels, (0, 0)
// top-left; colours are ARGB words.
class PixelCanvas
{
public:
    static constexpr int width = 700;
    static constexpr int height = 440;

    // A software ARGB image cleared to transparent black; it is not cleared between frames.
    PixelCanvas();

    const juce::Image& getImage() const { return image; }

    // Fills the rectangle, clipped to the image; a width or height of 0 or less draws nothing.
    void fillRect (int x, int y, int w, int h, uint32_t colour);

    // Replaces one pixel without blending; pixels outside the image are ignored.
    void setPixel (int x, int y, uint32_t colour);

    // Replaces count pixels of row y from x on with the given colours, clipped to the image: a
    // prepared picture drawn a row at a time.
    void copyRow (int x, int y, const uint32_t* colours, int count);

    // Draws text in the pixel font with its top-left corner at (x, y), one glyph per code point
    // (a line break included), no wrapping.
    void drawText (const juce::String& text, int x, int y, uint32_t colour);

    // The width in pixels that drawText covers: glyph widths plus a one-pixel gap between glyphs.
    static int textWidth (const juce::String& text);

    // The text itself when it fits in maxWidth, otherwise its longest start that fits with a "."
    // appended ("." alone when not even one character fits).
    static juce::String fitText (const juce::String& text, int maxWidth);

    // Draws text in the 8 x 8 logo letters, each lit bit a scale x scale square; every code point
    // advances 8 * scale, drawn or not.
    void drawLogoText (const juce::String& text, int x, int y, uint32_t colour, int scale);

    // Shows the finished frame stretched over an area of a window, each framebuffer pixel a solid
    // block (at half-step scales the blocks alternate in size): smoothing would blur the pixel art.
    void drawScaled (juce::Graphics& g, juce::Rectangle<int> area);

private:
    uint32_t* lineAt (int y) const { return reinterpret_cast<uint32_t*> (pixels + (ptrdiff_t) y * lineStride); }

    juce::Image image;
    // The image's own pixel memory. A frame is tens of thousands of small fills and single pixels:
    // writing them straight into memory is several times faster than a graphics context, and for
    // opaque colours it gives the same pixels.
    uint8_t* pixels = nullptr;
    int lineStride = 0;
    // The frame enlarged to the window: JUCE's own low-quality stretch shifts samples by half a
    // pixel and drops the last column, so the enlargement is done here, pixel by pixel.
    juce::Image enlarged;
    std::vector<int> sourceColumns;
};
