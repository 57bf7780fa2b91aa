/*
 * Draws and drives the preset browser overlay. Paint, press and Return rebuild the tab list and
 * the filtered preset indices from the preset manager rather than caching them, so a preset rescan
 * shows on the next frame. Pointer positions become whole pixels through pixelUnder. cellAt then
 * maps a pixel to a list entry by column, row and the scroll offset kept in Ui::browser. Only
 * paint knows the list's length, so it clamps that scroll at the end. Deleting goes through a menu
 * whose callback first checks that the chosen index still names the same preset.
 */
#include "ui/BrowserW.h"

#include "presets/PresetManager.h"
#include "processor/EditorLink.h"
#include "ui/Painters.h"
#include "ui/Palette.h"
#include "ui/Ui.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace ui
{
namespace
{
// Tabs 0 and 1 are the fixed "All" and "Favorites" that tabNames always puts first; category tabs
// start at index 2.
constexpr int allTab = 0;
constexpr int favoritesTab = 1;
// A press within this many pixels of a cell's left edge lands on the star and toggles the
// favourite instead of loading the preset.
constexpr int starColumnWidth = 9;
// The search cursor is shown for this many frames of ui.frameCounter, then hidden for as many.
constexpr int cursorBlinkFrames = 10;
// Width the search text is fitted into before the cursor is appended, inside the 88-pixel search
// box.
constexpr int searchTextWidth = 80;
constexpr int deleteMenuRows = 18;
constexpr uint32_t black = 0xFF000000;
constexpr uint32_t closeBoxColour = 0xFF3A1020;
constexpr uint32_t starOffColour = 0xFF2F2663;

constexpr const char* noFavoritesText = "No favorites yet. Click the star next to a preset.";
constexpr const char* noMatchText = "No presets match.";
constexpr const char* hintText =
    "Click a preset to load it, click the star to favorite it. Type to search. Right-click a user preset to delete it.";

// The pixel under a pointer position. Clamped first, so that a pointer far outside the window
// cannot overflow an int.
juce::Point<int> pixelUnder (float px, float py)
{
    constexpr float limit = 1.0e6f;
    return { (int) std::floor (std::clamp (px, -limit, limit)), (int) std::floor (std::clamp (py, -limit, limit)) };
}

// tabNames always yields at least two tabs, so the range is never empty; for example, category 7
// with 4 tabs gives 3 and -2 gives 0.
int clampedTab (int category, int tabCount) { return std::clamp (category, 0, tabCount - 1); }

// Every word must occur in the preset's name, category and description; an empty word (two
// spaces in a row) is always there.
bool containsEveryWord (const PresetEntry& entry, const juce::StringArray& words)
{
    // The search words come from splitting on spaces, so none holds a space and none can match
    // across two joined fields. Lowercasing matches the lowercased search words.
    const auto haystack = (entry.name + " " + entry.category + " " + entry.description).toLowerCase();
    return std::all_of (words.begin(), words.end(),
                        [&haystack] (const juce::String& word) { return word.isEmpty() || haystack.contains (word); });
}

// Black with every other pixel in the darkest ink: the editor stays faintly visible behind it.
void paintBackdrop (PixelCanvas& canvas)
{
    // One row of the pattern, one pixel longer than the frame: odd rows start a pixel into it.
    static const auto pattern = []
    {
        // Each entry of the row is one pixel: even indices are ink and odd ones black.
        std::array<uint32_t, PixelCanvas::width + 1> row {};
        for (size_t k = 0; k < row.size(); ++k)
            row[k] = k % 2 == 0 ? pal::Ink : black;
        return row;
    }();
    // Odd rows start one pixel into the pattern, so the ink pixels alternate from row to row into
    // a checkerboard.
    for (int j = 0; j < PixelCanvas::height; ++j)
        canvas.copyRow (0, j, pattern.data() + j % 2, PixelCanvas::width);
}
} // namespace

BrowserW::BrowserW()
{
    // With this fixed size, rows() is (392 - 56) / 9 = 37 and columnWidth() is (640 - 100) / 5 =
    // 108, so one page holds 185 entries.
    place (*this, { 30, 24, 640, 392 });
    helpTitle = "Preset browser";
}

std::vector<juce::String> BrowserW::tabNames (const std::vector<PresetEntry>& presets)
{
    std::vector<juce::String> tabs { "All", "Favorites" };
    // The search skips the two fixed tabs, so a category literally named "All" or "Favorites"
    // still gets its own tab.
    for (const auto& entry : presets)
        if (std::find (tabs.begin() + 2, tabs.end(), entry.category) == tabs.end())
            tabs.push_back (entry.category);
    return tabs;
}

std::vector<int> BrowserW::filteredPresets (const PresetManager& presets, int category, const juce::String& search)
{
    const auto& list = presets.getPresets();
    const auto tabs = tabNames (list);
    const int tab = clampedTab (category, (int) tabs.size());
    // Lowercased to match the lowercased haystack in containsEveryWord.
    const auto words = juce::StringArray::fromTokens (search.toLowerCase(), " ", {});

    std::vector<int> listed;
    for (int i = 0; i < (int) list.size(); ++i)
    {
        const auto& entry = list[(size_t) i];
        // Favourites are looked up by name, so presets that share a name share one star.
        const bool onTab = tab == allTab
                        || (tab == favoritesTab ? presets.isFavorite (entry.name) : entry.category == tabs[(size_t) tab]);
        if (onTab && (search.isEmpty() || containsEveryWord (entry, words)))
            listed.push_back (i);
    }
    return listed;
}

std::optional<BrowserW::CellHit> BrowserW::cellAt (const Ui& ui, juce::Point<int> p) const
{
    // The extra checks reject the list frame's one-pixel border on the left and top edges.
    if (! listBounds().contains (p) || p.x < cellLeft (0) || p.y < rowTop (0))
        return std::nullopt;

    // Integer division picks the column. For example, a point 110 pixels right of cellLeft (0) is
    // in column 1 (110 / 108), and it is inside the cell only while it is left of cellLeft (1) +
    // 106.
    const int column = (p.x - cellLeft (0)) / columnWidth();
    const int row = (p.y - rowTop (0)) / rowHeight;
    // Cells are two pixels narrower than their column: the gap between columns belongs to none.
    if (column >= columns || row >= rows() || p.x >= cellLeft (column) + columnWidth() - 2)
        return std::nullopt;

    const auto& state = ui.browser;
    const auto listed = filteredPresets (ui.link.getPresetManager(), state.category, state.search);
    // Entries fill each column top to bottom before the next column. With 37 rows, scroll 5,
    // column 1 and row 2, the position is 5 + 37 + 2 = 44.
    const size_t position = (size_t) std::max (state.scroll, 0) + (size_t) (column * rows() + row);
    // Cells past the end of a short list hold no entry.
    if (position >= listed.size())
        return std::nullopt;
    return CellHit { listed[position], cellLeft (column) };
}

int BrowserW::presetAt (const Ui& ui, float px, float py) const
{
    const auto cell = cellAt (ui, pixelUnder (px, py));
    return cell ? cell->preset : -1;
}

void BrowserW::press (Ui& ui, const PointerEvent& e)
{
    auto& state = ui.browser;
    const auto p = pixelUnder (e.x, e.y);
    // hitTest always accepts, so presses outside the frame arrive here and close the browser, as
    // does a press on the close box.
    if (! boundsOf (*this).contains (p) || closeBox().contains (p))
    {
        state.open = false;
        return;
    }

    auto& presets = ui.link.getPresetManager();
    const int tabCount = (int) tabNames (presets.getPresets()).size();
    // Tabs are tested before list cells. Choosing a tab also resets the scroll to the top.
    for (int tab = 0; tab < tabCount; ++tab)
    {
        if (tabBounds (tab).contains (p))
        {
            state.category = tab;
            state.scroll = 0;
            return;
        }
    }

    const auto cell = cellAt (ui, p);
    if (! cell)
        return;

    // cell->preset is an index into getPresets(), taken from the filtered list that cellAt has
    // just built.
    const auto& entry = presets.getPresets()[(size_t) cell->preset];
    // The star strip toggles the favourite for either button. Elsewhere in the cell a left press
    // loads the preset, and a right press offers deletion only for user presets, so a right press
    // on a factory preset does nothing.
    if (p.x < cell->cellX + starColumnWidth)
        presets.toggleFavorite (entry.name);
    else if (! e.rightButton)
        presets.loadPreset (cell->preset);
    else if (! entry.isFactory)
        offerDelete (ui, cell->preset, p);
}

void BrowserW::offerDelete (Ui& ui, int preset, juce::Point<int> p) const
{
    auto& presets = ui.link.getPresetManager();
    const auto name = presets.getPresets()[(size_t) preset].name;
    // Item 0 deletes and item 1 cancels; the callback receives the chosen item's index.
    std::vector<MenuItem> items { { "Delete \"" + name + "\"" }, { "Cancel" } };

    // The name is captured by value, so the callback can compare it with whatever the list holds
    // by the time the menu closes.
    ui.openMenu ({ p.x, p.y, 1, 1 }, std::move (items), -1,
                 [&presets, preset, name] (int item)
                 {
                     // A host state restore rescans the user presets; if that happened while the
                     // menu was open, the index may name another preset, which must stay.
                     const auto& list = presets.getPresets();
                     if (item == 0 && preset < (int) list.size() && list[(size_t) preset].name == name)
                         presets.deletePreset (preset);
                 },
                 deleteMenuRows);
}

void BrowserW::wheel (Ui& ui, const PointerEvent&, float direction)
{
    // Only the lower limit is known here; the end of the list is enforced when painting.
    auto& scroll = ui.browser.scroll;
    // A positive direction scrolls back by wheelStep entries and stops at 0; for example, scroll 3
    // goes to 0.
    scroll = std::max (0, scroll + (direction > 0.0f ? -wheelStep : wheelStep));
}

bool BrowserW::keyPressed (Ui& ui, int keyCode, juce::juce_wchar textCharacter)
{
    auto& state = ui.browser;

    if (keyCode == juce::KeyPress::escapeKey)
    {
        if (state.search.isEmpty())
            state.open = false;
        else
            state.search.clear();
        // Any Escape returns to the top of the list, whether it cleared the search or closed the
        // browser.
        state.scroll = 0;
    }
    else if (keyCode == juce::KeyPress::backspaceKey)
    {
        // On an empty search this leaves it empty. The scroll resets because the filtered list
        // changes.
        state.search = state.search.dropLastCharacters (1);
        state.scroll = 0;
    }
    else if (keyCode == juce::KeyPress::returnKey)
    {
        auto& presets = ui.link.getPresetManager();
        // Uses the same tab and search as the displayed list, so the first visible match loads.
        // With no match nothing happens, and the scroll is left alone.
        const auto listed = filteredPresets (presets, state.category, state.search);
        if (! listed.empty())
            presets.loadPreset (listed.front());
    }
    else if (textCharacter >= 32 && textCharacter <= 126 && state.search.length() < maxSearchLength)
    {
        state.search += juce::String::charToString (textCharacter);
        state.scroll = 0;
    }
    return true;
}

void BrowserW::paint (Ui& ui, PixelCanvas& canvas)
{
    auto& state = ui.browser;
    const auto& presets = ui.link.getPresetManager();
    const auto tabs = tabNames (presets.getPresets());
    const int selected = clampedTab (state.category, (int) tabs.size());
    const auto listed = filteredPresets (presets, state.category, state.search);
    // The upper limit that wheel leaves unchecked is enforced here: 200 listed entries with 185
    // cells allow at most 15. When the list fits on one page the limit is negative, so the scroll
    // becomes 0.
    state.scroll = std::max (0, std::min (state.scroll, (int) listed.size() - columns * rows()));

    // The backdrop goes down first to cover the editor; the info panel, drawn last, sits over the
    // body.
    paintBackdrop (canvas);
    paintBody (canvas);
    paintTabs (tabs, selected, canvas);
    paintSearch (ui, (int) tabs.size(), canvas);
    paintList (ui, listed, canvas);
    // The favourites hint appears only on the Favorites tab with no search; any other empty list
    // shows the no-match text.
    if (listed.empty())
        canvas.drawText (selected == favoritesTab && state.search.isEmpty() ? noFavoritesText : noMatchText, x + 104,
                         y + 24, pal::TextDim);
    paintInfo (ui, canvas);
}

void BrowserW::paintBody (PixelCanvas& canvas) const
{
    fillFramedRect (canvas, boundsOf (*this), pal::Outline, pal::Frame);
    canvas.fillRect (x + 1, y + 1, w - 2, 10, pal::Header);
    canvas.fillRect (x + 1, y + 1, w - 2, 1, pal::FrameLight);
    canvas.drawText ("Preset Browser", x + 5, y + 2, pal::AmberLight);

    const auto close = closeBox();
    canvas.fillRect (close.getX(), close.getY(), close.getWidth(), close.getHeight(), closeBoxColour);
    // The close box spans x + w - 14 to x + w - 2, so this centres the glyph on x + w - 8, the
    // middle of the box.
    canvas.drawText ("x", x + w - PixelCanvas::textWidth ("x") / 2 - 8, y + 4, pal::Red);
}

void BrowserW::paintTabs (const std::vector<juce::String>& tabs, int selected, PixelCanvas& canvas) const
{
    for (int i = 0; i < (int) tabs.size(); ++i)
    {
        const auto box = tabBounds (i);
        canvas.fillRect (box.getX(), box.getY(), box.getWidth(), box.getHeight(), i == selected ? pal::Select : pal::Panel);
        // The selected tab is highlighted, and the Favorites tab keeps an amber label even when
        // not selected.
        const uint32_t colour = i == selected ? pal::AmberLight : i == favoritesTab ? pal::Amber : pal::Text;
        // Text sits two pixels below the top of its tabBounds box, on the same 12-pixel step.
        canvas.drawText (tabs[(size_t) i], x + 8, y + 20 + 12 * i, colour);
    }
}

void BrowserW::paintSearch (const Ui& ui, int tabCount, PixelCanvas& canvas) const
{
    // The search box moves down by one tab step for each category, since it sits below the last
    // tab.
    const int top = searchTop (tabCount);
    fillFramedRect (canvas, { x + 4, top, 88, 13 }, pal::Teal, pal::Well);

    const auto& search = ui.browser.search;
    if (search.isEmpty())
    {
        canvas.drawText ("type to search", x + 8, top + 3, pal::TextDim);
        return;
    }
    const bool cursorShown = (ui.frameCounter / cursorBlinkFrames) % 2 == 0;
    canvas.drawText (PixelCanvas::fitText (search, searchTextWidth) + (cursorShown ? "_" : ""), x + 8, top + 3,
                     pal::TextBright);
}

void BrowserW::paintList (const Ui& ui, const std::vector<int>& listed, PixelCanvas& canvas) const
{
    fillFramedRect (canvas, listBounds(), pal::Groove, pal::Well);

    const auto& presets = ui.link.getPresetManager();
    const auto& list = presets.getPresets();
    const int current = presets.getCurrentIndex();
    // Two pixels narrower than the column, the same gap that cellAt treats as belonging to no
    // cell.
    const int cellWidth = columnWidth() - 2;

    for (int n = 0; n < columns * rows(); ++n)
    {
        // paint has already clamped the scroll, so the position here is never negative.
        const size_t position = (size_t) (ui.browser.scroll + n);
        if (position >= listed.size())
            break;

        const int preset = listed[position];
        const auto& entry = list[(size_t) preset];
        // n / rows() and n % rows() give the same column-major order that cellAt uses to map a
        // pixel back to an entry.
        const int cellX = cellLeft (n / rows());
        const int rowY = rowTop (n % rows());
        const bool hovered = preset == ui.browser.hoveredPreset;

        if (hovered)
            canvas.fillRect (cellX, rowY, cellWidth, rowHeight, pal::Select);
        // The loaded preset gets a small amber bar at the cell's left edge.
        if (preset == current)
            canvas.fillRect (cellX, rowY + 3, 2, 4, pal::Amber);
        canvas.drawText ("*", cellX + 3, rowY + 2, presets.isFavorite (entry.name) ? pal::AmberLight : starOffColour);

        // Hover wins over the loaded preset, which wins over kind; user presets show in green.
        const uint32_t nameColour = hovered            ? pal::TextBright
                                  : preset == current ? pal::AmberLight
                                  : entry.isFactory   ? pal::Text
                                                      : pal::Green;
        // The name starts after the star and is fitted to the column minus the star strip and a
        // margin.
        canvas.drawText (PixelCanvas::fitText (entry.name, columnWidth() - 22), cellX + 12, rowY + 1, nameColour);
    }
}

void BrowserW::paintInfo (const Ui& ui, PixelCanvas& canvas) const
{
    fillFramedRect (canvas, infoBounds(), pal::Groove, pal::Well);

    const auto& list = ui.link.getPresetManager().getPresets();
    const int hovered = ui.browser.hoveredPreset;
    // Covers both a hoveredPreset of -1 and a stale index past the end of a list that has shrunk.
    if (! juce::isPositiveAndBelow (hovered, (int) list.size()))
    {
        canvas.drawText (hintText, x + 8, y + h - 21, pal::TextDim);
        return;
    }

    const auto& entry = list[(size_t) hovered];
    canvas.drawText (entry.name + "   [" + entry.category + "]", x + 8, y + h - 27, pal::AmberLight);
    canvas.drawText (PixelCanvas::fitText (entry.description, w - 16), x + 8, y + h - 16, pal::TextBright);
}
} // namespace ui
