/*
 * Builds the state shared by the widgets. The constructor resolves each parameter row to its host
 * parameter by id, and openMenu lays out the single pop-up menu. The menu's size comes from its
 * item count and its widest text. Its position comes from the anchor and is then pushed back
 * inside the framebuffer margins.
 */
#include "ui/Ui.h"

#include "processor/EditorLink.h"

#include <algorithm>

namespace ui
{
namespace
{
constexpr float silentBinDb = -120.0f;
constexpr int menuRowHeight = 10;
constexpr int menuMinColumnWidth = 20;
constexpr int menuTextPadding = 14;
// The menu keeps this margin from every framebuffer edge.
constexpr int menuMargin = 2;
} // namespace

Ui::Ui (EditorLink& editorLink, juce::AudioProcessor& audioProcessor)
    : link (editorLink), processor (audioProcessor)
{
    auto& state = link.getValueTreeState();
    for (size_t i = 0; i < params.size(); ++i)
    {
        // Rows follow paramSpecs order, so params[i] is the parameter of spec i. An id the state
        // does not know trips the assertion in debug builds.
        params[i] = state.getParameter (paramSpecs()[i].id);
        jassert (params[i] != nullptr);
    }
    // Bins start at the silent level, so the display shows nothing before the first analysis
    // arrives.
    spectrum.binsDb.fill (silentBinDb);
}

void Ui::playNote (int note, float velocity, bool on) const
{
    if (hooks.playNote)
        hooks.playNote (note, velocity, on);
}

void Ui::openMenu (juce::Rectangle<int> anchor, std::vector<MenuItem> newItems, int newSelectedIndex,
                   std::function<void (int)> newCallback, int maxRows)
{
    menu.items = std::move (newItems);
    menu.selectedIndex = newSelectedIndex;
    menu.callback = std::move (newCallback);
    menu.hoverIndex = -1;

    const int count = (int) menu.items.size();
    // Rows are capped at maxRows and kept at 1 or more, so an empty menu still gets one row. For
    // example, 30 items with maxRows 14 give 14 rows and 3 columns.
    menu.rowsPerColumn = std::max (1, std::min (maxRows, count));
    menu.columns = (count + menu.rowsPerColumn - 1) / menu.rowsPerColumn;

    menu.columnWidth = menuMinColumnWidth;
    for (const auto& item : menu.items)
        menu.columnWidth = std::max (menu.columnWidth, PixelCanvas::textWidth (item.text) + menuTextPadding);

    menu.h = menu.rowsPerColumn * menuRowHeight + 2;
    menu.w = menu.columnWidth * menu.columns + 2;

    const int bottomLimit = PixelCanvas::height - menuMargin;
    const int rightLimit = PixelCanvas::width - menuMargin;

    menu.y = anchor.getBottom();
    if (menu.y + menu.h > bottomLimit)
        menu.y = anchor.getY() - menu.h > menuMargin ? anchor.getY() - menu.h : menuMargin;
    // A menu that would overflow the right edge is aligned to end at that edge. The max below
    // keeps a menu wider than the framebuffer at the left margin.
    menu.x = anchor.getX() + menu.w > rightLimit ? rightLimit - menu.w : anchor.getX();
    menu.x = std::max (menu.x, menuMargin);
    menu.y = std::max (menu.y, menuMargin);

    menu.open = true;
}
} // namespace ui
