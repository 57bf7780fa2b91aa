/*
 * Tests the hover help: display names, categories and help texts derived from parameter ids, word
 * wrapping into rows, a check that drawn text stays inside a box, and the help line that paints
 * the hovered widget's title, value and description. The help-line fixture puts a function widget
 * built from helpLinePainter at helpLineBounds next to a DescribedWidget whose texts the test
 * sets, then moves the pointer onto it and paints. Pixel checks redraw the expected text alone on
 * a scratch canvas and compare the lit positions colour by colour, both gathered row by row.
 * words() makes texts of known width, so the wrap points can be worked out by hand.
 */
#include "TextFitSupport.h"
#include "UiTestSupport.h"

#include "params/ParamIds.h"
#include "params/ParamSpec.h"
#include "params/ParamText.h"
#include "ui/FuncW.h"
#include "ui/HelpLine.h"
#include "ui/HelpTexts.h"
#include "ui/KnobStyle.h"
#include "ui/KnobW.h"
#include "ui/Palette.h"
#include "ui/Routing.h"
#include "ui/ToggleW.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace
{
// Sets only the id and name, so naming and help lookups can be tried on ids that no real parameter
// has.
ParamSpec rowWith (const char* id, const char* name)
{
    ParamSpec row;
    row.id = id;
    row.name = name;
    return row;
}

// Turns the lines into std::string, so EXPECT_EQ compares whole line lists and gtest prints both
// lists when they differ.
std::vector<std::string> asStrings (const juce::StringArray& lines)
{
    std::vector<std::string> strings;
    for (const auto& line : lines)
        strings.push_back (line.toStdString());
    return strings;
}

// "W001 W002 ... Wlast": every word is four glyphs 5 pixels wide, 23 pixels with the gaps, and a
// blank (3 wide) with its two gaps adds 5, so n words are 28n - 5 pixels wide: 12 words (331)
// fit a row of 344, 13 words (359) do not.
juce::String words (int first, int last)
{
    juce::StringArray list;
    for (int i = first; i <= last; ++i)
        list.add ("W" + juce::String (i).paddedLeft ('0', 3));
    return list.joinIntoString (" ");
}

// The text the help line shows in TextDim when nothing is hovered.
constexpr const char* hint = "Hover over any control to see what it does.";
} // namespace

// Display names and categories ------------------------------------------------------------------

TEST (ParamDisplayName, PutsTheGroupInFrontUnlessTheNameStartsWithIt)
{
    struct Case
    {
        int param;
        const char* displayName;
    };
    // Each id is paired with its expected name: the group label (OSC A, Env 1, LFO 2, ...) goes
    // first unless the name already begins with the group's first word; master and macro rows get
    // no label.
    const Case cases[] = {
        { pid::a_pos, "OSC A WT Pos" },           // oscillators always lead, as both share their names
        { pid::b_on, "OSC B B On" },
        { pid::b_mx_vowel, "OSC B Vowel" },
        { pid::master_vol, "Master" },             // no group
        { pid::master_trim, "Preset Gain" },
        { pid::macro1, "Macro 1" },
        { pid::hd_h_rate, "Hyper Rate" },          // Hyper/Dimension names stand alone
        { pid::hd_on, "Hyper/Dim On" },
        { pid::sub_on, "Sub On" },                 // the name already starts with the group
        { pid::sub_direct, "Sub Direct Out" },
        { pid::noise_color, "Noise Color" },
        { pid::flt_on, "Filter On" },
        { pid::flt_cutoff, "Filter Cutoff" },
        { pid::fl_rate, "Flanger Rate" },          // "fl_" is not mistaken for "flt_"
        { pid::e1_attack, "Env 1 Attack" },
        { pid::e4_atk_curve, "Env 4 Atk Curve" },
        { pid::l2_rate, "LFO 2 Rate" },
        { pid::l3_phase, "LFO 3 Start Phase" },
        { pid::dist_flt, "Distortion Filter" },
        { pid::cp_on, "Comp On" },
        { pid::cp_thresh, "Comp Threshold" },
        { pid::ff_on, "FX Filter Filter FX On" },  // "Filter FX On" does not start with "FX"
        { pid::ff_cutoff, "FX Filter Cutoff" },
        { pid::eq_lo_freq, "EQ Low Freq" },
        { pid::dl_sync, "Delay Sync" },
        { pid::mb_on, "Multiband On" },
        { pid::mb_t1, "Multiband Threshold 1" },
    };
    // Streaming the id names the failing row when a case does not match.
    for (const auto& c : cases)
        EXPECT_EQ (ui::paramDisplayName (c.param), c.displayName) << paramSpecs()[(size_t) c.param].id;
}

TEST (ParamDisplayName, ComparesTheGroupsFirstWordWithoutRegardToCase)
{
    // "CHORUS" matches the chorus group's first word and "lfo" matches "LFO" regardless of case,
    // so both names stay bare; "Speed" does not start with "Env", so it gets "Env 2 ".
    EXPECT_EQ (ui::displayNameOf (rowWith ("ch_wide", "CHORUS Width")), "CHORUS Width");
    EXPECT_EQ (ui::displayNameOf (rowWith ("l1_speed", "lfo speed")), "lfo speed");
    EXPECT_EQ (ui::displayNameOf (rowWith ("e2_speed", "Speed")), "Env 2 Speed");
}

TEST (ParamCategory, FollowsTheIdPrefix)
{
    struct Case
    {
        int param;
        int category;
    };
    // Categories 0 to 17 follow the id prefix in the order categoryName lists them; every envelope
    // row is 19 and every LFO row is 20, and no case here uses 18.
    const Case cases[] = {
        { pid::master_vol, 0 },  { pid::macro4, 0 },    { pid::vel_amp, 0 },    { pid::a_table, 1 },
        { pid::b_pos, 2 },       { pid::sub_pan, 3 },   { pid::noise_level, 4 }, { pid::flt_key, 5 },
        { pid::hd_d_mix, 6 },    { pid::dist_q, 7 },    { pid::fl_mix, 8 },     { pid::ph_stages, 9 },
        { pid::ch_lpf, 10 },     { pid::dl_div_r, 11 }, { pid::cp_gain, 12 },   { pid::eq_hi_gain, 13 },
        { pid::ff_res, 14 },     { pid::rv_pre, 15 },   { pid::cl_shape, 16 },  { pid::mb_g3, 17 },
        { pid::e1_delay, 19 },   { pid::e4_dec_curve, 19 }, { pid::l1_rate, 20 }, { pid::l4_phase, 20 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (ui::paramCategory (c.param), c.category) << paramSpecs()[(size_t) c.param].id;
}

TEST (CategoryName, NamesEveryCategoryAndClampsOthers)
{
    const char* const names[] = { "Global", "OSC A",  "OSC B", "Sub",        "Noise", "Filter",
                                  "Hyper/Dim", "Distortion", "Flanger", "Phaser", "Chorus", "Delay",
                                  "Compressor", "EQ", "FX Filter", "Reverb", "Clipper", "Multiband" };
    for (int category = 0; category < 18; ++category)
        EXPECT_EQ (ui::categoryName (category), names[category]) << category;

    // Values outside 0 to 17 clamp to the nearest end: -1 reads "Global", and 18 and 19 read
    // "Multiband".
    EXPECT_EQ (ui::categoryName (-1), "Global");
    EXPECT_EQ (ui::categoryName (18), "Multiband");
    EXPECT_EQ (ui::categoryName (19), "Multiband");
    EXPECT_EQ (ui::categoryName (ui::paramCategory (pid::cp_ratio)), "Compressor");
}

// Help texts ------------------------------------------------------------------------------------

TEST (HelpTables, HoldTheirPairsKeyedByParameterIds)
{
    // These counts match the 262 parameters counted in the EveryParameterHasADescriptionOfItsOwn
    // test: 2 x 30 + 4 x 8 + 4 x 9 + 134.
    EXPECT_EQ (ui::oscillatorHelpTable().size(), 30u);
    EXPECT_EQ (ui::envelopeHelpTable().size(), 8u);
    EXPECT_EQ (ui::lfoHelpTable().size(), 9u);
    EXPECT_EQ (ui::generalHelpTable().size(), 134u);

    // One oscillator table serves both oscillators, so each key must name a real parameter after
    // both "a_" and "b_"; a negative index from paramIndexOf means no such id.
    for (const auto& [key, text] : ui::oscillatorHelpTable())
        for (const char* prefix : { "a_", "b_" })
            EXPECT_GE (paramIndexOf (prefix + key), 0) << prefix << key;
    for (const auto& [key, text] : ui::envelopeHelpTable())
        for (const char* prefix : { "e1_", "e2_", "e3_", "e4_" })
            EXPECT_GE (paramIndexOf (prefix + key), 0) << prefix << key;
    for (const auto& [key, text] : ui::lfoHelpTable())
        for (const char* prefix : { "l1_", "l2_", "l3_", "l4_" })
            EXPECT_GE (paramIndexOf (prefix + key), 0) << prefix << key;
    // General keys are full ids, so they are looked up unchanged.
    for (const auto& [key, text] : ui::generalHelpTable())
        EXPECT_GE (paramIndexOf (key), 0) << key;
}

TEST (ParamHelpText, AsksTheBlockTableFirstThenTheGeneralTable)
{
    struct Case
    {
        int param;
        const char* text;
    };
    // The block table is picked by id prefix and asked for the rest of the id; ids it does not
    // hold fall through to the general table, as the eq rows show.
    const Case cases[] = {
        { pid::a_on, "Turns this oscillator on or off." },
        { pid::b_mx_vowel, "Vowel morph for the Mouth material: I - E - A - O - U." },
        { pid::b_uni, "Unison: number of detuned copies of the oscillator (1-16). More voices = thicker, wider, more CPU." },
        { pid::e1_delay, "Time before the envelope starts after a note on." },
        { pid::e3_atk_curve, "Attack curve: negative = slow start, positive = fast start." },
        { pid::l2_delay, "Time before the LFO starts after note on." },
        { pid::l4_phase, "Start phase of the LFO." },
        // "eq_" begins with e: the envelope table is asked for "lo_freq" and "on" first, in vain.
        { pid::eq_lo_freq, "Low shelf frequency." },
        { pid::eq_on, "Turns the EQ on or off." },
        { pid::master_trim, "Level trim stored with each preset so that all presets play at a similar loudness. "
                            "Use Master for your own listening level." },
        { pid::macro1, "Macro 1. Drag its chip onto any knob to control many parameters with one knob." },
        { pid::sub_on, "Turns the Sub oscillator on or off." },
        { pid::flt_cutoff, "Filter cutoff frequency. For Comb filters it sets the pitch of the comb; for Formant it "
                           "morphs the vowel." },
        { pid::dl_time_r, "Right delay time in milliseconds (Sync off)." },
        { pid::cl_drive, "Gain pushed into the clipper. Great for loud 808s." },
        { pid::mb_mix, "Dry/wet balance of the multiband compressor." },
    };
    for (const auto& c : cases)
        EXPECT_EQ (ui::paramHelpText (c.param), c.text) << paramSpecs()[(size_t) c.param].id;
}

TEST (ParamHelpText, EveryParameterHasADescriptionOfItsOwn)
{
    // The tables cover 2 x 30 oscillator, 4 x 8 envelope, 4 x 9 LFO and 134 other rows: all 262.
    for (int param = 0; param < numParams; ++param)
    {
        // A row with no entry falls back to its display name (see the next test), so the EXPECT_NE
        // below fails for any parameter the tables miss.
        const auto text = ui::paramHelpText (param);
        EXPECT_TRUE (text.isNotEmpty()) << paramSpecs()[(size_t) param].id;
        EXPECT_NE (text, ui::paramDisplayName (param)) << paramSpecs()[(size_t) param].id;
    }
}

TEST (ParamHelpText, ARowWithNoEntryIsDescribedByItsDisplayName)
{
    // With no entry in any table the text is the display name: "cp_knee" gains "Comp ", "a_knee"
    // misses the oscillator table and becomes "OSC A Knee".
    EXPECT_EQ (ui::helpTextOf (rowWith ("zz_mystery", "Mystery")), "Mystery");
    EXPECT_EQ (ui::helpTextOf (rowWith ("cp_knee", "Knee")), "Comp Knee");
    EXPECT_EQ (ui::helpTextOf (rowWith ("a_knee", "Knee")), "OSC A Knee");
    EXPECT_EQ (ui::helpTextOf (rowWith ("l3_knee", "Knee")), "LFO 3 Knee");
}

// Wrapping --------------------------------------------------------------------------------------

TEST (WrapText, BreaksAtBlanksWithoutSplittingWords)
{
    struct Case
    {
        juce::String text;
        int maxWidth;
        std::vector<juce::String> lines;
    };
    // Empty and blank-only texts give no lines. Twelve words are 331 wide, so at 330 the twelfth
    // moves down. Thirty words at 344 split 12, 12 and 6. A word wider than the limit stands alone
    // unsplit. Tabs, doubled blanks and newlines all break, and lines rejoin with single blanks.
    const Case cases[] = {
        { "", 344, {} },
        { " \t\n ", 344, {} },
        { words (1, 12), 331, { words (1, 12) } }, // exactly as wide as allowed
        { words (1, 12), 330, { words (1, 11), words (12, 12) } },
        { words (1, 30), 344, { words (1, 12), words (13, 24), words (25, 30) } },
        { "W001 Supercalifragilistic W002", 40, { "W001", "Supercalifragilistic", "W002" } },
        { "W001  W002\tW003\nW004", 344, { words (1, 4) } },
    };
    for (const auto& c : cases)
    {
        juce::StringArray expected;
        for (const auto& line : c.lines)
            expected.add (line);
        // The message names the text and width of a failing case.
        EXPECT_EQ (asStrings (ui::wrapText (c.text, c.maxWidth)), asStrings (expected)) << c.text << " in " << c.maxWidth;
    }
}

TEST (HelpRows, ShowTwoLinesAndJoinTheSecondAndThirdWhenThereAreMore)
{
    struct Case
    {
        int wordCount;
        std::vector<juce::String> rows;
    };
    // Rows are 344 wide. Up to two wrapped lines are kept as they are. Forty words wrap into 12,
    // 12, 12 and 4, and only lines two and three (W013 to W036) are joined and fitted, so the
    // fourth line is dropped.
    const Case cases[] = {
        { 5, { words (1, 5) } },
        { 12, { words (1, 12) } },
        { 13, { words (1, 12), words (13, 13) } },
        { 24, { words (1, 12), words (13, 24) } },
        { 30, { words (1, 12), PixelCanvas::fitText (words (13, 24) + " " + words (25, 30), 344) } },
        { 40, { words (1, 12), PixelCanvas::fitText (words (13, 24) + " " + words (25, 36), 344) } },
    };
    for (const auto& c : cases)
    {
        juce::StringArray expected;
        for (const auto& row : c.rows)
            expected.add (row);
        EXPECT_EQ (asStrings (ui::helpRows (words (1, c.wordCount))), asStrings (expected)) << c.wordCount << " words";
    }

    // W013 to W030 are 18 words, 28 x 18 - 5 = 499 pixels, so the joined second row must be
    // shortened to fit 344 while keeping its start.
    const auto shortened = ui::helpRows (words (1, 30))[1];
    EXPECT_TRUE (shortened.startsWith ("W013 ") && shortened.endsWith ("."));
    EXPECT_LE (PixelCanvas::textWidth (shortened), 344);
}

// The fit check ---------------------------------------------------------------------------------

TEST (TextFitSupport, TellsTextInsideABoxFromTextStickingOut)
{
    const juce::ScopedJuceInitialiser_GUI juceRuntime;
    // The same box the help line occupies: x 340 to 695, y 92 to 123.
    const juce::Rectangle<int> helpBox { 340, 92, 356, 32 };

    // The hint at (345, 104) is where the help line draws it, and empty text lights nothing, so it
    // counts as inside.
    EXPECT_TRUE (textfit::textStaysInside (hint, 345, 104, helpBox));
    EXPECT_TRUE (textfit::textStaysInside ("", 345, 104, helpBox));
    // At x 690 "Hover" runs past the box's right edge at 696.
    EXPECT_FALSE (textfit::textStaysInside ("Hover", 690, 104, helpBox)); // past the box and the canvas
    // The descender of g reaches row 8: the box's last row at y 115, below it at y 116.
    EXPECT_TRUE (textfit::textStaysInside ("gj", 345, 115, helpBox));
    EXPECT_FALSE (textfit::textStaysInside ("gj", 345, 116, helpBox));
    // Pixels left of the canvas count too.
    EXPECT_FALSE (textfit::textStaysInside ("AB", -3, 0, { 0, 0, 50, 20 }));

    // "A" lights columns 0-4 and rows 0-6 of its cell.
    EXPECT_TRUE (textfit::textStaysInside ("A", 10, 10, { 10, 10, 5, 7 }));
    // A width of 4 leaves out column 4 of the A, and a box starting at y 11 leaves out its top
    // row.
    EXPECT_FALSE (textfit::textStaysInside ("A", 10, 10, { 10, 10, 4, 7 }));
    EXPECT_FALSE (textfit::textStaysInside ("A", 10, 10, { 10, 11, 5, 7 }));
}

// The help line ---------------------------------------------------------------------------------

namespace
{
using Pixel = std::pair<int, int>;

// The pixels of the area that show the colour, row by row.
std::vector<Pixel> pixelsShowing (const PixelCanvas& canvas, uint32_t colour, juce::Rectangle<int> area)
{
    // Scanning row by row, left to right, gives a fixed order, so two lists of the same pixels
    // compare equal with EXPECT_EQ.
    std::vector<Pixel> pixels;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (uitest::pixelAt (canvas, x, y) == colour)
                pixels.push_back ({ x, y });
    return pixels;
}

// The pixels drawText lights for the text at (x, y), drawn alone, row by row. Nothing is drawn
// outside the text's cell, nine rows high.
std::vector<Pixel> pixelsOfText (const juce::String& text, int x, int y)
{
    // Opaque black and white differ, so every pixel the text lights is found against the blank.
    constexpr uint32_t blank = 0xFF000000, ink = 0xFFFFFFFF;
    PixelCanvas scratch;
    scratch.fillRect (0, 0, PixelCanvas::width, PixelCanvas::height, blank);
    scratch.drawText (text, x, y, ink);
    // Clipped to the canvas so that text placed partly off it is only scanned where pixels exist.
    const juce::Rectangle<int> cell (x, y, PixelCanvas::textWidth (text), 9);
    return pixelsShowing (scratch, ink, cell.getIntersection ({ 0, 0, PixelCanvas::width, PixelCanvas::height }));
}

std::vector<Pixel> joined (std::vector<Pixel> first, const std::vector<Pixel>& second)
{
    // The second row's cell starts nine rows below the first (105 to 113, then 114 to 122), so
    // appending keeps the row-by-row order that shown() produces.
    first.insert (first.end(), second.begin(), second.end());
    return first;
}

// A widget that describes itself with the texts it is given and draws nothing.
class DescribedWidget : public ui::Widget
{
public:
    // Copies the area into the widget's position and size, so the pointer at (110, 310) used by
    // hoverDescribed lands inside 100 to 139 by 300 to 319.
    explicit DescribedWidget (juce::Rectangle<int> area)
    {
        x = area.getX();
        y = area.getY();
        w = area.getWidth();
        h = area.getHeight();
    }

    void paint (ui::Ui&, PixelCanvas&) override {}
    // Hands out whatever the test last stored, which lets any title, value or description be tried
    // without a real parameter.
    void describe (ui::Ui&, juce::String& t, juce::String& v, juce::String& d) override
    {
        t = title;
        v = value;
        d = text;
    }

    juce::String title, value, text;
};

// The help line as a function widget at its place, and a described widget to hover.
class HelpLineTest : public uitest::UiTest
{
protected:
    HelpLineTest()
    {
        // The canvas starts as the plain background, so shown() finds only what the help line
        // paints.
        clearCanvas();
        helpLine = &addWidget<ui::FuncW> (ui::helpLineBounds(), ui::helpLinePainter());
        described = &addWidget<DescribedWidget> (describedArea);
    }

    // changesStayInside compares the canvas against this same background colour.
    void clearCanvas() { canvas.fillRect (0, 0, PixelCanvas::width, PixelCanvas::height, background); }

    // Moving the pointer sets ui.hover to the widget under it, or to nullptr when there is none.
    void hover (float px, float py) { ui::pointerMove (ui, overlays, uitest::pointerAt (px, py)); }

    // Points at the described widget, which hands these texts to the help line.
    void hoverDescribed (const juce::String& title, const juce::String& value, const juce::String& text)
    {
        described->title = title;
        described->value = value;
        described->text = text;
        // Set the texts before hovering, so the help line picks up the new ones.
        hover (110.0f, 310.0f);
    }

    void paintHelpLine() { helpLine->paint (ui, canvas); }

    // Only the help box is scanned; pixels outside it are checked by the DrawsNothingPastItsBox
    // test.
    std::vector<Pixel> shown (uint32_t colour) const { return pixelsShowing (canvas, colour, box); }

    static constexpr uint32_t background = pal::Ink;
    const juce::Rectangle<int> box { 340, 92, 356, 32 };
    const juce::Rectangle<int> describedArea { 100, 300, 40, 20 };
    ui::RoutingOverlays overlays;
    PixelCanvas canvas;
    ui::FuncW* helpLine = nullptr;
    DescribedWidget* described = nullptr;
};
} // namespace

TEST_F (HelpLineTest, SitsInTheUpperRightBelowTheSourceStrip)
{
    EXPECT_EQ (ui::helpLineBounds(), box);
    // A point inside the box is not taken, so the pointer passes through to whatever lies below
    // the help line.
    EXPECT_FALSE (helpLine->hitTest (400.0f, 100.0f)); // it never takes the pointer from others
}

TEST_F (HelpLineTest, IsAWellInAGrooveFrame)
{
    paintHelpLine();
    // Corners and edge midpoints of the box form a one-pixel Groove frame, the pixels just inside
    // are Well, and those just outside stay background.
    for (const auto& [px, py] : std::vector<Pixel> { { 340, 92 }, { 695, 92 }, { 340, 123 }, { 695, 123 }, { 520, 92 },
                                                     { 520, 123 }, { 340, 108 }, { 695, 108 } })
        EXPECT_EQ (uitest::pixelAt (canvas, px, py), pal::Groove) << px << ", " << py;
    for (const auto& [px, py] : std::vector<Pixel> { { 341, 93 }, { 694, 93 }, { 341, 122 }, { 694, 122 } })
        EXPECT_EQ (uitest::pixelAt (canvas, px, py), pal::Well) << px << ", " << py;
    for (const auto& [px, py] : std::vector<Pixel> { { 339, 92 }, { 696, 123 }, { 340, 91 }, { 695, 124 } })
        EXPECT_EQ (uitest::pixelAt (canvas, px, py), background) << px << ", " << py;
}

TEST_F (HelpLineTest, WithNothingHoveredShowsOnlyTheHint)
{
    // Hovering the widget first and then moving off checks that the old texts are cleared rather
    // than kept.
    hoverDescribed ("Title", "Value", "Text");
    hover (200.0f, 250.0f); // off the widget: nothing is hovered
    ASSERT_EQ (ui.hover, nullptr);
    paintHelpLine();

    EXPECT_EQ (shown (pal::TextDim), pixelsOfText (hint, 345, 104));
    EXPECT_TRUE (shown (pal::AmberLight).empty());
    EXPECT_TRUE (shown (pal::TextBright).empty());
    EXPECT_TRUE (shown (pal::Text).empty());
}

TEST_F (HelpLineTest, ShowsTitleValueAndDescriptionAtTheirPlaces)
{
    hoverDescribed ("Filter Cutoff", "440 Hz", "Filter cutoff frequency.");
    paintHelpLine();

    // The title is drawn in AmberLight at (345, 95) and the description in Text ten rows lower;
    // the hint is not shown while something is hovered.
    const auto title = shown (pal::AmberLight);
    EXPECT_EQ (title, pixelsOfText ("Filter Cutoff", 345, 95));
    ASSERT_FALSE (title.empty());
    // The first pixel in row order is the top-left of the first lit glyph.
    EXPECT_EQ (title.front(), Pixel (345, 95)); // the F's top-left pixel

    // Right-aligned: the value's last column, lit in the z, is the one before x = 691.
    const auto value = shown (pal::TextBright);
    // The value is right-aligned so that its cell ends just before x = 691.
    EXPECT_EQ (value, pixelsOfText ("440 Hz", 691 - PixelCanvas::textWidth ("440 Hz"), 95));
    int rightmost = 0;
    for (const auto& pixel : value)
        rightmost = std::max (rightmost, pixel.first);
    EXPECT_EQ (rightmost, 690);

    EXPECT_EQ (shown (pal::Text), pixelsOfText ("Filter cutoff frequency.", 345, 105));
    EXPECT_TRUE (shown (pal::TextDim).empty());
}

TEST_F (HelpLineTest, ShortensALongTitleAndValueToTheirSpace)
{
    const juce::String title = "A Title Far Too Long For The Space Left Of The Value Text";
    const juce::String value = "2.00 Hz   LFO 1 +50%   Velocity -40%   Macro 1 +12%";
    // Both texts are longer than their spaces, so the shortening is actually exercised.
    ASSERT_GT (PixelCanvas::textWidth (title), 220);
    ASSERT_GT (PixelCanvas::textWidth (value), 120);

    hoverDescribed (title, value, "");
    paintHelpLine();

    EXPECT_EQ (shown (pal::AmberLight), pixelsOfText (PixelCanvas::fitText (title, 220), 345, 95));
    const auto fittedValue = PixelCanvas::fitText (value, 120);
    EXPECT_EQ (shown (pal::TextBright), pixelsOfText (fittedValue, 691 - PixelCanvas::textWidth (fittedValue), 95));
    // The title keeps within 220 pixels from x 345, and the value within 120 pixels left of x 691.
    for (const auto& pixel : shown (pal::AmberLight))
        EXPECT_LT (pixel.first, 345 + 220);
    for (const auto& pixel : shown (pal::TextBright))
        EXPECT_GE (pixel.first, 691 - 120);
    EXPECT_TRUE (shown (pal::Text).empty());
}

TEST_F (HelpLineTest, ADescriptionOfThreeLinesShowsTheSecondAndThirdJoinedOnTheSecondRow)
{
    hoverDescribed ("Title", "", words (1, 30));
    paintHelpLine();

    // Thirty words wrap into 12, 12 and 6; the last two lines are joined and fitted to 344, then
    // drawn nine rows below the first.
    const auto secondRow = PixelCanvas::fitText (words (13, 24) + " " + words (25, 30), 344);
    EXPECT_EQ (shown (pal::Text), joined (pixelsOfText (words (1, 12), 345, 105), pixelsOfText (secondRow, 345, 114)));
}

TEST_F (HelpLineTest, ADescriptionOfTwoLinesShowsBothUnchanged)
{
    hoverDescribed ("Title", "", words (1, 20));
    paintHelpLine();

    // Twenty words wrap into 12 and 8, both short enough to be drawn as they are.
    EXPECT_EQ (shown (pal::Text), joined (pixelsOfText (words (1, 12), 345, 105), pixelsOfText (words (13, 20), 345, 114)));
}

TEST_F (HelpLineTest, DrawsNothingPastItsBox)
{
    // Eighty 5-pixel glyphs with 1-pixel gaps make 479 pixels with no blank to break at, wider
    // than the 356-pixel box.
    const juce::String longWord = juce::String::repeatedString ("W", 80);
    struct Case
    {
        juce::String title, value, text;
    };
    const Case cases[] = {
        { "", "", "" },
        { "Short", "1", "One line." },
        { juce::String::repeatedString ("Title ", 40), juce::String::repeatedString ("-40% ", 40), words (1, 60) },
        { longWord, longWord, longWord + " " + longWord + " " + longWord },
        { "gjpqy", "gjpqy", "gjpqy gjpqy " + words (1, 12) + " gjpqy" }, // descenders on every row
    };
    for (const auto& c : cases)
    {
        // Each case starts from a plain canvas, so it is judged only by what it draws itself.
        clearCanvas();
        hoverDescribed (c.title, c.value, c.text);
        paintHelpLine();
        EXPECT_TRUE (textfit::changesStayInside (canvas, background, box)) << c.title;
    }
}

TEST_F (HelpLineTest, AHoveredKnobShowsItsDisplayNameValueAndDescription)
{
    // The knob's label is "Cutoff", but the help line shows the parameter's display name.
    addWidget<ui::KnobW> (pid::flt_cutoff, "Cutoff", 60, 380, 7, ui::knobStyles::filter);
    hover (60.0f, 380.0f);
    paintHelpLine();

    const auto& row = paramSpecs()[(size_t) pid::flt_cutoff];
    // The expected value is formed the same way: the stored normalised value is converted back to
    // the parameter's range and formatted.
    const auto value = formatParamValue (row, fromNormalised (row, ui.params[(size_t) pid::flt_cutoff]->getValue()));
    EXPECT_EQ (ui.helpTitle, "Filter Cutoff");
    EXPECT_EQ (ui.helpValue, value);
    EXPECT_EQ (ui.helpText, "Filter cutoff frequency. For Comb filters it sets the pitch of the comb; for Formant it "
                            "morphs the vowel.");
    EXPECT_EQ (shown (pal::AmberLight), pixelsOfText ("Filter Cutoff", 345, 95));
    EXPECT_EQ (shown (pal::TextBright), pixelsOfText (value, 691 - PixelCanvas::textWidth (value), 95));
}

TEST_F (HelpLineTest, AHoveredSwitchShowsItsDisplayNameAndDescription)
{
    addWidget<ui::ToggleW> (pid::ff_on, "On", juce::Rectangle<int> { 20, 400, 36, 9 }, true, pal::Teal);
    // (30, 404) lies inside the toggle's 36 by 9 area; the texts are read from ui, so nothing
    // needs to be painted.
    hover (30.0f, 404.0f);

    EXPECT_EQ (ui.helpTitle, "FX Filter Filter FX On");
    EXPECT_EQ (ui.helpText, "Turns the FX Filter on or off.");
}
