/*
 * Checks how the editor's window scale is chosen, sized, cycled and persisted. For a fresh start,
 * the largest step whose window fits the display is taken. A readable stored value in the settings
 * file wins over the display, and an unreadable file or value falls back to it. The fixture gives
 * each test its own folder, created in the constructor and removed in the destructor, holding one
 * settings file that the helpers write and read back.
 */
#include "FreshTemporaryFolder.h"

#include "ui/WindowScale.h"

#include <juce_data_structures/juce_data_structures.h>

#include <gtest/gtest.h>

#include <optional>

namespace
{
using Area = std::optional<juce::Rectangle<int>>;

// From the cases below, a scale is taken only if its window is at most 92% of the display's width
// and 85% of its height.
const Area smallDisplay = juce::Rectangle<int> (0, 0, 1500, 900); // 1.5 by the display rule
const Area fullHdDisplay = juce::Rectangle<int> (0, 0, 1920, 1080); // 2 by the display rule

class WindowScaleTest : public ::testing::Test
{
protected:
    // Every test gets an existing folder, so writes can succeed, and no file is left behind
    // afterwards.
    WindowScaleTest() { folder.createDirectory(); }
    ~WindowScaleTest() override { folder.deleteRecursively(); }

    void writeSettings (const juce::String& text) { ASSERT_TRUE (settings.replaceWithText (text)); }

    static juce::String propertiesWithScale (const juce::String& value)
    {
        // The layout of a properties file with the one value "scale", so each case differs only in
        // the text of that value.
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n  <VALUE name=\"scale\" val=\"" + value
               + "\"/>\n</PROPERTIES>\n";
    }

    double storedScale() const
    {
        const juce::PropertiesFile properties (settings, juce::PropertiesFile::Options());
        // Reads the file back independently of the code under test; -1 stands for "no scale
        // stored".
        return properties.getDoubleValue ("scale", -1.0);
    }

    juce::File folder = freshTemporaryFolder ("zindo-ui-settings");
    juce::File settings = folder.getChildFile ("ui.settings");
};
} // namespace

TEST (WindowScaleDisplayRule, TakesTheLargerScaleWhoseWindowFitsTheDisplay)
{
    struct Case
    {
        Area display;
        float scale;
    };
    // For 1920 by 1040, 0.92 × 1920 = 1766 ≥ 1400 and 0.85 × 1040 = 884 ≥ 880, so the 2× window
    // fits; the display's origin plays no part, as the offset case shows.
    const Case cases[] = {
        { smallDisplay, 1.5f },                              // 0.92 * 1500 = 1380 < 1400
        { juce::Rectangle<int> (0, 0, 1920, 1040), 2.0f },   // 1766 >= 1400 and 884 >= 880
        { fullHdDisplay, 2.0f },
        { juce::Rectangle<int> (100, 50, 1522, 1036), 2.0f }, // 1400.2 and 880.6
        { juce::Rectangle<int> (0, 0, 1522, 1035), 1.5f },   // 879.75 < 880
        { juce::Rectangle<int> (0, 0, 1521, 1200), 1.5f },   // 1399.3 < 1400
        { juce::Rectangle<int> (0, 0, 800, 500), 1.5f },     // not even 1.5 fits
        { std::nullopt, 1.5f },
    };
    // No file is written here, so every case is decided by the display alone, and with no display
    // the result is 1.5.
    const auto missing = freshTemporaryFolder ("zindo-no-settings").getChildFile ("ui.settings");
    for (const auto& c : cases)
        EXPECT_EQ (ui::initialScale (missing, c.display), c.scale)
            << (c.display ? c.display->toString() : juce::String ("no display"));
}

TEST (WindowScaleSize, IsTheFramebufferEnlargedAndRounded)
{
    struct Case
    {
        float scale;
        int width, height;
    };
    // The window is the 700 by 440 framebuffer times the scale, rounded: 1.6 × 440 = 704 and 1.75
    // × 700 = 1225.
    const Case cases[] = { { 1.5f, 1050, 660 }, { 2.0f, 1400, 880 }, { 2.5f, 1750, 1100 },
                           { 3.0f, 2100, 1320 }, { 1.75f, 1225, 770 }, { 1.6f, 1120, 704 } };
    for (const auto& c : cases)
    {
        const auto size = ui::windowSize (c.scale);
        EXPECT_EQ (size.width, c.width) << c.scale;
        EXPECT_EQ (size.height, c.height) << c.scale;
    }
}

TEST (WindowScaleCycle, StepsThroughTheFourScales)
{
    struct Case
    {
        float current, next;
    };
    // A value within a small distance of a step counts as that step (2.995 as 3, 2.008 as 2), and
    // the cycle wraps from 3 back to 1.5; any other value, inside or outside the range, leads to
    // 2.
    const Case cases[] = {
        { 1.5f, 2.0f }, { 2.0f, 2.5f },   { 2.5f, 3.0f },  { 3.0f, 1.5f }, { 2.995f, 1.5f },
        { 2.008f, 2.5f }, { 1.75f, 2.0f }, { 2.2f, 2.0f }, { 1.0f, 2.0f }, { 4.0f, 2.0f },
    };
    for (const auto& c : cases)
        EXPECT_EQ (ui::nextScale (c.current), c.next) << c.current;
}

TEST (WindowScaleLocation, IsUiSettingsInTheCompanyAndProductFolder)
{
    const auto file = ui::settingsFile();
    EXPECT_EQ (file.getFileName(), "ui.settings");
    EXPECT_EQ (file.getParentDirectory().getFileName(), "Zindo");
    EXPECT_EQ (file.getParentDirectory().getParentDirectory().getFileName(), "vemo7");
    EXPECT_EQ (file.getParentDirectory().getParentDirectory().getParentDirectory(),
               juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory));
}

TEST_F (WindowScaleTest, AStoredScaleIsClampedToTheSteps)
{
    struct Case
    {
        const char* stored;
        float scale;
    };
    // Stored values are clamped into [1.5, 3] but not snapped to a step, so 1.75 survives as it
    // is.
    const Case cases[] = {
        { "2.5", 2.5f }, { "1.75", 1.75f }, { "0.5", 1.5f }, { "9", 3.0f }, { "-2", 1.5f }, { "1e300", 3.0f },
    };
    for (const auto& c : cases)
    {
        writeSettings (propertiesWithScale (c.stored));
        // The small display would give 1.5: a stored value wins over it.
        EXPECT_EQ (ui::initialScale (settings, fullHdDisplay), c.scale) << c.stored;
        EXPECT_EQ (ui::initialScale (settings, smallDisplay), c.scale) << c.stored;
    }
}

TEST_F (WindowScaleTest, ASettingsFileWithoutAScaleGivesTwo)
{
    // A readable file that lacks the key gives 2 even on a display that would only allow 1.5.
    writeSettings ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES/>\n");
    EXPECT_EQ (ui::initialScale (settings, smallDisplay), 2.0f);
}

TEST_F (WindowScaleTest, AnUnreadableFileOrAValueThatIsNoNumberFallsBackToTheDisplay)
{
    const juce::String cases[] = {
        "",
        "scale=2.5",
        "<PROPERTIES><VALUE name=\"scale\" val=\"2.5\"/>",       // cut short
        "<SETTINGS><VALUE name=\"scale\" val=\"2.5\"/></SETTINGS>", // not a properties file
        propertiesWithScale ("nan"),
        propertiesWithScale ("inf"),
        propertiesWithScale ("-inf"),
    };
    for (const auto& text : cases)
    {
        writeSettings (text);
        // Each damaged text, including a scale of nan or ±inf, is treated like no file at all.
        EXPECT_EQ (ui::initialScale (settings, smallDisplay), 1.5f) << text;
        EXPECT_EQ (ui::initialScale (settings, fullHdDisplay), 2.0f) << text;
        EXPECT_EQ (ui::initialScale (settings, std::nullopt), 1.5f) << text;
    }
}

TEST_F (WindowScaleTest, CyclingFromThreeStoresOneAndAHalf)
{
    writeSettings (propertiesWithScale ("3"));
    // 3 cycles to 1.5, and the stored 1.5 then wins even on a display that allows 2.
    const float next = ui::nextScale (ui::initialScale (settings, smallDisplay));
    ASSERT_TRUE (ui::storeScale (settings, next));

    EXPECT_EQ (storedScale(), 1.5);
    EXPECT_EQ (ui::initialScale (settings, fullHdDisplay), 1.5f);
}

TEST_F (WindowScaleTest, StoringCreatesTheFolderAndReplacesADamagedFile)
{
    const auto nested = folder.getChildFile ("vemo7").getChildFile ("Zindo").getChildFile ("ui.settings");
    // Storing creates the missing parent folders, and a damaged file is overwritten rather than
    // refused; the value 7 is clamped to 3 before it is written.
    ASSERT_TRUE (ui::storeScale (nested, 2.5f));
    EXPECT_EQ (ui::initialScale (nested, smallDisplay), 2.5f);

    writeSettings ("not a settings file");
    ASSERT_TRUE (ui::storeScale (settings, 2.0f));
    EXPECT_EQ (storedScale(), 2.0);

    ASSERT_TRUE (ui::storeScale (settings, 7.0f));
    EXPECT_EQ (storedScale(), 3.0);
}
