#include "BackgroundAudio.h"

#include "params/EffectOrder.h"
#include "params/ModSource.h"
#include "params/ParamIds.h"
#include "params/ParamSpec.h"
#include "presets/ExtraState.h"
#include "processor/PluginProcessor.h"
#include "ui/EffectPages.h"
#include "ui/FramePainter.h"
#include "ui/Layout.h"
#include "ui/PixelCanvas.h"
#include "ui/Routing.h"
#include "ui/SourceNames.h"
#include "ui/SpectrumAnalyser.h"
#include "ui/Ui.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

// An audio thread renders block after block while this thread works the real editor through its
// routing, in framebuffer pixels: it draws LFO 1's custom shape, builds, retunes and removes
// modulation connections in the matrix, reorders and switches effects in the rack, and paints
// whole frames, which read the scope ring, the peaks, the published source values and the custom
// shapes. Under ThreadSanitizer the run must report no data race; in any build the edits must have
// reached the processor as the editor made them and the output must stay finite and limited.
namespace
{
enum Tab
{
    lfoTab = 1,
    matrixTab = 2,
    effectsTab = 3,
    globalTab = 4
};

constexpr int customShape = 0; // choice index of "Custom" in the LFO shapes

// Where the editor's widgets sit, in framebuffer pixels; points are pixel centres.
namespace where
{
// The LFO display (62, 302, 300, 76): its drawing area starts 2 pixels in and is 296 wide, and
// the top and bottom pixel rows lie beyond the full swing, so they draw +1 and -1.
constexpr float lfoLeft = 62.0f + 2.0f;
constexpr float lfoWidth = 300.0f - 4.0f;
constexpr float lfoTopRow = 302.5f;
constexpr float lfoBottomRow = 377.5f;

// The modulation matrix (4, 296, 692, 122): rows of 10 pixels every 11 from y 310, eight visible.
constexpr int matrixRows = 8;
constexpr float matrixRowY (int row) { return 310.0f + 11.0f * (float) row + 4.5f; }
constexpr float amountCentre = 4.0f + 407.0f + 0.5f;
constexpr float polarityX = 4.0f + 555.0f + 0.5f;
constexpr float removeX = 4.0f + 585.0f + 0.5f;
constexpr float footerY = 418.0f - 6.0f;
constexpr float addX = 696.0f - 34.0f;
constexpr float clearAllX = 696.0f - 98.0f;

// The effects rack (6, 307, 108, 108): twelve rows every 9 pixels, the LED in the first 9 columns.
constexpr float rackRowY (int row) { return 307.0f + 9.0f * (float) row + 4.5f; }
constexpr float ledX = 6.0f + 4.5f;
constexpr float effectNameX = 6.0f + 50.5f;

// The output scope on the GLOBAL tab (282, 310, 222, 104).
constexpr float scopeX = 393.5f;
constexpr float scopeY = 362.5f;
} // namespace where

using Shapes = std::array<std::array<float, ExtraState::shapePoints>, ExtraState::numShapes>;

// The shape point a pointer x draws, clamped to the shape.
int shapeIndexAt (float x)
{
    const int index = (int) std::floor ((x - where::lfoLeft) / where::lfoWidth * (float) ExtraState::shapePoints);
    return juce::jlimit (0, ExtraState::shapePoints - 1, index);
}

// Moves the effect at one position of the chain to another, the others keeping their order.
void moveEffect (fx::EffectOrder& order, int from, int to)
{
    const auto first = order.begin();
    if (from < to)
        std::rotate (first + from, first + from + 1, first + to + 1);
    else
        std::rotate (first + to, first + from, first + from + 1);
}

bool isListed (const ModSlot& slot) { return slot.source.load() != ModSource::none && slot.dest.load() >= 0; }

// The last stroke drawn into LFO 1's shape: from the press point to one end of the shape.
struct Stroke
{
    int pressIndex = -1;
    bool rightwards = true;
    float level = 0.0f;
};

// The editor as the window would hold it, driven through its routing, with a model of what the
// rack and the first matrix row must show after the edits.
class EditorSession
{
public:
    explicit EditorSession (ZindoAudioProcessor& p) : processor (p)
    {
        ui::buildUi (ui);
        for (size_t k = 0; k < initialShapes.size(); ++k)
            for (size_t i = 0; i < initialShapes[k].size(); ++i)
                initialShapes[k][i] = processor.extraState().lfoShapes[k][i].load();
        expectedOrder = processor.getFxOrder();
        for (int e = 0; e < 12; ++e)
            expectedOn[(size_t) e] = isOn (e);
    }

    void round (int r)
    {
        drawCustomShape (r);
        editMatrix (r);
        editRack (r);
        if (r % 4 == 3)
            showOutput (r);
    }

    bool isOn (int effect) const
    {
        const int param = ui::effectOnSwitches[effect];
        return fromNormalised (paramSpecs()[(size_t) param], ui.params[(size_t) param]->getValue()) >= 0.5f;
    }

    // As the host sets a parameter.
    void setPlain (int param, float value)
    {
        ui.params[(size_t) param]->setValueNotifyingHost (toNormalised (paramSpecs()[(size_t) param], value));
    }

    int listedConnections() const
    {
        const auto& slots = processor.extraState().slots;
        return (int) std::count_if (slots.begin(), slots.end(), isListed);
    }

    ZindoAudioProcessor& processor;
    ui::Ui ui { processor, processor };
    Shapes initialShapes {};
    Stroke lastStroke;
    fx::EffectOrder expectedOrder {};
    std::array<bool, 12> expectedOn {};
    int32_t expectedFirstRowBipolar = 0;
    float loudestPeak = 0.0f;

private:
    // LFO 1 set to Custom by the host, then one stroke at the top or bottom row from inside the
    // display out past its left or right end. Now and then a preset shape plays until the next
    // stroke, so the audio thread also switches between drawn and preset shapes.
    void drawCustomShape (int r)
    {
        ui.currentTab = lfoTab;
        setPlain (pid::l1_shape, (float) customShape);

        const bool top = r % 2 == 0;
        const bool rightwards = r % 4 < 2;
        const float y = top ? where::lfoTopRow : where::lfoBottomRow;
        const float beyondY = top ? y - 12.0f : y + 18.0f;
        const float startX = where::lfoLeft + 10.5f + (float) ((r * 53) % 276);
        const float endX = rightwards ? where::lfoLeft + where::lfoWidth + 20.0f : where::lfoLeft - 24.0f;

        move (startX, y);
        press (startX, y);
        // Long steps, so every point between two pointer samples is filled in.
        for (int step = 1; step <= 4; ++step)
            drag (startX + (endX - startX) * (float) step / 4.0f, step == 4 ? beyondY : y);
        ui::pointerUp (ui, at (endX, beyondY, startX, y));
        lastStroke = { shapeIndexAt (startX), rightwards, top ? 1.0f : -1.0f };

        if (r % 4 == 0)
            paintFrame();
        if (r % 4 == 2)
            setPlain (pid::l1_shape, (float) (1 + (r / 4) % 8));
    }

    // Every 50 rounds the matrix is cleared and LFO 1 connected first, so it holds the first row;
    // other rounds add another source. The first row's polarity flips every round, a later row's
    // amount is dragged, and the last visible row is removed once more than six are listed.
    void editMatrix (int r)
    {
        ui.currentTab = matrixTab;
        const bool restart = r % 50 == 0;
        if (restart)
            click (where::clearAllX, where::footerY);

        addConnection (restart ? ModSource::lfo1 : otherSource (r), r);
        if (restart)
            expectedFirstRowBipolar = ModSource::isNaturallyBipolar (ModSource::lfo1) ? 1 : 0;

        click (where::polarityX, where::matrixRowY (0));
        expectedFirstRowBipolar = 1 - expectedFirstRowBipolar;

        const int visible = std::min (listedConnections(), where::matrixRows);
        if (visible >= 2)
        {
            const float y = where::matrixRowY (1 + r % (visible - 1));
            press (where::amountCentre + 40.0f, y);
            drag (where::amountCentre - 60.0f, y);
            drag (where::amountCentre + (float) ((r * 29) % 247 - 123), y + 20.0f);
            ui::pointerUp (ui, at (where::amountCentre, y + 20.0f, where::amountCentre + 40.0f, y));
        }
        if (listedConnections() > 6)
            click (where::removeX, where::matrixRowY (visible - 1));

        if (r % 4 == 1)
            paintFrame();
    }

    // Through "+ Add": the source by name, then a category and a destination picked by round.
    void addConnection (int32_t source, int r)
    {
        click (where::addX, where::footerY);
        ASSERT_TRUE (ui.menu.open);
        const auto names = menuTexts();
        const auto named = std::find (names.begin(), names.end(), ui::sourceLongName (source));
        ASSERT_NE (named, names.end()) << ui::sourceLongName (source) << " is not offered";
        clickMenuItem ((int) (named - names.begin()));

        ASSERT_TRUE (ui.menu.open);
        clickMenuItem (r % (int) ui.menu.items.size());
        ASSERT_TRUE (ui.menu.open);
        clickMenuItem ((r / 3) % (int) ui.menu.items.size());
        EXPECT_FALSE (ui.menu.open);
    }

    // Any source but LFO 1, whose connection stays the first row.
    static int32_t otherSource (int r)
    {
        const int32_t source = 1 + (r * 7) % (ModSource::count - 1);
        return source == ModSource::lfo1 ? ModSource::lfo1 + 1 : source;
    }

    // One LED click, then one row dragged to another through a detour past an end of the rack.
    void editRack (int r)
    {
        ui.currentTab = effectsTab;
        const int ledRow = r % 12;
        click (where::ledX, where::rackRowY (ledRow));
        const size_t switched = (size_t) expectedOrder[(size_t) ledRow];
        expectedOn[switched] = ! expectedOn[switched];

        const int from = (r * 7) % 12;
        const int to = (r * 5 + 3) % 12;
        const float downY = where::rackRowY (from);
        press (where::effectNameX, downY);
        drag (where::effectNameX, (downY + where::rackRowY (to)) / 2.0f);
        drag (where::effectNameX, r % 2 == 0 ? 439.5f : 0.5f);
        drag (where::effectNameX, where::rackRowY (to));
        ui::pointerUp (ui, at (where::effectNameX, where::rackRowY (to), where::effectNameX, downY));
        moveEffect (expectedOrder, from, to);

        if (r % 4 == 2)
            paintFrame();
    }

    // The GLOBAL tab with the output scope, switched between waveform and spectrum now and then.
    void showOutput (int r)
    {
        ui.currentTab = globalTab;
        if (r % 8 == 7)
            click (where::scopeX, where::scopeY);
        move (where::scopeX, where::scopeY);
        paintFrame();
    }

    // What the editor does for each frame: analyse the scope ring, take the peaks, refresh the
    // help texts and render every live widget.
    void paintFrame()
    {
        ++ui.frameCounter;
        spectrum.update (processor, processor.getSampleRate(), ui.spectrum);
        const auto peaks = processor.takePeaks();
        loudestPeak = std::max ({ loudestPeak, peaks.left, peaks.right });
        ui::refreshHelp (ui);
        ui::paintFrame (ui, canvas, {});
    }

    // A pointer event at (x, y) whose button went down at (downX, downY).
    static ui::PointerEvent at (float x, float y, float downX, float downY)
    {
        ui::PointerEvent e;
        e.x = x;
        e.y = y;
        e.downX = downX;
        e.downY = downY;
        return e;
    }

    void move (float x, float y) { ui::pointerMove (ui, overlays, at (x, y, x, y)); }

    void press (float x, float y)
    {
        downX = x;
        downY = y;
        ui::pointerDown (ui, overlays, at (x, y, x, y));
    }

    void drag (float x, float y) { ui::pointerDrag (ui, at (x, y, downX, downY)); }

    void click (float x, float y)
    {
        press (x, y);
        ui::pointerUp (ui, at (x, y, x, y));
    }

    std::vector<juce::String> menuTexts() const
    {
        std::vector<juce::String> texts;
        for (const auto& item : ui.menu.items)
            texts.push_back (item.text);
        return texts;
    }

    // Clicks the open menu's item wherever the menu placed it: down the middle of each column.
    void clickMenuItem (int index)
    {
        ASSERT_TRUE (ui.menu.open);
        for (int column = 0; column < ui.menu.columns; ++column)
        {
            const float x = (float) (ui.menu.x + 1 + column * ui.menu.columnWidth + ui.menu.columnWidth / 2) + 0.5f;
            for (int py = ui.menu.y; py < ui.menu.y + ui.menu.h; ++py)
                if (ui::menuItemAt (ui, x, (float) py + 0.5f) == index)
                {
                    click (x, (float) py + 0.5f);
                    return;
                }
        }
        FAIL() << "menu item " << index << " is not on screen";
    }

    ui::RoutingOverlays overlays;
    PixelCanvas canvas;
    ui::SpectrumAnalyser spectrum;
    float downX = 0.0f, downY = 0.0f;
};
} // namespace

TEST (EditorConcurrency, EditorDrawsEditsAndPaintsWhileAudioRuns)
{
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    ZindoAudioProcessor processor;
    EditorSession session (processor);
    // Oscillator B modal, so voices publish band levels for the displays that show them.
    session.setPlain (pid::b_on, 1.0f);
    session.setPlain (pid::b_type, 1.0f);
    processor.prepareToPlay (48000.0, 256);

    constexpr int minimumRounds = 200;
    constexpr int minimumBlocks = 100;
    BackgroundAudio audio (processor);
    for (int r = 0; r < minimumRounds || audio.blocksRendered() < minimumBlocks; ++r)
    {
        session.round (r);
        std::this_thread::yield();
    }
    audio.stop();

    EXPECT_TRUE (audio.outputStayedFiniteAndLimited());
    EXPECT_GT (session.loudestPeak, 0.0f);

    // The rack: every drag moved its effect and every LED click switched its effect.
    const auto order = processor.getFxOrder();
    EXPECT_TRUE (fx::isValidEffectOrder (order));
    EXPECT_EQ (order, session.expectedOrder);
    for (int e = 0; e < 12; ++e)
        EXPECT_EQ (session.isOn (e), session.expectedOn[(size_t) e]) << "effect " << e;

    // The matrix: every word in range, the removals kept the list short, and the first row is
    // still the LFO 1 connection at the strength it was added with, its polarity flipped each round.
    const auto& targets = modTargetList();
    const auto& slots = processor.extraState().slots;
    for (size_t i = 0; i < slots.size(); ++i)
    {
        SCOPED_TRACE (testing::Message() << "slot " << i);
        const int32_t source = slots[i].source.load();
        const int32_t dest = slots[i].dest.load();
        const float amount = slots[i].amount.load();
        EXPECT_TRUE (source >= ModSource::none && source < ModSource::count) << source;
        EXPECT_TRUE (dest == -1 || std::find (targets.begin(), targets.end(), dest) != targets.end()) << dest;
        EXPECT_TRUE (slots[i].bipolar.load() == 0 || slots[i].bipolar.load() == 1);
        EXPECT_TRUE (std::isfinite (amount) && amount >= -1.0f && amount <= 1.0f) << amount;
    }
    const int listed = session.listedConnections();
    EXPECT_GE (listed, 1);
    EXPECT_LE (listed, where::matrixRows);
    EXPECT_EQ (slots[0].source.load(), ModSource::lfo1);
    EXPECT_GE (slots[0].dest.load(), 0);
    EXPECT_EQ (slots[0].amount.load(), 0.5f);
    EXPECT_EQ (slots[0].bipolar.load(), session.expectedFirstRowBipolar);

    // The shapes: only LFO 1's was drawn, every point stayed within the swing, and the last stroke
    // set every point from just past its press to the end it left the display by.
    const auto& shapes = processor.extraState().lfoShapes;
    int changed = 0;
    for (size_t k = 0; k < shapes.size(); ++k)
        for (size_t i = 0; i < shapes[k].size(); ++i)
        {
            const float value = shapes[k][i].load();
            EXPECT_TRUE (std::isfinite (value) && value >= -1.0f && value <= 1.0f) << "shape " << k << ", point " << i;
            if (k == 0)
                changed += value != session.initialShapes[k][i] ? 1 : 0;
            else
                EXPECT_EQ (value, session.initialShapes[k][i]) << "shape " << k << ", point " << i;
        }
    EXPECT_GT (changed, 0);

    const auto& stroke = session.lastStroke;
    const int first = stroke.rightwards ? stroke.pressIndex + 1 : 0;
    const int last = stroke.rightwards ? ExtraState::shapePoints - 1 : stroke.pressIndex - 1;
    EXPECT_LE (first, last);
    for (int i = first; i <= last; ++i)
        EXPECT_EQ (shapes[0][(size_t) i].load(), stroke.level) << "point " << i;
}
