/*
 * Tests for the drop-down menu held in `ui.menu`: how `openMenu` sizes it into columns and rows,
 * where it is placed around its anchor on the 700 x 440 screen, which item `menuItemAt` finds
 * under a point, what clicks do to the open flag and the callback, and how `paintFrame` draws it.
 * Each test opens a menu through the `ui` object from the `UiTest` fixture, then reads the fields
 * it laid out, sends a pointer-down, or paints a `PixelCanvas`. The sizes come from the capitals'
 * 5-pixel width plus one pixel between letters, the 10-pixel rows and the 1-pixel border.
 */
#include "UiTestSupport.h"

#include "ui/FramePainter.h"
#include "ui/Palette.h"
#include "ui/Routing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace uitest;

namespace
{
// Item texts of capitals that are all five pixels wide: n letters cover 6n - 1 pixels.
std::vector<ui::MenuItem> itemsOfLetters (const std::vector<int>& letterCounts)
{
    std::vector<ui::MenuItem> items;
    for (const int count : letterCounts)
        items.push_back ({ juce::String::repeatedString ("A", count) });
    return items;
}

std::vector<ui::MenuItem> itemsOfWidth (int letters, int count)
{
    // Builds `count` copies of `letters`, so every item gets the same width.
    return itemsOfLetters (std::vector<int> ((size_t) count, letters));
}

// Adds a click at a screen point and the centre-ish point of a menu cell to the shared `ui`
// fixture.
class MenuTest : public UiTest
{
protected:
    // Sends only the pointer-down event, which is what choosing an item or dismissing the menu
    // reacts to in these tests.
    void click (int x, int y) { ui::pointerDown (ui, {}, pointerAt ((float) x, (float) y)); }

    // The point inside row `row` of column `column`.
    juce::Point<int> cell (int column, int row) const
    {
        // Skips the 1-pixel border, then goes 3 pixels into the column and 4 into the 10-pixel
        // row, so the point is clear of every cell edge.
        return { ui.menu.x + 1 + column * ui.menu.columnWidth + 3, ui.menu.y + 1 + row * 10 + 4 };
    }
};
} // namespace

// Layout --------------------------------------------------------------------------------------------

TEST_F (MenuTest, FortyItemsOfAtMostEighteenRowsFillThreeColumns)
{
    // The widest item has six letters: 35 pixels of text, a 49-pixel column.
    auto items = itemsOfWidth (3, 40);
    // One wider item at index 7 widens every column to 6 * 6 - 1 + 14 = 49, since all columns
    // share one width.
    items[7] = { "AAAAAA" };
    // 40 items with at most 18 rows per column need ceil(40 / 18) = 3 columns; selected index 5 is
    // kept as given and no item is hovered yet.
    ui.openMenu ({ 50, 40, 30, 12 }, items, 5, {}, 18);

    EXPECT_TRUE (ui.menu.open);
    EXPECT_EQ (ui.menu.rowsPerColumn, 18);
    EXPECT_EQ (ui.menu.columns, 3);
    EXPECT_EQ (ui.menu.columnWidth, 49);
    // The width and height add a 1-pixel border on each side: 3 * 49 + 2 = 149 and 18 * 10 + 2 =
    // 182.
    EXPECT_EQ (ui.menu.w, 3 * 49 + 2);
    EXPECT_EQ (ui.menu.h, 18 * 10 + 2);
    EXPECT_EQ (ui.menu.selectedIndex, 5);
    EXPECT_EQ (ui.menu.hoverIndex, -1);

    // Items run down the first column, then the next: 18, 18 and 4.
    struct Case
    {
        int column, row, index;
    };
    // Column-major order gives index = column * 18 + row, so (2, 3) is 39, the last item, and the
    // empty cells below it in column 2 return -1.
    const Case cases[] = { { 0, 0, 0 },   { 0, 17, 17 }, { 1, 0, 18 }, { 1, 17, 35 },
                           { 2, 0, 36 },  { 2, 3, 39 },  { 2, 4, -1 }, { 2, 17, -1 } };
    for (const auto& c : cases)
    {
        const auto point = cell (c.column, c.row);
        EXPECT_EQ (ui::menuItemAt (ui, (float) point.x, (float) point.y), c.index) << c.column << "/" << c.row;
    }
}

TEST_F (MenuTest, ColumnsAreAtLeastTwentyPixelsAndRowsAtLeastOne)
{
    struct Case
    {
        std::vector<int> letters;
        int maxRows;
        int rows, columns, columnWidth;
    };
    // Column width is text width plus 14, raised to 20 when smaller; rows are the item count
    // capped at `maxRows` but at least 1, and columns are ceil(items / rows). An empty list gives
    // one row and no columns, and `maxRows` 0 falls back to one row, so three items need three
    // columns.
    const Case cases[] = {
        { { 1, 1 }, 18, 2, 1, 20 },        // 5 + 14 is below the minimum
        { { 1, 2 }, 18, 2, 1, 25 },        // 11 + 14
        { { 1, 1, 1, 1, 1 }, 2, 2, 3, 20 }, // ceiling of 5 / 2
        { {}, 18, 1, 0, 20 },
        { { 1, 1, 1 }, 0, 1, 3, 20 },
    };
    for (const auto& c : cases)
    {
        ui.openMenu ({ 100, 100, 10, 10 }, itemsOfLetters (c.letters), -1, {}, c.maxRows);
        EXPECT_EQ (ui.menu.rowsPerColumn, c.rows) << c.letters.size() << " items";
        EXPECT_EQ (ui.menu.columns, c.columns) << c.letters.size() << " items";
        EXPECT_EQ (ui.menu.columnWidth, c.columnWidth) << c.letters.size() << " items";
        // Both sizes follow the same border rule as above even for the empty menu: 0 * 20 + 2 wide
        // and 1 * 10 + 2 high.
        EXPECT_EQ (ui.menu.h, c.rows * 10 + 2);
        EXPECT_EQ (ui.menu.w, c.columns * c.columnWidth + 2);
    }
}

TEST_F (MenuTest, OpensBelowTheAnchorAndMovesToStayOnScreen)
{
    // Each case gives the anchor rectangle and the menu's item count and letters; the screen keeps
    // a 2-pixel margin, so the menu must end by x 698 and y 438.
    struct Case
    {
        const char* what;
        juce::Rectangle<int> anchor;
        int items, letters;
        int x, y;
    };
    // Ten one-letter items make a 22 x 102 menu; ten six-letter items a 51 x 102 one.
    const Case cases[] = {
        { "below", { 100, 50, 40, 12 }, 10, 1, 100, 62 },
        { "ending on the bottom limit", { 100, 326, 40, 10 }, 10, 1, 100, 336 },
        { "above, one row further down", { 100, 327, 40, 10 }, 10, 1, 100, 225 },
        { "above, anchored at 430", { 100, 430, 40, 8 }, 10, 1, 100, 328 },
        { "at the top when neither fits", { 100, 60, 40, 10 }, 40, 1, 100, 2 },
        { "against the right edge", { 680, 50, 10, 10 }, 10, 6, 698 - 51, 60 },
        { "right edge when it just fits", { 647, 50, 10, 10 }, 10, 6, 647, 60 },
        { "left margin", { -20, 50, 10, 10 }, 10, 1, 2, 60 },
        { "top margin", { 100, -30, 10, 10 }, 10, 1, 100, 2 },
    };
    for (const auto& c : cases)
    {
        // `maxRows` 40 keeps each menu in one column, so 40 items make it 402 pixels high, too
        // tall to fit either below or above an anchor at y 60.
        ui.openMenu (c.anchor, itemsOfWidth (c.letters, c.items), -1, {}, 40);
        // Traced: below is anchor y + h, e.g. 50 + 12 = 62; 326 + 10 + 102 = 438 still fits, but
        // 327 + 10 + 102 = 439 does not, so the menu goes above at 327 - 102 = 225. Horizontally
        // 680 + 51 = 731 passes 698 and is pulled back to 647, and negative positions are clamped
        // to the 2-pixel margin.
        EXPECT_EQ (ui.menu.x, c.x) << c.what;
        EXPECT_EQ (ui.menu.y, c.y) << c.what;
    }
}

// Hit test and clicks --------------------------------------------------------------------------------

TEST_F (MenuTest, TheBorderCountsAsTheFirstCellAndNothingOutsideHits)
{
    // Four two-letter items in at most 2 rows: columns of 11 + 14 = 25 pixels, a 2 x 2 grid, so
    // the menu is 52 x 22.
    ui.openMenu ({ 100, 100, 10, 10 }, itemsOfWidth (2, 4), -1, {}, 2);
    const auto& m = ui.menu;
    ASSERT_EQ (m.columnWidth, 25);

    struct Case
    {
        float x, y;
        int index;
    };
    // After the 1-pixel border, x + 26 and y + 11 are the first pixels of column 1 and row 1,
    // giving item 1 * 2 + 1 = 3, while x + 25.9 and y + 10.9 are still in cell 0. The top-left
    // border pixel also maps to item 0, but half a pixel left of the menu misses.
    const Case cases[] = {
        { (float) m.x, (float) m.y, 0 },
        { (float) m.x + 25.9f, (float) m.y + 10.9f, 0 },
        { (float) m.x + 26.0f, (float) m.y + 11.0f, 3 },
        { (float) m.x + m.w - 1, (float) m.y + 5, -1 },       // right border, past the last column
        { (float) m.x + 5, (float) m.y + m.h - 1, -1 },       // bottom border
        { (float) m.x + m.w, (float) m.y + 5, -1 },
        { (float) m.x - 0.5f, (float) m.y + 5, -1 },
        { (float) m.x + 5, (float) m.y - 1, -1 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (ui::menuItemAt (ui, c.x, c.y), c.index) << c.x << ", " << c.y;

    // With the menu closed the same point inside its old rectangle hits nothing.
    ui.menu.open = false;
    EXPECT_EQ (ui::menuItemAt (ui, (float) m.x + 5, (float) m.y + 5), -1);
}

TEST_F (MenuTest, AHeaderKeepsTheMenuOpenAnItemClosesItAndCallsBack)
{
    std::vector<int> chosen;
    // The second field of an item marks it as a header, and the callback gets the index in the
    // full list, headers included.
    ui.openMenu ({ 100, 100, 10, 10 }, { { "HEAD", true }, { "ONE" }, { "TWO" } }, -1,
                 [&chosen] (int index) { chosen.push_back (index); }, 18);

    auto point = cell (0, 0);
    click (point.x, point.y);
    EXPECT_TRUE (ui.menu.open);
    EXPECT_TRUE (chosen.empty());

    // Row 2 is "TWO", so the callback reports 2 rather than an index among the non-header items.
    point = cell (0, 2);
    click (point.x, point.y);
    EXPECT_FALSE (ui.menu.open);
    EXPECT_EQ (chosen, std::vector<int> { 2 });
}

TEST_F (MenuTest, AClickOutsideClosesWithoutChoosing)
{
    bool called = false;
    // The preselected item 0 is not reported either: a click outside only closes.
    ui.openMenu ({ 100, 100, 10, 10 }, { { "ONE" } }, 0, [&called] (int) { called = true; }, 18);

    click (ui.menu.x + ui.menu.w + 3, ui.menu.y);
    EXPECT_FALSE (ui.menu.open);
    EXPECT_FALSE (called);
}

TEST_F (MenuTest, AChoiceMayOpenTheNextMenu)
{
    std::vector<std::string> steps;
    // The callback replaces the menu from inside itself, so closing the first menu has to happen
    // before its callback runs, or the second menu would be shut straight away.
    ui.openMenu ({ 100, 100, 10, 10 }, { { "SOURCE" } }, -1,
                 [this, &steps] (int)
                 {
                     steps.push_back ("source");
                     ui.openMenu ({ 100, 100, 10, 10 }, { { "TARGET" } }, -1, [&steps] (int) { steps.push_back ("target"); }, 18);
                 },
                 18);

    auto point = cell (0, 0);
    click (point.x, point.y);
    EXPECT_TRUE (ui.menu.open);
    // The cell is taken again from the menu that is now open.
    point = cell (0, 0);
    click (point.x, point.y);
    EXPECT_FALSE (ui.menu.open);
    EXPECT_EQ (steps, (std::vector<std::string> { "source", "target" }));
}

// Painting ------------------------------------------------------------------------------------------

TEST_F (MenuTest, PaintsShadowBorderRowsAndMarks)
{
    // Column width 20 (one-letter items), one column of four rows: a 22 x 42 menu at (300, 200).
    ui.openMenu ({ 300, 190, 10, 10 }, { { "H", true }, { "A" }, { "A" }, { "A" } }, 1, {}, 18);
    // Hover is set directly, without a pointer move, so row 2 is hovered and row 1 selected.
    ui.menu.hoverIndex = 2;
    ASSERT_EQ (ui.menu.x, 300);
    ASSERT_EQ (ui.menu.y, 200);
    ASSERT_EQ (ui.menu.w, 22);
    ASSERT_EQ (ui.menu.h, 42);

    PixelCanvas canvas;
    ui::paintFrame (ui, canvas, {});

    constexpr uint32_t untouched = 0x00000000;
    constexpr uint32_t shadow = 0xFF000000;
    constexpr uint32_t inside = 0xFF0E0820;
    struct Case
    {
        const char* what;
        int x, y;
        uint32_t colour;
    };
    // The menu spans x 300 to 321 and y 200 to 241; its shadow is the same rectangle moved 2
    // pixels right and down, seen only where the menu does not cover it, x 302 to 323 and y 202 to
    // 243. Rows are 10 pixels high from y 201: header 201 to 210, selected 211 to 220, hovered 221
    // to 230, plain 231 to 240.
    const Case cases[] = {
        { "shadow right", 322, 202, shadow },
        { "shadow corner", 323, 243, shadow },
        { "shadow bottom", 302, 243, shadow },
        { "no shadow above its offset", 322, 201, untouched },
        { "no shadow left of its offset", 301, 242, untouched },
        { "past the shadow", 324, 243, untouched },
        { "border top left", 300, 200, pal::Teal },
        { "border bottom right", 321, 241, pal::Teal },
        { "header row", 301, 201, pal::Header },
        { "header row end", 320, 210, pal::Header },
        { "header text H, row 0 (11)", 305, 202, pal::Amber },
        { "header between the H's strokes", 306, 202, pal::Header },
        { "selected row background", 301, 211, inside },
        { "selected mark", 303, 215, pal::Amber },
        { "selected mark end", 304, 216, pal::Amber },
        { "beside the mark", 305, 215, inside },
        { "selected text A, row 0 (0E)", 309, 212, pal::AmberLight },
        { "selected text, unlit column", 308, 212, inside },
        { "hovered row", 301, 221, pal::Select },
        { "hovered row end", 320, 230, pal::Select },
        { "hovered text", 309, 222, pal::TextBright },
        { "plain text", 309, 232, pal::Text },
        { "plain row", 301, 231, inside },
        { "inside below the rows", 301, 240, inside },
    };
    for (const auto& c : cases)
        EXPECT_EQ (pixelAt (canvas, c.x, c.y), c.colour) << c.what;

    // Closing the menu leaves that corner transparent, so the colours above come from the menu
    // alone.
    ui.menu.open = false;
    PixelCanvas closed;
    ui::paintFrame (ui, closed, {});
    EXPECT_EQ (pixelAt (closed, 300, 200), untouched);
}
