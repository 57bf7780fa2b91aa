/*
 * Checks the editor layout that ui::buildUi builds, against a table of every parameter control and
 * against fixed screen coordinates. It does not trust what widgets claim: each control is operated
 * through the real pointer routing, the test records which parameter values change, and then puts
 * them back. A Scene sets the oscillator types, the selected LFO and effect, and the sync switches
 * that decide which controls are live; enter applies it together with a tab. Painting checks draw
 * a text mask on a separate canvas and compare the frame's pixels under it. Other tests click
 * top-bar boxes, chips, tab buttons and tool buttons, then check hooks, presets, mod slots and
 * engine notes.
 */
#include "UiTestSupport.h"

#include "params/ModSource.h"
#include "params/ParamIds.h"
#include "params/ParamSpec.h"
#include "presets/ExtraState.h"
#include "presets/PresetManager.h"
#include "processor/PluginProcessor.h"
#include "processor/ProcessorProbe.h"
#include "ui/ChoiceW.h"
#include "ui/FramePainter.h"
#include "ui/FuncW.h"
#include "ui/KnobW.h"
#include "ui/Layout.h"
#include "ui/Painters.h"
#include "ui/Palette.h"
#include "ui/ParamEdit.h"
#include "ui/Routing.h"
#include "ui/TableChoiceW.h"
#include "ui/ToggleW.h"
#include "ui/Ui.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

namespace
{
using ui::Widget;

// The state, besides the tab, that decides which controls are shown.
struct Scene
{
    // Written to a_type by enter, as are oscBType to b_type and delaySync to dl_sync.
    int oscAType = 0; // 0 Wavetable, 1 Modal
    int oscBType = 0;
    int lfo = 0;
    // enter applies this only to the sync parameter of the LFO chosen by lfo.
    bool lfoSync = false; // of the selected LFO
    int effect = 0;
    bool delaySync = false;
};

struct ExpectedControl
{
    juce::String id;
    int tab;
    // Any state that shows the control will do. A control shown in several states needs only one
    // listed.
    Scene scene; // a state in which the control is shown
};

Scene modalOscillator (int oscillator)
{
    // Sets only the chosen oscillator to Modal and leaves the other on Wavetable.
    Scene scene;
    (oscillator == 0 ? scene.oscAType : scene.oscBType) = 1;
    return scene;
}

Scene lfoPage (int lfo, bool sync)
{
    Scene scene;
    scene.lfo = lfo;
    scene.lfoSync = sync;
    return scene;
}

Scene effectPage (int effect, bool delaySync = false)
{
    Scene scene;
    scene.effect = effect;
    scene.delaySync = delaySync;
    return scene;
}

// Every knob, switch and choice of the editor: the parameter it edits, its tab (-1 for the upper
// half) and a state that shows it. Parameters with two controls appear twice.
std::vector<ExpectedControl> expectedControls()
{
    std::vector<ExpectedControl> rows;
    // Appends one row per id, with the prefix in front, all sharing the tab and scene.
    const auto add = [&rows] (int tab, const Scene& scene, std::initializer_list<const char*> ids,
                              const juce::String& prefix = {}) {
        for (const char* id : ids)
            rows.push_back ({ prefix + id, tab, scene });
    };
    const Scene plain {};

    // voice_mode, poly_voices and porta_time are listed again on tab 4, so each has two controls.
    add (-1, plain, { "macro1", "macro2", "macro3", "macro4", "master_vol", "voice_mode", "poly_voices", "porta_time" });

    for (int o = 0; o < 2; ++o)
    {
        const juce::String prefix = o == 0 ? "a_" : "b_";
        add (-1, plain, { "on", "type", "filter" }, prefix);
        add (-1, plain,
             { "table", "warp1_mode", "warp2_mode", "pos", "oct", "semi", "fine", "phase", "rand", "level", "uni", "detune",
               "blend", "width", "pan", "warp1", "warp2" },
             prefix);
        // oct, semi, fine, pan and level also appear in the Wavetable list. Their Modal controls
        // are separate widgets shown only in Modal mode.
        add (-1, modalOscillator (o),
             { "mx_exciter", "mx_material", "mx_strength", "mx_bright", "mx_decay", "mx_vowel", "mx_noise", "mx_double",
               "mx_attack", "mx_release", "oct", "semi", "fine", "pan", "level" },
             prefix);
    }

    add (-1, plain,
         { "sub_on", "sub_direct", "sub_shape", "sub_oct", "sub_level", "sub_pan", "noise_on", "noise_direct", "noise_type",
           "noise_level", "noise_pan", "noise_color", "flt_on", "flt_type", "flt_cutoff", "flt_res", "flt_drive", "flt_fat",
           "flt_mix", "flt_pan", "flt_key" });

    // Envelopes 1..4 on tab 0, with prefixes e1_ to e4_.
    for (int k = 1; k <= 4; ++k)
        add (0, plain, { "delay", "attack", "hold", "decay", "sustain", "release", "atk_curve", "dec_curve" },
             "e" + juce::String (k) + "_");

    for (int k = 0; k < 4; ++k)
    {
        const juce::String prefix = "l" + juce::String (k + 1) + "_";
        // rate is listed only for the unsynced page and div only for the synced one.
        add (1, lfoPage (k, false), { "shape", "mode", "sync", "rate", "rise", "delay", "smooth", "phase" }, prefix);
        add (1, lfoPage (k, true), { "div" }, prefix);
    }

    // Tab 3 shows one effect page at a time, chosen by the index passed to effectPage, 0..11.
    add (3, effectPage (0), { "hd_on", "hd_h_rate", "hd_h_detune", "hd_h_uni", "hd_h_mix", "hd_d_size", "hd_d_mix" });
    add (3, effectPage (1), { "dist_on", "dist_mode", "dist_drive", "dist_mix", "dist_flt", "dist_freq", "dist_q", "dist_post" });
    add (3, effectPage (2), { "fl_on", "fl_rate", "fl_depth", "fl_fb", "fl_delay", "fl_phase", "fl_mix" });
    add (3, effectPage (3), { "ph_on", "ph_rate", "ph_depth", "ph_freq", "ph_fb", "ph_phase", "ph_stages", "ph_mix" });
    add (3, effectPage (4), { "ch_on", "ch_rate", "ch_depth", "ch_delay", "ch_fb", "ch_lpf", "ch_mix" });
    add (3, effectPage (5), { "dl_on", "dl_mode", "dl_sync", "dl_time_l", "dl_time_r", "dl_fb", "dl_hp", "dl_lp", "dl_mix" });
    // The delay divisions replace the times only while delay sync is on.
    add (3, effectPage (5, true), { "dl_div_l", "dl_div_r" });
    add (3, effectPage (6), { "cp_on", "cp_thresh", "cp_ratio", "cp_attack", "cp_release", "cp_gain", "cp_mix" });
    add (3, effectPage (7),
         { "eq_on", "eq_lo_freq", "eq_lo_gain", "eq_mid_freq", "eq_mid_gain", "eq_mid_q", "eq_hi_freq", "eq_hi_gain" });
    add (3, effectPage (8), { "ff_on", "ff_type", "ff_cutoff", "ff_res", "ff_gain", "ff_mix" });
    add (3, effectPage (9), { "rv_on", "rv_size", "rv_decay", "rv_damp", "rv_pre", "rv_width", "rv_lo", "rv_hi", "rv_mix" });
    add (3, effectPage (10),
         { "mb_on", "mb_xo1", "mb_xo2", "mb_attack", "mb_release", "mb_mix", "mb_t1", "mb_t2", "mb_t3", "mb_r1", "mb_r2",
           "mb_r3", "mb_g1", "mb_g2", "mb_g3" });
    add (3, effectPage (11), { "cl_on", "cl_shape", "cl_drive", "cl_ceiling", "cl_mix" });

    // The global tab; its first, second and fifth ids repeat upper-half controls.
    add (4, plain,
         { "voice_mode", "porta_mode", "master_pitch", "master_tune", "porta_time", "porta_curve", "bend_range", "vel_amp",
           "poly_voices", "master_trim" });
    return rows;
}

bool isParameterControl (const Widget& widget)
{
    // Only these four widget types count as parameter controls; anything else under the pointer is
    // ignored by the edit checks.
    return dynamic_cast<const ui::KnobW*> (&widget) != nullptr || dynamic_cast<const ui::ToggleW*> (&widget) != nullptr
           || dynamic_cast<const ui::ChoiceW*> (&widget) != nullptr
           || dynamic_cast<const ui::TableChoiceW*> (&widget) != nullptr;
}

// Where a press reaches the control: a knob's body centre, else the middle of the rectangle.
juce::Point<float> grabPoint (const Widget& widget)
{
    // A knob's rectangle includes its caption, so its centre is taken from the knob rather than
    // from the rectangle.
    if (const auto* knob = dynamic_cast<const ui::KnobW*> (&widget))
        return { (float) knob->cx, (float) knob->cy };
    return { (float) widget.x + (float) widget.w / 2.0f, (float) widget.y + (float) widget.h / 2.0f };
}

std::string describeWidget (const Widget& widget)
{
    return "control at (" + std::to_string (widget.x) + ", " + std::to_string (widget.y) + ", " + std::to_string (widget.w)
           + ", " + std::to_string (widget.h) + ") on tab " + std::to_string (widget.tab);
}

std::string idOf (int index) { return paramSpecs()[(size_t) index].id.toStdString(); }

// The area below the tab bar, x 4..695 and y 296..417, where the tab's pages are drawn.
const juce::Rectangle<int> lowerSection { 4, 296, 692, 122 };

struct HookCalls
{
    int openBrowser = 0;
    int openSaveDialog = 0;
    int cycleScale = 0;
};

class LayoutTest : public ::testing::Test
{
protected:
    // The hooks are replaced with counters before buildUi builds the widgets.
    LayoutTest()
    {
        ui.hooks.openBrowser = [this] { ++hookCalls.openBrowser; };
        ui.hooks.openSaveDialog = [this] { ++hookCalls.openSaveDialog; };
        ui.hooks.cycleScale = [this] { ++hookCalls.cycleScale; };
        ui.hooks.importUserWave = [this] (int param) { importedTables.push_back (param); };
        ui::buildUi (ui);
    }

    PresetManager& presets() { return processor.getPresetManager(); }
    // Reads the host-side normalised value and converts it through the parameter's spec.
    float plainValue (int index) const { return fromNormalised (paramSpecs()[(size_t) index], ui.params[(size_t) index]->getValue()); }

    void enter (int tab, const Scene& scene)
    {
        // Upper-half rows carry tab -1, which is entered as tab 0. enter writes parameters, so it
        // also changes what the processor sees.
        ui.currentTab = std::max (tab, 0);
        ui::setParamPlain (ui, pid::a_type, (float) scene.oscAType);
        ui::setParamPlain (ui, pid::b_type, (float) scene.oscBType);
        ui.selectedLfo = scene.lfo;
        ui::setParamPlain (ui, pid::lfos[scene.lfo] + pid::lfo::sync, scene.lfoSync ? 1.0f : 0.0f);
        ui.selectedEffect = scene.effect;
        ui::setParamPlain (ui, pid::dl_sync, scene.delaySync ? 1.0f : 0.0f);
    }

    static ui::PointerEvent pointerAt (float x, float y)
    {
        ui::PointerEvent event;
        // The down point equals the current point, so the event is a press or release with no
        // movement.
        event.x = event.downX = x;
        event.y = event.downY = y;
        return event;
    }

    void click (float x, float y)
    {
        // Goes through the editor's routing with the overlays, so a widget on top wins as it would
        // for a user.
        ui::pointerDown (ui, overlays, pointerAt (x, y));
        ui::pointerUp (ui, pointerAt (x, y));
    }

    // Moves a control one step up or down through the editor's routing: a knob is dragged 30
    // pixels, a switch pressed, a choice wheeled.
    void operate (const Widget& control, bool increase)
    {
        const auto p = grabPoint (control);
        if (dynamic_cast<const ui::KnobW*> (&control) != nullptr)
        {
            // A knob is dragged 30 pixels up to increase, measured from a down point set at the
            // grab point.
            auto moved = pointerAt (p.x, p.y + (increase ? -30.0f : 30.0f));
            moved.downX = p.x;
            moved.downY = p.y;
            ui::pointerDown (ui, overlays, pointerAt (p.x, p.y));
            ui::pointerDrag (ui, moved);
            ui::pointerUp (ui, moved);
        }
        else if (dynamic_cast<const ui::ToggleW*> (&control) != nullptr)
        {
            click (p.x, p.y);
        }
        else
        {
            // An increase is sent to a choice as wheel direction -1.
            ui::pointerWheel (ui, overlays, pointerAt (p.x, p.y), increase ? -1.0f : 1.0f);
        }
    }

    // The parameters that operating the control changed; they are put back afterwards. A control
    // at the top of its range is operated downwards instead.
    std::vector<int> paramsEditedBy (const Widget& control)
    {
        // Tries an increase first. If nothing changed, as for a control at its top, it tries a
        // decrease.
        for (const bool increase : { true, false })
        {
            std::vector<float> before;
            for (const auto* param : ui.params)
                before.push_back (param->getValue());

            operate (control, increase);

            std::vector<int> changed;
            for (int i = 0; i < numParams; ++i)
                if (ui.params[(size_t) i]->getValue() != before[(size_t) i])
                    changed.push_back (i);
            // Puts every changed value back through setValueNotifyingHost, so the next control
            // starts from the same state. Every changed index is returned, so a control that edits
            // several parameters shows up.
            for (const int i : changed)
                ui.params[(size_t) i]->setValueNotifyingHost (before[(size_t) i]);
            if (! changed.empty())
                return changed;
        }
        return {};
    }

    std::set<std::string> idsEditedBy (const Widget& control)
    {
        std::set<std::string> ids;
        for (const int index : paramsEditedBy (control))
            ids.insert (idOf (index));
        return ids;
    }

    // What the live controls whose press point lies in the area edit, in the current state.
    std::set<std::string> idsEditedInside (juce::Rectangle<int> area)
    {
        // Collects the live controls first: operating one, such as an oscillator type, can change
        // which others are live while the loop runs.
        std::vector<const Widget*> shown;
        for (const auto& widget : ui.widgets)
            if (isParameterControl (*widget) && widget->isLive (ui) && area.contains (grabPoint (*widget).toInt()))
                shown.push_back (widget.get());

        std::set<std::string> ids;
        for (const auto* control : shown)
            for (const auto& id : idsEditedBy (*control))
                ids.insert (id);
        return ids;
    }

    // What the control under a point edits; empty when no control is there.
    std::set<std::string> idsEditedAt (float x, float y)
    {
        // widgetAt gives the widget that takes the press at the point, or null.
        const auto* widget = ui::widgetAt (ui, x, y);
        if (widget == nullptr || ! isParameterControl (*widget))
            return {};
        return idsEditedBy (*widget);
    }

    const PixelCanvas& paintFrame()
    {
        // Paints a full frame with an empty callback and returns the fixture's canvas for pixel
        // checks.
        ui::paintFrame (ui, canvas, [] {});
        return canvas;
    }

    // Whether every pixel of the text, drawn at (x, y), shows the colour in the last frame. Only
    // the rows above the descenders count: those may run under the next widget down.
    bool frameShowsText (const juce::String& text, int x, int y, uint32_t colour)
    {
        constexpr uint32_t marker = 0xFFFFFFFF;
        PixelCanvas glyphs;
        // Draws the text alone on a fresh canvas to get a mask of exactly the pixels it lights.
        glyphs.drawText (text, x, y, marker);

        const juce::Image::BitmapData lit (glyphs.getImage(), juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData shown (canvas.getImage(), juce::Image::BitmapData::readOnly);
        int litPixels = 0;
        // Only the 7 rows from y are compared, so descenders are left out.
        for (int py = y; py < y + 7; ++py)
            for (int px = x; px < x + PixelCanvas::textWidth (text); ++px)
                if (lit.getPixelColour (px, py).getARGB() == marker)
                {
                    ++litPixels;
                    if (shown.getPixelColour (px, py).getARGB() != colour)
                        return false;
                }
        // Fails when the mask lit nothing, so text off the canvas never passes.
        return litPixels > 0;
    }

    // Declared first, so the JUCE GUI runtime is initialised before the processor and ui members.
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    ZindoAudioProcessor processor;
    ui::Ui ui { processor, processor };
    ui::RoutingOverlays overlays;
    PixelCanvas canvas;

    HookCalls hookCalls;
    std::vector<int> importedTables;
};

TEST_F (LayoutTest, EveryKnobSwitchAndChoiceEditsTheParameterOfItsPlace)
{
    const auto rows = expectedControls();
    std::set<juce::String> covered;
    for (const auto& row : rows)
        covered.insert (row.id);
    // Each parameter must appear in at least one row; the count of distinct ids must equal
    // numParams.
    ASSERT_EQ ((int) covered.size(), numParams) << "every parameter has a control";

    // Has a side effect: it switches the editor into the row's state before checking whether the
    // control is live.
    const auto showsControl = [this] (const ExpectedControl& row, const Widget& control) {
        if (row.tab != control.tab)
            return false;
        enter (row.tab, row.scene);
        return control.isLive (ui);
    };

    std::vector<int> controlsPerRow (rows.size(), 0);
    for (const auto& owned : ui.widgets)
    {
        const Widget& control = *owned;
        if (! isParameterControl (control))
            continue;
        const auto where = describeWidget (control);

        // The first row whose tab and state show the control; the control is then operated in that
        // state.
        const auto shown = std::find_if (rows.begin(), rows.end(), [&] (const auto& row) { return showsControl (row, control); });
        if (shown == rows.end())
        {
            ADD_FAILURE() << where << " is never shown";
            continue;
        }
        enter (shown->tab, shown->scene);
        const auto p = grabPoint (control);
        // The press point must reach this control and not a widget lying over it.
        EXPECT_EQ (ui::widgetAt (ui, p.x, p.y), &control) << where << " lies under another widget";

        const auto edited = paramsEditedBy (control);
        // A control must edit exactly one parameter, not none and not several.
        if (edited.size() != 1)
        {
            ADD_FAILURE() << where << " edits " << edited.size() << " parameters";
            continue;
        }

        // The row must match both the edited parameter and a state that shows this control. A
        // parameter with two controls therefore needs each control to match a different row.
        const auto expected = std::find_if (rows.begin(), rows.end(), [&] (const auto& row) {
            return paramIndexOf (row.id) == edited.front() && showsControl (row, control);
        });
        if (expected == rows.end())
            ADD_FAILURE() << where << " edits " << idOf (edited.front()) << ", which has no control there";
        else
            ++controlsPerRow[(size_t) (expected - rows.begin())];
    }

    // Each row must be claimed by exactly one control, so a missing control or a duplicate fails.
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ (controlsPerRow[i], 1) << rows[i].id << " on tab " << rows[i].tab;
}

TEST_F (LayoutTest, ModalSwapsTheLowerPartOfOscillatorA)
{
    // Oscillator A's panel in the upper half.
    const juce::Rectangle<int> oscillatorA { 4, 128, 230, 150 };
    const std::set<std::string> wavetable { "a_on",     "a_type", "a_filter", "a_table", "a_warp1_mode", "a_warp2_mode",
                                            "a_pos",    "a_oct",  "a_semi",   "a_fine",  "a_phase",      "a_rand",
                                            "a_level",  "a_uni",  "a_detune", "a_blend", "a_width",      "a_pan",
                                            "a_warp1",  "a_warp2" };
    const std::set<std::string> modal { "a_on",        "a_type",     "a_filter", "a_mx_exciter", "a_mx_material",
                                        "a_mx_strength", "a_mx_bright", "a_mx_decay", "a_mx_vowel", "a_mx_noise",
                                        "a_mx_double", "a_mx_attack", "a_mx_release", "a_oct",     "a_semi",
                                        "a_fine",      "a_pan",      "a_level" };

    enter (0, {});
    EXPECT_EQ (idsEditedInside (oscillatorA), wavetable);
    paintFrame();
    // In Wavetable mode the Warp caption is drawn and the Modal captions are not.
    EXPECT_TRUE (frameShowsText ("Warp", 132, 156, pal::TextDim));
    EXPECT_FALSE (frameShowsText ("Physical model", 132, 158, pal::TextDim));
    EXPECT_FALSE (frameShowsText ("Strike / Bow / Breath", 132, 168, pal::TextDim));

    enter (0, modalOscillator (0));
    EXPECT_EQ (idsEditedInside (oscillatorA), modal);
    paintFrame();
    EXPECT_FALSE (frameShowsText ("Warp", 132, 156, pal::TextDim));
    EXPECT_TRUE (frameShowsText ("Physical model", 132, 158, pal::TextDim));
    EXPECT_TRUE (frameShowsText ("Strike / Bow / Breath", 132, 168, pal::TextDim));
}

TEST_F (LayoutTest, OnlyTheSelectedLfoIsLiveAndItsSyncSwapsRateForDivision)
{
    for (const bool sync : { false, true })
    {
        // LFO 2 is selected; in each sync state its section holds seven shared controls plus
        // either rate or div.
        enter (1, lfoPage (1, sync));
        const std::set<std::string> expected { "l2_shape", "l2_mode",  "l2_sync",  "l2_rise",
                                               "l2_delay", "l2_smooth", "l2_phase", sync ? "l2_div" : "l2_rate" };
        EXPECT_EQ (idsEditedInside (lowerSection), expected) << "sync " << sync;
    }
}

TEST_F (LayoutTest, DelaySyncShowsEitherTheTimesOrTheDivisionsInTheirGridCells)
{
    struct Case
    {
        bool sync;
        int cell;
        std::set<std::string> edited;
    };
    // Cells 2 and 3 hold the times without sync; cells 4 and 5 hold the divisions with sync. The
    // other cell of each pair has no control in that state.
    const Case cases[] = { { false, 2, { "dl_time_l" } }, { false, 3, { "dl_time_r" } }, { false, 4, {} },
                           { false, 5, {} },              { true, 2, {} },                 { true, 3, {} },
                           { true, 4, { "dl_div_l" } },   { true, 5, { "dl_div_r" } } };

    for (const auto& c : cases)
    {
        enter (3, effectPage (5, c.sync));
        // Cell centres run from x = 276 in 56-pixel steps, at y = 332 in the lower section.
        EXPECT_EQ (idsEditedAt (4.0f + 272.0f + 56.0f * (float) c.cell, 296.0f + 36.0f), c.edited)
            << "sync " << c.sync << ", cell " << c.cell;
    }
}

TEST_F (LayoutTest, TheMultibandPageHoldsFourteenControlsInTwoRows)
{
    const char* const grid[] = { "mb_xo1", "mb_xo2", "mb_attack", "mb_release", "mb_mix", "mb_t1", "mb_t2",
                                 "mb_t3",  "mb_r1",  "mb_r2",     "mb_r3",      "mb_g1",  "mb_g2", "mb_g3" };
    enter (3, effectPage (10));

    // mb_on sits elsewhere on the page but must also be found in the section.
    std::set<std::string> all { "mb_on" };
    for (int h = 0; h < 14; ++h)
    {
        // The first eight controls lie on the row at y 332, the remaining six on the row at y 376,
        // both from x 276 in 56-pixel steps.
        const float cx = h < 8 ? 276.0f + 56.0f * (float) h : 276.0f + 56.0f * (float) (h - 8);
        const float cy = h < 8 ? 332.0f : 376.0f;
        EXPECT_EQ (idsEditedAt (cx, cy), std::set<std::string> { grid[h] }) << "cell " << h;
        all.insert (grid[h]);
    }
    // The section must hold exactly these fifteen parameters, with no extras.
    EXPECT_EQ (idsEditedInside (lowerSection), all);
}

TEST_F (LayoutTest, BothVoiceModeChoicesEditTheVoiceMode)
{
    enter (4, {});
    const std::set<std::string> voiceMode { "voice_mode" };
    // The choice in the top bar.
    EXPECT_EQ (idsEditedAt (572.0f + 27.0f, 34.0f + 5.0f), voiceMode);
    // The second choice, in the global tab's lower section.
    EXPECT_EQ (idsEditedAt (10.0f + 33.0f, 311.0f + 5.0f), voiceMode);

    enter (0, {});
    // On another tab the lower choice is not live and nothing is found there.
    EXPECT_EQ (idsEditedAt (10.0f + 33.0f, 311.0f + 5.0f), std::set<std::string> {}) << "only on the GLOBAL tab";
}

TEST_F (LayoutTest, TheTabBarSwitchesTheLowerSection)
{
    // Ends on 0, so every click changes the tab from the one before.
    for (const int tab : { 1, 2, 3, 4, 0 })
    {
        // Tab buttons are 138 pixels wide from x = 4 and are clicked at their centre, at y 288;
        // tab 1, for example, is clicked at x 211.
        click (4.0f + 138.0f * (float) tab + 69.0f, 288.0f);
        EXPECT_EQ (ui.currentTab, tab);
    }
}

// Whatever the pointer rests on explains itself in the help line: every widget that takes the
// pointer (all but the painted panels, captions and pages) gives a title and a description.
TEST_F (LayoutTest, EveryWidgetUnderThePointerExplainsItself)
{
    for (int tab = 0; tab < 5; ++tab)
    {
        ui.currentTab = tab;
        for (const auto& widget : ui.widgets)
        {
            // Widgets not live on this tab and FuncW widgets are skipped.
            if (! widget->isLive (ui) || dynamic_cast<const ui::FuncW*> (widget.get()) != nullptr)
                continue;
            const float cx = (float) widget->x + (float) widget->w / 2.0f, cy = (float) widget->y + (float) widget->h / 2.0f;
            if (ui::widgetAt (ui, cx, cy) != widget.get())
                continue; // covered there by a later widget; that one is checked itself
            // Moves the pointer over the widget so the help line describes it.
            ui::pointerMove (ui, overlays, uitest::pointerAt (cx, cy));
            ui::refreshHelp (ui);
            EXPECT_TRUE (ui.helpTitle.isNotEmpty()) << "tab " << tab << ", widget at " << ui::boundsOf (*widget).toString();
            EXPECT_TRUE (ui.helpText.isNotEmpty()) << "tab " << tab << ", \"" << ui.helpTitle << "\"";
        }
    }
}

TEST_F (LayoutTest, TheMatrixColumnTitlesAreNotDrawnOverByAPanelTitle)
{
    ui.currentTab = 2;
    paintFrame();
    // On the matrix tab, the Source column title must be drawn in its dim colour.
    EXPECT_TRUE (frameShowsText ("Source", 10, 299, pal::TextDim));
    const juce::Image::BitmapData shown (canvas.getImage(), juce::Image::BitmapData::readOnly);
    // No pixel in the strip of that title may be AmberLight.
    for (int py = 297; py < 307; ++py)
        for (int px = 5; px < 66; ++px)
            ASSERT_NE (shown.getPixelColour (px, py).getARGB(), pal::AmberLight) << px << ", " << py;
}

TEST_F (LayoutTest, EveryChipCarriesTheSourceOfItsPlace)
{
    struct Case
    {
        int tab;
        float x, y;
        int32_t source;
    };
    std::vector<Case> cases;
    // Four macro chips at y 62, 35 pixels apart from x 358.
    for (int m = 0; m < 4; ++m)
        cases.push_back ({ 0, 358.0f + 35.0f * (float) m, 62.0f, ModSource::macro1 + m });
    const int32_t strip[] = { 1, 2, 3, 4, 5, 6, 7, 8, 13, 14, 15, 16, 17, 18 };
    // Fourteen chips of the source strip at y 82, 25 pixels apart from x 355, carrying the source
    // values listed in strip.
    for (int i = 0; i < 14; ++i)
        cases.push_back ({ 0, 355.0f + 25.0f * (float) i, 82.0f, strip[i] });
    // Four envelope chips in the lower section of tab 0, 174 pixels apart.
    for (int k = 0; k < 4; ++k)
        cases.push_back ({ 0, 4.0f + 174.0f * (float) k + 145.0f, 301.0f, ModSource::env1 + k });
    // Four LFO chips on tab 1 at x 31, 28 pixels apart.
    for (int k = 0; k < 4; ++k)
        cases.push_back ({ 1, 31.0f, 312.0f + 28.0f * (float) k, ModSource::lfo1 + k });

    for (const auto& c : cases)
    {
        ui.currentTab = c.tab;
        // Reset before each click, so the chip itself must set the source.
        ui.lastModSource = ModSource::none;
        click (c.x, c.y);
        EXPECT_EQ (ui.lastModSource, c.source) << "chip at (" << c.x << ", " << c.y << ")";
        // Clicking a chip must not switch tabs.
        EXPECT_EQ (ui.currentTab, c.tab);
    }
}

TEST_F (LayoutTest, TheLfo3ChipOfTheSourceStripSelectsLfo3WithoutSwitchingTabs)
{
    // The same spot as index 6 of the source strip above, x 505.
    click (343.0f + 25.0f * 6.0f + 12.0f, 82.0f);
    EXPECT_EQ (ui.selectedLfo, 2);
    EXPECT_EQ (ui.currentTab, 0);
}

TEST_F (LayoutTest, TopBarBoxesCallTheirEditorHooks)
{
    struct Case
    {
        const char* box;
        float x, y;
        // Points at the counter for this box's hook, so one loop can check every counter.
        int HookCalls::*calls;
    };
    const Case cases[] = { { "name", 443.0f, 11.0f, &HookCalls::openBrowser },
                           { "Save", 585.0f, 11.0f, &HookCalls::openSaveDialog },
                           { "scale", 670.0f, 11.0f, &HookCalls::cycleScale } };

    for (const auto& c : cases)
    {
        hookCalls = {};
        click (c.x, c.y);
        // Only the pressed box's hook runs, once; the other two stay at zero.
        for (const auto& other : cases)
            EXPECT_EQ (hookCalls.*other.calls, &other == &c ? 1 : 0) << "pressing " << c.box << ", " << other.box << " hook";
    }
}

TEST_F (LayoutTest, TopBarButtonsStepThroughThePresetsAndLoadInit)
{
    const auto& list = presets().getPresets();
    // Needs at least three presets, so that stepping forward, back and wrapping are all distinct.
    ASSERT_GE (list.size(), 3u);
    ASSERT_EQ (presets().getCurrentName(), list.front().name);

    const float previous = 346.5f, next = 556.5f, init = 624.0f;
    click (next, 11.0f);
    EXPECT_EQ (presets().getCurrentName(), list[1].name);
    click (previous, 11.0f);
    EXPECT_EQ (presets().getCurrentName(), list[0].name);
    // Stepping back from the first preset wraps around to the last.
    click (previous, 11.0f);
    EXPECT_EQ (presets().getCurrentName(), list.back().name);

    // Edits the sound first, so that Init has a modified state to clear.
    ui::setParamPlain (ui, pid::flt_res, 0.9f);
    click (init, 11.0f);
    EXPECT_EQ (presets().getCurrentName(), "Init");
    EXPECT_FALSE (presets().isModified());
}

TEST_F (LayoutTest, TheFavoriteBoxTogglesAndShowsTheCurrentPresetsMark)
{
    const juce::String name = presets().getCurrentName();
    // The favourites file is shared by the whole test run.
    if (presets().isFavorite (name))
        presets().toggleFavorite (name);
    // The star's glyph in the favourite box.
    const int starX = 534 + 5, starY = 4 + 4;
    ui.hover = nullptr;

    paintFrame();
    // A preset that is not a favourite shows a dim star.
    EXPECT_TRUE (frameShowsText ("*", starX, starY, pal::TextDim));

    click (541.0f, 11.0f);
    EXPECT_TRUE (presets().isFavorite (name));
    ui.hover = nullptr;
    paintFrame();
    EXPECT_TRUE (frameShowsText ("*", starX, starY, pal::AmberLight));

    // A second click removes the mark again, leaving the shared favourites as they were found.
    click (541.0f, 11.0f);
    EXPECT_FALSE (presets().isFavorite (name));
}

TEST_F (LayoutTest, TheNameBoxShowsTheNameAndMarksAnEditedSound)
{
    // Centres the text in the name box, which starts at x 355 and is 177 wide; the text row is y
    // 8.
    const auto nameAt = [] (const juce::String& text) { return 355 + 177 / 2 - PixelCanvas::textWidth (text) / 2; };
    ui.hover = nullptr;
    presets().loadPreset (0);

    paintFrame();
    EXPECT_TRUE (frameShowsText ("Init", nameAt ("Init"), 4 + 7 - 3, pal::AmberLight));

    ui::setParamPlain (ui, pid::flt_res, 0.9f);
    paintFrame();
    // An edited sound gets " *" after its name and turns yellow.
    EXPECT_TRUE (frameShowsText ("Init *", nameAt ("Init *"), 4 + 7 - 3, pal::Yellow));
}

TEST_F (LayoutTest, TheScaleBoxShowsTheWindowScale)
{
    // Centres the text in the scale box, which starts at x 644 and is 52 wide.
    const auto textAt = [] (const juce::String& text) { return 644 + 52 / 2 - PixelCanvas::textWidth (text) / 2; };
    ui.windowScale = 2.5f;

    ui.hover = nullptr;
    paintFrame();
    EXPECT_TRUE (frameShowsText ("2.5x size", textAt ("2.5x size"), 4 + 7 - 3, pal::Text));

    ui.windowScale = 2.0f;
    // Hovering over the scale box turns its text amber.
    ui.hover = ui::widgetAt (ui, 670.0f, 11.0f);
    paintFrame();
    EXPECT_TRUE (frameShowsText ("2.0x size", textAt ("2.0x size"), 4 + 7 - 3, pal::AmberLight));
}

TEST_F (LayoutTest, TheNameBoxHelpDescribesTheCurrentPreset)
{
    ui.hover = ui::widgetAt (ui, 443.0f, 11.0f);
    ui::refreshHelp (ui);
    const auto& init = presets().getPresets()[(size_t) presets().getCurrentIndex()];
    // The help shows the preset's name as the title, its category as the value and its description
    // as the text.
    EXPECT_EQ (ui.helpTitle, "Preset: Init");
    EXPECT_EQ (ui.helpValue, init.category);
    EXPECT_EQ (ui.helpText, init.description);

    // A restored sound may carry the name of a preset that is no longer in the list.
    processor.getValueTreeState().state.setProperty ("presetName", "Gone Away", nullptr);
    presets().readFromState();
    ui::refreshHelp (ui);
    EXPECT_EQ (ui.helpTitle, "Preset: Gone Away");
    EXPECT_EQ (ui.helpValue, "");
    // A name not in the list gets an empty value and a fixed hint instead of a description.
    EXPECT_EQ (ui.helpText, "Click to open the preset browser.");
}

TEST_F (LayoutTest, ToolsImportAWavetableForOscillatorAAndClearAllModulation)
{
    enter (4, {});
    // The tools column on the global tab at x 604: y 318 imports a wavetable for oscillator A's
    // table.
    click (604.0f, 318.0f);
    EXPECT_EQ (importedTables, std::vector<int> { pid::a_table });

    // addModulation must return a non-negative result for each of the two connections.
    ASSERT_GE (ui::addModulation (ui, ModSource::lfo1, pid::flt_cutoff), 0);
    ASSERT_GE (ui::addModulation (ui, ModSource::velocity, pid::a_level), 0);
    // The button at y 378 clears the modulation. Every slot must end up empty, not just the two
    // that were filled.
    click (604.0f, 378.0f);
    for (const auto& slot : processor.extraState().slots)
    {
        EXPECT_EQ (slot.source.load(), ModSource::none);
        EXPECT_EQ (slot.dest.load(), -1);
        EXPECT_EQ (slot.amount.load(), 0.0f);
    }
}

TEST_F (LayoutTest, RandomizeSoundStartsFromInit)
{
    presets().loadNext();
    ASSERT_NE (presets().getCurrentName(), "Init");

    enter (4, {});
    // The button at y 338 randomises, starting from Init: the name reads Init but is marked
    // modified, and the filter and reverb are on.
    click (604.0f, 338.0f);
    EXPECT_EQ (presets().getCurrentName(), "Init");
    EXPECT_TRUE (presets().isModified());
    EXPECT_EQ (plainValue (pid::flt_on), 1.0f);
    EXPECT_EQ (plainValue (pid::rv_on), 1.0f);
}

TEST_F (LayoutTest, PanicReleasesEveryHeldNote)
{
    // The processor is prepared so that blocks can run; the queued key reaches the engine only
    // with the next block.
    processor.prepareToPlay (48000.0, 64);
    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    juce::MidiBuffer midi;
    processor.queueKeyEvent (60, 0.8f, true);
    processor.processBlock (buffer, midi);
    ASSERT_TRUE (ProcessorProbe::engine (processor).isKeyDown (60));

    enter (4, {});
    // Panic is the button at y 358. The release is checked after one more block has run.
    click (604.0f, 358.0f);
    processor.processBlock (buffer, midi);
    EXPECT_FALSE (ProcessorProbe::engine (processor).isKeyDown (60));
}
} // namespace
