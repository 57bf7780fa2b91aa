#pragma once

#include "PresetEntry.h"
#include "params/ModSource.h"

#include <vector>

// Source numbers of envelope n and LFO n (1 to 4), as `mod` takes them.
constexpr int envSource (int n) { return ModSource::env1 + n - 1; }
constexpr int lfoSource (int n) { return ModSource::lfo1 + n - 1; }

// Writes one factory preset as a short recipe: parameters by id, choices by their text,
// modulation connections and a few composite operations. A preset lists only what differs from
// the parameter defaults, because loading returns every preset parameter to its default first.
// A step naming an id, choice text or destination that the parameter table does not accept adds
// nothing and is reported: it stops a debug build, and recipeProblems lists it.
class PresetBuilder
{
public:
    // The 40 oscillator tables a recipe can name, in the numbering `osc` takes.
    static constexpr int numOscillatorTables = 40;

    PresetBuilder (const juce::String& name, const juce::String& category, const juce::String& description);

    PresetBuilder& set (const juce::String& id, float value);
    PresetBuilder& choice (const juce::String& id, const juce::String& text);

    // polarity -1 takes the source's natural polarity, 0 is unipolar, 1 bipolar.
    PresetBuilder& mod (int source, const juce::String& destId, float amount, int polarity = -1);

    // L is the oscillator letter, "a" or "b".
    PresetBuilder& osc (const juce::String& L, int tableNo, float pos, int voices, float detune, float level);
    PresetBuilder& modal (const juce::String& L, const juce::String& exciter, float material, float strength,
                          float bright, float decay);
    PresetBuilder& off (const juce::String& L);
    PresetBuilder& pitch (const juce::String& L, int octave, float semitones, float fine);
    PresetBuilder& warp (const juce::String& L, const juce::String& mode, float amount);
    PresetBuilder& sub (const juce::String& shape, int octave, float level, bool direct);

    PresetBuilder& env1 (float attack, float decay, float sustain, float release);
    PresetBuilder& env2 (float attack, float decay, float sustain, float release);
    PresetBuilder& env3 (float attack, float decay, float sustain, float release);

    // The voice filter switched on with its type, cutoff in Hz and resonance.
    PresetBuilder& filter (const juce::String& type, float cutoff, float resonance);

    PresetBuilder& chorus (float mix, float rate, float depth);
    PresetBuilder& clipper (float drive, const juce::String& shape);
    PresetBuilder& delay (const juce::String& division, float feedback, float mix, bool pingPong);
    PresetBuilder& distortion (const juce::String& mode, float drive);
    PresetBuilder& hyperDim (float hyperMix, float dimensionMix);
    PresetBuilder& phaser (float mix, float rate, float depth);
    PresetBuilder& reverb (float mix, float decay, float damp, float size);

    // n is the LFO number, 1 to 4.
    PresetBuilder& lfo (int n, const juce::String& shape, float rate, const juce::String& mode);
    PresetBuilder& lfoSync (int n, const juce::String& shape, const juce::String& division, const juce::String& mode);

    PresetBuilder& vibrato (float cents, float rate, float rise);
    PresetBuilder& bass808 (int tableNo, float pos, float ampDecay, float pitchDrop, float pitchDecay);
    PresetBuilder& pluck (float pos, float sweep, float decay);

    // Used only when it holds all twelve effects; an order that is no permutation runs as 0..11.
    PresetBuilder& effectOrder (std::vector<int> order);

    PresetEntry finish() const;

private:
    struct Connection
    {
        int source = 0;
        int destIndex = -1;
        float amount = 0.0f;
        bool bipolar = true;
    };

    PresetBuilder& envelope (int number, float attack, float decay, float sustain, float release);
    PresetBuilder& reject (const juce::String& step);

    PresetEntry entry;
    juce::StringArray problems;
    std::vector<Connection> mods;
    std::vector<int> order;
};

// Every rejected step of the recipes built so far, as "Preset name: step". The factory-bank test
// builds the bank and requires this to stay empty.
juce::StringArray recipeProblems();
