#include "UiTestSupport.h"

#include "params/ParamIds.h"
#include "params/ParamSpec.h"
#include "processor/PluginProcessor.h"
#include "ui/FxCurveW.h"
#include "ui/Palette.h"
#include "ui/Ui.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace
{
using uitest::pixelAt;

// The EFFECTS tab's display at (X + 122, Y + 16) of the section at (4, 296). Its drawing area is
// (128, 314, 112, 96): rows 314 .. 409, centre row 362; a level of +-1 on a transfer curve or a
// response's full range lies 47 rows from the centre.
const juce::Rectangle<int> curveBounds { 126, 312, 116, 100 };
constexpr int areaX = 128, areaTop = 314, areaWidth = 112, areaHeight = 96;
constexpr int areaRight = areaX + areaWidth - 1;    // 239
constexpr int areaBottom = areaTop + areaHeight - 1; // 409
constexpr int centreRow = areaTop + areaHeight / 2;  // 362
constexpr int halfSwing = areaHeight / 2 - 1;        // 47
constexpr uint32_t faintLine = 0xFF151030;

enum EffectNumber
{
    hyperDimension = 0,
    distortion = 1,
    flanger = 2,
    phaser = 3,
    chorus = 4,
    compressor = 6,
    eq = 7,
    filter = 8,
    reverb = 9,
    multiband = 10
};

uint32_t dimmed (uint32_t colour, float brightness)
{
    return juce::Colour (colour).withMultipliedBrightness (brightness).getARGB();
}

// The integers v may round to. Within 0.01 of a half, single and double precision can round
// apart, so both neighbours count there.
std::vector<int> roundings (double v)
{
    const double below = std::floor (v);
    if (std::abs (v - below - 0.5) < 0.01)
        return { (int) below, (int) below + 1 };
    return { (int) std::lround (v) };
}

// The response pictures put column k at 20 Hz * 1000^(k / 111): 20 Hz at the left, 20 kHz at the right.
float columnFrequency (int column)
{
    return 20.0f * std::pow (1000.0f, (float) column / (float) (areaWidth - 1));
}

class FxCurveTest : public ::testing::Test
{
protected:
    void setPlain (int param, float value)
    {
        ui.params[(size_t) param]->setValueNotifyingHost (toNormalised (paramSpecs()[(size_t) param], value));
    }

    void paint (int effect)
    {
        ui.selectedEffect = effect;
        curve.paint (ui, canvas);
    }

    uint32_t pixel (int x, int y) const { return pixelAt (canvas, x, y); }

    // The rows of one column of the drawing area, top to bottom, that show the colour.
    std::vector<int> rowsShowing (int x, uint32_t colour) const
    {
        std::vector<int> rows;
        for (int y = areaTop; y <= areaBottom; ++y)
            if (pixel (x, y) == colour)
                rows.push_back (y);
        return rows;
    }

    // Whether column k of the area shows the curve colour at baseRow - nearest (rowsUp).
    bool columnShows (int column, double rowsUp, int baseRow = centreRow, uint32_t colour = pal::Amber) const
    {
        const auto rows = rowsShowing (areaX + column, colour);
        for (const int r : roundings (rowsUp))
            if (std::find (rows.begin(), rows.end(), baseRow - r) != rows.end())
                return true;
        return false;
    }

    // Every column of the area whose curve reaches the row.
    std::vector<int> columnsReaching (int row) const
    {
        std::vector<int> columns;
        for (int k = 0; k < areaWidth; ++k)
            if (pixel (areaX + k, row) == pal::Amber)
                columns.push_back (k);
        return columns;
    }

    // The highest and lowest rows of the area that show the curve.
    std::pair<int, int> curveExtent() const
    {
        int top = areaBottom + 1, bottom = areaTop - 1;
        for (int k = 0; k < areaWidth; ++k)
            for (const int y : rowsShowing (areaX + k, pal::Amber))
            {
                top = std::min (top, y);
                bottom = std::max (bottom, y);
            }
        return { top, bottom };
    }

    juce::ScopedJuceInitialiser_GUI juceRuntime;
    ZindoAudioProcessor processor;
    ui::Ui ui { processor, processor };
    PixelCanvas canvas;
    ui::FxCurveW curve { curveBounds };
};

// Modulation effects ------------------------------------------------------------------------------

TEST_F (FxCurveTest, ModulationEffectsDrawTwoSinePeriodsAsTallAsTheDepthScrollingWithTheRate)
{
    struct Effect
    {
        int number, rate, depth;
    };
    const Effect effects[] = { { hyperDimension, pid::hd_h_rate, pid::hd_h_detune },
                               { flanger, pid::fl_rate, pid::fl_depth },
                               { phaser, pid::ph_rate, pid::ph_depth },
                               { chorus, pid::ch_rate, pid::ch_depth } };

    struct Case
    {
        int frameCounter;
        float rate, depth;
        std::vector<int> peaks, troughs, zeros; // columns
    };
    // A period is 56 columns: sin (2 pi (k / 56 - frames * 0.033 * rate)). An offset of a whole
    // period leaves the first peak at column 14; 1.25 periods move it a quarter period on, to 28.
    // Depth 1 swings 46 rows (rows 316 .. 408), depth 0.5 23 rows (339 .. 385).
    const Case cases[] = {
        { 0, 7.0f, 1.0f, { 14, 70 }, { 42, 98 }, { 0, 28, 56, 84 } },
        { 100, 1.0f / 3.3f, 1.0f, { 14, 70 }, { 42, 98 }, { 0, 28, 56, 84 } },
        { 100, 1.25f / 3.3f, 0.5f, { 28, 84 }, { 0, 56 }, { 14, 42, 70, 98 } },
    };

    for (const auto& effect : effects)
        for (const auto& c : cases)
        {
            // The other effects' settings would draw a flat line or a sine a quarter period from
            // the expected one (offset 0.75 at frame 100), so reading the wrong pair shows.
            for (const auto& other : effects)
            {
                setPlain (other.rate, 0.75f / 3.3f);
                setPlain (other.depth, 0.0f);
            }
            setPlain (effect.rate, c.rate);
            setPlain (effect.depth, c.depth);
            ui.frameCounter = c.frameCounter;
            paint (effect.number);

            const double swing = 46.0 * c.depth;
            for (const int k : c.peaks)
                EXPECT_TRUE (columnShows (k, swing)) << "effect " << effect.number << ", depth " << c.depth << ", peak column " << k;
            for (const int k : c.troughs)
                EXPECT_TRUE (columnShows (k, -swing)) << "effect " << effect.number << ", depth " << c.depth << ", trough column " << k;
            for (const int k : c.zeros)
                EXPECT_TRUE (columnShows (k, 0.0)) << "effect " << effect.number << ", depth " << c.depth << ", zero column " << k;
            const auto extent = curveExtent();
            EXPECT_EQ (extent.first, centreRow - (int) std::lround (swing)) << "effect " << effect.number << ", depth " << c.depth;
            EXPECT_EQ (extent.second, centreRow + (int) std::lround (swing)) << "effect " << effect.number << ", depth " << c.depth;
        }
}

TEST_F (FxCurveTest, ModulationEffectsAtDepthZeroDrawAFlatLineOnTheCentreRow)
{
    const std::pair<int, int> effects[] = { { hyperDimension, pid::hd_h_detune },
                                            { flanger, pid::fl_depth },
                                            { phaser, pid::ph_depth },
                                            { chorus, pid::ch_depth } };
    ui.frameCounter = 37;
    for (const auto& [effect, depth] : effects)
    {
        setPlain (depth, 0.0f);
        paint (effect);
        for (int k = 0; k < areaWidth; ++k)
            ASSERT_EQ (rowsShowing (areaX + k, pal::Amber), std::vector<int> { centreRow }) << "effect " << effect << ", column " << k;
    }
}

// Distortion -------------------------------------------------------------------------------------

TEST_F (FxCurveTest, DistortionCurveFollowsModeDriveAndMix)
{
    struct Case
    {
        const char* what;
        int mode;
        float drive, mix;
        std::vector<std::pair<int, int>> points; // column (u = k / 111 * 2 - 1), row; column 0 first
    };
    // Pre-gain t = 40 drive^2 + 1 (11 at drive 0.5, 41 at drive 1); a level o sits
    // nearest (47 o) rows above 362. Columns 28, 40, 83 have u = -0.495, -0.279, 0.495.
    const Case cases[] = {
        { "mix 0 is the diagonal", 0, 0.3f, 0.0f, { { 0, 409 }, { 28, 385 }, { 83, 339 }, { 111, 315 } } },
        // 0.95 (S (u t + 0.18) - S (0.18)): saturates at 0.95 (1 - 0.178) = 0.781 above, clamps at -1 below.
        { "Tube drive 1 is lopsided", 0, 1.0f, 1.0f, { { 0, 409 }, { 28, 409 }, { 83, 325 }, { 111, 325 } } },
        { "Tube drive 0", 0, 0.0f, 1.0f, { { 0, 401 }, { 56, 362 }, { 111, 332 } } },
        { "Soft Clip drive 1: 41 / 42 at the ends", 1, 1.0f, 1.0f, { { 0, 408 }, { 83, 317 }, { 111, 316 } } },
        { "Hard Clip drive 0.5 flat beyond |u| = 1 / 11", 2, 0.5f, 1.0f, { { 0, 409 }, { 40, 409 }, { 64, 315 }, { 111, 315 } } },
        { "Hard Clip at half mix", 2, 0.5f, 0.5f, { { 0, 409 }, { 28, 397 }, { 83, 327 }, { 111, 315 } } },
        { "Diode 1 stops at -0.75 below zero", 3, 1.0f, 1.0f, { { 0, 397 }, { 40, 397 }, { 83, 315 }, { 111, 315 } } },
        { "Diode 2 reaches -1 below zero", 4, 1.0f, 1.0f, { { 0, 409 }, { 40, 409 }, { 83, 315 }, { 111, 315 } } },
        { "Lin Fold folds +-11 to -+1", 5, 0.5f, 1.0f, { { 0, 315 }, { 111, 409 } } },
        { "Sin Fold: sin (1.5708 * 11) = -1", 6, 0.5f, 1.0f, { { 0, 315 }, { 111, 409 } } },
        { "Sin Fold drive 0 is a quarter sine", 6, 0.0f, 1.0f, { { 0, 409 }, { 28, 395 }, { 111, 315 } } },
        // S (8 u) at column 64 (u = 0.153): 0.862.
        { "Zero Square", 7, 0.0f, 1.0f, { { 0, 409 }, { 28, 409 }, { 64, 321 }, { 83, 315 }, { 111, 315 } } },
        // nearest (6 u) / 6: column 40 -> -1/3, column 100 (u = 0.802) -> 5/6, whatever the drive.
        { "Downsample drive 0 is a staircase", 8, 0.0f, 1.0f, { { 0, 409 }, { 40, 378 }, { 56, 362 }, { 100, 323 }, { 111, 315 } } },
        { "Downsample drive 1 is the same staircase", 8, 1.0f, 1.0f, { { 0, 409 }, { 40, 378 }, { 56, 362 }, { 100, 323 }, { 111, 315 } } },
        // S (1.5) = 0.929 above, 1.2 S (-0.5) = -0.559 below.
        { "Asym drive 0", 9, 0.0f, 1.0f, { { 0, 388 }, { 28, 376 }, { 83, 332 }, { 111, 318 } } },
        { "Rectify drive 1 is at the top at both ends", 10, 1.0f, 1.0f, { { 0, 315 }, { 40, 315 }, { 111, 315 } } },
        { "Rectify drive 0: |S (+-1)| = 0.778", 10, 0.0f, 1.0f, { { 0, 325 }, { 56, 362 }, { 111, 325 } } },
        // Width 2 drive + 1 = 2: sin (pi S) returns to 0 where S saturates.
        { "Sine Shaper drive 0.5 folds back to zero", 11, 0.5f, 1.0f, { { 0, 362 }, { 28, 362 }, { 83, 362 }, { 111, 362 } } },
        { "Sine Shaper drive 0: sin (1.5708 S (1)) = 0.940", 11, 0.0f, 1.0f, { { 0, 406 }, { 56, 361 }, { 111, 318 } } },
    };

    for (const auto& c : cases)
    {
        setPlain (pid::dist_mode, (float) c.mode);
        setPlain (pid::dist_drive, c.drive);
        setPlain (pid::dist_mix, c.mix);
        paint (distortion);

        for (const auto& [column, row] : c.points)
        {
            const auto rows = rowsShowing (areaX + column, pal::Amber);
            EXPECT_NE (std::find (rows.begin(), rows.end(), row), rows.end()) << c.what << ", column " << column;
        }
        EXPECT_EQ (pixel (areaX + areaWidth / 2, areaTop), pal::Groove) << c.what << ": vertical axis";
        if (c.points.front().second != centreRow)
        {
            EXPECT_EQ (pixel (areaX, centreRow), pal::Groove) << c.what << ": horizontal axis";
        }
    }
}

// Compressor -------------------------------------------------------------------------------------

// Output level of the compressor picture for an input level in dB: unchanged 3 dB and more below
// the threshold, the soft knee up to 3 dB above it, then rising 1 / ratio dB per dB above the
// threshold, so the curve leaves the knee without a step.
double compressorPictureDb (double in, double threshold, double ratio)
{
    const double over = in - threshold;
    if (over <= -3.0)
        return in;
    if (over <= 3.0)
        return in - (1.0 - 1.0 / ratio) * (over + 3.0) * (over + 3.0) / 12.0;
    return threshold + over / ratio;
}

struct CompressorCase
{
    float threshold, ratio, gain;
    int thresholdRow; // 409 - nearest (95 (T + 60) / 60)
};

// Input -60 .. 0 dB across the columns, output + gain -60 .. 0 dB from row 409 up to row 314.
const CompressorCase compressorCases[] = {
    { -24.0f, 1.0f, 0.0f, 352 }, { -24.0f, 1.0f, 12.0f, 352 }, { -20.0f, 4.0f, 0.0f, 346 },
    { -40.0f, 2.0f, 6.0f, 377 }, { -12.0f, 20.0f, 0.0f, 333 },
};

class CompressorCurveTest : public FxCurveTest
{
protected:
    void paintCompressor (const CompressorCase& c)
    {
        setPlain (pid::cp_thresh, c.threshold);
        setPlain (pid::cp_ratio, c.ratio);
        setPlain (pid::cp_gain, c.gain);
        paint (compressor);
    }

    // Column k against the picture's law; the dotted threshold line is drawn over the curve, so a
    // dot may hide the curve's pixel on that row.
    void expectColumnFollowsTheLaw (const CompressorCase& c, int k)
    {
        const double in = -60.0 + 60.0 * k / (areaWidth - 1);
        const double out = compressorPictureDb (in, c.threshold, c.ratio) + c.gain;
        const double rowsUp = (areaHeight - 1) * std::clamp ((out + 60.0) / 60.0, 0.0, 1.0);
        const bool hiddenByDot = k % 3 == 0 && roundings (rowsUp).front() == areaBottom - c.thresholdRow;
        EXPECT_TRUE (hiddenByDot || columnShows (k, rowsUp, areaBottom))
            << "threshold " << c.threshold << ", ratio " << c.ratio << ", gain " << c.gain << ", column " << k
            << " (input " << in << " dB)";
    }
};

TEST_F (CompressorCurveTest, CurvePassesLevelsBelowTheKneeAndBendsThroughIt)
{
    for (const auto& c : compressorCases)
    {
        paintCompressor (c);
        for (int k = 0; k < areaWidth; ++k)
            if (-60.0 + 60.0 * k / (areaWidth - 1) <= c.threshold + 3.0)
                expectColumnFollowsTheLaw (c, k);
    }
}

TEST_F (CompressorCurveTest, AboveTheKneeOutputRisesOneOverRatioAndMeetsTheKnee)
{
    // At 0 dB in, threshold -20 dB and ratio 4 the output is -20 + 20 / 4 = -15 dB; at threshold
    // -12 dB and ratio 20, -12 + 12 / 20 = -11.4 dB. Where the knee ends (3 dB over) both parts
    // give T + 3 / R.
    for (const auto& c : compressorCases)
    {
        paintCompressor (c);
        for (int k = 0; k < areaWidth; ++k)
            if (-60.0 + 60.0 * k / (areaWidth - 1) > c.threshold + 3.0)
                expectColumnFollowsTheLaw (c, k);
    }
}

TEST_F (CompressorCurveTest, ThresholdIsADottedLineAndLevelLinesMarkEvery12Db)
{
    for (const auto& c : compressorCases)
    {
        paintCompressor (c);
        for (int x = areaX; x <= areaRight; ++x)
        {
            const bool dot = (x - areaX) % 3 == 0;
            EXPECT_EQ (pixel (x, c.thresholdRow) == pal::TextDim, dot) << "threshold " << c.threshold << ", x " << x;
        }
        // -48, -36, -24 and -12 dB at columns 22, 44, 66 and 88 (n / 60 * 111, truncated); the
        // curve is far above the bottom row there.
        for (const int column : { 22, 44, 66, 88 })
        {
            EXPECT_EQ (pixel (areaX + column, areaBottom), faintLine) << "threshold " << c.threshold << ", column " << column;
            EXPECT_EQ (pixel (areaX + column + 1, areaBottom), pal::Well) << "threshold " << c.threshold << ", column " << column + 1;
        }
    }
}

// EQ ---------------------------------------------------------------------------------------------

TEST_F (FxCurveTest, EqWithAllGainsAtZeroIsFlatOnTheCentreBetweenTheGridLines)
{
    setPlain (pid::eq_lo_gain, 0.0f);
    setPlain (pid::eq_mid_gain, 0.0f);
    setPlain (pid::eq_hi_gain, 0.0f);
    setPlain (pid::eq_mid_q, 8.0f);
    paint (eq);
    // The grid lines lie half the swing (47 / 2 = 23 rows) above and below the centre.
    for (int k = 0; k < areaWidth; ++k)
    {
        ASSERT_EQ (rowsShowing (areaX + k, pal::Amber), std::vector<int> { centreRow }) << "column " << k;
        EXPECT_EQ (pixel (areaX + k, centreRow - 23), faintLine) << "column " << k;
        EXPECT_EQ (pixel (areaX + k, centreRow + 23), faintLine) << "column " << k;
    }
}

TEST_F (FxCurveTest, EqResponseShowsEachBandsGainAtItsFrequency)
{
    struct Case
    {
        const char* what;
        float loFreq, loGain, midFreq, midQ, midGain, hiFreq, hiGain;
        std::vector<std::pair<int, double>> levels; // column, level in dB
        int extremeColumn;                          // the only column at the curve's top or bottom, -1 none
    };
    // A peak shows its full gain at its centre, a shelf half its gain (in dB) at its corner and
    // the full gain far beyond it; 18 dB fill the 47 rows of half the height.
    const Case cases[] = {
        { "mid peak", 100.0f, 0.0f, columnFrequency (60), 8.0f, 12.0f, 6000.0f, 0.0f, { { 60, 12.0 }, { 0, 0.0 }, { 111, 0.0 } }, 60 },
        { "mid cut", 100.0f, 0.0f, columnFrequency (30), 8.0f, -12.0f, 6000.0f, 0.0f, { { 30, -12.0 }, { 0, 0.0 }, { 111, 0.0 } }, 30 },
        { "low shelf", columnFrequency (30), 12.0f, 1000.0f, 1.0f, 0.0f, 6000.0f, 0.0f, { { 30, 6.0 }, { 0, 12.0 }, { 111, 0.0 } }, -1 },
        { "high shelf", 100.0f, 0.0f, 1000.0f, 1.0f, 0.0f, columnFrequency (90), -12.0f, { { 90, -6.0 }, { 111, -12.0 }, { 0, 0.0 } }, -1 },
        // Shelf and a broad peak add up to far more than 18 dB at the low end: the curve stops at the top.
        { "clamped at +18 dB", 500.0f, 18.0f, 200.0f, 0.2f, 18.0f, 6000.0f, 0.0f, { { 0, 18.0 }, { 30, 18.0 }, { 111, 0.0 } }, -1 },
    };

    for (const auto& c : cases)
    {
        setPlain (pid::eq_lo_freq, c.loFreq);
        setPlain (pid::eq_lo_gain, c.loGain);
        setPlain (pid::eq_mid_freq, c.midFreq);
        setPlain (pid::eq_mid_q, c.midQ);
        setPlain (pid::eq_mid_gain, c.midGain);
        setPlain (pid::eq_hi_freq, c.hiFreq);
        setPlain (pid::eq_hi_gain, c.hiGain);
        paint (eq);

        for (const auto& [column, level] : c.levels)
            EXPECT_TRUE (columnShows (column, halfSwing * level / 18.0)) << c.what << ", column " << column;
        if (c.extremeColumn >= 0)
        {
            const auto extent = curveExtent();
            const int extremeRow = c.midGain > 0.0f ? extent.first : extent.second;
            EXPECT_EQ (extremeRow, centreRow - (int) std::lround (halfSwing * c.midGain / 18.0)) << c.what;
            EXPECT_EQ (columnsReaching (extremeRow), std::vector<int> { c.extremeColumn }) << c.what;
        }
        EXPECT_NE (pixel (areaX + 10, areaTop), pal::Amber) << c.what << ": nothing beyond +18 dB";
    }
}

// Filter -----------------------------------------------------------------------------------------

namespace filterType
{
constexpr int low = 0, high = 1, band = 2, notch = 3, peak = 4;
}

TEST_F (FxCurveTest, FilterResponseFollowsTypeCutoffResonanceGainAndMix)
{
    struct Case
    {
        const char* what;
        int type, cutoffColumn;
        float resonance, gainDb, mix;
        std::vector<std::pair<int, double>> levels; // column, level in dB
    };
    // Q = 14 res^2 + 0.5: 0.5 at resonance 0, 4 at 0.5, 14.5 at 1. A low- or high-pass has
    // magnitude Q at its cutoff, a band-pass 1, a notch 0, a peak its gain; the display mixes
    // m = (|H| - 1) mix + 1 and clamps to +-24 dB over 47 rows.
    const double lowQ4 = 20.0 * std::log10 (4.0), halfMix = 20.0 * std::log10 (0.5);
    const Case cases[] = {
        { "resonant low-pass", filterType::low, 60, 0.5f, 0.0f, 1.0f, { { 60, lowQ4 }, { 0, 0.0 }, { 111, -24.0 } } },
        { "resonant low-pass at half mix", filterType::low, 60, 0.5f, 0.0f, 0.5f,
          { { 60, 20.0 * std::log10 (2.5) }, { 0, 0.0 }, { 111, halfMix } } },
        { "high-pass at resonance 0", filterType::high, 60, 0.0f, 0.0f, 1.0f, { { 60, halfMix }, { 0, -24.0 }, { 111, 0.0 } } },
        { "narrow band-pass", filterType::band, 30, 1.0f, 0.0f, 1.0f, { { 30, 0.0 }, { 0, -24.0 }, { 111, -24.0 } } },
        { "notch at half mix", filterType::notch, 60, 1.0f, 0.0f, 0.5f, { { 60, halfMix }, { 0, 0.0 }, { 111, 0.0 } } },
        { "peak", filterType::peak, 90, 0.2f, 18.0f, 1.0f, { { 90, 18.0 }, { 0, 0.0 } } },
    };

    for (const auto& c : cases)
    {
        setPlain (pid::ff_type, (float) c.type);
        setPlain (pid::ff_cutoff, columnFrequency (c.cutoffColumn));
        setPlain (pid::ff_res, c.resonance);
        setPlain (pid::ff_gain, c.gainDb);
        setPlain (pid::ff_mix, c.mix);
        paint (filter);

        for (const auto& [column, level] : c.levels)
            EXPECT_TRUE (columnShows (column, halfSwing * std::clamp (level, -24.0, 24.0) / 24.0)) << c.what << ", column " << column;
    }
}

TEST_F (FxCurveTest, FilterNotchReachesTheBottomOnlyAtTheCutoff)
{
    // At resonance 1 the notch is so narrow that the neighbouring columns stay within 3 dB of 0.
    setPlain (pid::ff_type, (float) filterType::notch);
    setPlain (pid::ff_res, 1.0f);
    setPlain (pid::ff_mix, 1.0f);
    for (const int column : { 30, 60, 90 })
    {
        setPlain (pid::ff_cutoff, columnFrequency (column));
        paint (filter);
        EXPECT_EQ (columnsReaching (areaBottom), std::vector<int> { column }) << "cutoff at column " << column;
        EXPECT_EQ (curveExtent().first, centreRow) << "cutoff at column " << column << ": nothing above 0 dB";
    }
}

TEST_F (FxCurveTest, FilterAtMixZeroIsFlatForEveryType)
{
    setPlain (pid::ff_cutoff, 1000.0f);
    setPlain (pid::ff_res, 1.0f);
    setPlain (pid::ff_gain, 18.0f);
    setPlain (pid::ff_mix, 0.0f);
    for (int type = 0; type <= 6; ++type)
    {
        setPlain (pid::ff_type, (float) type);
        paint (filter);
        for (int k = 0; k < areaWidth; ++k)
            ASSERT_EQ (rowsShowing (areaX + k, pal::Amber), std::vector<int> { centreRow }) << "type " << type << ", column " << k;
    }
}

// Reverb -----------------------------------------------------------------------------------------

TEST_F (FxCurveTest, ReverbBarsStartAfterThePreDelayAndFallSixtyDbOverTheDecay)
{
    struct Case
    {
        float size, decay, preDelayMs;
        int firstColumn; // pre-delay / 1000 / M * 112, truncated
        double windowSeconds;
    };
    // M = max (0.3, 1.2 decay) seconds across the width.
    const Case cases[] = {
        { 0.5f, 2.0f, 0.0f, 0, 2.4 },
        { 0.2f, 2.0f, 100.0f, 4, 2.4 },  // 0.1 / 2.4 * 112 = 4.67
        { 1.0f, 0.5f, 200.0f, 37, 0.6 }, // 0.2 / 0.6 * 112 = 37.3
        { 0.0f, 0.2f, 50.0f, 18, 0.3 },  // a 0.24 s window would be shorter than 0.3 s: 0.05 / 0.3 * 112 = 18.7
    };

    for (const auto& c : cases)
    {
        setPlain (pid::rv_size, c.size);
        setPlain (pid::rv_decay, c.decay);
        setPlain (pid::rv_pre, c.preDelayMs);
        paint (reverb);

        for (int j = 0; j < c.firstColumn; ++j)
            ASSERT_EQ (rowsShowing (areaX + j, pal::Well).size(), (size_t) areaHeight) << "decay " << c.decay << ", column " << j;

        for (int j = c.firstColumn; j < areaWidth; ++j)
        {
            const double seconds = (double) (j - c.firstColumn) / areaWidth * c.windowSeconds;
            const double envelope = std::exp (-6.9078 * seconds / std::max ((double) c.decay, 0.1));
            const double ripple = 0.75 + 0.25 * std::sin (j * (c.size + 0.8)) * std::sin (2.3 * j);
            const auto heights = roundings (ripple * envelope * (areaHeight - 4));

            // A bar of height H covers rows 408 - H .. 408, with the area's bottom row left clear.
            const int x = areaX + j;
            const auto wellRows = rowsShowing (x, pal::Well);
            const int lit = areaHeight - (int) wellRows.size();
            EXPECT_NE (std::find (heights.begin(), heights.end(), lit - 1), heights.end())
                << "decay " << c.decay << ", column " << j << ": " << lit << " rows lit";
            EXPECT_EQ (pixel (x, areaBottom), pal::Well) << "decay " << c.decay << ", column " << j;
            EXPECT_NE (pixel (x, areaBottom - 1), pal::Well) << "decay " << c.decay << ", column " << j;
            EXPECT_NE (pixel (x, areaBottom - lit), pal::Well) << "decay " << c.decay << ", column " << j << ": top of the bar";
            EXPECT_EQ (pixel (x, areaBottom - lit - 1), pal::Well) << "decay " << c.decay << ", column " << j << ": above the bar";
        }
        EXPECT_EQ (pixel (areaX + c.firstColumn, areaBottom - 1), dimmed (pal::Amber, 0.4f + 0.6f * 1.0f))
            << "decay " << c.decay << ": the first bar is at full brightness";
    }
}

// Multiband --------------------------------------------------------------------------------------

TEST_F (FxCurveTest, MultibandBlocksSplitAtTheCrossoversAndStandAsTallAsTheThresholds)
{
    struct Case
    {
        float crossover1, crossover2;
        float thresholds[3];
        int split1, split2; // ln (f / 20) / ln 1000 * 112, truncated
        int heights[3];     // nearest ((T + 60) / 60 * 92)
    };
    const Case cases[] = {
        // 150 Hz -> 32.7, 2500 Hz -> 78.3; -18 dB -> 64.4, -30 dB -> 46, 0 dB -> 92.
        { 150.0f, 2500.0f, { -18.0f, -30.0f, 0.0f }, 32, 78, { 64, 46, 92 } },
        // 40 Hz -> 11.2, 8000 Hz -> 97.1; -60 dB -> 0, -45 dB -> 23, -6 dB -> 82.8.
        { 40.0f, 8000.0f, { -60.0f, -45.0f, -6.0f }, 11, 97, { 0, 23, 83 } },
    };

    for (const auto& c : cases)
    {
        setPlain (pid::mb_xo1, c.crossover1);
        setPlain (pid::mb_xo2, c.crossover2);
        setPlain (pid::mb_t1, c.thresholds[0]);
        setPlain (pid::mb_t2, c.thresholds[1]);
        setPlain (pid::mb_t3, c.thresholds[2]);
        paint (multiband);

        for (const int gap : { 0, c.split1, c.split2 })
            EXPECT_EQ (rowsShowing (areaX + gap, pal::Well).size(), (size_t) areaHeight)
                << "crossovers " << c.crossover1 << "/" << c.crossover2 << ": column " << gap << " between bands";

        const std::pair<int, int> spans[] = { { 1, c.split1 - 1 }, { c.split1 + 1, c.split2 - 1 }, { c.split2 + 1, areaWidth - 1 } };
        for (int b = 0; b < 3; ++b)
        {
            const int top = areaBottom - 1 - c.heights[b];
            const auto& [first, last] = spans[b];
            for (const int column : { first, (first + last) / 2, last })
            {
                const int x = areaX + column;
                EXPECT_EQ (pixel (x, top), pal::AmberLight) << "band " << b << ", column " << column << ": top edge";
                EXPECT_EQ (pixel (x, areaBottom), pal::Well) << "band " << b << ", column " << column;
                if (top > areaTop)
                {
                    EXPECT_EQ (pixel (x, top - 1), pal::Well) << "band " << b << ", column " << column << ": above the block";
                }
                // The block is one column narrower than its top edge.
                const uint32_t below = column == last ? pal::Well : dimmed (pal::Amber, 0.5f);
                for (int y = top + 1; y < areaBottom; ++y)
                    ASSERT_EQ (pixel (x, y), below) << "band " << b << ", column " << column << ", row " << y;
            }
        }
    }
}
} // namespace
