/*
 * Builds the editor's whole widget list from fixed pixel coordinates on a 700 by 440 canvas.
 * buildUi drops the old list, then a Builder appends each section's widgets in the order the add
 * functions run. Each widget gets the Builder's current tab and an optional visibility predicate
 * that reads live Ui state: the selected LFO or effect, an oscillator's type, or a sync switch.
 * Several widgets share one rectangle and are told apart only by these predicates. The Builder's
 * tab field is shared mutable state: each lower-section function sets it first, and buildUi resets
 * it to everyTab before adding the keyboard.
 */
#include "ui/Layout.h"

#include "params/ModSource.h"
#include "params/ParamIds.h"
#include "presets/ExtraState.h"
#include "presets/ModSlotEditing.h"
#include "presets/PresetManager.h"
#include "presets/RandomizeSound.h"
#include "processor/EditorLink.h"
#include "ui/ButtonW.h"
#include "ui/ChipW.h"
#include "ui/ChoiceW.h"
#include "ui/EffectPages.h"
#include "ui/EnvDisplayW.h"
#include "ui/FilterDisplayW.h"
#include "ui/FuncW.h"
#include "ui/FxCurveW.h"
#include "ui/FxRackW.h"
#include "ui/HelpLine.h"
#include "ui/KeyboardW.h"
#include "ui/KnobStyle.h"
#include "ui/KnobW.h"
#include "ui/LfoDisplayW.h"
#include "ui/MatrixW.h"
#include "ui/MeterW.h"
#include "ui/OscDisplayW.h"
#include "ui/Painters.h"
#include "ui/Palette.h"
#include "ui/ParamEdit.h"
#include "ui/ScopeW.h"
#include "ui/StonesW.h"
#include "ui/TabBarW.h"
#include "ui/TableChoiceW.h"
#include "ui/ToggleW.h"
#include "ui/TopBar.h"

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace ui
{
namespace
{
using Rect = juce::Rectangle<int>;
using Predicate = std::function<bool (const Ui&)>;

// Stored into each widget's tab field. everyTab marks widgets outside the tabbed lower section,
// and 0 to 4 follow the order of the labels given to the tab bar in addTabBar.
enum Tab
{
    everyTab = -1,
    envelopesTab = 0,
    lfoTab = 1,
    matrixTab = 2,
    effectsTab = 3,
    globalTab = 4
};

// Effect number of the delay page: entry 5 of effectControls is the one holding the dl_* controls,
// and delayShownWithSync compares selectedEffect against it.
constexpr int delayEffect = 5;

// Predicates ------------------------------------------------------------------------------------

bool switchIsOn (const Ui& ui, int param)
{
    // Maps the host's normalised value back to the parameter's own range through its spec and
    // counts 0.5 or more as on. The index is used unchecked in both paramSpecs() and ui.params, so
    // it must be a valid parameter id.
    return fromNormalised (paramSpecs()[(size_t) param], ui.params[(size_t) param]->getValue()) >= 0.5f;
}

Predicate oscillatorTypeIs (int typeParam, int type)
{
    // Captures the ids by value, so the predicate stays usable after the building function returns
    // and is judged later against the current Ui.
    return [typeParam, type] (const Ui& ui) { return paramInt (ui, typeParam) == type; };
}

Predicate lfoShown (int lfo)
{
    // Keeps one LFO's controls visible only while that LFO is the selected one, so all four LFOs
    // can stack their controls in the same place.
    return [lfo] (const Ui& ui) { return ui.selectedLfo == lfo; };
}

Predicate lfoShownWithSync (int lfo, bool syncOn)
{
    // The sync parameter id is worked out once, while building. Only the selected LFO and the
    // switch are read when the predicate runs.
    const int syncParam = pid::lfos[lfo] + pid::lfo::sync;
    return [lfo, syncParam, syncOn] (const Ui& ui) { return ui.selectedLfo == lfo && switchIsOn (ui, syncParam) == syncOn; };
}

Predicate effectShown (int effect)
{
    // Matches selectedEffect exactly, so each effect page's widgets show only while that effect is
    // selected.
    return [effect] (const Ui& ui) { return ui.selectedEffect == effect; };
}

Predicate delayShownWithSync (bool syncOn)
{
    // Both conditions must hold: the delay page is selected and its sync switch equals syncOn.
    // With syncOn true this shows the tempo divisions, with false the free times.
    return [syncOn] (const Ui& ui) { return ui.selectedEffect == delayEffect && switchIsOn (ui, pid::dl_sync) == syncOn; };
}

// Builder ---------------------------------------------------------------------------------------

void setHelp (Widget& widget, const juce::String& title, const juce::String& text)
{
    // Help title and text are stored on the widget itself, so setHelp can be called after add has
    // handed ownership to the list.
    widget.helpTitle = title;
    widget.helpText = text;
}

// Appends widgets to the list; everything appended belongs to `tab` until a section changes it.
class Builder
{
public:
    // Holds a reference to the Ui, so a Builder must not outlive the Ui it fills.
    explicit Builder (Ui& target) : ui (target) {}

    // Returns a reference to the added widget so callers can keep configuring it, as setHelp does.
    // The reference stays valid after the vector grows because the widget lives in its own heap
    // allocation owned by the unique_ptr.
    template <typename W>
    W& add (std::unique_ptr<W> widget, Predicate when = {})
    {
        // The reference is taken before the move, because after push_back the local unique_ptr no
        // longer owns the widget.
        auto& added = *widget;
        added.tab = tab;
        // With no predicate given, an empty function is stored.
        added.visibleWhen = std::move (when);
        ui.widgets.push_back (std::move (widget));
        return added;
    }

    void panel (Rect bounds, const juce::String& title, uint32_t titleColour)
    {
        // Panels take no predicate; they belong only to the current tab.
        add (std::make_unique<FuncW> (bounds, panelPainter (bounds, title, titleColour)));
    }

    void caption (Rect bounds, const juce::String& text, Predicate when = {})
    {
        add (std::make_unique<FuncW> (bounds, captionPainter (bounds, text, pal::TextDim)), std::move (when));
    }

    void knob (int param, const juce::String& label, int cx, int cy, int radius, const KnobStyle& style, Predicate when = {})
    {
        add (std::make_unique<KnobW> (param, label, cx, cy, radius, style), std::move (when));
    }

    void choice (int param, Rect bounds, int maxRows, bool arrows, Predicate when = {})
    {
        add (std::make_unique<ChoiceW> (param, bounds, maxRows, arrows), std::move (when));
    }

    // Every switch of this editor is drawn as a checkbox.
    void toggle (int param, const juce::String& label, Rect bounds, uint32_t accent, Predicate when = {})
    {
        add (std::make_unique<ToggleW> (param, label, bounds, true, accent), std::move (when));
    }

    void chip (int32_t source, Rect bounds, const juce::String& label = {})
    {
        add (std::make_unique<ChipW> (source, bounds, label));
    }

    void button (Rect bounds, const juce::String& label, const juce::String& help, std::function<void (Ui&)> action)
    {
        // A button's help title is its own label, so each button needs only its help text.
        setHelp (add (std::make_unique<ButtonW> (bounds, label, std::move (action))), label, help);
    }

    Ui& ui;
    // Starts at everyTab, so everything added before a section sets a tab is shared by all tabs.
    int tab = everyTab;
};

// Top right -------------------------------------------------------------------------------------

void addTopBar (Builder& b)
{
    // The top bar runs left to right from x 340: previous, name, favourite, next, Save, Init and
    // window size, each 14 px high at y 4.
    b.button ({ 340, 4, 13, 14 }, "<", "Previous preset", [] (Ui& ui) { ui.link.getPresetManager().loadPrevious(); });
    setHelp (b.add (std::make_unique<NameW> (Rect { 355, 4, 177, 14 })), "Preset", "Click to open the preset browser.");
    setHelp (b.add (std::make_unique<FavW> (Rect { 534, 4, 14, 14 })), "Favorite",
             "Add or remove the current preset from your favorites. Favorites have their own tab in the preset browser.");
    b.button ({ 550, 4, 13, 14 }, ">", "Next preset", [] (Ui& ui) { ui.link.getPresetManager().loadNext(); });
    b.button ({ 566, 4, 38, 14 }, "Save", "Save the current sound as a user preset.", [] (Ui& ui) {
        // The save hook may be unset, so it is checked before the call.
        if (ui.hooks.openSaveDialog)
            ui.hooks.openSaveDialog();
    });
    b.button ({ 607, 4, 34, 14 }, "Init", "Load the Init preset: a clean starting point.",
              [] (Ui& ui) { ui.link.getPresetManager().loadPreset (0); });
    setHelp (b.add (std::make_unique<ScaleW> (Rect { 644, 4, 52, 14 })), "Window size",
             "Click to cycle the window size (1.5x, 2x, 2.5x, 3x). Pixels stay sharp.");
}

void addMacros (Builder& b)
{
    b.panel ({ 340, 22, 152, 50 }, "Macros", pal::Pink);
    // Four macro knobs 35 px apart: m = 0 gives cx 358 and m = 3 gives cx 463. Each chip is 23 px
    // wide at cx - 11, so it sits centred under its knob. Both pid::macro1 + m and
    // ModSource::macro1 + m rely on the four ids being consecutive.
    for (int m = 0; m < 4; ++m)
    {
        const int cx = 358 + 35 * m;
        b.knob (pid::macro1 + m, {}, cx, 41, 7, knobStyles::macro);
        b.chip (ModSource::macro1 + m, { cx - 11, 57, 23, 11 }, "M" + juce::String (m + 1));
    }
}

void addMasterAndVoicing (Builder& b)
{
    b.panel ({ 495, 22, 70, 50 }, "Master", pal::AmberLight);
    b.knob (pid::master_vol, "Vol", 516, 41, 7, knobStyles::neutral);
    setHelp (b.add (std::make_unique<MeterW> (Rect { 532, 32, 30, 26 })), "Output level",
             "Output level of the left and right channels (after the master volume and safety limiter).");

    b.panel ({ 568, 22, 128, 50 }, "Voicing", pal::AmberLight);
    // The same voice_mode parameter gets a second choice on the GLOBAL tab. Both widgets edit one
    // parameter.
    b.choice (pid::voice_mode, { 572, 34, 54, 11 }, 3, true);
    b.knob (pid::poly_voices, "Voices", 648, 41, 7, knobStyles::neutral);
    b.knob (pid::porta_time, "Glide", 680, 41, 7, knobStyles::neutral);
    b.caption ({ 572, 49, 54, 7 }, "Poly / Mono");
}

void addSourceStrip (Builder& b)
{
    b.panel ({ 340, 74, 356, 16 }, {}, pal::AmberLight);
    // Env 1-4, LFO 1-4, Velocity, Note, Mod Wheel, Aftertouch, Pitch Bend, Random.
    const int32_t sources[] = { 1, 2, 3, 4, 5, 6, 7, 8, 13, 14, 15, 16, 17, 18 };
    // Fourteen chips at a 25 px pitch: the last starts at 343 + 25 * 13 = 668 and ends at 692,
    // inside the strip panel's right edge at 696.
    for (int i = 0; i < 14; ++i)
        b.chip (sources[i], { 343 + 25 * i, 77, 24, 11 });
}

// Middle band -----------------------------------------------------------------------------------

// One oscillator in (x, y, 230, 150). The pitch, pan and level knobs exist once per oscillator
// type, so switching the type swaps the whole lower part while display, On, type and To Filter stay.
void addOscillator (Builder& b, int oscillator, int x, int y)
{
    namespace osc = pid::osc;
    // Index of this oscillator's first parameter. row adds a pid::osc offset to it, so both
    // oscillators share one layout.
    const int first = pid::oscillators[oscillator];
    const juce::String letter = oscillator == 0 ? "A" : "B";
    const auto row = [first] (int offset) { return first + offset; };
    // Type value 0 selects the wavetable widgets and 1 the modal ones. Any other type value shows
    // neither lower set, only the widgets without a predicate.
    const auto wavetable = oscillatorTypeIs (row (osc::type), 0);
    const auto modal = oscillatorTypeIs (row (osc::type), 1);

    b.panel ({ x, y, 230, 150 }, "OSC " + letter, pal::AmberLight);
    b.toggle (row (osc::on), "On", { x + 38, y + 1, 34, 9 }, pal::Teal);
    b.choice (row (osc::type), { x + 150, y + 1, 76, 9 }, 18, false);
    // The display, On, type and To Filter widgets carry no predicate and stay through type
    // changes.
    setHelp (b.add (std::make_unique<OscDisplayW> (oscillator, Rect { x + 4, y + 14, 120, 46 })), "OSC " + letter + " display",
             "Wavetable frames. Drag left/right to change the position (WT Pos). Double-click to reset.");
    b.add (std::make_unique<TableChoiceW> (row (osc::table), Rect { x + 128, y + 14, 98, 11 }), wavetable);
    b.caption ({ x + 128, y + 28, 98, 7 }, "Warp", wavetable);
    b.choice (row (osc::warp1_mode), { x + 128, y + 36, 98, 11 }, 16, true, wavetable);
    b.choice (row (osc::warp2_mode), { x + 128, y + 49, 98, 11 }, 16, true, wavetable);

    struct KnobRow
    {
        int offsets[7];
        const char* labels[7];
    };
    // Seven knobs 32 px apart, from x + 18 to x + 210, inside the 230 px panel.
    const auto addKnobRow = [&] (const KnobRow& knobs, int cy, const Predicate& when) {
        for (int i = 0; i < 7; ++i)
            b.knob (row (knobs.offsets[i]), knobs.labels[i], x + 18 + 32 * i, cy, 7, knobStyles::teal, when);
    };
    addKnobRow ({ { osc::pos, osc::oct, osc::semi, osc::fine, osc::phase, osc::rand, osc::level },
                  { "WT Pos", "Oct", "Semi", "Fine", "Phase", "Rand", "Level" } },
                y + 76, wavetable);
    addKnobRow ({ { osc::uni, osc::detune, osc::blend, osc::width, osc::pan, osc::warp1, osc::warp2 },
                  { "Uni", "Detune", "Blend", "Width", "Pan", "Warp1", "Warp2" } },
                y + 112, wavetable);

    b.toggle (row (osc::filter), "To Filter", { x + 8, y + 133, 80, 9 }, pal::Pink);

    // Occupies the same rectangle as the table choice above. The two type predicates make sure at
    // most one of them is visible.
    b.choice (row (osc::mx_exciter), { x + 128, y + 14, 98, 11 }, 3, true, modal);
    b.caption ({ x + 128, y + 30, 98, 7 }, "Physical model", modal);
    b.caption ({ x + 128, y + 40, 98, 7 }, "Strike / Bow / Breath", modal);
    addKnobRow ({ { osc::mx_material, osc::mx_strength, osc::mx_bright, osc::mx_decay, osc::mx_vowel, osc::mx_noise,
                    osc::mx_double },
                  { "Mat.", "Force", "Bright", "Decay", "Vowel", "Noise", "Double" } },
                y + 76, modal);
    // Oct, Semi, Fine, Pan and Level also appear in the wavetable rows at other positions. These
    // are second knobs on the same parameters, each visible only under its own type.
    addKnobRow ({ { osc::mx_attack, osc::mx_release, osc::oct, osc::semi, osc::fine, osc::pan, osc::level },
                  { "Attack", "Release", "Oct", "Semi", "Fine", "Pan", "Level" } },
                y + 112, modal);
}

void addSubAndNoise (Builder& b)
{
    // The SUB and NOISE panels sit in the band to the right of OSC B, which ends at 236 + 230 =
    // 466.
    b.panel ({ 468, 128, 112, 56 }, "SUB", pal::AmberLight);
    b.toggle (pid::sub_on, "On", { 496, 129, 30, 9 }, pal::Teal);
    b.toggle (pid::sub_direct, "Direct", { 530, 129, 48, 9 }, pal::Amber);
    b.choice (pid::sub_shape, { 472, 141, 104, 11 }, 6, true);
    b.knob (pid::sub_oct, "Oct", 490, 163, 6, knobStyles::teal);
    b.knob (pid::sub_level, "Level", 524, 163, 6, knobStyles::teal);
    b.knob (pid::sub_pan, "Pan", 558, 163, 6, knobStyles::teal);

    b.panel ({ 582, 128, 114, 56 }, "NOISE", pal::AmberLight);
    b.toggle (pid::noise_on, "On", { 618, 129, 30, 9 }, pal::Teal);
    b.toggle (pid::noise_direct, "Direct", { 646, 129, 48, 9 }, pal::Amber);
    b.choice (pid::noise_type, { 586, 141, 106, 11 }, 6, true);
    b.knob (pid::noise_level, "Level", 604, 163, 6, knobStyles::teal);
    b.knob (pid::noise_pan, "Pan", 639, 163, 6, knobStyles::teal);
    b.knob (pid::noise_color, "Color", 674, 163, 6, knobStyles::teal);
}

void addFilter (Builder& b)
{
    b.panel ({ 468, 186, 228, 92 }, "FILTER", pal::Pink);
    b.toggle (pid::flt_on, "On", { 512, 187, 30, 9 }, pal::Pink);
    b.choice (pid::flt_type, { 606, 187, 86, 9 }, 15, false);
    // Added after the panel so it sits among the panel's widgets. Its drag edits Cutoff and
    // Resonance, which also have knobs below.
    setHelp (b.add (std::make_unique<FilterDisplayW> (Rect { 472, 199, 220, 34 })), "Filter response",
             "Frequency response of the filter. Drag horizontally to change Cutoff, vertically for Resonance.");
    const int params[] = { pid::flt_cutoff, pid::flt_res, pid::flt_drive, pid::flt_fat,
                           pid::flt_mix,    pid::flt_pan, pid::flt_key };
    const char* const labels[] = { "Cutoff", "Reso", "Drive", "Fat", "Mix", "Pan", "KeyTrk" };
    // Seven filter knobs 32 px apart, from cx 486 to cx 678.
    for (int i = 0; i < 7; ++i)
        b.knob (params[i], labels[i], 486 + 32 * i, 249, 7, knobStyles::filter);
}

// Lower section ---------------------------------------------------------------------------------

void addTabBar (Builder& b)
{
    // Added while the Builder's tab is still everyTab, so the tab bar shows on every page. Its
    // label order must match the Tab values.
    auto& tabs = b.add (std::make_unique<TabBarW> (Rect { 4, 282, 692, 12 },
                                                   juce::StringArray { "ENVELOPES", "LFO", "MOD MATRIX", "EFFECTS", "GLOBAL" }));
    setHelp (tabs, "Tabs", "Switch the lower section.");
}

void addEnvelopes (Builder& b)
{
    // Every widget added from here belongs to the envelope tab until addLfos changes the tab.
    b.tab = envelopesTab;
    namespace env = pid::env;
    const int offsets[] = { env::delay, env::attack, env::hold,    env::decay,
                            env::sustain, env::release, env::atk_curve, env::dec_curve };
    const char* const labels[] = { "Dly", "Atk", "Hold", "Dec", "Sus", "Rel", "ACrv", "DCrv" };

    for (int k = 0; k < 4; ++k)
    {
        // Four panels 174 px apart and 170 px wide. k = 3 starts at x 526 and ends at 696.
        const int x = 4 + 174 * k;
        // Only the first envelope's title carries the Amp note.
        b.panel ({ x, 296, 170, 122 }, k == 0 ? juce::String ("ENV 1  (Amp)") : "ENV " + juce::String (k + 1), pal::Amber);
        setHelp (b.add (std::make_unique<EnvDisplayW> (k, Rect { x + 4, 310, 162, 38 })),
                 "ENV " + juce::String (k + 1) + " display",
                 "The envelope's shape: delay, attack, hold, decay, the sustain level and release. Segment "
                 "widths grow slower than their times, so short and long segments both show.");
        b.chip (ModSource::env1 + k, { x + 124, 297, 42, 9 });
        // Eight knobs in two rows of four, 42 px apart. For example j = 5 gives column 1, row 1:
        // cx x + 64, cy 398.
        for (int j = 0; j < 8; ++j)
            b.knob (pid::envelopes[k] + offsets[j], labels[j], x + 22 + 42 * (j % 4), 366 + 32 * (j / 4), 6,
                    knobStyles::envelope);
    }
}

void addLfos (Builder& b)
{
    namespace lfo = pid::lfo;
    b.tab = lfoTab;
    b.panel ({ 4, 296, 692, 122 }, {}, pal::AmberLight);
    for (int k = 0; k < 4; ++k)
        b.chip (ModSource::lfo1 + k, { 8, 302 + 28 * k, 46, 20 });
    // One display, with no predicate, serves all four LFOs. Only the controls below change with
    // the selected LFO.
    setHelp (b.add (std::make_unique<LfoDisplayW> (Rect { 62, 302, 300, 76 })), "LFO shape",
             "LFO waveform. With Shape = Custom you can draw your own shape here with the mouse. The marker shows the "
             "current LFO value.");

    // All four LFOs put their controls at the same coordinates, and lfoShown picks the ones drawn.
    // Rate shows only with sync off and the division only with sync on, in different places.
    for (int k = 0; k < 4; ++k)
    {
        const int first = pid::lfos[k];
        const auto shown = lfoShown (k);
        b.choice (first + lfo::shape, { 62, 386, 92, 11 }, 9, true, shown);
        b.choice (first + lfo::mode, { 158, 386, 70, 11 }, 3, true, shown);
        b.toggle (first + lfo::sync, "Sync", { 232, 387, 44, 9 }, pal::Teal, shown);
        b.choice (first + lfo::div, { 280, 386, 82, 11 }, 18, true, lfoShownWithSync (k, true));
        b.knob (first + lfo::rate, "Rate", 410, 330, 8, knobStyles::lfo, lfoShownWithSync (k, false));
        b.knob (first + lfo::rise, "Rise", 480, 330, 8, knobStyles::lfo, shown);
        b.knob (first + lfo::delay, "Delay", 550, 330, 8, knobStyles::lfo, shown);
        b.knob (first + lfo::smooth, "Smooth", 620, 330, 8, knobStyles::lfo, shown);
        b.knob (first + lfo::phase, "Phase", 410, 378, 8, knobStyles::lfo, shown);
    }

    // These captions have no predicate, so they show for every selected LFO.
    b.caption ({ 460, 372, 232, 7 }, "Shape = Custom: draw your own wave in the display.");
    b.caption ({ 460, 384, 232, 7 }, "Trig restarts on every note, Free keeps running,");
    b.caption ({ 460, 394, 232, 7 }, "One Shot plays a single cycle.");
}

void addModMatrix (Builder& b)
{
    b.tab = matrixTab;
    // No panel title: the matrix's own column titles sit on that line, and the tab bar already
    // names the page.
    b.panel ({ 4, 296, 692, 122 }, {}, pal::AmberLight);
    // The matrix covers exactly the panel's rectangle and is added after it.
    setHelp (b.add (std::make_unique<MatrixW> (Rect { 4, 296, 692, 122 })), "Mod Matrix",
             "All modulation connections. Click a source or destination to change it, drag the bar to set the "
             "amount, click BI/UNI to change polarity, X removes the slot.");
}

struct EffectControl
{
    int param;
    const char* label; // choices show no label
};

// The controls of each effect page, by effect number, in grid order.
const std::array<std::vector<EffectControl>, 12>& effectControls()
{
    // Built once, on the first call; C++ makes this static initialisation thread-safe. The array
    // index is the effect number, and the loops in addEffects and the clamp to 0..11 there depend
    // on its size of 12. The control kind comes from the parameter spec, not from this table.
    static const std::array<std::vector<EffectControl>, 12> controls {
        { { { pid::hd_h_rate, "H.Rate" }, { pid::hd_h_detune, "H.Detune" }, { pid::hd_h_uni, "H.Voices" },
            { pid::hd_h_mix, "H.Mix" }, { pid::hd_d_size, "D.Size" }, { pid::hd_d_mix, "D.Mix" } },
          { { pid::dist_mode, "" }, { pid::dist_drive, "Drive" }, { pid::dist_mix, "Mix" }, { pid::dist_flt, "" },
            { pid::dist_freq, "Freq" }, { pid::dist_q, "Q" }, { pid::dist_post, "Post" } },
          { { pid::fl_rate, "Rate" }, { pid::fl_depth, "Depth" }, { pid::fl_fb, "Feedbk" }, { pid::fl_delay, "Delay" },
            { pid::fl_phase, "Stereo" }, { pid::fl_mix, "Mix" } },
          { { pid::ph_rate, "Rate" }, { pid::ph_depth, "Depth" }, { pid::ph_freq, "Freq" }, { pid::ph_fb, "Feedbk" },
            { pid::ph_phase, "Stereo" }, { pid::ph_stages, "Stages" }, { pid::ph_mix, "Mix" } },
          { { pid::ch_rate, "Rate" }, { pid::ch_depth, "Depth" }, { pid::ch_delay, "Delay" }, { pid::ch_fb, "Feedbk" },
            { pid::ch_lpf, "LPF" }, { pid::ch_mix, "Mix" } },
          { { pid::dl_mode, "" }, { pid::dl_sync, "Sync" }, { pid::dl_time_l, "Time L" }, { pid::dl_time_r, "Time R" },
            { pid::dl_div_l, "" }, { pid::dl_div_r, "" }, { pid::dl_fb, "Feedbk" }, { pid::dl_hp, "HPF" },
            { pid::dl_lp, "LPF" }, { pid::dl_mix, "Mix" } },
          { { pid::cp_thresh, "Thresh" }, { pid::cp_ratio, "Ratio" }, { pid::cp_attack, "Attack" },
            { pid::cp_release, "Release" }, { pid::cp_gain, "Gain" }, { pid::cp_mix, "Mix" } },
          { { pid::eq_lo_freq, "Lo Freq" }, { pid::eq_lo_gain, "Lo Gain" }, { pid::eq_mid_freq, "Mid Freq" },
            { pid::eq_mid_gain, "Mid Gain" }, { pid::eq_mid_q, "Mid Q" }, { pid::eq_hi_freq, "Hi Freq" },
            { pid::eq_hi_gain, "Hi Gain" } },
          { { pid::ff_type, "" }, { pid::ff_cutoff, "Cutoff" }, { pid::ff_res, "Reso" }, { pid::ff_gain, "Gain" },
            { pid::ff_mix, "Mix" } },
          { { pid::rv_size, "Size" }, { pid::rv_decay, "Decay" }, { pid::rv_damp, "Damp" }, { pid::rv_pre, "PreDly" },
            { pid::rv_width, "Width" }, { pid::rv_lo, "Low Cut" }, { pid::rv_hi, "Hi Cut" }, { pid::rv_mix, "Mix" } },
          { { pid::mb_xo1, "Xover 1" }, { pid::mb_xo2, "Xover 2" }, { pid::mb_attack, "Attack" },
            { pid::mb_release, "Release" }, { pid::mb_mix, "Mix" }, { pid::mb_t1, "Thr Lo" }, { pid::mb_t2, "Thr Mid" },
            { pid::mb_t3, "Thr Hi" }, { pid::mb_r1, "Rat Lo" }, { pid::mb_r2, "Rat Mid" }, { pid::mb_r3, "Rat Hi" },
            { pid::mb_g1, "Gain Lo" }, { pid::mb_g2, "Gain Mid" }, { pid::mb_g3, "Gain Hi" } },
          { { pid::cl_shape, "" }, { pid::cl_drive, "Drive" }, { pid::cl_ceiling, "Ceiling" }, { pid::cl_mix, "Mix" } } }
    };
    return controls;
}

// The delay shows either its free times or its tempo divisions, in the same grid cells.
Predicate effectControlPredicate (int effect, int param)
{
    // The effect number is not checked for these four ids. They get the delay predicate whatever
    // page they are listed on.
    if (param == pid::dl_time_l || param == pid::dl_time_r)
        return delayShownWithSync (false);
    if (param == pid::dl_div_l || param == pid::dl_div_r)
        return delayShownWithSync (true);
    return effectShown (effect);
}

void addEffects (Builder& b)
{
    b.tab = effectsTab;
    const int x = 4, y = 296, w = 692, h = 122;

    b.panel ({ x, y, 112, h }, "Effects Rack", pal::AmberLight);
    setHelp (b.add (std::make_unique<FxRackW> (Rect { x + 2, y + 11, 108, 108 })), "Effects rack",
             "Signal flows from top to bottom. Click the LED to switch an effect on/off, click a name to edit it, "
             "drag a row up or down to reorder the chain.");

    // The effect page fills the area right of the 112 px rack panel: from x 120, 576 px wide.
    const Rect page { x + 116, y, w - 116, h };
    std::vector<Painter> pagePainters;
    // One panel painter is made per entry of effectPageNames. The painter is chosen by
    // selectedEffect clamped to 0..11, so at least 12 names must exist.
    for (const char* name : effectPageNames)
        pagePainters.push_back (panelPainter (page, name, pal::AmberLight));
    // A single widget with no predicate paints the panel title of the currently selected effect.
    b.add (std::make_unique<FuncW> (page, [pagePainters] (Ui& ui, PixelCanvas& canvas) {
        pagePainters[(size_t) juce::jlimit (0, 11, ui.selectedEffect)](ui, canvas);
    }));

    for (int e = 0; e < 12; ++e)
    {
        // Each effect's On switch sits at the same top-right spot and is shown only on its own
        // page.
        b.toggle (effectOnSwitches[e], "On", { x + w - 40, y + 1, 36, 9 }, pal::Teal, effectShown (e));

        const auto& controls = effectControls()[(size_t) e];
        for (int i = 0; i < (int) controls.size(); ++i)
        {
            const auto& control = controls[(size_t) i];
            // A grid of eight columns 56 px apart and rows 44 px apart. For example i = 9 gives
            // column 1, row 1: cx x + 328, cy y + 80. The multiband page's 14 controls fill a
            // first row of eight and a second row of six.
            const int cx = x + 272 + 56 * (i % 8);
            const int cy = y + 36 + 44 * (i / 8);
            auto when = effectControlPredicate (e, control.param);
            // The widget kind comes from the parameter spec. Choices and toggles get boxes centred
            // on the cell, continuous and integer parameters become knobs, and any other kind adds
            // nothing.
            switch (paramSpecs()[(size_t) control.param].kind)
            {
                case ParamKind::choice: b.choice (control.param, { cx - 26, cy - 6, 52, 11 }, 12, true, std::move (when)); break;
                case ParamKind::toggle:
                    b.toggle (control.param, control.label, { cx - 24, cy - 4, 48, 9 }, pal::Teal, std::move (when));
                    break;
                case ParamKind::continuous:
                case ParamKind::integer:
                    b.knob (control.param, control.label, cx, cy, 7, knobStyles::effect, std::move (when));
                    break;
            }
        }
    }
    // Placed between the rack and the first grid column, x + 122 to x + 238. It has no predicate,
    // so it stays for every selected effect.
    setHelp (b.add (std::make_unique<FxCurveW> (Rect { x + 122, y + 16, 116, 100 })), "Effect display",
             "Visual feedback for the selected effect: response curves for EQ / Filter, transfer curves for "
             "Distortion / Compressor / Clipper, and decay shapes for time effects.");
}

void clearAllModulation (Ui& ui)
{
    // Clears every modulation slot in the shared extra state, one by one through clearSlot.
    for (auto& slot : ui.link.extraState().slots)
        clearSlot (slot);
}

void addGlobal (Builder& b)
{
    b.tab = globalTab;

    b.panel ({ 4, 296, 270, 122 }, "VOICING & TUNING", pal::AmberLight);
    // voice_mode, porta_time and poly_voices also have widgets in the top Voicing panel. Both
    // copies edit the same parameters.
    b.choice (pid::voice_mode, { 10, 311, 66, 11 }, 3, true);
    b.choice (pid::porta_mode, { 80, 311, 66, 11 }, 2, true);
    const int params[] = { pid::master_pitch, pid::master_tune, pid::porta_time,  pid::porta_curve,
                           pid::bend_range,   pid::vel_amp,     pid::poly_voices, pid::master_trim };
    const char* const labels[] = { "Pitch", "Tune", "Glide", "Curve", "Bend", "Vel>Amp", "Voices", "Gain" };
    // Eight knobs 32 px apart, from cx 22 to cx 246, inside the 270 px panel.
    for (int i = 0; i < 8; ++i)
        b.knob (params[i], labels[i], 22 + 32 * i, 348, 7, knobStyles::neutral);
    b.caption ({ 10, 378, 256, 7 }, "Pitch / Tune: global transpose.  Glide: portamento time.");
    b.caption ({ 10, 388, 256, 7 }, "Mono and Legato modes use Glide for slides.");
    // This line is wider than the other two; its box reaches the panel's inner edge, which it fits.
    b.caption ({ 10, 398, 262, 7 }, "Vel>Amp: velocity to loudness.  Gain: per-preset level trim.");

    b.panel ({ 278, 296, 230, 122 }, "OUTPUT", pal::AmberLight);
    setHelp (b.add (std::make_unique<ScopeW> (Rect { 282, 310, 222, 104 })), "Output scope",
             "Output waveform / spectrum. Click to switch between oscilloscope and spectrum analyser.");

    b.panel ({ 512, 296, 184, 122 }, "TOOLS", pal::AmberLight);
    b.button ({ 518, 311, 172, 14 }, "Import Wavetable (WAV)...",
              "Load your own WAV file as a wavetable. Select 'User Wavetable' in the table menu of an oscillator. "
              "Files with several 2048-sample cycles become morphing frames.",
              [] (Ui& ui) {
                  // The import hook may be unset. When present it gets oscillator A's table
                  // parameter.
                  if (ui.hooks.importUserWave)
                      ui.hooks.importUserWave (pid::a_table);
              });
    b.button ({ 518, 331, 172, 14 }, "Randomize Sound",
              "Creates a random starting point from the Init preset. Save it if you like it!",
              [] (Ui& ui) { randomizeSound (ui.link.getPresetManager(), ui.processor); });
    b.button ({ 518, 351, 172, 14 }, "Panic (all notes off)", "Stops every sounding note immediately.",
              [] (Ui& ui) { ui.link.requestAllSoundOff(); });
    b.button ({ 518, 371, 172, 14 }, "Clear all modulation", "Removes every modulation connection.", clearAllModulation);
}
} // namespace

// May be called again to rebuild. Everything from the previous build is dropped first.
void buildUi (Ui& ui)
{
    // The editor points at widgets only through these two, which must not outlive the old list.
    ui.hover = nullptr;
    // Both pointers are cleared before the list, so neither can be left pointing at a destroyed
    // widget.
    ui.captured = nullptr;
    ui.widgets.clear();

    Builder b { ui };
    // The background is added first and covers the whole 700 by 440 canvas.
    b.add (std::make_unique<FuncW> (Rect { 0, 0, 700, 440 }, backgroundPainter()));
    setHelp (b.add (std::make_unique<StonesW> (juce::Point<int> { 4, 4 })), "Stage stones",
             "Click the glowing stones to play notes. The stage reacts to the real sound: its shape comes from the active "
             "oscillator and the live spectrum.");
    addTopBar (b);
    addMacros (b);
    addMasterAndVoicing (b);
    addSourceStrip (b);
    // The help line is added with the shared top widgets, under everyTab.
    b.add (std::make_unique<FuncW> (helpLineBounds(), helpLinePainter()));
    addOscillator (b, 0, 4, 128);
    addOscillator (b, 1, 236, 128);
    addSubAndNoise (b);
    addFilter (b);
    addTabBar (b);
    addEnvelopes (b);
    addLfos (b);
    addModMatrix (b);
    addEffects (b);
    addGlobal (b);
    // Resets the tab after addGlobal. Without this the keyboard would belong only to the GLOBAL
    // tab instead of showing on every page.
    b.tab = everyTab;
    setHelp (b.add (std::make_unique<KeyboardW> (Rect { 4, 420, 692, 18 })), "Keyboard",
             "Click to play. Lower on the key = louder. Your computer keyboard also plays notes: Z/X change the octave, "
             "A-L row = white keys, W-P row = black keys.");
}
} // namespace ui
