/*
 * Turns a recipe of chained calls into a PresetEntry. Plain values and choice indices go into
 * entry.params, and modulation connections and the effect order are collected to be written into
 * an Extra tree by finish. Every step checks its id, choice text or destination against the
 * parameter table. A failed step is added to the builder's own problem list, and finish copies
 * that list under a mutex into the process-wide list that recipeProblems returns. The composite
 * helpers only call set, choice and mod with derived ids, so every check applies to them as well.
 */
#include "PresetBuilder.h"

#include "ExtraState.h"
#include "params/ParamSpec.h"
#include "wavetables/WavetableBank.h"

#include <algorithm>
#include <mutex>

namespace
{
// Recipes are built on whichever thread constructs a processor, possibly several at once.
std::mutex problemsLock;
// Function-local static, so it exists before any builder reports a problem. It is read and written
// only while problemsLock is held.
juce::StringArray& reportedProblems()
{
    static juce::StringArray problems;
    return problems;
}

const char* oscillatorTableName (int tableNo)
{
    static const char* const names[PresetBuilder::numOscillatorTables] = {
        "Basic Shapes",   "Saw Tilt",       "Pulse Width",   "Saw to Pulse", "Triangle Fold",
        "Sine Stack",     "Odd Rise",       "Comb Spectrum", "Saw Sync",     "Sine Sync",
        "Square Sync",    "Resonant Sweep", "Dual Formant",  "Phase Distort", "Bit Crush",
        "Sine Fold",      "Digital Noise",  "Glass Harmonics", "Metal Cluster", "Organ Drawbars",
        "Pipe Organ",     "Vowels AEIOU",   "Choir Ah",      "Vox Girl",     "Talking",
        "Growl Formants", "Reed",           "Brass Swell",   "Strings",      "Flute",
        "Pluck Decay",    "808 Sine",       "Sub Saw",       "Reese Core",   "Grit Bass",
        "Growl FM",       "Wobble Sweep",   "Square Bass",   "Pulse Bass",   "Fat Sub",
    };
    // An out-of-range number is clamped to the nearest end of the list. For example, 45 names the
    // last table and -3 names the first.
    return names[std::clamp (tableNo, 0, PresetBuilder::numOscillatorTables - 1)];
}

// Recipes name tables, not bank positions, so a reordered bank still gives the intended sound.
int builtInTableIndex (const juce::String& name)
{
    const auto& bank = wavetableBank();
    for (int i = 0; i < bank.builtInCount(); ++i)
        if (bank.tableFor (i).name == name)
            return i;
    // A name the bank does not hold falls back to index 0.
    return 0;
}

// Places a connection the way the state reader does, so a preset reads back slot for slot.
void placeConnection (ExtraState& extra, int source, int dest, bool bipolar, float amount)
{
    // A pair already placed keeps its first amount and polarity, and later duplicates are ignored.
    for (const auto& slot : extra.slots)
        if (slot.source.load() == source && slot.dest.load() == dest)
            return;

    for (auto& slot : extra.slots)
    {
        // Uses the same free-slot test as the slot editor. When all slots are taken, the
        // connection is dropped.
        if (slot.source.load() == 0 || slot.dest.load() < 0)
        {
            slot.write (source, dest, bipolar ? 1 : 0, amount);
            return;
        }
    }
}
} // namespace

PresetBuilder::PresetBuilder (const juce::String& name, const juce::String& category, const juce::String& description)
{
    entry.name = name;
    entry.category = category;
    entry.description = description;
    // Every preset made by a builder is marked as factory; user presets come from files.
    entry.isFactory = true;
}

PresetBuilder& PresetBuilder::reject (const juce::String& step)
{
    // A recipe that names something the table does not know is a typo in the bank.
    jassertfalse;
    problems.add (step);
    return *this;
}

PresetBuilder& PresetBuilder::set (const juce::String& id, float value)
{
    // Only the id is checked; the value is stored as given, in the parameter's own units.
    if (paramIndexOf (id) < 0)
        return reject ("set unknown id \"" + id + "\"");
    entry.params.push_back ({ id, value });
    return *this;
}

PresetBuilder& PresetBuilder::choice (const juce::String& id, const juce::String& text)
{
    const int row = paramIndexOf (id);
    if (row < 0)
        return reject ("choice of unknown id \"" + id + "\"");

    // The stored value is the text's position in the spec's choice list, so the third choice is
    // stored as 2.0. The match is exact.
    const int index = paramSpecs()[(size_t) row].choices.indexOf (text);
    if (index < 0)
        return reject ("unknown choice \"" + text + "\" for \"" + id + "\"");
    entry.params.push_back ({ id, (float) index });
    return *this;
}

PresetBuilder& PresetBuilder::mod (int source, const juce::String& destId, float amount, int polarity)
{
    const int dest = paramIndexOf (destId);
    if (source <= ModSource::none || source >= ModSource::count)
        return reject ("modulation from unknown source " + juce::String (source));
    if (dest < 0 || paramSpecs()[(size_t) dest].modScope == ModScope::none)
        return reject ("modulation of \"" + destId + "\", which takes none");

    // polarity -1 uses the source's natural polarity; any other non-zero value means bipolar. For
    // example, 2 also gives bipolar.
    const bool bipolar = polarity < 0 ? ModSource::isNaturallyBipolar (source) : polarity != 0;
    mods.push_back ({ source, dest, amount, bipolar });
    return *this;
}

PresetBuilder& PresetBuilder::osc (const juce::String& L, int tableNo, float pos, int voices, float detune, float level)
{
    const auto p = L + "_";
    set (p + "on", 1.0f);
    // Goes from the recipe's table number to a table name and then to the bank index of that name.
    set (p + "table", (float) builtInTableIndex (oscillatorTableName (tableNo)));
    set (p + "pos", pos);
    set (p + "uni", (float) voices);
    set (p + "detune", detune);
    set (p + "level", level);
    // With more than one unison voice, the oscillator's rand parameter is also set to 0.8.
    if (voices > 1)
        set (p + "rand", 0.8f);
    return *this;
}

PresetBuilder& PresetBuilder::modal (const juce::String& L, const juce::String& exciter, float material,
                                     float strength, float bright, float decay)
{
    const auto p = L + "_";
    set (p + "on", 1.0f);
    // Switches the oscillator to the Modal type before the exciter and the mx_ values are set.
    choice (p + "type", "Modal");
    choice (p + "mx_exciter", exciter);
    set (p + "mx_material", material);
    set (p + "mx_strength", strength);
    set (p + "mx_bright", bright);
    return set (p + "mx_decay", decay);
}

PresetBuilder& PresetBuilder::off (const juce::String& L) { return set (L + "_on", 0.0f); }

PresetBuilder& PresetBuilder::pitch (const juce::String& L, int octave, float semitones, float fine)
{
    const auto p = L + "_";
    set (p + "oct", (float) octave);
    set (p + "semi", semitones);
    return set (p + "fine", fine);
}

PresetBuilder& PresetBuilder::warp (const juce::String& L, const juce::String& mode, float amount)
{
    const auto p = L + "_";
    choice (p + "warp1_mode", mode);
    return set (p + "warp1", amount);
}

PresetBuilder& PresetBuilder::sub (const juce::String& shape, int octave, float level, bool direct)
{
    set ("sub_on", 1.0f);
    choice ("sub_shape", shape);
    set ("sub_oct", (float) octave);
    set ("sub_level", level);
    if (direct)
        set ("sub_direct", 1.0f);
    return *this;
}

PresetBuilder& PresetBuilder::envelope (int number, float attack, float decay, float sustain, float release)
{
    // Builds the prefix for the envelope's parameter ids; number 2, for example, gives e2_attack
    // to e2_release.
    const auto p = "e" + juce::String (number) + "_";
    set (p + "attack", attack);
    set (p + "decay", decay);
    set (p + "sustain", sustain);
    return set (p + "release", release);
}

PresetBuilder& PresetBuilder::env1 (float a, float d, float s, float r) { return envelope (1, a, d, s, r); }
PresetBuilder& PresetBuilder::env2 (float a, float d, float s, float r) { return envelope (2, a, d, s, r); }
PresetBuilder& PresetBuilder::env3 (float a, float d, float s, float r) { return envelope (3, a, d, s, r); }

PresetBuilder& PresetBuilder::filter (const juce::String& type, float cutoff, float resonance)
{
    set ("flt_on", 1.0f);
    choice ("flt_type", type);
    set ("flt_cutoff", cutoff);
    return set ("flt_res", resonance);
}

PresetBuilder& PresetBuilder::clipper (float drive, const juce::String& shape)
{
    set ("cl_on", 1.0f);
    set ("cl_drive", drive);
    return choice ("cl_shape", shape);
}

PresetBuilder& PresetBuilder::chorus (float mix, float rate, float depth)
{
    set ("ch_on", 1.0f);
    set ("ch_mix", mix);
    set ("ch_rate", rate);
    return set ("ch_depth", depth);
}

PresetBuilder& PresetBuilder::delay (const juce::String& division, float feedback, float mix, bool pingPong)
{
    set ("dl_on", 1.0f);
    // Sync is always switched on, and both channels get the same division; ping-pong mode is set
    // only on request.
    set ("dl_sync", 1.0f);
    choice ("dl_div_l", division);
    choice ("dl_div_r", division);
    set ("dl_fb", feedback);
    set ("dl_mix", mix);
    if (pingPong)
        choice ("dl_mode", "Ping-Pong");
    return *this;
}

PresetBuilder& PresetBuilder::distortion (const juce::String& mode, float drive)
{
    set ("dist_on", 1.0f);
    choice ("dist_mode", mode);
    return set ("dist_drive", drive);
}

PresetBuilder& PresetBuilder::hyperDim (float hyperMix, float dimensionMix)
{
    set ("hd_on", 1.0f);
    set ("hd_h_mix", hyperMix);
    return set ("hd_d_mix", dimensionMix);
}

PresetBuilder& PresetBuilder::phaser (float mix, float rate, float depth)
{
    set ("ph_on", 1.0f);
    set ("ph_mix", mix);
    set ("ph_rate", rate);
    return set ("ph_depth", depth);
}

PresetBuilder& PresetBuilder::reverb (float mix, float decay, float damp, float size)
{
    set ("rv_on", 1.0f);
    set ("rv_mix", mix);
    set ("rv_decay", decay);
    set ("rv_damp", damp);
    return set ("rv_size", size);
}

PresetBuilder& PresetBuilder::lfo (int n, const juce::String& shape, float rate, const juce::String& mode)
{
    const auto p = "l" + juce::String (n) + "_";
    choice (p + "shape", shape);
    set (p + "rate", rate);
    return choice (p + "mode", mode);
}

PresetBuilder& PresetBuilder::lfoSync (int n, const juce::String& shape, const juce::String& division,
                                       const juce::String& mode)
{
    const auto p = "l" + juce::String (n) + "_";
    choice (p + "shape", shape);
    set (p + "sync", 1.0f);
    choice (p + "div", division);
    return choice (p + "mode", mode);
}

PresetBuilder& PresetBuilder::vibrato (float cents, float rate, float rise)
{
    lfo (4, "Sine", rate, "Trig");
    // Vibrato uses LFO 4 in Trig mode, so a recipe that also sets up LFO 4 changes this LFO too.
    set ("l4_rise", rise);
    // master_pitch spans 48 semitones, so one cent is 1/4800 of its normalised range.
    return mod (lfoSource (4), "master_pitch", cents / 4800.0f);
}

PresetBuilder& PresetBuilder::bass808 (int tableNo, float pos, float ampDecay, float pitchDrop, float pitchDecay)
{
    // One voice of the given table at level 0.9. Envelope 1 has no sustain, so the amplitude
    // follows ampDecay. Envelope 2 modulates master_pitch by pitchDrop over pitchDecay, and Legato
    // voice mode keeps a single voice.
    osc ("a", tableNo, pos, 1, 0.0f, 0.9f);
    env1 (0.5f, ampDecay, 0.0f, 140.0f);
    env2 (0.5f, pitchDecay, 0.0f, 50.0f);
    mod (envSource (2), "master_pitch", pitchDrop);
    return choice ("voice_mode", "Legato");
}

PresetBuilder& PresetBuilder::pluck (float pos, float sweep, float decay)
{
    // Table number 30 is the pluck table; envelope 2, with no sustain, modulates the table
    // position of oscillator a.
    osc ("a", 30, pos, 1, 0.0f, 0.85f);
    env2 (0.5f, decay, 0.0f, 80.0f);
    // The connection's amount is the negative of sweep, so a positive sweep moves a_pos the other
    // way from the envelope.
    return mod (envSource (2), "a_pos", -sweep);
}

PresetBuilder& PresetBuilder::effectOrder (std::vector<int> newOrder)
{
    order = std::move (newOrder);
    return *this;
}

PresetEntry PresetBuilder::finish() const
{
    // The builder's own list needs no lock; only the copy into the shared list does, because
    // several threads may finish recipes at once.
    if (! problems.isEmpty())
    {
        const std::scoped_lock lock (problemsLock);
        for (const auto& step : problems)
            reportedProblems().add (entry.name + ": " + step);
    }

    // A fresh ExtraState, so connections land in the slots in recipe order, just as the state
    // reader places them.
    ExtraState extra;
    for (const auto& c : mods)
        placeConnection (extra, c.source, c.destIndex, c.bipolar, c.amount);

    // An order of any length other than numEffects is ignored. For example, a list of eleven
    // entries leaves the default order.
    if (order.size() == (size_t) ExtraState::numEffects)
    {
        int fxOrder[ExtraState::numEffects];
        std::copy (order.begin(), order.end(), fxOrder);
        setFxOrder (extra, fxOrder);
    }

    juce::ValueTree tree ("Extra");
    writeExtraState (extra, tree);

    // Works on a copy because finish is const, so calling it again returns the same entry.
    auto result = entry;
    result.extra = tree;
    return result;
}

juce::StringArray recipeProblems()
{
    const std::scoped_lock lock (problemsLock);
    // Returns a copy, so the caller reads it without holding the lock.
    return reportedProblems();
}
