/*
 * Lays out and paints the help box: a framed well, the fitted title at the left with the value
 * right-aligned on the same row, and up to two rows of wrapped description below, or a hint when
 * no control is described. wrapText wraps greedily by measured pixel width, helpRows cuts its
 * lines down to two, and paintHelpLine draws them at fixed framebuffer positions; helpLinePainter
 * packs paintHelpLine as a Painter.
 */
#include "ui/HelpLine.h"

#include "ui/Palette.h"
#include "ui/Ui.h"

namespace ui
{
namespace
{
// All positions are absolute framebuffer coordinates inside helpLineBounds(), which spans x
// 340..695 and y 92..123.
constexpr int textLeft = 345;
constexpr int titleY = 95;
constexpr int titleWidth = 220;
constexpr int valueRight = 691; // the value's last column is 690
constexpr int valueWidth = 120;
constexpr int firstRowY = 105;
constexpr int secondRowY = 114;
// The hint sits between the two description rows, since it is the only text shown.
constexpr int hintY = 104;
constexpr const char* hint = "Hover over any control to see what it does.";
} // namespace

juce::Rectangle<int> helpLineBounds()
{
    return { 340, 92, 356, 32 };
}

juce::StringArray wrapText (const juce::String& text, int maxWidth)
{
    juce::StringArray words;
    words.addTokens (text, " \t\r\n", "");
    words.removeEmptyStrings();

    juce::StringArray lines;
    juce::String line;
    for (const auto& word : words)
    {
        // Greedy: each word joins the current line until the joined text would be wider than
        // maxWidth.
        const auto longer = line.isEmpty() ? word : line + " " + word;
        // The isNotEmpty test keeps a word on an empty line even when it alone is too wide, so no
        // empty line is ever added.
        if (line.isNotEmpty() && PixelCanvas::textWidth (longer) > maxWidth)
        {
            lines.add (line);
            line = word;
        }
        else
        {
            line = longer;
        }
    }
    if (line.isNotEmpty())
        lines.add (line);
    return lines;
}

juce::StringArray helpRows (const juce::String& description)
{
    auto lines = wrapText (description, helpRowWidth);
    // With more than two lines, the fourth and later are dropped and the joined second and third
    // are cut down by fitText.
    if (lines.size() <= 2)
        return lines;
    return { lines[0], PixelCanvas::fitText (lines[1] + " " + lines[2], helpRowWidth) };
}

void paintHelpLine (const Ui& ui, PixelCanvas& canvas)
{
    const auto box = helpLineBounds();
    canvas.fillRect (box.getX(), box.getY(), box.getWidth(), box.getHeight(), pal::Groove);
    // The groove colour is left showing as a one-pixel frame around the well.
    canvas.fillRect (box.getX() + 1, box.getY() + 1, box.getWidth() - 2, box.getHeight() - 2, pal::Well);

    if (ui.helpTitle.isEmpty())
    {
        canvas.drawText (hint, textLeft, hintY, pal::TextDim);
        return;
    }

    canvas.drawText (PixelCanvas::fitText (ui.helpTitle, titleWidth), textLeft, titleY, pal::AmberLight);

    const auto value = PixelCanvas::fitText (ui.helpValue, valueWidth);
    // Right-aligned, so the value's last column is the same whatever its length.
    canvas.drawText (value, valueRight - PixelCanvas::textWidth (value), titleY, pal::TextBright);

    // A single word wider than a row is the only thing that could still overflow: shorten it too.
    const auto rows = helpRows (ui.helpText);
    // helpRows returns at most two rows, so rowYs covers every index the loop uses.
    const int rowYs[] = { firstRowY, secondRowY };
    for (int i = 0; i < rows.size(); ++i)
        canvas.drawText (PixelCanvas::fitText (rows[i], helpRowWidth), textLeft, rowYs[i], pal::Text);
}

Painter helpLinePainter()
{
    return [] (Ui& ui, PixelCanvas& canvas) { paintHelpLine (ui, canvas); };
}
} // namespace ui
