/*
 * Tests the switch, choice, wavetable chooser, tab bar, button, function widget and painters on
 * the shared ControlsTest fixture. Each test adds a widget with addWidget, sets parameters with
 * setPlain, then calls press, wheel, describe or paint. It checks values with plain, host gestures
 * with oneGestureOn or noGesture, menus through ui.menu and single canvas pixels. Inputs that
 * change a value are expected to make exactly one gesture, while opening a menu makes none until
 * chooseMenuItem picks an entry. Pixel positions are derived from the area constants, so moving an
 * area moves every sampled point with it.
 */
#include "ControlsTestSupport.h"

#include "params/ParamIds.h"
#include "params/ParamText.h"
#include "ui/ButtonW.h"
#include "ui/ChoiceW.h"
#include "ui/FuncW.h"
#include "ui/Painters.h"
#include "ui/Palette.h"
#include "ui/TabBarW.h"
#include "ui/TableChoiceW.h"
#include "ui/ToggleW.h"
#include "wavetables/WavetableBank.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace controlstest;

// Switches --------------------------------------------------------------------------------------

namespace
{
const juce::Rectangle<int> checkboxArea { 496, 129, 30, 9 };
const juce::Rectangle<int> buttonArea { 10, 10, 40, 12 };
} // namespace

using ToggleTest = ControlsTest;

// The same press first sets 0 to 1 and then 1 back to 0.
TEST_F (ToggleTest, PressFlipsTheSwitchInOneGesture)
{
    auto& toggle = addWidget<ui::ToggleW> (pid::sub_on, "On", checkboxArea, true, pal::Teal);
    setPlain (pid::sub_on, 0.0f);

    toggle.press (ui, pressAt (500, 133));
    EXPECT_EQ (plain (pid::sub_on), 1.0f);
    EXPECT_TRUE (oneGestureOn (pid::sub_on));

    // Cleared so the second oneGestureOn sees only the second press's gesture.
    host.clear();
    toggle.press (ui, pressAt (500, 133));
    EXPECT_EQ (plain (pid::sub_on), 0.0f);
    EXPECT_TRUE (oneGestureOn (pid::sub_on));
}

TEST_F (ToggleTest, CheckboxShowsTheStateInTheAccent)
{
    const juce::Colour accent (pal::Teal);
    auto& toggle = addWidget<ui::ToggleW> (pid::sub_on, "On", checkboxArea, true, pal::Teal);
    // The centre line is 129 + 9 / 2 = 133, so the label's top row is at 130.
    const int x = checkboxArea.getX(), yc = checkboxArea.getY() + checkboxArea.getHeight() / 2;
    // "On" starts at x + 11, three rows above the centre line; the O's top row lights column 1.
    const int labelX = x + 12, labelY = yc - 3;

    // Off, the box uses fixed colours that do not depend on the accent; on, its pixels are derived
    // from the accent.
    setPlain (pid::sub_on, 0.0f);
    toggle.paint (ui, canvas);
    EXPECT_EQ (pixel (x + 1, yc - 3), 0xFF050309u);
    EXPECT_EQ (pixel (x + 3, yc - 1), 0xFF4A3F7Au);
    EXPECT_EQ (pixel (x + 4, yc), 0xFF2A2050u);
    EXPECT_EQ (pixel (labelX, labelY), pal::Text);

    setPlain (pid::sub_on, 1.0f);
    toggle.paint (ui, canvas);
    EXPECT_EQ (pixel (x + 2, yc - 2), accent.withMultipliedBrightness (0.5f).getARGB());
    EXPECT_EQ (pixel (x + 3, yc - 1), accent.brighter (0.8f).getARGB());
    EXPECT_EQ (pixel (x + 4, yc), accent.getARGB());
    EXPECT_EQ (pixel (x + 5, yc + 1), accent.getARGB());
    EXPECT_EQ (pixel (labelX, labelY), pal::TextBright);

    // Hovering overrides the label colour, whatever the switch state.
    ui.hover = &toggle;
    toggle.paint (ui, canvas);
    EXPECT_EQ (pixel (labelX, labelY), pal::AmberLight);
}

TEST_F (ToggleTest, ButtonFaceShowsTheStateInTheAccent)
{
    const juce::Colour accent (pal::Pink);
    auto& toggle = addWidget<ui::ToggleW> (pid::flt_on, "Filter", buttonArea, false, pal::Pink);
    const int x = buttonArea.getX(), y = buttonArea.getY(), bottom = buttonArea.getBottom();

    // Off, the button has a plain Groove frame and a Well face.
    setPlain (pid::flt_on, 0.0f);
    toggle.paint (ui, canvas);
    EXPECT_EQ (pixel (x, y), pal::Groove);
    EXPECT_EQ (pixel (x + 1, y + 1), pal::Well);
    EXPECT_EQ (pixel (x + 1, bottom - 2), pal::Well);

    // On and hovered, the frame turns Teal while the face takes the accent, darkened to 0.55 on
    // its bottom inner row.
    setPlain (pid::flt_on, 1.0f);
    ui.hover = &toggle;
    toggle.paint (ui, canvas);
    EXPECT_EQ (pixel (x, y), pal::Teal);
    EXPECT_EQ (pixel (x + 1, y + 1), accent.getARGB());
    EXPECT_EQ (pixel (x + 1, bottom - 2), accent.withMultipliedBrightness (0.55f).getARGB());
}

TEST_F (ToggleTest, HelpShowsTheValueText)
{
    auto& toggle = addWidget<ui::ToggleW> (pid::noise_on, "On", checkboxArea, true, pal::Teal);
    setPlain (pid::noise_on, 1.0f);
    juce::String title, value, text;
    toggle.describe (ui, title, value, text);
    // The help value uses the same formatting as the parameter's own text for the current value.
    EXPECT_EQ (value, formatParamValue (row (pid::noise_on), 1.0f));
    EXPECT_FALSE (title.isEmpty());
}

// Choices ---------------------------------------------------------------------------------------

namespace
{
const juce::Rectangle<int> choiceArea { 62, 386, 92, 11 };
// The arrow zones are measured from the area's ends (67 and 149), the middle is 62 + 46 = 108, and
// 391 is 386 + 5, the vertical centre.
constexpr float choiceMiddle = 62 + 46, choiceLeftEnd = 62 + 5, choiceRightEnd = 62 + 92 - 5, choiceY = 391;
} // namespace

using ChoiceTest = ControlsTest;

TEST_F (ChoiceTest, ArrowsStepOneValueAndStopAtTheEnds)
{
    struct Case
    {
        int start;
        float pressX;
        int expected;
    };
    // Nine LFO shapes, indices 0..8.
    const Case cases[] = {
        { 4, choiceLeftEnd, 3 },  { 0, choiceLeftEnd, 0 }, { 4, choiceRightEnd, 5 },
        { 8, choiceRightEnd, 8 }, { 0, 62.0f, 0 },         { 7, 62.0f + 91.5f, 8 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("from " + std::to_string (c.start) + " at " + std::to_string (c.pressX));
        ui.widgets.clear();
        auto& choice = addWidget<ui::ChoiceW> (pid::l1_shape, choiceArea, 9, true);
        setPlain (pid::l1_shape, (float) c.start);

        choice.press (ui, pressAt (c.pressX, choiceY));

        EXPECT_EQ (plain (pid::l1_shape), (float) c.expected);
        EXPECT_FALSE (ui.menu.open);
        // A gesture is only required when the value moved; cases that stop at an end do not check
        // either way.
        if (c.expected != c.start)
        {
            EXPECT_TRUE (oneGestureOn (pid::l1_shape));
        }
    }
}

// A middle press leaves the value alone and opens a menu of every choice name, with the current
// one selected and all nine in one column. The value and a single gesture only come from choosing
// an entry.
TEST_F (ChoiceTest, PressOpensTheMenuOfAllValuesAtTheCurrentOne)
{
    auto& choice = addWidget<ui::ChoiceW> (pid::l1_shape, choiceArea, 9, true);
    setPlain (pid::l1_shape, 5.0f);

    choice.press (ui, pressAt (choiceMiddle, choiceY));

    ASSERT_TRUE (ui.menu.open);
    std::vector<juce::String> expected;
    for (const auto& name : row (pid::l1_shape).choices)
        expected.push_back (name);
    EXPECT_EQ (menuTexts (ui.menu), expected);
    EXPECT_EQ (ui.menu.selectedIndex, 5);
    EXPECT_EQ (ui.menu.rowsPerColumn, 9);
    EXPECT_EQ (ui.menu.x, choiceArea.getX());
    EXPECT_EQ (plain (pid::l1_shape), 5.0f);
    EXPECT_TRUE (noGesture());

    chooseMenuItem (7);
    EXPECT_EQ (plain (pid::l1_shape), 7.0f);
    EXPECT_TRUE (oneGestureOn (pid::l1_shape));
}

// Without arrows, even a press one pixel inside the left edge (606) opens the menu rather than
// stepping.
TEST_F (ChoiceTest, WithoutArrowsEveryPressOpensTheMenu)
{
    auto& choice = addWidget<ui::ChoiceW> (pid::flt_type, juce::Rectangle<int> { 606, 187, 86, 9 }, 15, false);
    setPlain (pid::flt_type, 0.0f);

    choice.press (ui, pressAt (607.0f, 190.0f));
    EXPECT_TRUE (ui.menu.open);
    EXPECT_EQ (ui.menu.items.size(), 15u);
    EXPECT_EQ (ui.menu.rowsPerColumn, 15);
    EXPECT_EQ (plain (pid::flt_type), 0.0f);
}

// The list starts at -3, so the value -1 sits at index 2, and choosing index 4 sets 4 - 3 = 1.
TEST_F (ChoiceTest, RowsWithoutNamesListTheirNumbers)
{
    auto& choice = addWidget<ui::ChoiceW> (pid::sub_oct, choiceArea, 6, true);
    setPlain (pid::sub_oct, -1.0f);

    choice.press (ui, pressAt (choiceMiddle, choiceY));
    const std::vector<juce::String> expected { "-3", "-2", "-1", "0", "1" };
    EXPECT_EQ (menuTexts (ui.menu), expected);
    EXPECT_EQ (ui.menu.selectedIndex, 2);

    chooseMenuItem (4);
    EXPECT_EQ (plain (pid::sub_oct), 1.0f);
}

TEST_F (ChoiceTest, WheelUpMovesUpTheListOneGestureAStep)
{
    struct Case
    {
        int start;
        float direction;
        int expected;
    };
    // A positive wheel direction moves to a lower index, so it goes up the list; both ends stop
    // the step.
    const Case cases[] = { { 4, 1.0f, 3 }, { 4, -1.0f, 5 }, { 0, 1.0f, 0 }, { 8, -1.0f, 8 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("from " + std::to_string (c.start));
        auto& choice = addWidget<ui::ChoiceW> (pid::l1_shape, choiceArea, 9, true);
        setPlain (pid::l1_shape, (float) c.start);
        choice.wheel (ui, pressAt (choiceMiddle, choiceY), c.direction);
        EXPECT_EQ (plain (pid::l1_shape), (float) c.expected);
        if (c.expected != c.start)
        {
            EXPECT_TRUE (oneGestureOn (pid::l1_shape));
        }
    }
}

TEST_F (ChoiceTest, PaintCentresTheValueBetweenTheArrows)
{
    auto& choice = addWidget<ui::ChoiceW> (pid::l1_shape, choiceArea, 9, true);
    setPlain (pid::l1_shape, 1.0f); // "Sine"
    const int x = choiceArea.getX(), y = choiceArea.getY(), w = choiceArea.getWidth();
    const int yc = y + choiceArea.getHeight() / 2;
    // "Sine" is 17 pixels wide: it starts at x + 46 - 8, and its S lights column 1 of row 0.
    const int textX = x + 46 - 8 + 1, textY = yc - 3;

    choice.paint (ui, canvas);
    EXPECT_EQ (pixel (x, y), pal::Groove);
    EXPECT_EQ (pixel (x + 1, y + 1), pal::Well);
    EXPECT_EQ (pixel (textX, textY), pal::TextBright);
    // Triangles: tips at x + 4 and x + w - 5, columns of 1, 3 and 5 pixels.
    EXPECT_EQ (pixel (x + 4, yc), pal::TextDim);
    EXPECT_EQ (pixel (x + 4, yc - 1), pal::Well);
    EXPECT_EQ (pixel (x + 6, yc - 2), pal::TextDim);
    EXPECT_EQ (pixel (x + 6, yc + 2), pal::TextDim);
    EXPECT_EQ (pixel (x + w - 5, yc), pal::TextDim);
    EXPECT_EQ (pixel (x + w - 7, yc + 2), pal::TextDim);
    EXPECT_EQ (pixel (x + w - 8, yc), pal::Well);

    // Hovering turns the frame and the arrow tips Teal and the text AmberLight.
    ui.hover = &choice;
    choice.paint (ui, canvas);
    EXPECT_EQ (pixel (x, y), pal::Teal);
    EXPECT_EQ (pixel (textX, textY), pal::AmberLight);
    EXPECT_EQ (pixel (x + 4, yc), pal::Teal);
}

TEST_F (ChoiceTest, HelpShowsTheChoiceName)
{
    auto& choice = addWidget<ui::ChoiceW> (pid::voice_mode, choiceArea, 3, true);
    setPlain (pid::voice_mode, 2.0f);
    juce::String title, value, text;
    choice.describe (ui, title, value, text);
    // For choices the help value is the row's choice name, not the number.
    EXPECT_EQ (value, row (pid::voice_mode).choices[2]);
}

// Wavetable chooser -----------------------------------------------------------------------------

namespace
{
const juce::Rectangle<int> tableArea { 132, 142, 98, 11 };
// The arrow zones sit 4 pixels in from each end (136 and 226), the middle is 132 + 49 = 181, and
// 147 is the vertical centre.
constexpr float tableLeftEnd = 132 + 4, tableRightEnd = 132 + 98 - 4, tableMiddle = 132 + 49, tableY = 147;

struct TableMenuEntry
{
    juce::String text;
    bool header;
    int value; // table index, -1 header, -2 import
};

// The menu as it should read: categories with their tables in bank order, then the user table
// and the import.
std::vector<TableMenuEntry> expectedTableMenu()
{
    // A table's category number indexes this list, so a table whose category is outside 0..3 is
    // left out of the expected menu.
    const char* const categories[] = { "Basic", "Spectral / Digital", "Vocal / Instrument", "Bass" };
    const auto& bank = wavetableBank();
    std::vector<TableMenuEntry> entries;
    for (int category = 0; category < 4; ++category)
    {
        entries.push_back ({ categories[category], true, -1 });
        for (int t = 0; t < bank.builtInCount(); ++t)
            if (bank.tableFor (t).category == category)
                entries.push_back ({ bank.tableFor (t).name, false, t });
    }
    entries.push_back ({ "User", true, -1 });
    // The user table's value is builtInCount, one past the last built-in index.
    entries.push_back ({ "User Wavetable", false, bank.builtInCount() });
    entries.push_back ({ "Import WAV...", false, -2 });
    return entries;
}

// Returns the first entry with that value, or -1 if none. Headers all carry -1, so asking for -1
// finds the first header.
int positionOfValue (const std::vector<TableMenuEntry>& entries, int value)
{
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].value == value)
            return (int) i;
    return -1;
}

class TableChoiceTest : public ControlsTest
{
protected:
    // Records the parameter instead of opening a file dialog, so the import case can assert on
    // imports.
    TableChoiceTest() { ui.hooks.importUserWave = [this] (int param) { imports.push_back (param); }; }

    ui::TableChoiceW& table() { return addWidget<ui::TableChoiceW> (pid::a_table, tableArea); }

    const int userTable = wavetableBank().builtInCount();
    std::vector<int> imports;
};
} // namespace

TEST_F (TableChoiceTest, MenuListsTablesByCategoryThenTheUserTableAndImport)
{
    ASSERT_EQ (userTable, 46);
    const auto expected = expectedTableMenu();
    // 4 headers + 46 tables + the User header, the user table and the import make 53 entries.
    ASSERT_EQ ((int) expected.size(), 4 + 46 + 3);

    // Covers the first, a middle and the last built-in table plus the user table. Headers shift
    // positions, so the selected index is looked up by value, not taken as the value.
    for (const int current : { 0, 17, 45, 46 })
    {
        SCOPED_TRACE (current);
        ui.menu.open = false;
        auto& chooser = table();
        setPlain (pid::a_table, (float) current);

        chooser.press (ui, pressAt (tableMiddle, tableY));

        ASSERT_TRUE (ui.menu.open);
        ASSERT_EQ (ui.menu.items.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i)
        {
            EXPECT_EQ (ui.menu.items[i].text, expected[i].text) << i;
            EXPECT_EQ (ui.menu.items[i].isHeader, expected[i].header) << i;
        }
        EXPECT_EQ (ui.menu.selectedIndex, positionOfValue (expected, current));
        EXPECT_EQ (ui.menu.rowsPerColumn, 14);
        EXPECT_TRUE (noGesture());
    }
}

TEST_F (TableChoiceTest, ChoosingATableSelectsItAndImportAsksForAFile)
{
    const auto expected = expectedTableMenu();
    struct Case
    {
        const char* what;
        int value;
    };
    const Case cases[] = { { "a built-in table", 30 }, { "the user table", 46 }, { "import", -2 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        imports.clear();
        auto& chooser = table();
        setPlain (pid::a_table, 3.0f);

        chooser.press (ui, pressAt (tableMiddle, tableY));
        chooseMenuItem (positionOfValue (expected, c.value));

        // Picking a table sets the value with one gesture and no import; picking import keeps 3,
        // makes no gesture and calls the hook once with the parameter id.
        if (c.value >= 0)
        {
            EXPECT_EQ (plain (pid::a_table), (float) c.value);
            EXPECT_TRUE (oneGestureOn (pid::a_table));
            EXPECT_TRUE (imports.empty());
        }
        else
        {
            EXPECT_EQ (plain (pid::a_table), 3.0f);
            EXPECT_TRUE (noGesture());
            EXPECT_EQ (imports, std::vector<int> { pid::a_table });
        }
    }
}

TEST_F (TableChoiceTest, ArrowsAndWheelStepWithinTheTablesAndTheUserTable)
{
    struct Case
    {
        const char* what;
        int start;
        float pressX; // 0: a wheel step instead
        float direction;
        int expected;
    };
    // Steps move only over tables and the user table and never reach the import. A value beyond
    // the user table (60) steps left to 45, as if it were the user table.
    const Case cases[] = {
        { "left", 10, tableLeftEnd, 0.0f, 9 },
        { "left at the first", 0, tableLeftEnd, 0.0f, 0 },
        { "right to the user table", 45, tableRightEnd, 0.0f, 46 },
        { "right at the user table", 46, tableRightEnd, 0.0f, 46 },
        { "left from beyond the user table", 60, tableLeftEnd, 0.0f, 45 },
        { "wheel up", 10, 0.0f, 1.0f, 9 },
        { "wheel down", 10, 0.0f, -1.0f, 11 },
        { "wheel down at the user table", 46, 0.0f, -1.0f, 46 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto& chooser = table();
        setPlain (pid::a_table, (float) c.start);

        if (c.pressX > 0.0f)
            chooser.press (ui, pressAt (c.pressX, tableY));
        else
            chooser.wheel (ui, pressAt (tableMiddle, tableY), c.direction);

        EXPECT_EQ (plain (pid::a_table), (float) c.expected);
        EXPECT_FALSE (ui.menu.open);
        if (c.expected != c.start)
        {
            EXPECT_TRUE (oneGestureOn (pid::a_table));
        }
    }
}

TEST_F (TableChoiceTest, ShowsAndDescribesTheTableOrTheUserWavetable)
{
    auto& chooser = table();
    juce::String title, value, text;

    setPlain (pid::a_table, 12.0f);
    chooser.describe (ui, title, value, text);
    EXPECT_EQ (value, wavetableBank().tableFor (12).name);

    // Any value past the built-ins is described as the user wavetable.
    setPlain (pid::a_table, 50.0f);
    chooser.describe (ui, title, value, text);
    EXPECT_EQ (value, "User wavetable");

    // "User: wav" is 43 pixels wide: it starts at x + 49 - 21, where the U lights column 0 of row 0.
    chooser.paint (ui, canvas);
    const int textY = tableArea.getY() + tableArea.getHeight() / 2 - 3;
    // Column 160 is the first lit pixel of the text and 159 just before it is still the Well face.
    EXPECT_EQ (pixel (tableArea.getX() + 28, textY), pal::TextBright);
    EXPECT_EQ (pixel (tableArea.getX() + 27, textY), pal::Well);
    // The left arrow's tip, 4 pixels in from the edge on the centre row.
    EXPECT_EQ (pixel (tableArea.getX() + 4, tableArea.getY() + 5), pal::TextDim);
}

// Tab bar, buttons and function widgets ---------------------------------------------------------

namespace
{
const juce::Rectangle<int> tabArea { 4, 282, 692, 12 };
// The bar is 692 wide for 5 tabs, which gives 138 pixels per tab.
const juce::StringArray tabNames { "ENVELOPES", "LFO", "MOD MATRIX", "EFFECTS", "GLOBAL" };
} // namespace

using TabBarTest = ControlsTest;

TEST_F (TabBarTest, PressSelectsTheTabUnderThePointer)
{
    struct Case
    {
        float x, y;
        int expected;
    };
    // 138 pixels per tab; the last column of each is a gap that selects nothing.
    const Case cases[] = {
        { 4.0f, 282.0f, 0 },    { 4 + 276 + 10.0f, 290.0f, 2 }, { 4 + 552 + 136.5f, 293.5f, 4 },
        { 4 + 137.5f, 288.0f, 1 }, { 4 + 138.0f, 288.0f, 1 }, { 4 + 275.2f, 288.0f, 1 },
        { 4 + 276.0f, 288.0f, 2 }, { 300.0f, 294.0f, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.x) + ", " + std::to_string (c.y));
        auto& tabs = addWidget<ui::TabBarW> (tabArea, tabNames);
        // Reset to 1 so a press that selects nothing reads as 1.
        ui.currentTab = 1;
        tabs.press (ui, pressAt (c.x, c.y));
        EXPECT_EQ (ui.currentTab, c.expected);
    }
}

TEST_F (TabBarTest, PaintMarksTheCurrentTab)
{
    auto& tabs = addWidget<ui::TabBarW> (tabArea, tabNames);
    ui.currentTab = 1;
    tabs.paint (ui, canvas);

    EXPECT_EQ (pixel (4, 282), pal::Outline);
    EXPECT_EQ (pixel (5, 292), pal::Header);
    // The current tab starts at 4 + 138 = 142, and the gap column before it shows the test
    // background.
    EXPECT_EQ (pixel (141, 286), background); // the gap
    EXPECT_EQ (pixel (142, 282), pal::Teal);
    EXPECT_EQ (pixel (143, 283), pal::Teal);
    EXPECT_EQ (pixel (143, 292), 0xFF0F3D42u);
    // "LFO" (17 wide) centred on 142 + 68 starts at 202; its L lights column 0 of row 0.
    EXPECT_EQ (pixel (202, 285), pal::TextBright);
}

using ButtonTest = ControlsTest;

TEST_F (ButtonTest, PressRunsTheAction)
{
    std::vector<ui::Ui*> calls;
    // The action receives the same object the press was given, which the recorded pointer
    // confirms.
    auto& button = addWidget<ui::ButtonW> (buttonArea, "Save", [&calls] (ui::Ui& u) { calls.push_back (&u); });
    EXPECT_EQ (button.helpTitle, "Save");

    button.press (ui, pressAt (20, 15));
    EXPECT_EQ (calls, std::vector<ui::Ui*> { &ui });

    // A null action makes the press do nothing, and nothing is called.
    auto& inert = addWidget<ui::ButtonW> (buttonArea, "Nothing", nullptr);
    inert.press (ui, pressAt (20, 15));
    EXPECT_EQ (calls.size(), 1u);
}

TEST_F (ButtonTest, PaintLightsTheFrameWhenHovered)
{
    auto& button = addWidget<ui::ButtonW> (buttonArea, "Go", nullptr);
    const int x = buttonArea.getX(), y = buttonArea.getY();

    // Unhovered, the frame is Outline with a light inner top and a Header bottom row.
    button.paint (ui, canvas);
    EXPECT_EQ (pixel (x, y), pal::Outline);
    EXPECT_EQ (pixel (x + 1, y + 1), pal::FrameLight);
    EXPECT_EQ (pixel (x + 1, y + 10), pal::Header);

    ui.hover = &button;
    button.paint (ui, canvas);
    EXPECT_EQ (pixel (x, y), pal::Teal);
}

using FuncTest = ControlsTest;

TEST_F (FuncTest, PaintsThroughItsFunctionAndIsNeverHit)
{
    int paints = 0;
    auto& func = addWidget<ui::FuncW> (juce::Rectangle<int> { 10, 10, 50, 50 },
                                       [&paints] (ui::Ui&, PixelCanvas& c) { ++paints; c.fillRect (12, 12, 1, 1, pal::Red); });
    func.paint (ui, canvas);
    EXPECT_EQ (paints, 1);
    EXPECT_EQ (pixel (12, 12), pal::Red);
    // The area contains (30, 30), yet hitTest still reports a miss.
    EXPECT_FALSE (func.hitTest (30.0f, 30.0f));
}

// Painters --------------------------------------------------------------------------------------

using PainterTest = ControlsTest;

TEST_F (PainterTest, PanelHasAFrameAndAnOptionalTitleBand)
{
    // The frame corners are at (10, 20) and (10 + 100 - 1, 20 + 50 - 1). Rows 25 to 30 are the
    // Header band and row 31 goes back to Frame.
    ui::panelPainter ({ 10, 20, 100, 50 }, "Title", pal::Amber) (ui, canvas);
    EXPECT_EQ (pixel (10, 20), pal::Outline);
    EXPECT_EQ (pixel (109, 69), pal::Outline);
    EXPECT_EQ (pixel (11, 21), pal::FrameLight);
    EXPECT_EQ (pixel (11, 25), pal::Header);
    EXPECT_EQ (pixel (11, 30), pal::Header);
    EXPECT_EQ (pixel (11, 31), pal::Frame);
    EXPECT_EQ (pixel (15, 22), pal::Amber); // the T's top bar

    // With no title there is no band: row 25 is already Frame.
    ui::panelPainter ({ 200, 20, 100, 50 }, {}, pal::Amber) (ui, canvas);
    EXPECT_EQ (pixel (201, 21), pal::FrameLight);
    EXPECT_EQ (pixel (201, 25), pal::Frame);
}

TEST_F (PainterTest, CaptionIsTextAtTheCornerWhateverTheSize)
{
    // A 1 x 1 rectangle only places the text; the glyphs draw past it.
    ui::captionPainter ({ 30, 40, 1, 1 }, "AB", pal::Text) (ui, canvas);
    EXPECT_EQ (pixel (31, 40), pal::Text); // A, top row
    // 30 + 5 columns of A + 1 gap = 36.
    EXPECT_EQ (pixel (36, 40), pal::Text); // B starts after A's 5 columns and a gap
    EXPECT_EQ (pixel (30, 40), background);
}

TEST_F (PainterTest, BackgroundIsInkWithAHashedStarfield)
{
    ui::backgroundPainter() (ui, canvas);

    const juce::Image::BitmapData data (canvas.getImage(), juce::Image::BitmapData::readOnly);
    int stars = 0, wrong = 0;
    for (uint32_t y = 0; y < 440; ++y)
    {
        for (uint32_t x = 0; x < 700; ++x)
        {
            // Each pixel's expected colour is recomputed: only pixels where x and y share parity
            // can be stars, and only when the hashed 16-bit value exceeds 0.985 of its range.
            const uint32_t a = y * 668265263u + x * 374761393u + 2147483645u;
            const uint32_t b = (a ^ (a >> 13)) * 1274126177u;
            const bool star = x % 2 == y % 2 && (double) ((b ^ (b >> 16)) & 0xFFFFu) / 65535.0 > 0.985;
            stars += star ? 1 : 0;
            wrong += data.getPixelColour ((int) x, (int) y).getARGB() != (star ? 0xFF14102Cu : pal::Ink) ? 1 : 0;
        }
    }
    EXPECT_EQ (wrong, 0);
    // Requires at least one star, so a hash giving none cannot pass as a plain Ink fill.
    EXPECT_GT (stars, 0);
}
