#pragma once

#include "ui/Widget.h"

#include <juce_graphics/juce_graphics.h>

#include <optional>
#include <vector>

class PresetManager;
struct PresetEntry;

namespace ui
{
// The preset browser: an overlay above the whole editor in which the user picks a preset by
// category tab, by favourites or by typed search words, stars favourites and deletes user presets.
// The editor owns it outside the widget list; while Ui::browser.open it paints it last and sends
// it every press, wheel step and key. Its state (tab, search, scroll, hovered preset) lives in
// Ui::browser, so it survives closing and reopening. It reads and changes only the preset manager.
class BrowserW : public Widget
{
public:
    static constexpr int maxSearchLength = 24;
    static constexpr int columns = 5;
    static constexpr int rowHeight = 9;
    static constexpr int wheelStep = 5;

    BrowserW();

    void paint (Ui& ui, PixelCanvas& canvas) override;
    // The overlay takes the pointer wherever it is: a press outside the frame closes it.
    bool hitTest (float, float) const override { return true; }
    void press (Ui& ui, const PointerEvent& e) override;
    void wheel (Ui& ui, const PointerEvent& e, float direction) override;

    // The preset-list index of the entry under a framebuffer point, -1 when no entry is there.
    int presetAt (const Ui& ui, float px, float py) const;

    // A key while the browser is open: Escape clears the search text or, when it is empty, closes
    // the browser; Backspace removes the last character; Return loads the first listed preset; a
    // printable character extends the search. The browser consumes every key, so this is always true.
    bool keyPressed (Ui& ui, int keyCode, juce::juce_wchar textCharacter);

    // "All", "Favorites", then every category in order of first appearance in the list.
    static std::vector<juce::String> tabNames (const std::vector<PresetEntry>& presets);

    // The preset-list indices, in list order, shown on a tab (an index beyond the last tab means the
    // last, a negative one the first) for a search text: every space-separated word of it must
    // occur, in any letter case, in the preset's name, category or description.
    static std::vector<int> filteredPresets (const PresetManager& presets, int category, const juce::String& search);

    int rows() const { return (h - 56) / rowHeight; }
    int columnWidth() const { return (w - 100) / columns; }

private:
    // A list cell showing an entry: the entry's preset-list index and the cell's left edge.
    struct CellHit
    {
        int preset;
        int cellX;
    };
    std::optional<CellHit> cellAt (const Ui& ui, juce::Point<int> p) const;

    juce::Rectangle<int> tabBounds (int tab) const { return { x + 4, y + 18 + 12 * tab, 88, 11 }; }
    int searchTop (int tabCount) const { return y + 26 + 12 * tabCount; }
    juce::Rectangle<int> listBounds() const { return { x + 96, y + 16, w - 100, h - 52 }; }
    juce::Rectangle<int> closeBox() const { return { x + w - 14, y + 2, 12, 11 }; }
    juce::Rectangle<int> infoBounds() const { return { x + 4, y + h - 30, w - 8, 26 }; }
    int cellLeft (int column) const { return x + 97 + column * columnWidth(); }
    int rowTop (int row) const { return y + 17 + row * rowHeight; }

    void paintBody (PixelCanvas& canvas) const;
    void paintTabs (const std::vector<juce::String>& tabs, int selected, PixelCanvas& canvas) const;
    void paintSearch (const Ui& ui, int tabCount, PixelCanvas& canvas) const;
    void paintList (const Ui& ui, const std::vector<int>& listed, PixelCanvas& canvas) const;
    void paintInfo (const Ui& ui, PixelCanvas& canvas) const;
    void offerDelete (Ui& ui, int preset, juce::Point<int> p) const;
};
} // namespace ui
