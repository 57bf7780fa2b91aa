#include "UiTestSupport.h"

#include "params/ParamIds.h"
#include "params/ParamSpec.h"
#include "processor/PluginProcessor.h"
#include "ui/FxCurveW.h"
#include "ui/Layout.h"
#include "ui/MeterW.h"
#include "ui/Palette.h"
#include "ui/Routing.h"
#include "ui/ScopeW.h"
#include "ui/Ui.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

namespace
{
using uitest::pixelAt;
using uitest::pointerAt;

// A processor whose scope ring the test writes: filling the real one would take audio whose exact
// output depends on the whole engine.
class RingProcessor : public ZindoAudioProcessor
{
public:
    int scopeWritePosition() const override { return writePosition; }
    float scopeSample (int index) const override { return ring[(size_t) (index & (scopeSize - 1))]; }

    std::array<float, scopeSize> ring {};
    int writePosition = 0;
};

uint32_t dimmed (uint32_t colour, float brightness)
{
    return juce::Colour (colour).withMultipliedBrightness (brightness).getARGB();
}

constexpr uint32_t faintLine = 0xFF151030;

class ScopeMeterCurveTest : public ::testing::Test
{
protected:
    template <typename WidgetType>
    WidgetType& addWidget (juce::Rectangle<int> bounds)
    {
        return uitest::addWidgetTo<WidgetType> (ui, bounds);
    }

    void setPlain (int param, float value)
    {
        ui.params[(size_t) param]->setValueNotifyingHost (toNormalised (paramSpecs()[(size_t) param], value));
    }

    uint32_t pixel (int x, int y) const { return pixelAt (canvas, x, y); }

    std::vector<int> rowsShowing (int x, int top, int bottom, uint32_t colour) const
    {
        return uitest::rowsShowing (canvas, x, top, bottom, colour);
    }

    juce::ScopedJuceInitialiser_GUI juceRuntime;
    RingProcessor processor;
    ui::Ui ui { processor, processor };
    ui::RoutingOverlays overlays;
    PixelCanvas canvas;
};

// Meter ------------------------------------------------------------------------------------------

TEST_F (ScopeMeterCurveTest, MeterLightsTheSegmentsBelowEachChannelsLevel)
{
    // The master panel's meter: 8 segments per row (26 / 3), rows 11 pixels apart, segments 10 tall.
    const juce::Rectangle<int> bounds { 532, 32, 30, 26 };
    auto& meter = addWidget<ui::MeterW> (bounds);
    const int segments = 8, rowHeight = 11;

    const std::pair<float, float> levels[] = { { 0.0f, 0.0f }, { 0.5f, 0.9f }, { 0.125f, 0.126f }, { 1.0f, 0.3f } };
    for (const auto& [left, right] : levels)
    {
        ui.meterL = left;
        ui.meterR = right;
        meter.paint (ui, canvas);

        const float channel[] = { left, right };
        for (int row = 0; row < 2; ++row)
            for (int i = 0; i < segments; ++i)
            {
                const uint32_t colour = i < 6 ? pal::Green : pal::Yellow; // 6 / 8 = 0.75 turns yellow
                const bool lit = channel[row] > (float) i / (float) segments;
                const int sx = 532 + 2 + 3 * i, sy = 32 + 2 + row * rowHeight;
                const uint32_t expected = lit ? colour : dimmed (colour, 0.18f);
                for (const auto& [px, py] : { std::pair { sx, sy }, { sx + 1, sy + rowHeight - 2 } })
                    EXPECT_EQ (pixel (px, py), expected) << "levels " << left << "/" << right << ", row " << row << ", segment " << i;
                EXPECT_EQ (pixel (sx + 2, sy), pal::Well) << "gap after segment " << i;
                EXPECT_EQ (pixel (sx, sy + rowHeight - 1), pal::Well) << "gap below segment " << i;
            }
    }
    EXPECT_EQ (pixel (532, 32), pal::Groove);
    EXPECT_EQ (pixel (561, 57), pal::Groove);
}

TEST_F (ScopeMeterCurveTest, MeterSegmentsTurnYellowAtThreeQuartersAndRedAtTheTop)
{
    // 25 segments: i / 25 < 0.75 up to 18, < 0.92 up to 22.
    auto& meter = addWidget<ui::MeterW> ({ 10, 10, 4 + 3 * 25, 10 });
    ui.meterL = ui.meterR = 1.0f;
    meter.paint (ui, canvas);

    const std::pair<int, uint32_t> cases[] = { { 0, pal::Green },   { 18, pal::Green }, { 19, pal::Yellow },
                                               { 22, pal::Yellow }, { 23, pal::Red },   { 24, pal::Red } };
    for (const auto& [segment, colour] : cases)
        EXPECT_EQ (pixel (10 + 2 + 3 * segment, 12), colour) << "segment " << segment;
}

// Scope ------------------------------------------------------------------------------------------

// The GLOBAL tab's scope: area (284, 312, 218, 100), centre row 362, 49 rows of swing. A sample of
// +0.5 shows 1.6 * 0.5 * 49 = 39.2 -> 39 rows up, -0.5 as far down.
const juce::Rectangle<int> scopeBounds { 282, 310, 222, 104 };
constexpr int scopeX = 284, scopeTop = 312, scopeBottom = 411, centreRow = 362;
constexpr int positiveRow = centreRow - 39, negativeRow = centreRow + 39;

TEST_F (ScopeMeterCurveTest, ScopeStartsAtTheFirstRisingZeroCrossingAndSpansAtMost1024Samples)
{
    struct Case
    {
        const char* what;
        int writePosition;
        std::vector<std::pair<int, int>> negativeRuns; // [from, to) in ring indices, the rest is +0.5
        std::vector<std::pair<int, bool>> columns;     // column, shows a negative sample
    };
    // The search starts 2048 behind the write position and looks 1024 samples ahead. 218 columns
    // show 1024 samples (not 5 * 218), column k at start + k * 1024 / 218.
    const Case cases[] = {
        { "crossing at 1099",
          3000,
          { { 1000, 1100 }, { 2110, 2130 } },
          { { 0, true }, { 1, false }, { 100, false }, { 215, false }, { 216, true }, { 217, true } } },
        // The search starts at 1452 - 2048 + 4096 = 3500 and finds the crossing at the ring's end.
        { "crossing where the ring wraps", 1452, { { 3500, 4096 } }, { { 0, true }, { 1, false }, { 217, false } } },
        { "crossing beyond the search", 3000, { { 2100, 2200 } }, { { 0, false }, { 1, false }, { 217, false } } },
    };

    auto& scope = addWidget<ui::ScopeW> (scopeBounds);
    for (const auto& c : cases)
    {
        processor.ring.fill (0.5f);
        for (const auto& [from, to] : c.negativeRuns)
            for (int i = from; i < to; ++i)
                processor.ring[(size_t) i] = -0.5f;
        processor.writePosition = c.writePosition;
        scope.paint (ui, canvas);

        for (const auto& [column, negative] : c.columns)
        {
            const int x = scopeX + column;
            EXPECT_EQ (pixel (x, negative ? negativeRow : positiveRow), pal::Teal) << c.what << ", column " << column;
            EXPECT_NE (pixel (x, negative ? positiveRow : negativeRow), pal::Teal) << c.what << ", column " << column;
        }
    }
}

TEST_F (ScopeMeterCurveTest, ScopeDrawsAConstantLevelAsOneRowAboveTheCentreLine)
{
    auto& scope = addWidget<ui::ScopeW> (scopeBounds);
    processor.ring.fill (0.25f); // 1.6 * 0.25 * 49 = 19.6 -> 20 rows up
    processor.writePosition = 123;
    scope.paint (ui, canvas);

    for (int column = 0; column < 218; ++column)
    {
        EXPECT_EQ (rowsShowing (scopeX + column, scopeTop, scopeBottom, pal::Teal), std::vector<int> { centreRow - 20 })
            << "column " << column;
        EXPECT_EQ (pixel (scopeX + column, centreRow), pal::Groove) << "centre line, column " << column;
    }
}

TEST_F (ScopeMeterCurveTest, PressingTheScopeSwitchesBetweenWaveformAndSpectrum)
{
    auto& scope = addWidget<ui::ScopeW> (scopeBounds);
    processor.ring.fill (0.0f);

    for (const bool spectrum : { true, false, true })
    {
        ui::pointerDown (ui, overlays, pointerAt (390.0f, 350.0f));
        ui::pointerUp (ui, pointerAt (390.0f, 350.0f));
        EXPECT_EQ (ui.scopeSpectrum, spectrum);

        scope.paint (ui, canvas);
        // Silence is a trace on the centre line; the spectrum's floor is one dark row at the bottom.
        EXPECT_EQ (pixel (scopeX + 50, centreRow), spectrum ? pal::Well : pal::Teal);
        EXPECT_EQ (pixel (scopeX + 50, scopeBottom), spectrum ? pal::TealDark : pal::Well);
    }
}

TEST_F (ScopeMeterCurveTest, SpectrumShowsNothingAboveTheFloorInSilenceAndBarsAtTheBinLevel)
{
    auto& scope = addWidget<ui::ScopeW> (scopeBounds);
    ui.scopeSpectrum = true;

    // Level L sits nearest((L + 90) / 84 * 99) rows above the bottom: -60 -> 35, -36 -> 64, -12 -> 92.
    const int levelLines[] = { scopeBottom - 35, scopeBottom - 64, scopeBottom - 92 };
    const auto isLevelLine = [&levelLines] (int y) { return std::find (std::begin (levelLines), std::end (levelLines), y) != std::end (levelLines); };

    ui.spectrum.binsDb.fill (-120.0f);
    scope.paint (ui, canvas);
    for (int column = 0; column < 218; ++column)
    {
        const int x = scopeX + column;
        for (int y = scopeTop; y < scopeBottom; ++y)
            ASSERT_EQ (pixel (x, y), isLevelLine (y) ? faintLine : pal::Well) << "column " << column << ", row " << y;
        EXPECT_EQ (pixel (x, scopeBottom), pal::TealDark) << "column " << column;
    }

    // -48 dB is half the range: 49.5 -> 50 rows over the floor row, shade 1.5 dithered between
    // TealMid and Teal. The bar's top row 361 is dither row 1 {12, 4, 14, 6}: Teal where the
    // value is below 7.5, so columns alternate, even ones TealMid.
    ui.spectrum.binsDb.fill (-48.0f);
    scope.paint (ui, canvas);
    const int top = scopeBottom - 50;
    for (int column = 0; column < 218; ++column)
    {
        const int x = scopeX + column;
        const uint32_t shade = column % 2 == 0 ? pal::TealMid : pal::Teal;
        EXPECT_EQ (rowsShowing (x, scopeTop, scopeBottom, shade).size(), 51u) << "column " << column;
        EXPECT_EQ (pixel (x, top), shade) << "column " << column;
        EXPECT_EQ (pixel (x, scopeBottom), shade) << "column " << column;
        EXPECT_EQ (pixel (x, top - 1), isLevelLine (top - 1) ? faintLine : pal::Well) << "column " << column;
    }
}

// Effect curve -----------------------------------------------------------------------------------

// The EFFECTS tab's display: area (128, 314, 112, 96); transfer curves put -1 .. 1 on rows
// 409 .. 315 around the centre row 362 (47 rows each way), input u = k / 111 * 2 - 1 in column k.
const juce::Rectangle<int> curveBounds { 126, 312, 116, 100 };
constexpr int curveX = 128, curveTop = 314, curveBottom = 409;

TEST_F (ScopeMeterCurveTest, ClipperCurveFollowsShapeDriveCeilingAndMix)
{
    struct Case
    {
        int shape;
        float ceilingDb, mix;
        int rowAt0, rowAt83, rowAt111; // u = -1, 0.4955, 1
    };
    // Drive 6.02 dB doubles the input. Hard: 2u clamps at u = 0.5, so column 83 already reads 1.
    // Soft: tanh 2 = 0.964 (45 rows), tanh 0.991 = 0.758 (36). Cubic: 1.5 - 1.5^3 / 6.75 = 1,
    // 0.991 - 0.991^3 / 6.75 = 0.847 (40). Ceiling -12 dB scales by 0.251. Mix 0 is the diagonal.
    const Case cases[] = { { 0, 0.0f, 1.0f, 409, 315, 315 },   { 1, 0.0f, 1.0f, 407, 326, 317 },
                           { 2, 0.0f, 1.0f, 409, 322, 315 },   { 0, -12.0f, 1.0f, 374, 350, 350 },
                           { 1, -12.0f, 1.0f, 373, 353, 351 }, { 2, 0.0f, 0.0f, 409, 339, 315 } };

    auto& curve = addWidget<ui::FxCurveW> (curveBounds);
    ui.selectedEffect = 11;
    setPlain (pid::cl_drive, 20.0f * std::log10 (2.0f));
    for (const auto& c : cases)
    {
        setPlain (pid::cl_shape, (float) c.shape);
        setPlain (pid::cl_ceiling, c.ceilingDb);
        setPlain (pid::cl_mix, c.mix);
        curve.paint (ui, canvas);

        for (const auto& [column, row] : { std::pair { 0, c.rowAt0 }, { 83, c.rowAt83 }, { 111, c.rowAt111 } })
        {
            const auto rows = rowsShowing (curveX + column, curveTop, curveBottom, pal::Amber);
            ASSERT_FALSE (rows.empty()) << "shape " << c.shape << ", column " << column;
            EXPECT_NE (std::find (rows.begin(), rows.end(), row), rows.end()) << "shape " << c.shape << ", column " << column;
            // The joins to the neighbouring columns stay close to the point on this flat stretch.
            EXPECT_LE (rows.back() - rows.front(), 3) << "shape " << c.shape << ", column " << column;
        }
        EXPECT_EQ (pixel (curveX + 56, curveTop), pal::Groove) << "vertical axis";
    }
}

TEST_F (ScopeMeterCurveTest, DelayShowsEchoesFallingByTheFeedback)
{
    struct Case
    {
        float mix, feedback;
        int heights[4]; // of the first four of twelve bars, 92 rows for a level of 1
    };
    const Case cases[] = { { 0.5f, 0.0f, { 46, 0, 0, 0 } }, { 1.0f, 0.25f, { 92, 23, 6, 1 } } };

    auto& curve = addWidget<ui::FxCurveW> (curveBounds);
    ui.selectedEffect = 5;
    for (const auto& c : cases)
    {
        setPlain (pid::dl_mix, c.mix);
        setPlain (pid::dl_fb, c.feedback);
        curve.paint (ui, canvas);

        for (int m = 0; m < 4; ++m)
        {
            // Bars are 2 wide at 128 + 3 + m * 106 / 12; the right column is clear of the input bar.
            const int x = curveX + 3 + m * 106 / 12 + 1;
            int lit = 0;
            for (int y = curveTop; y <= curveBottom + 1; ++y)
                lit += pixel (x, y) != pal::Well ? 1 : 0;
            EXPECT_EQ (lit, c.heights[m]) << "mix " << c.mix << ", feedback " << c.feedback << ", bar " << m;
            if (c.heights[m] > 0)
            {
                // The bar ends two rows above the area's bottom edge.
                EXPECT_EQ (pixel (x, curveBottom - 1 - c.heights[m]),
                           dimmed (pal::Amber, 0.4f + 0.6f * c.mix * std::pow (c.feedback, (float) m)))
                    << "top of bar " << m;
            }
        }
        EXPECT_EQ (pixel (126 + 4, curveTop + 2), pal::AmberLight) << "input bar";
    }
}

// Builder ----------------------------------------------------------------------------------------

TEST_F (ScopeMeterCurveTest, TheBuilderPlacesMeterScopeAndEffectDisplayWithTheirHelp)
{
    using uitest::isA;
    ui::buildUi (ui);
    const uitest::Placement places[] = {
        { 0, { 532, 32, 30, 26 }, "Output level", isA<ui::MeterW> },
        { 4, { 282, 310, 222, 104 }, "Output scope", isA<ui::ScopeW> },
        { 3, { 126, 312, 116, 100 }, "Effect display", isA<ui::FxCurveW> },
    };
    for (const auto& place : places)
        uitest::expectPlaced (ui, place);
}
} // namespace
