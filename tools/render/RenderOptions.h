#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

// The longest render, and so the longest --length and --tail, in seconds.
constexpr double maxRenderSeconds = 3600.0;

enum class PluginFormatKind { vst3, lv2 };
enum class SampleFormat { float32, pcm24 };

// One note of an inline note list; times are in seconds.
struct NoteSpec
{
    int note = 60;
    double start = 0.0;
    double length = 0.5;
    int velocity = 100;
};

// A --set option: a row of the parameter table and the plain value it should take.
struct ParamAssignment
{
    int index = -1;
    float plainValue = 0.0f;
};

struct RenderOptions
{
    PluginFormatKind format = PluginFormatKind::vst3;
    juce::File plugin;
    juce::File midiFile;
    std::vector<NoteSpec> notes;
    std::optional<int> program;
    juce::String presetName;
    juce::File stateFile;
    std::vector<ParamAssignment> assignments;
    double sampleRate = 48000.0;
    int blockSize = 512;
    std::optional<double> length;
    double tail = 2.0;
    juce::File output;
    SampleFormat sampleFormat = SampleFormat::float32;
    bool listParams = false;
    bool listPrograms = false;
    bool showHelp = false;
};

// Either the options or, when the arguments are unusable, a one-line reason.
struct ParsedOptions
{
    RenderOptions options;
    juce::String error;
};

// Parses the arguments after the program name. Paths are resolved against the working directory.
ParsedOptions parseRenderOptions (const juce::StringArray& args);

// Parses "note:start:length[:velocity],..." where note is a MIDI number or a name such as C4 or F#3.
std::optional<std::vector<NoteSpec>> parseNoteList (const juce::String& text, juce::String& error);

// Parses a note name (C4 = 60, sharps with #, flats with b) or a MIDI note number.
std::optional<int> parseNoteName (const juce::String& text);

juce::File defaultPluginLocation (PluginFormatKind format);

juce::String renderUsage();
