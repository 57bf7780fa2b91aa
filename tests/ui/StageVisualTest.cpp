/*
 * Tests the editor's stage scene in three parts. The first is how oscillator parameters pick a
 * stage position, and how that position eases and turns into per-stage weights that are dithered
 * between pictures. The second is how spectrum bands, engine bands, held notes and note events
 * drive energy, stone glow and sparks. Tests either drive a bare ui::StageVisual through advance
 * with hand-built StageTick values, or use the fixture, whose tick() steps the Ui frame counter
 * and calls update so the stage reads from the StageProcessor fake. paintScene paints over a
 * marker fill and returns the stage-sized area so frames can be compared with pictures or with
 * each other.
 */
#include "UiTestSupport.h"

#include "params/ParamIds.h"
#include "params/ParamSpec.h"
#include "ui/Palette.h"
#include "ui/PixelDrawing.h"
#include "ui/StageArt.h"
#include "ui/StageVisual.h"
#include "ui/StoneLayout.h"
#include "wavetables/WavetableRecipes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{
using uitest::pixelAt;

// Canvas offset where the scene starts; paintScene reads from here, and the bounds test checks the
// column just left of it.
constexpr int sceneX = 4, sceneY = 4;
// Filled over the whole canvas before each paint, so any pixel still holding it was left untouched
// by the stage.
constexpr uint32_t marker = 0xFF010203;
// The only colours a freshly thrown spark may carry; tests check membership only.
constexpr std::array<uint32_t, 6> sparkColours { 0xFF3DE0CF, 0xFFFFB52E, 0xFFFF7AA8, 0xFFA78BFA, 0xFF7BE08A, 0xFFFFF0B0 };
// A stone's centre pixel must be one of these shades.
constexpr std::array<uint32_t, 4> stoneShades { 0xFFF3F7E8, 0xFFE3EBCE, 0xFFD0DCB0, 0xFFB1C280 };

// Built once on first call; the set lets each picture colour be checked as a palette entry with
// one lookup.
const std::set<uint32_t>& paletteColours()
{
    static const std::set<uint32_t> colours { pal::Ink,        pal::Well,      pal::Panel,      pal::Frame,      pal::Header,
                                              pal::FrameLight, pal::Groove,    pal::Outline,    pal::TextDim,    pal::Text,
                                              pal::TextBright, pal::Select,    pal::TealDark,   pal::TealMid,    pal::Teal,
                                              pal::TealLight,  pal::AmberDark, pal::AmberMid,   pal::Amber,      pal::AmberLight,
                                              pal::PinkMid,    pal::Pink,      pal::PinkLight,  pal::Star,       pal::Lilac,
                                              pal::Green,      pal::Yellow,    pal::Red };
    return colours;
}

// Every channel moved from one colour toward another, as the sparks fade.
uint32_t mix (uint32_t from, uint32_t to, float amount)
{
    // Alpha stays opaque while the loop fills blue, green and red (shifts 0, 8, 16) with rounding;
    // for example, a channel going from 0 to 200 at amount 0.25 gives 50.
    uint32_t result = 0xFF000000u;
    for (int shift = 0; shift <= 16; shift += 8)
    {
        const float a = (float) ((from >> shift) & 0xFFu), b = (float) ((to >> shift) & 0xFFu);
        result |= (uint32_t) std::lround (a + (b - a) * amount) << shift;
    }
    return result;
}

// Sum of the three colour channels, 0 to 765, with alpha ignored; used only to compare total light
// over a region.
int brightness (uint32_t colour)
{
    return (int) ((colour >> 16) & 0xFF) + (int) ((colour >> 8) & 0xFF) + (int) (colour & 0xFF);
}

// The first built-in table of a category.
int firstTableOf (int category)
{
    // The position in builtInRecipes is the index the a_table parameter takes, so the result goes
    // straight to setPlain; -1 when no recipe has the category.
    const auto& recipes = builtInRecipes();
    for (size_t i = 0; i < recipes.size(); ++i)
        if (recipes[i].category == category)
            return (int) i;
    return -1;
}

// Only the frame is set; bands, notes and held notes stay as StageTick default-constructs them.
ui::StageTick tickAt (int frame)
{
    ui::StageTick tick;
    tick.frame = frame;
    return tick;
}

// The tick borrows the vector's storage, so the vector must outlive every advance that uses the
// tick; passing a braced temporary works because advance runs within the same full expression.
ui::StageTick tickWithNotes (int frame, const std::vector<KeyEvent>& events)
{
    auto tick = tickAt (frame);
    tick.noteEvents = events.data();
    tick.numNoteEvents = (int) events.size();
    return tick;
}

// One set bit in a four-word mask: note 64 sets bit 0 of word 2, and note 45 sets bit 13 of word
// 1.
std::array<uint32_t, 4> holding (int note)
{
    std::array<uint32_t, 4> words {};
    words[(size_t) note / 32] |= 1u << (note % 32);
    return words;
}

int brightestStone (const ui::StageInputs& inputs)
{
    // max_element returns the first largest value, so a tie reports the lower stone.
    return (int) (std::max_element (inputs.glow.begin(), inputs.glow.end()) - inputs.glow.begin());
}

// A processor whose band levels, held notes and note events the test decides.
class StageProcessor : public ZindoAudioProcessor
{
public:
    float bandLevel (int band) const override { return bands[(size_t) band]; }
    uint32_t noteMaskWord (int word) const override { return held[(size_t) word]; }
    // Hands out at most maxEvents from the front and erases them, so repeated calls return events
    // in order and leave the queue empty.
    int drainNoteEvents (KeyEvent* destination, int maxEvents) override
    {
        const int count = std::min (maxEvents, (int) events.size());
        std::copy (events.begin(), events.begin() + count, destination);
        events.erase (events.begin(), events.begin() + count);
        return count;
    }

    // Public so a test can set levels, held words and queued events before calling tick().
    std::array<float, EditorLink::numBandLevels> bands {};
    std::array<uint32_t, EditorLink::numNoteMaskWords> held {};
    std::vector<KeyEvent> events;
};

class StageVisualTest : public ::testing::Test
{
protected:
    void setPlain (int param, float value)
    {
        // Goes through the parameter's spec to convert the plain value to 0..1, then sets it as a
        // host-notified change.
        ui.params[(size_t) param]->setValueNotifyingHost (toNormalised (paramSpecs()[(size_t) param], value));
    }

    void tick()
    {
        // Each call advances the frame counter before update, so successive updates see new
        // frames.
        ++ui.frameCounter;
        stage.update (ui);
    }

    // The frame's scene area after painting over a marker colour.
    std::vector<uint32_t> paintScene()
    {
        // The marker fill must come first: pixels the stage does not paint keep the marker, which
        // the bounds test looks for.
        canvas.fillRect (0, 0, PixelCanvas::width, PixelCanvas::height, marker);
        stage.paint (ui, canvas);
        std::vector<uint32_t> scene;
        // Pixels are copied row by row, stageWidth per row, matching the y * stageWidth + x
        // indexing used by every test.
        const juce::Image::BitmapData data (canvas.getImage(), juce::Image::BitmapData::readOnly);
        for (int y = 0; y < ui::stageHeight; ++y)
            for (int x = 0; x < ui::stageWidth; ++x)
                scene.push_back (data.getPixelColour (sceneX + x, sceneY + y).getARGB());
        return scene;
    }

    // Declared first so the JUCE GUI runtime exists before the members after it are constructed,
    // since members are built in declaration order.
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    StageProcessor processor;
    ui::Ui ui { processor, processor };
    ui::StageVisual stage;
    PixelCanvas canvas;
};

int countDifferences (const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
{
    // Compares position by position over a's length; b must be at least that long.
    int differences = 0;
    for (size_t i = 0; i < a.size(); ++i)
        differences += a[i] != b[i] ? 1 : 0;
    return differences;
}

// Which stage the oscillators choose -------------------------------------------------------------

struct SourceCase
{
    // Plain parameter values per oscillator, then A's table index and position, then the target,
    // tone and exciter expected from stageSourceOf.
    std::string name;
    float aOn, aType, aMaterial, aVowel, aExciter;
    float bOn, bType, bMaterial, bVowel, bExciter;
    int aTable;
    float aPos;
    float target, tone;
    int exciter;
};

TEST_F (StageVisualTest, TheOscillatorsChooseTheStage)
{
    // One past the last built-in index, used as the user table's index.
    const auto tables = (int) builtInRecipes().size();
    // In the modal cases the target is three times the material and the tone is the vowel: 0.5
    // gives 1.5 with tone 0.2. In the table cases the tone is 0.15 + 0.7 × position (0 gives 0.15,
    // 1 gives 0.85, 0.5 gives 0.5), and the exciter is 1.
    const std::vector<SourceCase> cases {
        { "modal A: three times its material", 1, 1, 0.5f, 0.2f, 0, 0, 0, 0, 0, 1, 0, 0, 1.5f, 0.2f, 0 },
        { "modal A switched off: modal B", 0, 1, 0.9f, 0.1f, 1, 1, 1, 1.0f, 0.8f, 2, 0, 0, 3.0f, 0.8f, 2 },
        { "modal A before modal B", 1, 1, 0.2f, 0.4f, 2, 1, 1, 1.0f, 0.8f, 0, 0, 0, 0.6f, 0.4f, 2 },
        { "basic table", 1, 0, 0, 0, 0, 0, 0, 0, 0, 1, firstTableOf (0), 0.0f, 0.0f, 0.15f, 1 },
        { "spectral table", 1, 0, 0, 0, 0, 0, 0, 0, 0, 1, firstTableOf (1), 1.0f, 1.0f, 0.85f, 1 },
        { "vocal table", 1, 0, 0, 0, 0, 0, 0, 0, 0, 1, firstTableOf (2), 0.5f, 3.0f, 0.5f, 1 },
        { "bass table", 1, 0, 0, 0, 0, 0, 0, 0, 0, 1, firstTableOf (3), 0.5f, 2.0f, 0.5f, 1 },
        { "user table", 1, 0, 0, 0, 0, 0, 0, 0, 0, 1, tables, 0.0f, 1.0f, 0.15f, 1 },
        { "past the user table", 1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 63, 0.0f, 1.0f, 0.15f, 1 },
        { "A's table even when A is off and B plays a table", 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, firstTableOf (3), 0.0f, 2.0f,
          0.15f, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        setPlain (pid::a_on, c.aOn);
        setPlain (pid::a_type, c.aType);
        setPlain (pid::a_mx_material, c.aMaterial);
        setPlain (pid::a_mx_vowel, c.aVowel);
        setPlain (pid::a_mx_exciter, c.aExciter);
        setPlain (pid::b_on, c.bOn);
        setPlain (pid::b_type, c.bType);
        setPlain (pid::b_mx_material, c.bMaterial);
        setPlain (pid::b_mx_vowel, c.bVowel);
        setPlain (pid::b_mx_exciter, c.bExciter);
        setPlain (pid::a_table, (float) c.aTable);
        setPlain (pid::a_pos, c.aPos);
        // B's table is always set to the first spectral table, which would give target 1. The last
        // case, expecting A's bass target 2, therefore shows B's table is not read.
        setPlain (pid::b_table, (float) firstTableOf (1));

        // Read straight from the parameters; no tick is needed.
        const auto source = ui::stageSourceOf (ui);
        EXPECT_NEAR (source.target, c.target, 1e-5f);
        EXPECT_NEAR (source.tone, c.tone, 1e-5f);
        EXPECT_EQ (source.exciter, c.exciter);
    }
}

TEST_F (StageVisualTest, TheStageEasesTowardANewTableAndBlendsThroughTheStagesBetween)
{
    setPlain (pid::a_on, 1);
    setPlain (pid::a_type, 0);
    setPlain (pid::a_table, (float) firstTableOf (0));
    tick();
    EXPECT_EQ (stage.inputs().stagePos, 0.0f);

    setPlain (pid::a_table, (float) firstTableOf (2));
    float expected = 0.0f;
    bool showedStage1 = false, showedStage2 = false;
    for (int i = 0; i < 60; ++i)
    {
        tick();
        // Each tick moves 15% of the remaining distance, snapping once within 0.01: 0, then 0.45,
        // then 0.8325. The snap comes after about 36 ticks, well inside 60.
        expected += (3.0f - expected) * 0.15f;
        if (std::abs (3.0f - expected) < 0.01f)
            expected = 3.0f;
        ASSERT_NEAR (stage.inputs().stagePos, expected, 1e-4f) << "tick " << i;
        // Weights above one half at stages 1 and 2 show the blend passes through the stages in
        // between rather than jumping.
        showedStage1 = showedStage1 || stage.weights()[1] > 0.5f;
        showedStage2 = showedStage2 || stage.weights()[2] > 0.5f;
    }
    EXPECT_EQ (stage.inputs().stagePos, 3.0f);
    EXPECT_TRUE (showedStage1);
    EXPECT_TRUE (showedStage2);
    EXPECT_EQ (stage.weights()[3], 1.0f);
}

TEST_F (StageVisualTest, APinnedStageStaysUntilReleasedAndThenEasesBack)
{
    setPlain (pid::a_on, 1);
    setPlain (pid::a_type, 0);
    setPlain (pid::a_table, (float) firstTableOf (0));
    tick();
    // The pinned position overrides the table's target of 0 for as long as it is held.
    stage.holdStagePosition (2.0f);
    for (int i = 0; i < 5; ++i)
        tick();
    EXPECT_EQ (stage.inputs().stagePos, 2.0f);
    EXPECT_EQ (stage.weights()[2], 1.0f);

    // After release the first tick eases from 2 toward 0 by 15%: 2 - 0.3 = 1.7, which is 2 × 0.85.
    stage.holdStagePosition (std::nullopt);
    tick();
    EXPECT_NEAR (stage.inputs().stagePos, 2.0f * 0.85f, 1e-5f);
}

struct WeightCase
{
    float position;
    std::array<float, 4> weights;
};

TEST (StageWeights, StagesHoldAroundWholePositionsAndHandOverInTheMiddle)
{
    // Within 0.1 of a whole position a stage has full weight (0.1, 0.9 and 2.95 all show one stage
    // alone), while at each half the neighbours split evenly.
    const std::vector<WeightCase> cases {
        { 0.0f, { 1, 0, 0, 0 } },       { 0.1f, { 1, 0, 0, 0 } },   { 0.5f, { 0.5f, 0.5f, 0, 0 } },
        { 0.9f, { 0, 1, 0, 0 } },       { 1.0f, { 0, 1, 0, 0 } },   { 1.5f, { 0, 0.5f, 0.5f, 0 } },
        { 2.0f, { 0, 0, 1, 0 } },       { 2.5f, { 0, 0, 0.5f, 0.5f } }, { 2.95f, { 0, 0, 0, 1 } },
        { 3.0f, { 0, 0, 0, 1 } },
    };
    for (const auto& c : cases)
    {
        const auto weights = ui::stageWeights (c.position);
        for (size_t i = 0; i < 4; ++i)
            EXPECT_NEAR (weights[i], c.weights[i], 1e-5f) << "position " << c.position << " stage " << i;
    }

    // In between the weights move one way only.
    float previous = 0.0f;
    // Float steps accumulate rounding, so s may stop just short of 1.0; each step checks that
    // stage 1's share never drops and that the two shares sum to one.
    for (float s = 0.0f; s <= 1.0f; s += 0.01f)
    {
        const float share = ui::stageWeights (s)[1];
        EXPECT_GE (share, previous - 1e-6f);
        EXPECT_NEAR (share + ui::stageWeights (s)[0], 1.0f, 1e-5f);
        previous = share;
    }
}

// The blend ------------------------------------------------------------------------------------

TEST (StageComposite, HalfwayBetweenTwoStagesTheDitherTakesHalfThePatternFromEach)
{
    std::vector<uint32_t> mixed;
    // At weights 0.5 and 0.5, a cell shows the second picture exactly when its dither threshold is
    // below 0.5.
    ui::composeStages ({ 0.5f, 0.5f, 0.0f, 0.0f }, mixed);
    const auto& first = ui::stagePicture (0);
    const auto& second = ui::stagePicture (1);
    ASSERT_EQ (mixed.size(), first.pixels.size());

    int fromFirst = 0, fromSecond = 0;
    for (int y = 0; y < ui::stageHeight; ++y)
        for (int x = 0; x < ui::stageWidth; ++x)
        {
            const bool secondsCell = ui::ditherThreshold (x, y) < 0.5;
            const uint32_t expected = secondsCell ? second.at (x, y) : first.at (x, y);
            ASSERT_EQ (mixed[(size_t) (y * ui::stageWidth + x)], expected) << x << ", " << y;
            // Only cells where the two pictures differ are counted, since equal cells cannot show
            // which picture was taken.
            if (first.at (x, y) != second.at (x, y))
                (secondsCell ? fromSecond : fromFirst) += 1;
        }
    EXPECT_GT (fromFirst, 5000);
    EXPECT_GT (fromSecond, 5000);

    // A single full weight must reproduce that picture exactly.
    ui::composeStages ({ 0.0f, 0.0f, 1.0f, 0.0f }, mixed);
    EXPECT_EQ (mixed, ui::stagePicture (2).pixels);
}

TEST_F (StageVisualTest, APinnedHalfPositionShowsBothStagesInTheFrame)
{
    // 2.5 splits the weight evenly between pictures 2 and 3, as in the StageWeights cases.
    stage.holdStagePosition (2.5f);
    stage.advance (tickAt (1));
    const auto scene = paintScene();
    const auto& third = ui::stagePicture (2);
    const auto& fourth = ui::stagePicture (3);

    int fromThird = 0, fromFourth = 0;
    // Only the top 96 rows are compared; cells where the two pictures agree are skipped.
    for (int y = 0; y < 96; ++y)
        for (int x = 0; x < ui::stageWidth; ++x)
        {
            const uint32_t shown = scene[(size_t) (y * ui::stageWidth + x)];
            if (third.at (x, y) == fourth.at (x, y))
                continue;
            fromThird += shown == third.at (x, y) ? 1 : 0;
            fromFourth += shown == fourth.at (x, y) ? 1 : 0;
        }
    EXPECT_GT (fromThird, 5000);
    EXPECT_GT (fromFourth, 5000);
}

// The pictures ---------------------------------------------------------------------------------

TEST (StagePictures, EachIsAFullPaletteSceneOfItsOwn)
{
    for (int stage = 0; stage < ui::numStages; ++stage)
    {
        SCOPED_TRACE ("stage " + std::to_string (stage));
        const auto& picture = ui::stagePicture (stage);
        // Each picture must fill the stage, use palette colours only, use at least 12 of them,
        // give no colour half the pixels, and differ from every earlier stage in over half its
        // pixels.
        ASSERT_EQ (picture.pixels.size(), (size_t) (ui::stageWidth * ui::stageHeight));

        std::map<uint32_t, int> counts;
        for (const uint32_t pixel : picture.pixels)
            ++counts[pixel];
        for (const auto& [colour, count] : counts)
            EXPECT_EQ (paletteColours().count (colour), 1u) << std::hex << colour << " appears " << std::dec << count;
        EXPECT_GE (counts.size(), 12u);
        for (const auto& [colour, count] : counts)
            EXPECT_LT (count, (int) picture.pixels.size() / 2) << std::hex << colour;

        for (int other = 0; other < stage; ++other)
            EXPECT_GT (countDifferences (picture.pixels, ui::stagePicture (other).pixels), (int) picture.pixels.size() / 2)
                << "against stage " << other;
    }
}

TEST_F (StageVisualTest, APinnedStageShowsItsPictureInsideTheSceneOnly)
{
    for (int s = 0; s < ui::numStages; ++s)
    {
        SCOPED_TRACE ("stage " + std::to_string (s));
        stage.holdStagePosition ((float) s);
        stage.advance (tickAt (3));
        const auto scene = paintScene();
        const int differences = countDifferences (scene, ui::stagePicture (s).pixels);
        // With a stage pinned, under a tenth of the scene may differ from its picture.
        EXPECT_LT (differences, (int) scene.size() / 10);

        // The column on each side and the row below the scene must keep the marker, so the stage
        // paints inside its area only.
        for (int y = 0; y < 130; ++y)
        {
            EXPECT_EQ (pixelAt (canvas, sceneX - 1, y), marker);
            EXPECT_EQ (pixelAt (canvas, sceneX + ui::stageWidth, y), marker);
        }
        for (int x = 0; x < 340; ++x)
            EXPECT_EQ (pixelAt (canvas, x, sceneY + ui::stageHeight), marker);
    }
}

TEST_F (StageVisualTest, EveryStageMovesWithTimeAndWithTheSound)
{
    for (int s = 0; s < ui::numStages; ++s)
    {
        SCOPED_TRACE ("stage " + std::to_string (s));
        stage.holdStagePosition ((float) s);

        stage.advance (tickAt (10));
        const auto quiet = paintScene();
        stage.advance (tickAt (40));
        const auto later = paintScene();
        // With no sound, frames 10 and 40 must still differ.
        EXPECT_GT (countDifferences (quiet, later), 3);

        auto loud = tickAt (40);
        loud.spectrumBands.fill (1.0f);
        loud.engineBands.fill (0.8f);
        // Ten loud ticks push energy above 0.9 and change over 100 pixels.
        for (int i = 0; i < 10; ++i)
            stage.advance (loud);
        EXPECT_GT (stage.inputs().energy, 0.9f);
        const auto sounding = paintScene();
        EXPECT_GT (countDifferences (later, sounding), 100);

        // Sixty quiet ticks let the loud state fade before the next stage is pinned.
        for (int i = 0; i < 60; ++i)
            stage.advance (tickAt (40));
    }
}

// Bands and energy -----------------------------------------------------------------------------

struct BandCase
{
    float spectrum, engine, expected;
};

TEST (StageBands, EachBandIsTheLouderOfTheDampedSpectrumAndTheEngineLevel)
{
    // The spectrum is damped by 0.55 before taking the larger value: 1.0 gives 0.55, 0.5 gives
    // 0.275, and 0.2 gives 0.11, which loses to the engine's 0.6.
    const std::vector<BandCase> cases { { 0.0f, 0.0f, 0.0f }, { 1.0f, 0.0f, 0.55f }, { 0.5f, 0.2f, 0.275f },
                                        { 0.2f, 0.6f, 0.6f }, { 1.0f, 0.7f, 0.7f } };
    ui::StageVisual stage;
    auto tick = tickAt (1);
    for (size_t i = 0; i < cases.size(); ++i)
    {
        tick.spectrumBands[i] = cases[i].spectrum;
        tick.engineBands[i] = cases[i].engine;
    }
    stage.advance (tick);
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_NEAR (stage.inputs().bands[i], cases[i].expected, 1e-6f) << "band " << i;
}

TEST (StageBands, EnergyRisesQuicklyAndFallsSlowlyToSilence)
{
    ui::StageVisual stage;
    auto loud = tickAt (1);
    loud.engineBands[0] = 0.4f;
    // With one engine band at 0.4 the energy aims at 1 - e^-1.8 ≈ 0.835. Each loud tick covers 55%
    // of the remaining gap, so the first reads about 0.459.
    const float aim = 1.0f - std::exp (-4.5f * 0.4f);

    stage.advance (loud);
    EXPECT_NEAR (stage.inputs().energy, 0.55f * aim, 1e-5f);
    stage.advance (loud);
    EXPECT_NEAR (stage.inputs().energy, 0.55f * aim + 0.55f * (aim - 0.55f * aim), 1e-5f);

    float energy = stage.inputs().energy;
    stage.advance (tickAt (2));
    // In silence energy falls to 0.84 of its value per tick; 200 ticks must reach exactly zero, so
    // it is cut off at some small level.
    EXPECT_NEAR (stage.inputs().energy, energy * 0.84f, 1e-5f);

    for (int i = 0; i < 200; ++i)
        stage.advance (tickAt (3 + i));
    EXPECT_EQ (stage.inputs().energy, 0.0f);
}

// Notes: stones and sparks ---------------------------------------------------------------------

struct StoneCase
{
    int note, stone;
};

TEST (StageNotes, ANoteLightsTheNearestStoneAndTheLowerOneOnATie)
{
    // Notes below or above the stones go to stone 0 or 11; 61 lights 6, and both 54 and 56 light
    // 4. Exactly one stone glows per note.
    const std::vector<StoneCase> cases { { 61, 6 }, { 46, 0 }, { 45, 0 }, { 20, 0 }, { 127, 11 }, { 49, 1 }, { 51, 2 },
                                         { 53, 3 }, { 54, 4 }, { 56, 4 }, { 63, 7 }, { 66, 9 }, { 68, 9 }, { 72, 11 } };
    for (const auto& c : cases)
    {
        ui::StageVisual stage;
        stage.advance (tickWithNotes (5, { { c.note, 0.8f, 1 } }));
        const auto& glow = stage.inputs().glow;
        EXPECT_EQ (brightestStone (stage.inputs()), c.stone) << "note " << c.note;
        EXPECT_EQ (std::count_if (glow.begin(), glow.end(), [] (float g) { return g > 0.0f; }), 1) << "note " << c.note;
    }
}

TEST (StageNotes, NoteOffsLightNothingAndThrowNoSparks)
{
    ui::StageVisual stage;
    // Velocity 0 with the last field 0 is a note-off.
    stage.advance (tickWithNotes (5, { { 60, 0.0f, 0 } }));
    EXPECT_TRUE (stage.sparks().empty());
    EXPECT_EQ (stage.inputs().glow[6], 0.0f);
}

TEST (StageNotes, AReleasedStoneFadesByATenthPerTickAndGoesOutBelowTwoPercent)
{
    ui::StageVisual stage;
    stage.advance (tickWithNotes (1, { { 60, 1.0f, 1 } }));
    // After the note's own tick the stone already reads 0.9; each quiet tick then multiplies by
    // 0.9 and drops to zero below 0.02, about 37 ticks.
    float expected = 0.9f;
    for (int i = 2; i < 60; ++i)
    {
        ASSERT_NEAR (stage.inputs().glow[6], expected, 1e-5f) << "tick " << i;
        stage.advance (tickAt (i));
        expected *= 0.9f;
        if (expected < 0.02f)
            expected = 0.0f;
    }
    EXPECT_EQ (stage.inputs().glow[6], 0.0f);
}

TEST (StageNotes, AHeldNoteKeepsItsStoneAlight)
{
    ui::StageVisual stage;
    const std::vector<KeyEvent> on { { 64, 0.5f, 1 } };
    auto start = tickWithNotes (1, on);
    // Note 64 lights stone 8, and holding it keeps the glow at 0.8 or more for every later tick.
    start.heldNotes = holding (64);
    stage.advance (start);
    for (int i = 2; i < 200; ++i)
    {
        auto held = tickAt (i);
        held.heldNotes = holding (64);
        stage.advance (held);
        ASSERT_GE (stage.inputs().glow[8], 0.8f) << "tick " << i;
    }

    // A stone whose note is held lights up even without a new note.
    auto other = tickAt (300);
    other.heldNotes = holding (45);
    stage.advance (other);
    EXPECT_GE (stage.inputs().glow[0], 0.8f);

    const float before = stage.inputs().glow[8];
    stage.advance (tickAt (301));
    // Once nothing holds note 64, its stone falls by the usual 0.9 per tick.
    EXPECT_NEAR (stage.inputs().glow[8], 0.9f * before, 1e-5f);
}

struct SparkCase
{
    float velocity;
    size_t sparks;
};

TEST (StageNotes, ANoteThrowsThreeSparksAndOneMoreForEachFifthOfVelocity)
{
    // The count is 3 + floor(5 × velocity): 0.1 gives 3, 0.5 gives 5, 0.8 gives 7, and 1.0 gives
    // 8.
    const std::vector<SparkCase> cases { { 0.0f, 3 }, { 0.1f, 3 }, { 0.5f, 5 }, { 0.8f, 7 }, { 1.0f, 8 } };
    for (const auto& c : cases)
    {
        ui::StageVisual stage;
        stage.advance (tickWithNotes (12, { { 60, c.velocity, 1 } }));
        EXPECT_EQ (stage.sparks().size(), c.sparks) << "velocity " << c.velocity;
    }
}

TEST (StageNotes, SparksStartAboveTheNotesPlaceAndRiseUntilTheyDie)
{
    ui::StageVisual stage;
    stage.advance (tickWithNotes (7, { { 60, 1.0f, 1 } }));
    // Note 60 maps to 14 + 303 × 24 / 60 = 135.2; sparks land within 8.45 of it, between y 94.64
    // and 100.56, moving up.
    const float noteX = 14.0f + 303.0f * (60 - 36) / 60.0f;
    ASSERT_EQ (stage.sparks().size(), 8u);
    for (const auto& spark : stage.sparks())
    {
        // Where it was thrown from, plus one tick of flight.
        EXPECT_NEAR (spark.x, noteX, 8.0f + 0.45f);
        EXPECT_GE (spark.y, 96.0f - 1.36f);
        EXPECT_LE (spark.y, 101.0f - 0.44f);
        EXPECT_LT (spark.vy, 0.0f);
        EXPECT_GE (spark.maxLife, 38);
        EXPECT_LE (spark.maxLife, 71);
        EXPECT_EQ (spark.life, spark.maxLife - 1);
        EXPECT_TRUE (spark.size == 1 || spark.size == 2);
        EXPECT_NE (std::find (sparkColours.begin(), sparkColours.end(), spark.rgb), sparkColours.end());
    }

    const float firstY = stage.sparks().front().y;
    stage.advance (tickAt (8));
    EXPECT_LT (stage.sparks().front().y, firstY);
    // Seventy-one more ticks cover the longest allowed life, so every spark is gone.
    for (int i = 9; i < 9 + 71; ++i)
        stage.advance (tickAt (i));
    EXPECT_TRUE (stage.sparks().empty());
}

TEST (StageNotes, NeverMoreThanNinetySparks)
{
    ui::StageVisual stage;
    std::vector<KeyEvent> chord;
    // Twenty full-velocity notes would throw 160 sparks, well past the cap.
    for (int note = 40; note < 60; ++note)
        chord.push_back ({ note, 1.0f, 1 });
    stage.advance (tickWithNotes (1, chord));
    EXPECT_EQ (stage.sparks().size(), (size_t) ui::maxSparks);

    for (int i = 2; i < 30; ++i)
    {
        stage.advance (tickWithNotes (i, { { 50, 1.0f, 1 }, { 70, 1.0f, 1 } }));
        ASSERT_LE (stage.sparks().size(), (size_t) ui::maxSparks);
    }
}

// Through the editor's state -------------------------------------------------------------------

TEST_F (StageVisualTest, AnUpdateReadsNotesBandsAndHeldNotesFromTheEngine)
{
    // A note-on and its note-off in one update still leave 7 sparks and a glow of 0.9. The
    // processor's band 3 passes through as an engine band, while the spectrum's band 5 is damped
    // to 0.55.
    processor.events = { { 61, 0.8f, 1 }, { 61, 0.0f, 0 } };
    processor.bands[3] = 0.6f;
    ui.spectrum.bands[5] = 1.0f;
    tick();
    EXPECT_EQ (stage.sparks().size(), 7u);
    EXPECT_NEAR (stage.inputs().glow[6], 0.9f, 1e-5f);
    EXPECT_NEAR (stage.inputs().bands[3], 0.6f, 1e-6f);
    EXPECT_NEAR (stage.inputs().bands[5], 0.55f, 1e-6f);
    EXPECT_TRUE (processor.events.empty());

    // Held notes come through noteMaskWord: note 72 lights stone 11.
    processor.held = holding (72);
    tick();
    EXPECT_GE (stage.inputs().glow[11], 0.8f);
}

TEST_F (StageVisualTest, MoreEventsThanOneReadTakesAreAllRead)
{
    for (int i = 0; i < 100; ++i)
        processor.events.push_back ({ 45 + (i % 2) * 27, 0.0f, i % 4 == 0 ? 1 : 0 });
    tick();
    EXPECT_TRUE (processor.events.empty());
    EXPECT_EQ (stage.sparks().size(), 75u); // 25 note-ons of 3 sparks
}

// Stones and sparks in the frame ---------------------------------------------------------------

TEST_F (StageVisualTest, StonesStandAtTheirPlacesAndTheHoveredOneIsBrighter)
{
    stage.holdStagePosition (1.0f);
    stage.advance (tickAt (2));
    const auto plain = paintScene();

    for (int k = 0; k < ui::numStones; ++k)
    {
        const auto body = ui::stoneBody (k);
        // The sample point sits 8 pixels in from the body's top-left corner.
        const uint32_t centre = plain[(size_t) ((body.getY() + 8) * ui::stageWidth + body.getX() + 8)];
        EXPECT_NE (std::find (stoneShades.begin(), stoneShades.end(), centre), stoneShades.end()) << "stone " << k;
    }

    ui.hoverStone = 4;
    const auto hovered = paintScene();
    const auto body = ui::stoneBody (4);
    int plainLight = 0, hoveredLight = 0;
    for (int y = body.getY(); y < body.getBottom(); ++y)
        for (int x = body.getX(); x < body.getRight(); ++x)
        {
            plainLight += brightness (plain[(size_t) (y * ui::stageWidth + x)]);
            hoveredLight += brightness (hovered[(size_t) (y * ui::stageWidth + x)]);
        }
    EXPECT_GT (hoveredLight, plainLight);
    for (int y = 0; y < ui::stageHeight; ++y)
        for (int x = 0; x < ui::stageWidth; ++x)
        {
            const bool changed = plain[(size_t) (y * ui::stageWidth + x)] != hovered[(size_t) (y * ui::stageWidth + x)];
            // Hovering stone 4 must brighten its body and change no pixel outside it.
            EXPECT_TRUE (! changed || body.contains (x, y)) << x << ", " << y;
        }
}

TEST_F (StageVisualTest, AGlowingStoneHasAHaloAroundIt)
{
    stage.holdStagePosition (0.0f);
    stage.advance (tickAt (2));
    const auto dark = paintScene();
    // Note 55 lights stone 4. Changed pixels outside its body must lie within 16.5 of its centre
    // or in the spark column above it, centred at 14 + 303 × 19 / 60 ≈ 109.95.
    stage.advance (tickWithNotes (2, { { 55, 1.0f, 1 } }));
    auto lit = paintScene();

    // Only the stone, its halo and the sparks above it change; the halo reaches past the body.
    const auto body = ui::stoneBody (4);
    const int cx = body.getCentreX(), cy = body.getCentreY();
    const float noteX = 14.0f + 303.0f * (55 - 36) / 60.0f;
    int haloPixels = 0;
    for (int y = 0; y < ui::stageHeight; ++y)
        for (int x = 0; x < ui::stageWidth; ++x)
        {
            const size_t i = (size_t) (y * ui::stageWidth + x);
            if (dark[i] == lit[i] || body.contains (x, y))
                continue;
            const bool nearStone = std::hypot (x - cx, y - cy) < 16.5;
            const bool sparkColumn = std::abs ((float) x - noteX) < 11.0f && y < body.getY();
            EXPECT_TRUE (nearStone || sparkColumn) << x << ", " << y;
            haloPixels += nearStone && ! sparkColumn ? 1 : 0;
        }
    // More than 40 changed pixels near the stone and outside the spark column show the halo
    // reaches past the body.
    EXPECT_GT (haloPixels, 40);
}

TEST_F (StageVisualTest, SparksAreDrawnFadingTowardDusk)
{
    stage.holdStagePosition (3.0f);
    stage.advance (tickWithNotes (2, { { 84, 1.0f, 1 } }));
    for (int i = 3; i < 30; ++i)
        stage.advance (tickAt (i));
    ASSERT_FALSE (stage.sparks().empty());
    paintScene();

    // The last spark is drawn over the others.
    const auto& spark = stage.sparks().back();
    const float t = (float) spark.life / (float) spark.maxLife;
    const int x = sceneX + (int) std::lround (spark.x), y = sceneY + (int) std::lround (spark.y);
    // The spark's colour is mixed from the dusk colour by 0.25 + 0.75 × life / maxLife: a fresh
    // spark shows its own colour, and a dying one keeps a quarter of it.
    EXPECT_EQ (pixelAt (canvas, x, y), mix (0xFF1B1440, spark.rgb, 0.25f + 0.75f * t));
}
} // namespace
