/*
 * Drives the preset browser overlay through the routing calls the editor uses: pointer presses,
 * moves, wheel steps and key presses. It runs against a real processor whose preset manager works
 * in a fresh folder, then checks ui.browser, the preset manager and the painted framebuffer. The
 * geometry helpers turn a cell index into pixel coordinates, so a test can click, hover or read
 * any listed entry. presetsWhere and containsEveryWord rebuild expected lists independently of
 * BrowserW::filteredPresets. showsText draws the expected text on a second canvas and compares the
 * two pixel by pixel.
 */
#include "FreshTemporaryFolder.h"
#include "UiTestSupport.h"

#include "presets/PresetLocations.h"
#include "presets/PresetManager.h"
#include "processor/PluginProcessor.h"
#include "ui/BrowserW.h"
#include "ui/FramePainter.h"
#include "ui/Painters.h"
#include "ui/Palette.h"
#include "ui/Routing.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace
{
using uitest::pixelAt;

// The browser's place in the framebuffer and the list grid inside it: 37 rows of 9 pixels and
// 5 columns of 108, entries running down the first column, then down the next.
constexpr int X = 30, Y = 24, W = 640, H = 392;
// (392 - 56) / 9 is 37 with 3 pixels left over. The browser's own rows() is checked to agree.
constexpr int rows = (H - 56) / 9;
// (640 - 100) / 5 is 108 pixels per column.
constexpr int columnWidth = (W - 100) / 5;
// 185 cells are visible at one scroll position.
constexpr int cellsShown = 5 * rows;
// Y + H - 27 is 389, the line of the hovered preset's name in the info box.
constexpr int infoNameY = Y + H - 27;

// The column is cell / rows and the row is cell % rows. Cell 40 is column 1, row 3, at x 30 + 97 +
// 108 = 235 and y 24 + 17 + 27 = 68.
int cellX (int cell) { return X + 97 + (cell / rows) * columnWidth; }
int rowY (int cell) { return Y + 17 + (cell % rows) * 9; }
// The name is drawn from 12 pixels into the cell and the star a few pixels in. These points land
// inside each on pixel centres, and midRow is the centre of the 9-pixel row.
float onName (int cell) { return (float) cellX (cell) + 20.5f; }
float onStar (int cell) { return (float) cellX (cell) + 4.5f; }
float midRow (int cell) { return (float) rowY (cell) + 4.5f; }
// Tab t's box starts at Y + 18 + 12t, one tab every 12 pixels, and the search box sits below the
// last tab.
float tabX() { return (float) X + 10.5f; }
float tabY (int tab) { return (float) (Y + 18 + 12 * tab) + 5.5f; }
int searchTop (int tabCount) { return Y + 26 + 12 * tabCount; }

constexpr uint32_t black = 0xFF000000;
// The unlit star pixel and the close box's fill, matched as exact canvas words.
constexpr uint32_t starOff = 0xFF2F2663;
constexpr uint32_t closeBoxColour = 0xFF3A1020;

// Points every preset manager made while it lives at a fresh folder of its own, so favourites and
// user presets made by one test never reach another, nor the user's own folder.
class OwnDataFolder
{
public:
    // The current data folder is read before redirecting, so the destructor can put it back.
    OwnDataFolder()
        : previous (PresetLocations::standard().presetFolder.getParentDirectory()),
          folder (freshTemporaryFolder ("zindo-browser"))
    {
        // The fresh folder is created, and every manager made afterwards reads and writes inside
        // it.
        folder.createDirectory();
        redirectStandardDataFolder (folder);
    }

    // Restores the previous folder first, then deletes the fresh one together with any presets and
    // favourites the test saved.
    ~OwnDataFolder()
    {
        redirectStandardDataFolder (previous);
        folder.deleteRecursively();
    }

    const juce::File& get() const { return folder; }

private:
    juce::File previous;
    juce::File folder;
};

bool containsEveryWord (const PresetEntry& entry, const std::vector<juce::String>& words)
{
    // Name, category and description are joined with spaces, and each word must occur somewhere in
    // them, ignoring case. all_of makes an empty word list match every preset.
    const auto text = entry.name + " " + entry.category + " " + entry.description;
    return std::all_of (words.begin(), words.end(), [&text] (const juce::String& word) { return text.containsIgnoreCase (word); });
}

// A real processor with its own preset folder, the editor state, the browser wired into the
// routing as the editor wires it, and a framebuffer.
class BrowserTest : public ::testing::Test
{
protected:
    BrowserTest()
    {
        // The routing reaches the browser through these overlay hooks, as in the editor, and the
        // browser starts open as it would after the editor opens it.
        overlays.browser = &browser;
        overlays.presetAt = [this] (ui::Ui& state, float px, float py) { return browser.presetAt (state, px, py); };
        ui.browser.open = true;
    }

    PresetManager& presets() { return processor.getPresetManager(); }
    const std::vector<PresetEntry>& list() { return presets().getPresets(); }

    int indexOf (const juce::String& name)
    {
        // Returns the first entry with that exact name, or -1.
        for (size_t i = 0; i < list().size(); ++i)
            if (list()[i].name == name)
                return (int) i;
        return -1;
    }

    std::vector<int> presetsWhere (const std::function<bool (const PresetEntry&)>& test)
    {
        // Indices come in the manager's list order, the order filteredPresets is expected to keep.
        std::vector<int> indices;
        for (size_t i = 0; i < list().size(); ++i)
            if (test (list()[i]))
                indices.push_back ((int) i);
        return indices;
    }

    std::vector<juce::String> tabs() { return ui::BrowserW::tabNames (list()); }

    int tabOf (const juce::String& name)
    {
        // Yields tabs().size() when no tab has that name, which callers guard with ASSERT_LT where
        // it matters.
        const auto names = tabs();
        return (int) (std::find (names.begin(), names.end(), name) - names.begin());
    }

    // What the browser lists now, for its tab and search text.
    std::vector<int> listed()
    {
        return ui::BrowserW::filteredPresets (presets(), ui.browser.category, ui.browser.search);
    }

    void saveUserPreset (const juce::String& name) { ASSERT_TRUE (presets().savePreset (name).wasOk()) << name; }

    void click (float px, float py, bool rightButton = false)
    {
        // A press and a release at the same point. The release is routed without the overlays, so
        // the browser's hit test happens on the press.
        auto event = uitest::pointerAt (px, py);
        event.rightButton = rightButton;
        ui::pointerDown (ui, overlays, event);
        ui::pointerUp (ui, event);
    }

    void rightClick (float px, float py) { click (px, py, true); }
    void clickTab (int tab) { click (tabX(), tabY (tab)); }
    void moveTo (float px, float py) { ui::pointerMove (ui, overlays, uitest::pointerAt (px, py)); }

    // One wheel step over the list: +1 away from the user, -1 towards.
    void turnWheel (float deltaY) { ui::pointerWheel (ui, overlays, uitest::pointerAt (300.5f, 150.5f), deltaY); }

    // Returns whether the browser consumed the key.
    bool key (int keyCode, juce::juce_wchar character = 0) { return browser.keyPressed (ui, keyCode, character); }

    void type (const juce::String& text)
    {
        // Each character is sent as both key code and character, as typing would reach the
        // browser, and must be consumed.
        for (auto p = text.getCharPointer(); ! p.isEmpty();)
        {
            const auto c = p.getAndAdvance();
            ASSERT_TRUE (key ((int) c, c));
        }
    }

    // Clicks the open menu's item through the routing, wherever the menu placed it.
    void clickMenuItem (int index)
    {
        ASSERT_TRUE (ui.menu.open);
        const auto point = uitest::menuItemPoint (ui, index);
        ASSERT_TRUE (point.has_value()) << "menu item " << index << " is not on screen";
        click (point->x, point->y);
    }

    // The editor's frame with the browser open: widgets, logo, menu, then the browser above all.
    void paint()
    {
        // Clearing to grey first means pixels the frame leaves unpainted do not keep an earlier
        // paint's colours.
        canvas.fillRect (0, 0, PixelCanvas::width, PixelCanvas::height, 0xFF808080);
        ui::paintFrame (ui, canvas, {}, &browser);
    }

    uint32_t pixel (int px, int py) const { return pixelAt (canvas, px, py); }

    // Whether the frame shows exactly this text in this colour over this background, in the box
    // from (px, py) that is `width` pixels wide (at least the text's own width) and one line high.
    // The text's cell, `rows` high (9: with the descender rows), shows the text on the background.
    ::testing::AssertionResult showsText (const juce::String& text, int px, int py, uint32_t colour, uint32_t background,
                                          int width = 0, int rows = 9) const
    {
        // The expected image is built on a separate canvas: the box is filled with the background
        // and the text drawn on top with the same routine. Only the box's pixels are compared, and
        // the first mismatch is reported in hex.
        PixelCanvas expected;
        // A width beyond the text makes the rest of the box count too, so stray pixels such as a
        // cursor or a longer message are caught.
        const int boxWidth = std::max (width, PixelCanvas::textWidth (text));
        expected.fillRect (px, py, boxWidth, rows, background);
        expected.drawText (text, px, py, colour);

        for (int row = py; row < py + rows; ++row)
            for (int column = px; column < px + boxWidth; ++column)
                if (pixelAt (canvas, column, row) != pixelAt (expected, column, row))
                    return ::testing::AssertionFailure()
                        << "\"" << text << "\" differs at (" << column << ", " << row << "): 0x"
                        << juce::String::toHexString ((int) pixelAt (canvas, column, row)) << " instead of 0x"
                        << juce::String::toHexString ((int) pixelAt (expected, column, row));
        return ::testing::AssertionSuccess();
    }

    juce::ScopedJuceInitialiser_GUI juceRuntime;
    // Declared before the processor, so its preset manager is built after the redirect. It is
    // destroyed after the processor, when the folder is restored and deleted.
    OwnDataFolder data;
    ZindoAudioProcessor processor;
    ui::Ui ui { processor, processor };
    ui::BrowserW browser;
    ui::RoutingOverlays overlays;
    PixelCanvas canvas;
};

//==============================================================================
TEST_F (BrowserTest, IsTheOverlayRectangleWithItsHelpTitle)
{
    EXPECT_EQ (ui::boundsOf (browser), juce::Rectangle<int> (X, Y, W, H));
    EXPECT_EQ (browser.helpTitle, "Preset browser");
    // These agree with the rows and columnWidth constants above.
    EXPECT_EQ (browser.rows(), 37);
    EXPECT_EQ (browser.columnWidth(), 108);
    // It takes the pointer everywhere, also outside its frame.
    EXPECT_TRUE (browser.hitTest (2.0f, 2.0f));
}

TEST_F (BrowserTest, TabsAreAllFavoritesThenEachCategoryInListOrder)
{
    struct Case
    {
        const char* name;
        int userPresets;
    };
    for (const auto& c : { Case { "factory only", 0 }, Case { "with user presets", 2 } })
    {
        SCOPED_TRACE (c.name);
        for (int i = 0; i < c.userPresets; ++i)
            saveUserPreset ("Tab Check " + juce::String (i + 1));

        // The expected tabs are All and Favorites, then each category at its first appearance in
        // the list.
        std::vector<juce::String> expected { "All", "Favorites" };
        for (const auto& entry : list())
            if (std::find (expected.begin(), expected.end(), entry.category) == expected.end())
                expected.push_back (entry.category);

        const auto names = tabs();
        EXPECT_EQ (names, expected);
        // Twelve factory categories, and "User" last once there are user presets.
        EXPECT_EQ ((int) names.size(), c.userPresets > 0 ? 15 : 14);
        // The first category tab is the first preset's category.
        EXPECT_EQ (names[2], list().front().category);
        // The second case saves two presets in the same fixture, so User appears only then.
        EXPECT_EQ (names.back() == "User", c.userPresets > 0);
    }
}

TEST_F (BrowserTest, ATabListsItsPresetsAndOutOfRangeTabsCountAsTheNearestEnd)
{
    const auto names = tabs();
    const auto all = presetsWhere ([] (const PresetEntry&) { return true; });
    // 195 factory presets are listed while nothing is saved.
    ASSERT_EQ ((int) all.size(), 195);
    const auto lastCategory = presetsWhere ([&names] (const PresetEntry& e) { return e.category == names.back(); });

    struct Case
    {
        int category;
        std::vector<int> expected;
    };
    // Tab 1 is empty because the fresh folder has no favourites. Indices past the end give the
    // last tab's presets, and negative ones give All's.
    const Case cases[] = {
        { 0, all },
        { 1, {} },
        { 2, presetsWhere ([&names] (const PresetEntry& e) { return e.category == names[2]; }) },
        { (int) names.size() - 1, lastCategory },
        { (int) names.size(), lastCategory },
        { 99, lastCategory },
        { -3, all },
    };
    for (const auto& c : cases)
        EXPECT_EQ (ui::BrowserW::filteredPresets (presets(), c.category, {}), c.expected) << "category " << c.category;
}

TEST_F (BrowserTest, ClickingATabSelectsItAndReturnsToTheTop)
{
    // One wheel step down scrolls five entries.
    turnWheel (-1.0f);
    ASSERT_EQ (ui.browser.scroll, 5);

    const int padTab = tabOf ("Pad");
    ASSERT_LT (padTab, (int) tabs().size());
    clickTab (padTab);

    EXPECT_EQ (ui.browser.category, padTab);
    // Picking a tab puts the list back at its top.
    EXPECT_EQ (ui.browser.scroll, 0);
    EXPECT_TRUE (ui.browser.open);
    EXPECT_EQ (listed(), presetsWhere ([] (const PresetEntry& e) { return e.category == "Pad"; }));

    clickTab (1);
    EXPECT_EQ (ui.browser.category, 1);
}

TEST_F (BrowserTest, SearchListsPresetsWithEveryWordInNameCategoryOrDescriptionInAnyCase)
{
    struct Case
    {
        const char* tab; // nullptr: the All tab
        const char* typed;
        std::vector<juce::String> words;
        const char* mustList; // a preset the words describe, or nullptr
    };
    const Case cases[] = {
        { nullptr, "PAD warm", { "pad", "warm" }, "Warm Pad" },
        { nullptr, "warm pad", { "pad", "warm" }, "Warm Pad" },
        { nullptr, "pad  warm", { "pad", "warm" }, "Warm Pad" }, // two spaces: the empty word is always there
        { nullptr, "Hold CHORDS", { "hold", "chords" }, "Warm Pad" }, // in the description only
        { nullptr, "bass WARM", { "bass", "warm" }, "Warm Saw Bass" },
        { "Pad", "warm", { "warm" }, "Warm Pad" },
        { nullptr, "zqxj", { "zqxj" }, nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        // Search and tab are reset directly, since each case types into an empty search.
        ui.browser.search.clear();
        ui.browser.category = 0;
        if (c.tab != nullptr)
            clickTab (tabOf (c.tab));
        type (c.typed);
        ASSERT_EQ (ui.browser.search, c.typed);

        const juce::String tab = c.tab != nullptr ? c.tab : "";
        // The reference list keeps presets in the named tab's category, if any, whose text
        // contains every word of the case.
        const auto expected = presetsWhere ([&] (const PresetEntry& e)
                                            { return (tab.isEmpty() || e.category == tab) && containsEveryWord (e, c.words); });
        EXPECT_EQ (listed(), expected);
        if (c.mustList != nullptr)
        {
            ASSERT_GE (indexOf (c.mustList), 0);
            EXPECT_NE (std::find (expected.begin(), expected.end(), indexOf (c.mustList)), expected.end());
        }
        else
        {
            EXPECT_TRUE (expected.empty());
        }
        // The routing's hover sees the same list.
        moveTo (onName (0), midRow (0));
        // Cell 0 holds the first listed preset, or nothing when the list is empty.
        EXPECT_EQ (ui.browser.hoveredPreset, expected.empty() ? -1 : expected.front());
    }
}

TEST_F (BrowserTest, TypingKeepsAtMost24CharactersAndAnIgnoredCharacterLeavesTheScroll)
{
    // 24 characters fill the search.
    type ("abcdefghijklmnopqrstuvwx");
    ASSERT_EQ (ui.browser.search.length(), 24);

    turnWheel (-1.0f);
    ASSERT_EQ (ui.browser.scroll, 5);
    // A 25th character is consumed but dropped, and the scroll stays at 5 because the list did not
    // change.
    EXPECT_TRUE (key ('y', 'y'));
    EXPECT_EQ (ui.browser.search, "abcdefghijklmnopqrstuvwx");
    EXPECT_EQ (ui.browser.scroll, 5);

    // Backspace edits the search and sends the list back to the top.
    EXPECT_TRUE (key (juce::KeyPress::backspaceKey));
    EXPECT_EQ (ui.browser.search, "abcdefghijklmnopqrstuvw");
    EXPECT_EQ (ui.browser.scroll, 0);

    turnWheel (-1.0f);
    // Typing below the limit again, after a deleted character, is taken and also resets the
    // scroll.
    type ("Z");
    EXPECT_EQ (ui.browser.search, "abcdefghijklmnopqrstuvwZ");
    EXPECT_EQ (ui.browser.scroll, 0);
}

TEST_F (BrowserTest, KeysWithoutAMeaningAreConsumedAndChangeNothing)
{
    type ("ab");
    turnWheel (-1.0f);

    struct Case
    {
        const char* name;
        int keyCode;
        juce::juce_wchar character;
    };
    // Navigation, function and delete keys, tab, and a letter outside ASCII each return true
    // without touching the search, the scroll or the open state.
    const Case cases[] = {
        { "cursor up", juce::KeyPress::upKey, 0 },
        { "F1", juce::KeyPress::F1Key, 0 },
        { "delete", juce::KeyPress::deleteKey, 127 },
        { "tab", juce::KeyPress::tabKey, '\t' },
        { "a non-ASCII letter", 0xe9, 0xe9 },
    };
    for (const auto& c : cases)
    {
        EXPECT_TRUE (key (c.keyCode, c.character)) << c.name;
        EXPECT_EQ (ui.browser.search, "ab") << c.name;
        EXPECT_EQ (ui.browser.scroll, 5) << c.name;
        EXPECT_TRUE (ui.browser.open) << c.name;
    }
}

TEST_F (BrowserTest, BackspaceOnAnEmptySearchLeavesItEmptyAndTheBrowserOpen)
{
    // Backspace with nothing to delete is consumed and does not close the browser.
    EXPECT_TRUE (key (juce::KeyPress::backspaceKey));
    EXPECT_EQ (ui.browser.search, "");
    EXPECT_TRUE (ui.browser.open);

    type ("ab");
    // Three backspaces on two characters end at an empty search.
    key (juce::KeyPress::backspaceKey);
    key (juce::KeyPress::backspaceKey);
    key (juce::KeyPress::backspaceKey);
    EXPECT_EQ (ui.browser.search, "");
    EXPECT_TRUE (ui.browser.open);
}

TEST_F (BrowserTest, EscapeFirstClearsTheSearchThenCloses)
{
    const int padTab = tabOf ("Pad");
    clickTab (padTab);
    type ("warm");

    // The first Escape only clears the search; the second closes, and the chosen tab survives.
    EXPECT_TRUE (key (juce::KeyPress::escapeKey));
    EXPECT_EQ (ui.browser.search, "");
    EXPECT_TRUE (ui.browser.open);

    EXPECT_TRUE (key (juce::KeyPress::escapeKey));
    EXPECT_FALSE (ui.browser.open);
    EXPECT_EQ (ui.browser.category, padTab);
}

TEST_F (BrowserTest, ReturnLoadsTheFirstListedPresetOrNothing)
{
    // With nothing listed, Return is consumed and loads nothing, so the fresh processor still
    // reports Init.
    type ("zqxj");
    EXPECT_TRUE (key (juce::KeyPress::returnKey));
    EXPECT_EQ (presets().getCurrentName(), "Init");
    EXPECT_EQ (ui.browser.search, "zqxj");

    // Four backspaces erase the four letters typed.
    for (int i = 0; i < 4; ++i)
        key (juce::KeyPress::backspaceKey);
    type ("PAD warm");
    const auto expected = presetsWhere ([] (const PresetEntry& e) { return containsEveryWord (e, { "pad", "warm" }); });
    ASSERT_FALSE (expected.empty());

    EXPECT_TRUE (key (juce::KeyPress::returnKey));
    // The first listed match is loaded, and the browser stays open with its search and tab kept.
    EXPECT_EQ (presets().getCurrentIndex(), expected.front());
    EXPECT_TRUE (ui.browser.open);
    EXPECT_EQ (ui.browser.search, "PAD warm");
    EXPECT_EQ (ui.browser.category, 0);
}

TEST_F (BrowserTest, PressingANameLoadsThePresetAndKeepsTheBrowserOpen)
{
    struct Case
    {
        const char* tab;
        int wheelStepsDown;
        int cell;
    };
    // Cell 184 is the last of the 185 cells. Two wheel steps put the list at scroll 10 for 195
    // presets.
    const Case cases[] = {
        { "All", 0, 0 },
        { "All", 0, 40 }, // second column, fourth row
        { "All", 2, 184 }, // the last cell shown
        { "Pad", 0, 3 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.tab) + ", cell " + std::to_string (c.cell));
        clickTab (tabOf (c.tab));
        for (int i = 0; i < c.wheelStepsDown; ++i)
            turnWheel (-1.0f);
        // Painting first lets the browser settle the scroll, so position is taken from the scroll
        // the click will use.
        paint();
        const auto shown = listed();
        // The entry under a cell sits at scroll plus cell in the listed order.
        const size_t position = (size_t) (ui.browser.scroll + c.cell);
        ASSERT_LT (position, shown.size());

        click (onName (c.cell), midRow (c.cell));

        EXPECT_EQ (presets().getCurrentIndex(), shown[position]);
        // A just loaded preset is not marked as modified.
        EXPECT_FALSE (presets().isModified());
        EXPECT_TRUE (ui.browser.open);
        EXPECT_FALSE (ui.menu.open);
    }
}

TEST_F (BrowserTest, HoverFollowsTheCellsOnly)
{
    const auto all = listed();
    const int padTab = tabOf ("Pad");
    const int padCount = (int) presetsWhere ([] (const PresetEntry& e) { return e.category == "Pad"; }).size();
    // The Pad list must leave a visible cell after its last entry.
    ASSERT_LT (padCount, cellsShown);

    struct Case
    {
        const char* name;
        int tab;
        float px, py;
        int expected;
    };
    // Cells cover 106 of their 108 columns, so x + 105 hovers and x + 106 falls in the gap. The
    // first row starts at Y + 17, and row 36's last line is rowY + 8.
    const Case cases[] = {
        { "on a name", 0, onName (5), midRow (5), all[5] },
        { "on a star", 0, onStar (5), midRow (5), all[5] },
        { "last column of a cell", 0, (float) cellX (40) + 105.5f, midRow (40), all[40] },
        { "the gap after a cell", 0, (float) cellX (40) + 106.5f, midRow (40), -1 },
        { "left of the first column", 0, (float) X + 96.5f, midRow (0), -1 },
        { "top row of the list box", 0, onName (0), (float) Y + 16.5f, -1 },
        { "top row of the first cell", 0, onName (0), (float) Y + 17.5f, all[0] },
        { "bottom row of the last row", 0, onName (36), (float) rowY (36) + 8.5f, all[36] },
        { "below the last row", 0, onName (36), (float) rowY (36) + 9.5f, -1 },
        { "on a tab", 0, tabX(), tabY (0), -1 },
        { "outside the browser", 0, 5.5f, 5.5f, -1 },
        { "a cell after the last entry", padTab, onName (padCount), midRow (padCount), -1 },
    };
    for (const auto& c : cases)
    {
        // Set directly: the hover follows the tab without any click.
        ui.browser.category = c.tab;
        moveTo (c.px, c.py);
        EXPECT_EQ (ui.browser.hoveredPreset, c.expected) << c.name;
    }
}

TEST_F (BrowserTest, WheelScrollsByFiveAndPaintingStopsItAtTheLastFullPage)
{
    for (int userPresets : { 0, 3 })
    {
        SCOPED_TRACE (std::to_string (userPresets) + " user presets");
        for (int i = 0; i < userPresets; ++i)
            saveUserPreset ("Scroll Check " + juce::String (i + 1));
        ui.browser.category = 0;
        ui.browser.scroll = 0;

        const int count = (int) listed().size();
        ASSERT_EQ (count, 195 + userPresets);
        // The last full page is at 195 - 185 = 10 with no user presets and at 198 - 185 = 13 with
        // three, so the end need not be a multiple of five.
        const int lastScroll = count - cellsShown;

        turnWheel (1.0f);
        EXPECT_EQ (ui.browser.scroll, 0) << "never above the top";
        turnWheel (-1.0f);
        EXPECT_EQ (ui.browser.scroll, 5);

        for (int i = 0; i < 10; ++i)
        {
            // Ten steps down ask for far more than the end allows. Painting after each pulls the
            // scroll back to the last full page.
            turnWheel (-1.0f);
            paint();
        }
        EXPECT_EQ (ui.browser.scroll, lastScroll);

        turnWheel (-1.0f);
        paint();
        EXPECT_EQ (ui.browser.scroll, lastScroll);
        // The last cell shows the last preset listed.
        moveTo (onName (cellsShown - 1), midRow (cellsShown - 1));
        EXPECT_EQ (ui.browser.hoveredPreset, listed().back());

        // One step up from the end moves exactly five, counted from the settled value.
        turnWheel (1.0f);
        EXPECT_EQ (ui.browser.scroll, lastScroll - 5);
    }
}

TEST_F (BrowserTest, AListThatFitsDoesNotScroll)
{
    // Pad fits on one page, so the painted scroll is pulled back to 0 after a step down.
    clickTab (tabOf ("Pad"));
    turnWheel (-1.0f);
    paint();
    EXPECT_EQ (ui.browser.scroll, 0);
}

TEST_F (BrowserTest, TheStarTogglesTheFavouriteWhateverTheButton)
{
    const auto all = listed();
    for (bool rightButton : { false, true })
    {
        SCOPED_TRACE (rightButton ? "right button" : "left button");
        // Cell 3 shows the fourth listed preset, and its name is read back to query the
        // favourites.
        const auto& name = list()[(size_t) all[3]].name;

        click (onStar (3), midRow (3), rightButton);
        EXPECT_TRUE (presets().isFavorite (name));
        EXPECT_EQ (presets().getCurrentName(), "Init") << "the star loads nothing";
        EXPECT_FALSE (ui.menu.open);

        // A second click on the star removes the favourite again, so the right-button pass starts
        // from an unstarred preset.
        click (onStar (3), midRow (3), rightButton);
        EXPECT_FALSE (presets().isFavorite (name));
    }
}

TEST_F (BrowserTest, UnstarringOnTheFavoritesTabRemovesTheRowAtOnce)
{
    const auto all = listed();
    for (int position : { 0, 10, 20 })
        presets().toggleFavorite (list()[(size_t) all[(size_t) position]].name);

    clickTab (1);
    ASSERT_EQ (listed(), (std::vector<int> { all[0], all[10], all[20] }));

    // Clicks the star of the first row on the Favorites tab. The list shrinks at once, and the
    // later rows move up.
    click (onStar (0), midRow (0));

    EXPECT_FALSE (presets().isFavorite (list()[(size_t) all[0]].name));
    EXPECT_EQ (listed(), (std::vector<int> { all[10], all[20] }));
    moveTo (onName (0), midRow (0));
    EXPECT_EQ (ui.browser.hoveredPreset, all[10]);
    moveTo (onName (2), midRow (2));
    // Cell 2 now lies past the two remaining favourites.
    EXPECT_EQ (ui.browser.hoveredPreset, -1);
}

TEST_F (BrowserTest, RightClickOnAFactoryPresetDoesNothing)
{
    const auto favouritesBefore = presets().getFavorites();
    // Cell 7 on the All tab is a factory preset, as nothing is saved here.
    rightClick (onName (7), midRow (7));

    EXPECT_EQ (presets().getCurrentName(), "Init");
    EXPECT_FALSE (ui.menu.open);
    EXPECT_EQ (presets().getFavorites(), favouritesBefore);
    EXPECT_TRUE (ui.browser.open);
}

TEST_F (BrowserTest, RightClickOnAUserPresetOffersDeleteAndCancel)
{
    saveUserPreset ("Browser One");
    saveUserPreset ("Browser Two");
    // Loads preset 0, so the current preset is not one of the two just saved.
    presets().loadPreset (0);
    // User presets are stored in the data folder's Presets subfolder, under their name with this
    // extension.
    const auto file = data.get().getChildFile ("Presets").getChildFile ("Browser One.zindopreset");
    ASSERT_TRUE (file.existsAsFile());

    // With user presets present, the last tab is User.
    clickTab ((int) tabs().size() - 1);
    ASSERT_EQ (listed(), (std::vector<int> { indexOf ("Browser One"), indexOf ("Browser Two") }));

    const float px = onName (0), py = midRow (0);
    rightClick (px, py);
    ASSERT_TRUE (ui.menu.open);
    ASSERT_EQ (ui.menu.items.size(), 2u);
    EXPECT_EQ (ui.menu.items[0].text, "Delete \"Browser One\"");
    EXPECT_EQ (ui.menu.items[1].text, "Cancel");
    // No menu item is preselected.
    EXPECT_EQ (ui.menu.selectedIndex, -1);
    // Anchored at the pointer: the menu opens just below it.
    EXPECT_EQ (ui.menu.x, (int) px);
    EXPECT_EQ (ui.menu.y, (int) py + 1);
    EXPECT_EQ (presets().getCurrentIndex(), 0) << "a right click loads nothing";

    // Cancel closes the menu and keeps both the entry and its file.
    clickMenuItem (1);
    EXPECT_FALSE (ui.menu.open);
    EXPECT_GE (indexOf ("Browser One"), 0);
    EXPECT_TRUE (file.existsAsFile());

    rightClick (px, py);
    // Delete removes the list entry and the file, leaves the browser open and keeps preset 0
    // loaded.
    clickMenuItem (0);
    EXPECT_FALSE (ui.menu.open);
    EXPECT_EQ (indexOf ("Browser One"), -1);
    EXPECT_FALSE (file.existsAsFile());
    EXPECT_EQ (listed(), (std::vector<int> { indexOf ("Browser Two") }));
    EXPECT_TRUE (ui.browser.open);
    EXPECT_EQ (presets().getCurrentIndex(), 0);
}

TEST_F (BrowserTest, PressesOutsideOrOnTheCloseBoxCloseAndOtherPressesElsewhereDoNothing)
{
    const int padTab = tabOf ("Pad");
    const int padCount = (int) presetsWhere ([] (const PresetEntry& e) { return e.category == "Pad"; }).size();

    struct Case
    {
        const char* name;
        float px, py;
        bool staysOpen;
    };
    // The close box takes at least x from X + W - 14 to X + W - 3 and y from Y + 2 to Y + 12. The
    // frame's last column, the title bar, the gap between tabs, the info box and an empty cell
    // keep the browser open.
    const Case cases[] = {
        { "outside, top left", 10.5f, 10.5f, false },
        { "outside, below", 300.5f, (float) (Y + H) + 0.5f, false },
        { "outside, right", (float) (X + W) + 0.5f, 100.5f, false },
        { "close box", (float) (X + W - 14) + 0.5f, (float) Y + 2.5f, false },
        { "close box, far corner", (float) (X + W - 3) + 0.5f, (float) Y + 12.5f, false },
        { "last column inside", (float) (X + W - 1) + 0.5f, 200.5f, true },
        { "title bar", 200.5f, (float) Y + 5.5f, true },
        { "between two tabs", tabX(), (float) (Y + 18 + 11) + 0.5f, true },
        { "info box", 300.5f, (float) (Y + H - 15) + 0.5f, true },
        { "a cell after the last entry", onName (padCount), midRow (padCount), true },
    };
    for (const auto& c : cases)
    {
        ui.browser.open = true;
        // Each case reopens the browser and puts it on Pad, so a closing case cannot affect the
        // next, and the tab is checked to survive.
        ui.browser.category = padTab;
        click (c.px, c.py);
        EXPECT_EQ (ui.browser.open, c.staysOpen) << c.name;
        EXPECT_EQ (ui.browser.category, padTab) << c.name;
        EXPECT_EQ (presets().getCurrentName(), "Init") << c.name;
        EXPECT_FALSE (ui.menu.open) << c.name;
    }
}

TEST_F (BrowserTest, TabSearchAndScrollSurviveClosingAndReopening)
{
    auto closeAndReopen = [this]
    {
        // This point lies inside the close box.
        click ((float) (X + W - 8) + 0.5f, (float) Y + 6.5f);
        ASSERT_FALSE (ui.browser.open);
        ui.browser.open = true; // what the editor's openBrowser hook does
        paint();
    };

    const int padTab = tabOf ("Pad");
    clickTab (padTab);
    type ("warm");
    closeAndReopen();
    EXPECT_EQ (ui.browser.category, padTab);
    EXPECT_EQ (ui.browser.search, "warm");

    // Only the full list is long enough to scroll.
    key (juce::KeyPress::escapeKey);
    // The earlier Escape emptied the search, so tab 0 lists every preset.
    clickTab (0);
    turnWheel (-1.0f);
    paint();
    ASSERT_EQ (ui.browser.scroll, 5);
    closeAndReopen();
    EXPECT_EQ (ui.browser.scroll, 5);
    EXPECT_EQ (ui.browser.category, 0);
}

//==============================================================================
TEST_F (BrowserTest, TheBackdropCoversTheWholeFrameInACheckerboard)
{
    paint();
    // These points lie outside the browser, on its left, right and bottom margins and at the
    // framebuffer's corners. They alternate between Ink and black by the parity of x + y.
    const juce::Point<int> points[] = { { 0, 0 }, { 1, 0 }, { 0, 1 }, { 1, 1 }, { 12, 12 }, { 29, 100 },
                                        { 670, 24 }, { 699, 439 }, { 698, 439 }, { 300, 416 } };
    for (const auto& p : points)
        EXPECT_EQ (pixel (p.x, p.y), (p.x + p.y) % 2 == 0 ? pal::Ink : black) << p.toString();

    // Inside, the outline, light frame edge, header and frame fill sit at fixed offsets, with the
    // title drawn on the header.
    EXPECT_EQ (pixel (X, Y), pal::Outline);
    EXPECT_EQ (pixel (X + W - 1, Y + H - 1), pal::Outline);
    EXPECT_EQ (pixel (X + 1, Y + 1), pal::FrameLight);
    EXPECT_EQ (pixel (X + 1, Y + 10), pal::Header);
    EXPECT_EQ (pixel (X + 2, Y + 200), pal::Frame);
    EXPECT_EQ (pixel (X + W - 14, Y + 2), closeBoxColour);
    EXPECT_TRUE (showsText ("Preset Browser", X + 5, Y + 2, pal::AmberLight, pal::Header));
}

TEST_F (BrowserTest, TabsShowTheSelectionAndTheFavoritesColour)
{
    const int padTab = tabOf ("Pad");
    clickTab (padTab);
    paint();

    const auto names = tabs();
    for (int i = 0; i < (int) names.size(); ++i)
    {
        const bool selected = i == padTab;
        const uint32_t box = selected ? pal::Select : pal::Panel;
        // The selected tab takes Select and AmberLight. Otherwise Favorites, tab 1, is Amber and
        // the rest are Text.
        const uint32_t text = selected ? pal::AmberLight : i == 1 ? pal::Amber : pal::Text;
        EXPECT_EQ (pixel (X + 4, Y + 18 + 12 * i), box) << names[(size_t) i];
        EXPECT_TRUE (showsText (names[(size_t) i], X + 8, Y + 20 + 12 * i, text, box)) << names[(size_t) i];
    }
}

TEST_F (BrowserTest, TheSearchBoxShowsTheHintOrTheTextWithABlinkingCursor)
{
    // The search box starts below the last tab, so its place depends on the tab count.
    const int top = searchTop ((int) tabs().size());
    paint();
    EXPECT_EQ (pixel (X + 4, top), pal::Teal);
    EXPECT_TRUE (showsText ("type to search", X + 8, top + 3, pal::TextDim, pal::Well));

    type ("pad");
    // Compared over the width of the text with its cursor, so a hidden cursor must leave
    // background there.
    const int width = PixelCanvas::textWidth ("pad_");
    struct Case
    {
        int frameCounter;
        const char* shown;
    };
    // The cursor shows for frame counters 0 to 9, hides for 10 to 19 and shows again at 20: a
    // ten-frame blink.
    for (const auto& c : { Case { 0, "pad_" }, Case { 9, "pad_" }, Case { 10, "pad" }, Case { 19, "pad" }, Case { 20, "pad_" } })
    {
        ui.frameCounter = c.frameCounter;
        paint();
        EXPECT_TRUE (showsText (c.shown, X + 8, top + 3, pal::TextBright, pal::Well, width)) << "frame " << c.frameCounter;
    }
}

TEST_F (BrowserTest, AnEmptyListExplainsWhy)
{
    struct Case
    {
        const char* name;
        int category;
        const char* search;
        const char* text;
    };
    const char* const noFavorites = "No favorites yet. Click the star next to a preset.";
    const char* const noMatch = "No presets match.";
    const Case cases[] = {
        { "favourites tab, no search", 1, "", noFavorites },
        { "favourites tab with a search", 1, "pad", noMatch },
        { "all tab, nothing matches", 0, "zqxj", noMatch },
    };
    // Uses the longest message's width, so a shorter message must leave the rest of the box clear.
    const int width = PixelCanvas::textWidth (noFavorites);
    for (const auto& c : cases)
    {
        ui.browser.category = c.category;
        ui.browser.search = c.search;
        paint();
        EXPECT_TRUE (showsText (c.text, X + 104, Y + 24, pal::TextDim, pal::Well, width)) << c.name;
    }

    ui.browser.category = 1;
    ui.browser.search.clear();
    // Starring one preset makes the Favorites tab non-empty, and the hint must then be gone.
    presets().toggleFavorite (list().front().name);
    paint();
    EXPECT_FALSE (showsText (noFavorites, X + 104, Y + 24, pal::TextDim, pal::Well, width)) << "a list with a favourite";
}

TEST_F (BrowserTest, RowsShowHoverCurrentPresetAndFavouriteStars)
{
    const auto all = listed();
    // Cell 1 is made a favourite and cell 2 the current preset, and the pointer hovers cell 0.
    presets().toggleFavorite (list()[(size_t) all[1]].name);
    presets().loadPreset (all[2]);
    moveTo (onName (0), midRow (0));
    paint();

    // The star glyph's second row has one lit pixel, in its middle column.
    auto starPixel = [this] (int cell) { return pixel (cellX (cell) + 3 + 2, rowY (cell) + 2 + 1); };
    EXPECT_EQ (starPixel (0), starOff);
    EXPECT_EQ (starPixel (1), pal::AmberLight);

    // The hover fill spans the cell but not the gap after it.
    EXPECT_EQ (pixel (cellX (0) + columnWidth - 3, rowY (0)), pal::Select);
    // The fill ends at column 105 of the cell. Column 106 is Well, and an unhovered cell shows
    // Well there too.
    EXPECT_EQ (pixel (cellX (0) + columnWidth - 2, rowY (0)), pal::Well);
    EXPECT_EQ (pixel (cellX (1) + columnWidth - 3, rowY (1)), pal::Well);

    // The current preset's mark: two columns, four rows.
    const int top = rowY (2);
    // The current-preset mark takes rows 3 to 6 of the cell in its first two columns.
    EXPECT_EQ (uitest::rowsShowing (canvas, cellX (2), top, top + 8, pal::Amber),
               (std::vector<int> { top + 3, top + 4, top + 5, top + 6 }));
    EXPECT_EQ (pixel (cellX (2) + 1, rowY (2) + 3), pal::Amber);
    EXPECT_EQ (pixel (cellX (1), rowY (1) + 3), pal::Well);

    // Names are cut to fit columnWidth - 22, 86 pixels, and start 12 pixels into the cell.
    auto nameOf = [this, &all] (int cell)
    { return PixelCanvas::fitText (list()[(size_t) all[(size_t) cell]].name, columnWidth - 22); };
    // The hover fill is the cell's 9 rows; the name starts one row down, so its last row lies below.
    EXPECT_TRUE (showsText (nameOf (0), cellX (0) + 12, rowY (0) + 1, pal::TextBright, pal::Select, 0, 8));
    // The current preset's name is AmberLight, and other names are Text.
    EXPECT_TRUE (showsText (nameOf (2), cellX (2) + 12, rowY (2) + 1, pal::AmberLight, pal::Well));
    EXPECT_TRUE (showsText (nameOf (3), cellX (3) + 12, rowY (3) + 1, pal::Text, pal::Well));
    // Entries run down the first column, then down the next.
    EXPECT_TRUE (showsText (nameOf (rows), cellX (rows) + 12, rowY (rows) + 1, pal::Text, pal::Well));
    // Cell rows is the top of the second column.
    EXPECT_EQ (cellX (rows), cellX (0) + columnWidth);
}

TEST_F (BrowserTest, UserPresetNamesAreGreen)
{
    // A saved preset is listed under User, the last tab, and its name is drawn in Green.
    saveUserPreset ("Green Check");
    presets().loadPreset (0);
    clickTab ((int) tabs().size() - 1);
    paint();

    EXPECT_TRUE (showsText ("Green Check", cellX (0) + 12, rowY (0) + 1, pal::Green, pal::Well));
}

TEST_F (BrowserTest, TheInfoBoxDescribesTheHoveredPresetOrGivesTheHint)
{
    paint();
    // With no preset hovered, the info box shows the usage hint.
    EXPECT_EQ (pixel (X + 4, Y + H - 30), pal::Groove);
    EXPECT_TRUE (showsText ("Click a preset to load it, click the star to favorite it. Type to search. Right-click a user "
                            "preset to delete it.",
                            X + 8, Y + H - 21, pal::TextDim, pal::Well));

    const int warmPad = indexOf ("Warm Pad");
    ASSERT_GE (warmPad, 0);
    // Searching keeps Warm Pad on the first page, so it can be hovered.
    type ("warm pad");
    const auto shown = listed();
    const int cell = (int) (std::find (shown.begin(), shown.end(), warmPad) - shown.begin());
    ASSERT_LT (cell, (int) shown.size());
    moveTo (onName (cell), midRow (cell));
    paint();

    const auto& entry = list()[(size_t) warmPad];
    // The name is followed by three spaces and the category in brackets. The description, cut to W
    // - 16 pixels, follows on the next line.
    EXPECT_TRUE (showsText ("Warm Pad   [" + entry.category + "]", X + 8, infoNameY, pal::AmberLight, pal::Well));
    EXPECT_TRUE (showsText (PixelCanvas::fitText (entry.description, W - 16), X + 8, Y + H - 16, pal::TextBright, pal::Well));
}
} // namespace
