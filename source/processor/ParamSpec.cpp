/*
 * Builds the parameter table once, row by row, in a fixed call order that is also the order of
 * paramSpecs and of the host parameters. From that table it derives, each on first use and kept
 * for the program's life, an id-to-row lookup, the list of modulatable rows and the default
 * values. toNormalised and fromNormalised map between a row's plain value and the host's 0..1
 * value by its kind and skew, and formatParamValue and parseParamText turn plain values into
 * display text and back. createParameterLayout hands all of these to JUCE as one host parameter
 * per row, with range and text callbacks that point back at their rows.
 */
#include "ParamSpec.h"

#include <cmath>
#include <map>

namespace
{
// Short aliases, so each table row below fits on one line.
constexpr auto lin = ParamSkew::linear;
constexpr auto log = ParamSkew::logarithmic;
constexpr auto pow = ParamSkew::power;
constexpr auto noMod = ModScope::none;
constexpr auto voice = ModScope::voice;
constexpr auto global = ModScope::global;

// Choice lists as '|'-separated names. A choice row's plain value is the index of its name in the
// list, so "Mono" in this list is 1.
const char* const voiceModes = "Poly|Mono|Legato";
const char* const portaModes = "Always|Scaled";
const char* const oscillatorTypes = "Wavetable|Modal";
const char* const warpModes = "Off|Sync|Bend +|Bend -|Bend +/-|PWM|Asym +|Asym -|Flip|Mirror|Quantize|Fold|FM|AM|RM";
const char* const exciters = "Strike|Bow|Breath";
const char* const subShapes = "Sine|Triangle|Saw|Square|Round Sq";
const char* const noiseTypes = "White|Pink|Brown|Crackle|Hiss|Rumble";
const char* const filterTypes = "MG Low 24|MG Low 12|Low 12|Low 24|High 12|High 24|Band 12|Band 24|Notch|Peak|Comb +|Comb -|Flanger|Phaser|Formant";
const char* const divisions = "1/32 T|1/32|1/32 D|1/16 T|1/16|1/16 D|1/8 T|1/8|1/8 D|1/4 T|1/4|1/4 D|1/2 T|1/2|1/2 D|1/1 T|1/1|1/1 D";
const char* const lfoModes = "Trig|Free|One Shot";
const char* const lfoShapes = "Custom|Sine|Triangle|Saw Up|Saw Down|Square|Pulse|Step Random|Smooth Random";
const char* const distortionModes = "Tube|Soft Clip|Hard Clip|Diode 1|Diode 2|Lin Fold|Sin Fold|Zero Square|Downsample|Asym|Rectify|Sine Shaper";
const char* const distortionFilters = "Off|Low|Band|High";
const char* const delayModes = "Normal|Ping-Pong";
const char* const fxFilterTypes = "Low|High|Band|Notch|Peak|Low Shelf|High Shelf";
const char* const clipperShapes = "Hard|Soft|Cubic";

// Fills the fixed-size table in call order. Each call takes the next free row, resets it to a
// default ParamSpec and sets only the fields its kind uses, so unit and skew keep their defaults
// on integer, switch and choice rows.
class TableBuilder
{
public:
    // Holds the target by reference, so the array must outlive the builder; buildTable keeps both
    // on its stack.
    explicit TableBuilder (std::array<ParamSpec, numParams>& target) : rows (target) {}

    void real (const juce::String& id, const juce::String& name, float min, float max, float def,
               ParamSkew skew, const juce::String& unit, ModScope scope)
    {
        auto& r = next (id, name, ParamKind::continuous);
        r.min = min;
        r.max = max;
        r.defaultValue = def;
        r.skew = skew;
        r.unit = unit;
        r.modScope = scope;
    }

    // Minimum, maximum and default are whole numbers kept as floats. createParameterLayout casts
    // them to int, and fromNormalised rounds them back to whole steps.
    void integer (const juce::String& id, const juce::String& name, float min, float max, float def,
                  ModScope scope = noMod)
    {
        auto& r = next (id, name, ParamKind::integer);
        r.min = min;
        r.max = max;
        r.defaultValue = def;
        r.modScope = scope;
    }

    // A switch stores only its default, as 1 or 0; fromNormalised and formatParamValue read any
    // value of 0.5 or more as on.
    void toggle (const juce::String& id, const juce::String& name, bool on)
    {
        auto& r = next (id, name, ParamKind::toggle);
        r.defaultValue = on ? 1.0f : 0.0f;
    }

    // The maximum is the last index of the list, so "Poly|Mono|Legato" gives a maximum of 2. The
    // empty quote-character argument means no name can hold a quoted '|'.
    void choice (const juce::String& id, const juce::String& name, const char* list, int def)
    {
        auto& r = next (id, name, ParamKind::choice);
        r.choices = juce::StringArray::fromTokens (list, "|", "");
        r.max = (float) (r.choices.size() - 1);
        r.defaultValue = (float) def;
    }

    int count() const { return used; }

private:
    // Hands out the next row in order. Debug builds stop here when more rows are added than
    // numParams allows.
    ParamSpec& next (const juce::String& id, const juce::String& name, ParamKind kind)
    {
        jassert (used < numParams);
        auto& r = rows[(size_t) used++];
        // Clears whatever the row held, so a builder call sets only its own fields on top of
        // ParamSpec's defaults.
        r = ParamSpec {};
        r.id = id;
        r.name = name;
        r.kind = kind;
        return r;
    }

    std::array<ParamSpec, numParams>& rows;
    int used = 0;
};

// Adds one oscillator's rows with ids prefixed by the letter and '_', such as "a_pos". Only the
// switch's name carries the upper-case letter ("A On"); hostParamName adds the group to the other
// names for the host.
void addOscillator (TableBuilder& t, const juce::String& letter, bool on)
{
    const auto p = letter + "_";
    t.toggle (p + "on", letter.toUpperCase() + " On", on);
    t.choice (p + "type", "Type", oscillatorTypes, 0);
    t.integer (p + "table", "Table", 0, 63, 0);
    t.real (p + "pos", "WT Pos", 0, 1, 0, lin, "%", voice);
    t.integer (p + "oct", "Octave", -4, 4, 0);
    t.real (p + "semi", "Semi", -12, 12, 0, lin, "st", voice);
    t.real (p + "fine", "Fine", -100, 100, 0, lin, "ct", voice);
    t.real (p + "phase", "Phase", 0, 360, 0, lin, "deg", noMod);
    t.real (p + "rand", "Rand", 0, 1, 0, lin, "%", noMod);
    t.integer (p + "uni", "Unison", 1, 16, 1, voice);
    t.real (p + "detune", "Detune", 0, 1, 0.25f, lin, "", voice);
    t.real (p + "blend", "Blend", 0, 1, 0.75f, lin, "%", voice);
    t.real (p + "width", "Stereo", 0, 1, 0.75f, lin, "%", voice);
    t.real (p + "pan", "Pan", -1, 1, 0, lin, "", voice);
    t.real (p + "level", "Level", 0, 1, 0.75f, lin, "%", voice);
    t.choice (p + "warp1_mode", "Warp 1", warpModes, 0);
    t.real (p + "warp1", "Warp 1 Amt", 0, 1, 0, lin, "%", voice);
    t.choice (p + "warp2_mode", "Warp 2", warpModes, 0);
    t.real (p + "warp2", "Warp 2 Amt", 0, 1, 0, lin, "%", voice);
    t.toggle (p + "filter", "To Filter", true);
    t.choice (p + "mx_exciter", "Exciter", exciters, 1);
    t.real (p + "mx_material", "Material", 0, 1, 0, lin, "%", voice);
    t.real (p + "mx_strength", "Strength", 0, 1, 0.65f, lin, "%", voice);
    t.real (p + "mx_bright", "Brightness", 0, 1, 0.5f, lin, "%", voice);
    t.real (p + "mx_decay", "Decay", 0, 1, 0.5f, lin, "%", voice);
    t.real (p + "mx_vowel", "Vowel", 0, 1, 0.5f, lin, "%", voice);
    t.real (p + "mx_noise", "Noise", 0, 1, 0.3f, lin, "%", voice);
    // Modal attack and release use a logarithmic skew, so both positive minimums (1 and 20 ms) are
    // needed by the log mapping.
    t.real (p + "mx_attack", "Attack", 1, 3000, 70, log, "ms", noMod);
    t.real (p + "mx_release", "Release", 20, 6000, 350, log, "ms", noMod);
    t.real (p + "mx_double", "Double", 0, 1, 0, lin, "%", voice);
}

// Ids run "e1_delay" through "e1_dec_curve". The caller picks the decay, sustain and release
// defaults, and the attack defaults to its own minimum of 0.5 ms.
void addEnvelope (TableBuilder& t, int number, float decay, float sustain, float release)
{
    const auto p = "e" + juce::String (number) + "_";
    t.real (p + "delay", "Delay", 0, 10000, 0, pow, "ms", noMod);
    t.real (p + "attack", "Attack", 0.5f, 30000, 0.5f, log, "ms", voice);
    t.real (p + "hold", "Hold", 0, 10000, 0, pow, "ms", noMod);
    t.real (p + "decay", "Decay", 1, 30000, decay, log, "ms", voice);
    t.real (p + "sustain", "Sustain", 0, 1, sustain, lin, "%", voice);
    t.real (p + "release", "Release", 1, 30000, release, log, "ms", voice);
    t.real (p + "atk_curve", "Atk Curve", -1, 1, 0, lin, "", noMod);
    t.real (p + "dec_curve", "Dec Curve", -1, 1, 0, lin, "", noMod);
}

// Ids run "l1_rate" through "l1_phase". Division default 10 is "1/4" in the divisions list, and
// shape default 1 is "Sine".
void addLfo (TableBuilder& t, int number, float rate)
{
    const auto p = "l" + juce::String (number) + "_";
    t.real (p + "rate", "Rate", 0.01f, 100, rate, log, "Hz", voice);
    t.toggle (p + "sync", "Sync", false);
    t.choice (p + "div", "Division", divisions, 10);
    t.choice (p + "mode", "Mode", lfoModes, 0);
    t.choice (p + "shape", "Shape", lfoShapes, 1);
    t.real (p + "rise", "Rise", 0, 5000, 0, pow, "ms", noMod);
    t.real (p + "delay", "Delay", 0, 5000, 0, pow, "ms", noMod);
    t.real (p + "smooth", "Smooth", 0, 1, 0, lin, "%", voice);
    t.real (p + "phase", "Start Phase", 0, 1, 0, lin, "%", noMod);
}

// Each effect's group starts with its on switch, and every effect switch defaults to off. The
// delay's two division choices also default to index 10, "1/4".
void addEffects (TableBuilder& t)
{
    t.toggle ("hd_on", "Hyper/Dim On", false);
    t.real ("hd_h_rate", "Hyper Rate", 0.05f, 10, 0.8f, log, "Hz", global);
    t.real ("hd_h_detune", "Hyper Detune", 0, 1, 0.5f, lin, "%", global);
    t.integer ("hd_h_uni", "Hyper Unison", 2, 7, 4);
    t.real ("hd_h_mix", "Hyper Mix", 0, 1, 0.35f, lin, "%", global);
    t.real ("hd_d_size", "Dimension Size", 0, 1, 0.5f, lin, "%", global);
    t.real ("hd_d_mix", "Dimension Mix", 0, 1, 0.35f, lin, "%", global);

    t.toggle ("dist_on", "Distortion On", false);
    t.choice ("dist_mode", "Mode", distortionModes, 0);
    t.real ("dist_drive", "Drive", 0, 1, 0.3f, lin, "%", global);
    t.real ("dist_mix", "Mix", 0, 1, 1, lin, "%", global);
    t.choice ("dist_flt", "Filter", distortionFilters, 0);
    t.real ("dist_freq", "Freq", 20, 20000, 1000, log, "Hz", global);
    t.real ("dist_q", "Q", 0.3f, 6, 1, log, "", global);
    t.toggle ("dist_post", "Filter Post", false);

    t.toggle ("fl_on", "Flanger On", false);
    t.real ("fl_rate", "Rate", 0.01f, 10, 0.3f, log, "Hz", global);
    t.real ("fl_depth", "Depth", 0, 1, 0.5f, lin, "%", global);
    t.real ("fl_fb", "Feedback", -0.95f, 0.95f, 0.5f, lin, "%", global);
    t.real ("fl_delay", "Delay", 0.1f, 10, 2, log, "ms", global);
    t.real ("fl_phase", "Stereo", 0, 1, 0.5f, lin, "%", global);
    t.real ("fl_mix", "Mix", 0, 1, 0.5f, lin, "%", global);

    t.toggle ("ph_on", "Phaser On", false);
    t.real ("ph_rate", "Rate", 0.01f, 10, 0.4f, log, "Hz", global);
    t.real ("ph_depth", "Depth", 0, 1, 0.7f, lin, "%", global);
    t.real ("ph_freq", "Freq", 100, 8000, 900, log, "Hz", global);
    t.real ("ph_fb", "Feedback", -0.95f, 0.95f, 0.4f, lin, "%", global);
    t.real ("ph_phase", "Stereo", 0, 1, 0.5f, lin, "%", global);
    t.integer ("ph_stages", "Stages", 2, 12, 6);
    t.real ("ph_mix", "Mix", 0, 1, 0.5f, lin, "%", global);

    t.toggle ("ch_on", "Chorus On", false);
    t.real ("ch_rate", "Rate", 0.05f, 8, 0.8f, log, "Hz", global);
    t.real ("ch_depth", "Depth", 0, 1, 0.5f, lin, "%", global);
    t.real ("ch_delay", "Delay", 1, 30, 8, log, "ms", global);
    t.real ("ch_fb", "Feedback", -0.9f, 0.9f, 0, lin, "%", global);
    t.real ("ch_lpf", "LPF", 500, 20000, 12000, log, "Hz", global);
    t.real ("ch_mix", "Mix", 0, 1, 0.4f, lin, "%", global);

    t.toggle ("dl_on", "Delay On", false);
    t.choice ("dl_mode", "Mode", delayModes, 0);
    t.toggle ("dl_sync", "Sync", true);
    t.real ("dl_time_l", "Time L", 1, 3000, 300, log, "ms", global);
    t.real ("dl_time_r", "Time R", 1, 3000, 300, log, "ms", global);
    t.choice ("dl_div_l", "Div L", divisions, 10);
    t.choice ("dl_div_r", "Div R", divisions, 10);
    t.real ("dl_fb", "Feedback", 0, 0.98f, 0.4f, lin, "%", global);
    t.real ("dl_hp", "HPF", 20, 2000, 100, log, "Hz", global);
    t.real ("dl_lp", "LPF", 500, 20000, 10000, log, "Hz", global);
    t.real ("dl_mix", "Mix", 0, 1, 0.3f, lin, "%", global);

    t.toggle ("cp_on", "Comp On", false);
    t.real ("cp_thresh", "Threshold", -60, 0, -18, lin, "dB", global);
    t.real ("cp_ratio", "Ratio", 1, 20, 4, pow, ":1", global);
    t.real ("cp_attack", "Attack", 0.1f, 200, 10, log, "ms", global);
    t.real ("cp_release", "Release", 5, 2000, 100, log, "ms", global);
    t.real ("cp_gain", "Gain", 0, 24, 0, lin, "dB", global);
    t.real ("cp_mix", "Mix", 0, 1, 1, lin, "%", global);

    t.toggle ("eq_on", "EQ On", false);
    t.real ("eq_lo_freq", "Low Freq", 20, 500, 100, log, "Hz", global);
    t.real ("eq_lo_gain", "Low Gain", -18, 18, 0, lin, "dB", global);
    t.real ("eq_mid_freq", "Mid Freq", 100, 10000, 1000, log, "Hz", global);
    t.real ("eq_mid_gain", "Mid Gain", -18, 18, 0, lin, "dB", global);
    t.real ("eq_mid_q", "Mid Q", 0.2f, 8, 1, log, "", global);
    t.real ("eq_hi_freq", "High Freq", 1000, 20000, 6000, log, "Hz", global);
    t.real ("eq_hi_gain", "High Gain", -18, 18, 0, lin, "dB", global);

    t.toggle ("ff_on", "Filter FX On", false);
    t.choice ("ff_type", "Type", fxFilterTypes, 0);
    t.real ("ff_cutoff", "Cutoff", 20, 20000, 8000, log, "Hz", global);
    t.real ("ff_res", "Resonance", 0, 1, 0.2f, lin, "%", global);
    t.real ("ff_gain", "Gain", -18, 18, 0, lin, "dB", global);
    t.real ("ff_mix", "Mix", 0, 1, 1, lin, "%", global);

    t.toggle ("rv_on", "Reverb On", false);
    t.real ("rv_size", "Size", 0, 1, 0.5f, lin, "%", global);
    t.real ("rv_decay", "Decay", 0.2f, 20, 2, log, "s", global);
    t.real ("rv_damp", "Damping", 0, 1, 0.5f, lin, "%", global);
    t.real ("rv_pre", "Pre-Delay", 0, 200, 10, lin, "ms", global);
    t.real ("rv_width", "Width", 0, 1.5f, 1, lin, "%", global);
    t.real ("rv_lo", "Low Cut", 20, 1000, 20, log, "Hz", global);
    t.real ("rv_hi", "High Cut", 1000, 20000, 18000, log, "Hz", global);
    t.real ("rv_mix", "Mix", 0, 1, 0.25f, lin, "%", global);

    t.toggle ("cl_on", "Clipper On", false);
    t.real ("cl_drive", "Drive", 0, 30, 6, lin, "dB", global);
    t.real ("cl_ceiling", "Ceiling", -24, 0, -1, lin, "dB", global);
    t.choice ("cl_shape", "Shape", clipperShapes, 0);
    t.real ("cl_mix", "Mix", 0, 1, 1, lin, "%", global);

    t.toggle ("mb_on", "Multiband On", false);
    t.real ("mb_xo1", "Xover 1", 40, 500, 150, log, "Hz", global);
    t.real ("mb_xo2", "Xover 2", 500, 8000, 2500, log, "Hz", global);
    // All thresholds come first, then all ratios, then all gains, so the rows run mb_t1, mb_t2,
    // mb_t3, mb_r1, and so on, rather than band by band.
    for (int band = 1; band <= 3; ++band)
        t.real ("mb_t" + juce::String (band), "Threshold " + juce::String (band), -60, 0, -18, lin, "dB", global);
    for (int band = 1; band <= 3; ++band)
        t.real ("mb_r" + juce::String (band), "Ratio " + juce::String (band), 1, 20, 3, pow, ":1", global);
    for (int band = 1; band <= 3; ++band)
        t.real ("mb_g" + juce::String (band), "Gain " + juce::String (band), -12, 12, 0, lin, "dB", global);
    t.real ("mb_attack", "Attack", 0.1f, 100, 8, log, "ms", global);
    t.real ("mb_release", "Release", 10, 1000, 120, log, "ms", global);
    t.real ("mb_mix", "Mix", 0, 1, 1, lin, "%", global);
}

// Row order here is the host parameter order, so inserting a row moves the index of every row
// after it. The final assert checks that every row of the table was filled.
std::array<ParamSpec, numParams> buildTable()
{
    std::array<ParamSpec, numParams> rows;
    TableBuilder t (rows);

    // The master volume is row 0, and its modulation scope is global.
    t.real ("master_vol", "Master", -60, 6, 0, lin, "dB", global);
    t.real ("master_trim", "Preset Gain", -24, 12, 0, lin, "dB", noMod);
    t.real ("master_pitch", "Pitch", -24, 24, 0, lin, "st", voice);
    t.real ("master_tune", "Tune", -100, 100, 0, lin, "ct", noMod);
    t.choice ("voice_mode", "Voice Mode", voiceModes, 0);
    t.integer ("poly_voices", "Voices", 1, 32, 16);
    t.real ("porta_time", "Portamento", 0, 5000, 0, pow, "ms", noMod);
    t.choice ("porta_mode", "Porta Mode", portaModes, 0);
    t.real ("porta_curve", "Porta Curve", -1, 1, 0, lin, "", noMod);
    t.integer ("bend_range", "Bend Range", 0, 24, 2);
    t.real ("vel_amp", "Vel > Amp", 0, 1, 0.5f, lin, "%", noMod);

    // Oscillator A starts on and oscillator B off. Each call adds the same rows under its own
    // prefix.
    addOscillator (t, "a", true);
    addOscillator (t, "b", false);

    t.toggle ("sub_on", "Sub On", false);
    t.choice ("sub_shape", "Shape", subShapes, 0);
    t.integer ("sub_oct", "Octave", -3, 1, -1);
    t.real ("sub_level", "Level", 0, 1, 0.5f, lin, "%", voice);
    t.real ("sub_pan", "Pan", -1, 1, 0, lin, "", voice);
    t.toggle ("sub_direct", "Direct Out", false);

    t.toggle ("noise_on", "Noise On", false);
    t.choice ("noise_type", "Type", noiseTypes, 0);
    t.real ("noise_level", "Level", 0, 1, 0.25f, lin, "%", voice);
    t.real ("noise_pan", "Pan", -1, 1, 0, lin, "", voice);
    t.real ("noise_color", "Color", -1, 1, 0, lin, "", voice);
    t.toggle ("noise_direct", "Direct Out", false);

    t.toggle ("flt_on", "Filter On", false);
    t.choice ("flt_type", "Type", filterTypes, 0);
    t.real ("flt_cutoff", "Cutoff", 20, 20000, 4000, log, "Hz", voice);
    t.real ("flt_res", "Resonance", 0, 1, 0.2f, lin, "%", voice);
    t.real ("flt_drive", "Drive", 0, 1, 0, lin, "%", voice);
    t.real ("flt_fat", "Fat", 0, 1, 0, lin, "%", voice);
    t.real ("flt_mix", "Mix", 0, 1, 1, lin, "%", voice);
    t.real ("flt_pan", "Pan", -1, 1, 0, lin, "", voice);
    t.real ("flt_key", "Key Track", -1, 1, 0, lin, "%", noMod);

    // Envelope 1 defaults to full sustain, and envelopes 3 and 4 share the same defaults.
    addEnvelope (t, 1, 1000, 1.0f, 100);
    addEnvelope (t, 2, 400, 0.5f, 100);
    addEnvelope (t, 3, 800, 0.5f, 200);
    addEnvelope (t, 4, 800, 0.5f, 200);

    addLfo (t, 1, 2);
    addLfo (t, 2, 1);
    addLfo (t, 3, 0.5f);
    addLfo (t, 4, 4);

    // Macros are plain 0..1 rows with no modulation scope.
    for (int m = 1; m <= 4; ++m)
        t.real ("macro" + juce::String (m), "Macro " + juce::String (m), 0, 1, 0, lin, "%", noMod);

    addEffects (t);

    jassert (t.count() == numParams);
    return rows;
}

// Rounds halves away from zero, as the host texts and integer rows require.
int roundHalfAway (float v) { return (int) std::lround (v); }

// Rounds halves to even, as the percentage and angle texts require.
int roundHalfEven (float v) { return (int) std::nearbyint (v); }

juce::String panText (float value)
{
    const int n = roundHalfEven (std::abs (value) * 100.0f);
    if (n == 0)
        return "C";
    return (value < 0.0f ? "L " : "R ") + juce::String (n);
}

// Picks a format by the unit string, in this order. A -1..1 row with a "%" unit, such as flt_key,
// therefore shows as a percentage, and only a -1..1 row with a unit that none of these checks
// match shows as a pan. Every other such row gets two decimals.
juce::String continuousText (const ParamSpec& row, float value)
{
    const auto& unit = row.unit;

    if (unit == "%")
        return juce::String (roundHalfEven (value * 100.0f)) + " %";
    if (unit == "dB")
        return juce::String (value, 1) + " dB";
    if (unit == "Hz")
    {
        // Switches to kilohertz at 1000: 1500 reads "1.50 kHz", 440 reads "440 Hz" and 50 reads
        // "50.0 Hz".
        if (value >= 1000.0f)
            return juce::String (value / 1000.0f, 2) + " kHz";
        return juce::String (value, value < 100.0f ? 1 : 0) + " Hz";
    }
    if (unit == "ms")
    {
        // Switches to seconds at 1000 ms: 2500 reads "2.50 s", 300 reads "300 ms" and 5 reads "5.0
        // ms".
        if (value >= 1000.0f)
            return juce::String (value / 1000.0f, 2) + " s";
        return juce::String (value, value < 10.0f ? 1 : 0) + " ms";
    }
    if (unit == "s")
        return juce::String (value, 2) + " s";
    if (unit == "st" || unit == "ct")
    {
        // A value this close to a whole number shows as that number, not as its long decimals.
        const float whole = std::round (value);
        // 11.97 reads "12 st", while 11.9 keeps its decimal and reads "11.9 st".
        if (std::abs (value - whole) <= 0.05f)
            return juce::String ((int) whole) + " " + unit;
        return juce::String (value, 1) + " " + unit;
    }
    if (unit == "deg")
        return juce::String (roundHalfEven (value)) + " deg";
    if (unit == ":1")
        return juce::String (value, 1) + ":1";
    if (row.min == -1.0f && row.max == 1.0f)
        return panText (value);
    return juce::String (value, 2);
}
} // namespace

// The function-local static is built on the first call, with C++ guaranteeing one construction
// even across threads. It lives until the program ends, which the range and text lambdas in
// createParameterLayout rely on.
const std::array<ParamSpec, numParams>& paramSpecs()
{
    static const auto table = buildTable();
    return table;
}

// The map is built once from the table on first use. If two rows share an id, emplace keeps the
// first, and an unknown id returns -1.
int paramIndexOf (const juce::String& id)
{
    static const auto index = []
    {
        std::map<juce::String, int> m;
        const auto& rows = paramSpecs();
        for (int i = 0; i < numParams; ++i)
            m.emplace (rows[(size_t) i].id, i);
        return m;
    }();

    const auto it = index.find (id);
    return it == index.end() ? -1 : it->second;
}

// Indices of the rows with a modulation scope, in ascending table order, built once on first use.
const std::vector<int>& modTargetList()
{
    static const auto list = []
    {
        std::vector<int> targets;
        const auto& rows = paramSpecs();
        for (int i = 0; i < numParams; ++i)
            if (rows[(size_t) i].modScope != ModScope::none)
                targets.push_back (i);
        return targets;
    }();
    return list;
}

// Each row's plain default, by table index, built once on first use.
const std::array<float, numParams>& paramDefaults()
{
    static const auto defaults = []
    {
        std::array<float, numParams> values {};
        for (size_t i = 0; i < values.size(); ++i)
            values[i] = paramSpecs()[i].defaultValue;
        return values;
    }();
    return defaults;
}

float toNormalised (const ParamSpec& row, float plainValue)
{
    // Written as a negation, so a NaN bound also gives 0 and no division by zero or by NaN happens
    // below.
    if (! (row.min < row.max))
        return 0.0f;

    // Out-of-range input is clamped first, so the result always lies in 0..1 for a row whose
    // minimum is below its maximum.
    const float v = juce::jlimit (row.min, row.max, plainValue);
    const float r = (v - row.min) / (row.max - row.min);

    // Integer, switch and choice rows map linearly. For example, poly_voices 1..32 at 17 gives
    // 16/31, about 0.516.
    if (row.kind != ParamKind::continuous)
        return r;

    switch (row.skew)
    {
        // Needs a positive minimum, as every logarithmic row in the table has. flt_cutoff
        // 20..20000 at 632.5 Hz gives ln(31.6)/ln(1000), about 0.5.
        case ParamSkew::logarithmic: return std::log (v / row.min) / std::log (row.max / row.min);
        // The inverse of fromNormalised's x^2.5. e1_delay 0..10000 at 1000 ms gives 0.1^0.4, about
        // 0.398, so the short end gets more of the control's travel.
        case ParamSkew::power:       return std::pow (r, 0.4f);
        case ParamSkew::linear:      break;
    }
    return r;
}

float fromNormalised (const ParamSpec& row, float normalisedValue)
{
    // The host value is clamped, so every result stays inside the row's range.
    const float x = juce::jlimit (0.0f, 1.0f, normalisedValue);

    switch (row.kind)
    {
        case ParamKind::integer:
        case ParamKind::choice:
            // Rounds to the nearest step, with halves going away from zero. poly_voices at x = 0.5
            // gives 1 + 31 * 0.5 = 16.5, which becomes 17.
            return (float) roundHalfAway (row.min + (row.max - row.min) * x);
        case ParamKind::toggle:
            // A switch is on from 0.5 upward, so a host value of 0.3 reads as off.
            return x >= 0.5f ? 1.0f : 0.0f;
        case ParamKind::continuous:
            break;
    }

    switch (row.skew)
    {
        // Geometric between the bounds. flt_cutoff at x = 0.5 gives 20 * sqrt(1000), about 632.5
        // Hz.
        case ParamSkew::logarithmic: return row.min * std::pow (row.max / row.min, x);
        // porta_time 0..5000 at x = 0.5 gives 5000 * 0.5^2.5, about 884 ms.
        case ParamSkew::power:       return row.min + (row.max - row.min) * std::pow (x, 2.5f);
        case ParamSkew::linear:      break;
    }
    return row.min + (row.max - row.min) * x;
}

juce::String formatParamValue (const ParamSpec& row, float value)
{
    switch (row.kind)
    {
        case ParamKind::integer:
            // Integer rows show a whole number, with halves rounded away from zero, so 2.5 reads
            // "3".
            return juce::String (roundHalfAway (value));
        case ParamKind::toggle:
            return value >= 0.5f ? "On" : "Off";
        case ParamKind::choice:
        {
            if (row.choices.isEmpty())
                return {};
            // An index outside the list is clamped, so a too-large value shows the last name and a
            // negative one shows the first.
            const int index = juce::jlimit (0, row.choices.size() - 1, roundHalfAway (value));
            return row.choices[index];
        }
        case ParamKind::continuous:
            break;
    }
    return continuousText (row, value);
}

float parseParamText (const ParamSpec& row, const juce::String& text)
{
    // Tries the choice names first, then on/off for switches, and only then reads a number. All
    // matching ignores case and surrounding spaces.
    const auto lower = text.trim().toLowerCase();

    if (row.kind == ParamKind::choice)
        for (int i = 0; i < row.choices.size(); ++i)
            if (row.choices[i].equalsIgnoreCase (lower))
                return (float) i;

    if (row.kind == ParamKind::toggle && (lower == "on" || lower == "off"))
        return lower == "on" ? 1.0f : 0.0f;

    // Keeps only digits, '.', '-' and '+', so "1.5 kHz" yields 1.5 and "20 ms" yields 20. Text
    // without a digit reads as 0, which the clamp below then moves into the range.
    float number = lower.retainCharacters ("0123456789.-+").getFloatValue();

    if (row.unit == "%")
    {
        // A typed "-40" on a -1..1 percentage row means -40 %, just as "40" means 40 %.
        if ((std::abs (number) > 1.0f && row.max <= 1.5f) || lower.containsChar ('%'))
            number /= 100.0f;
    }
    else if (row.unit == "Hz")
    {
        // Any 'k' in the text means kilohertz, so "2.5k" gives 2500.
        if (lower.containsChar ('k'))
            number *= 1000.0f;
    }
    else if (row.unit == "ms")
    {
        // A text ending in 's' but not in "ms" is read as seconds, so "1.5 s" gives 1500 while "20
        // ms" stays 20.
        if (lower.endsWithChar ('s') && ! lower.endsWith ("ms"))
            number *= 1000.0f;
    }

    // Every typed number ends inside the row's range: 50000 on flt_cutoff gives 20000.
    return juce::jlimit (row.min, row.max, number);
}

// Prefixes a row's short name with its group label, so the host can tell apart the many rows named
// "Mix" or "Rate". The first prefix in this list that the id starts with decides the label, and
// ids with no listed prefix, such as the master or macro rows, keep their name unchanged.
juce::String hostParamName (const ParamSpec& row)
{
    static const std::pair<const char*, const char*> groups[] = {
        { "a_", "A " },          { "b_", "B " },          { "sub_", "Sub " },     { "noise_", "Noise " },
        { "flt_", "Filter " },   { "e1_", "Env1 " },      { "e2_", "Env2 " },     { "e3_", "Env3 " },
        { "l1_", "LFO1 " },      { "l2_", "LFO2 " },      { "l3_", "LFO3 " },     { "l4_", "LFO4 " },
        { "hd_", "Hyper/Dim " }, { "dist_", "Dist " },    { "fl_", "Flanger " },  { "ph_", "Phaser " },
        { "ch_", "Chorus " },    { "dl_", "Delay " },     { "cp_", "Comp " },     { "eq_", "EQ " },
        { "ff_", "FX Filter " }, { "rv_", "Reverb " },    { "cl_", "Clipper " },  { "mb_", "Multiband " },
    };

    for (const auto& [prefix, label] : groups)
    {
        if (! row.id.startsWith (prefix))
            continue;

        const juce::String groupLabel (label);
        const auto firstWord = groupLabel.upToFirstOccurrenceOf (" ", false, false);
        // A name that already starts with the label's first word is kept as it is. "Filter On"
        // stays as it is for flt_on, while a_pos's "WT Pos" becomes "A WT Pos".
        if (row.name.startsWithIgnoreCase (firstWord))
            return row.name;
        return groupLabel + row.name;
    }
    return row.name;
}

// Builds one host parameter per table row, in table order, each with the row's id at version hint
// 1. The host name comes from hostParamName.
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    for (const auto& row : paramSpecs())
    {
        const juce::ParameterID pid { row.id, 1 };
        const auto name = hostParamName (row);

        switch (row.kind)
        {
            case ParamKind::integer:
                // The row's float bounds and default are cast to int; every integer row in the
                // table uses whole numbers.
                layout.add (std::make_unique<juce::AudioParameterInt> (
                    pid, name, (int) row.min, (int) row.max, (int) row.defaultValue));
                break;

            case ParamKind::toggle:
                // The switch default is on when the row's default is 0.5 or more.
                layout.add (std::make_unique<juce::AudioParameterBool> (pid, name, row.defaultValue >= 0.5f));
                break;

            case ParamKind::choice:
                // The row's default is the index of the default name in its list.
                layout.add (std::make_unique<juce::AudioParameterChoice> (pid, name, row.choices, (int) row.defaultValue));
                break;

            case ParamKind::continuous:
            {
                // Rows live for the life of the library, so the range may keep a pointer to its row.
                const ParamSpec* spec = &row;
                // JUCE calls these three lambdas with the range's start and end, which they ignore
                // and read from the row instead. They map from 0..1, map to 0..1, and clamp a
                // value to the row's bounds.
                juce::NormalisableRange<float> range (
                    row.min, row.max,
                    [spec] (float, float, float x) { return fromNormalised (*spec, x); },
                    [spec] (float, float, float v) { return toNormalised (*spec, v); },
                    [spec] (float, float, float v) { return juce::jlimit (spec->min, spec->max, v); });

                // The text callbacks make the host show and accept the same texts as
                // formatParamValue and parseParamText.
                layout.add (std::make_unique<juce::AudioParameterFloat> (
                    pid, name, range, row.defaultValue,
                    juce::AudioParameterFloatAttributes()
                        .withStringFromValueFunction ([spec] (float v, int) { return formatParamValue (*spec, v); })
                        .withValueFromStringFunction ([spec] (const juce::String& t) { return parseParamText (*spec, t); })));
                break;
            }
        }
    }
    return layout;
}
