/*
 * Turns the command-line arguments into RenderOptions. parseRenderOptions walks the arguments,
 * sets flags directly, and hands each value-taking option and the argument after it to
 * applyValueOption. That function checks the value with the number, note and parameter parsers
 * here. The first error stops parsing and is returned as text. After the walk, conflicting
 * combinations are refused and the plug-in and output paths get defaults. Numbers go through
 * std::from_chars, so a number must fill its whole text.
 */
#include "RenderOptions.h"

#include "params/ParamSpec.h"

#include <charconv>
#include <cmath>

namespace
{
// Accepts a whole string as a finite number, unlike String::getDoubleValue which reads "12abc"
// as 12, and whatever the locale's decimal separator.
std::optional<double> parseNumber (const juce::String& text)
{
    const auto utf8 = text.trim().toStdString();
    double value = 0.0;
    // std::from_chars always uses '.' as the separator and accepts no leading '+' or whitespace;
    // trimming first removes the whitespace.
    const auto [end, failure] = std::from_chars (utf8.data(), utf8.data() + utf8.size(), value);

    // For "12abc" parsing stops early, so end differs and it fails. "inf" and "nan" parse but are
    // refused by isfinite. Empty text fails too.
    if (utf8.empty() || failure != std::errc() || end != utf8.data() + utf8.size() || ! std::isfinite (value))
        return std::nullopt;
    return value;
}

std::optional<int> parseWholeNumber (const juce::String& text)
{
    const auto value = parseNumber (text);
    // Fractions and magnitudes above 1e9 are refused, which keeps the cast to int in range;
    // "48000.0" is accepted as 48000.
    if (! value || *value != std::floor (*value) || std::abs (*value) > 1.0e9)
        return std::nullopt;
    return (int) *value;
}

// Whole numbers without the ".0" that juce::String gives them.
juce::String numberText (double value)
{
    // 1200.0 prints as 1200, while 0.5 keeps its fraction.
    return value == std::floor (value) ? juce::String ((juce::int64) value) : juce::String (value);
}

std::optional<float> parsePlainValue (const ParamSpec& row, const juce::String& text)
{
    // A number is tried first, so a choice row also takes its index and a toggle takes 0 or 1.
    if (const auto number = parseNumber (text))
        return (float) *number;

    if (row.kind == ParamKind::choice)
    {
        // Choice names match after trimming and ignoring case, and give the choice's index as the
        // plain value.
        const int index = row.choices.indexOf (text.trim(), true);
        if (index >= 0)
            return (float) index;
    }

    if (row.kind == ParamKind::toggle)
    {
        // on and off match in any case.
        if (text.trim().equalsIgnoreCase ("on"))
            return 1.0f;
        if (text.trim().equalsIgnoreCase ("off"))
            return 0.0f;
    }
    return std::nullopt;
}

std::optional<ParamAssignment> parseAssignment (const juce::String& text, juce::String& error)
{
    const auto id = text.upToFirstOccurrenceOf ("=", false, false).trim();
    // Everything after the first '=' is the value, so the value may itself contain '='.
    const auto valueText = text.fromFirstOccurrenceOf ("=", false, false);

    // "=5" has an empty id and "cutoff" has no '=', so both are refused.
    if (! text.containsChar ('=') || id.isEmpty())
    {
        error = "--set needs id=value, got '" + text + "'";
        return std::nullopt;
    }

    const int index = paramIndexOf (id);
    if (index < 0)
    {
        error = "unknown parameter id: " + id;
        return std::nullopt;
    }

    const auto& row = paramSpecs()[(size_t) index];
    const auto value = parsePlainValue (row, valueText);
    if (! value)
    {
        error = "bad value for " + id + ": '" + valueText + "'";
        return std::nullopt;
    }

    // The range check runs on the parsed plain value, so choice indices and toggle values are
    // checked against the row's min..max as well.
    if (*value < row.min || *value > row.max)
    {
        error = id + "=" + valueText.trim() + " is outside " + numberText (row.min) + ".." + numberText (row.max);
        return std::nullopt;
    }
    return ParamAssignment { index, *value };
}

std::optional<NoteSpec> parseNoteEntry (const juce::String& entry, juce::String& error)
{
    const auto fields = juce::StringArray::fromTokens (entry, ":", "");
    const auto fail = [&] (const juce::String& why) -> std::optional<NoteSpec>
    {
        error = "bad --notes entry '" + entry.trim() + "': " + why;
        return std::nullopt;
    };

    // "C4:0:1" and "C4:0:1:90" fit this shape, while "C4:0" does not.
    if (fields.size() < 3 || fields.size() > 4)
        return fail ("expected note:start:length[:velocity]");

    NoteSpec spec;
    const auto note = parseNoteName (fields[0]);
    const auto start = parseNumber (fields[1]);
    const auto length = parseNumber (fields[2]);
    // Without a fourth field, the NoteSpec's own default velocity is used, so that case always
    // passes the check below.
    const auto velocity = fields.size() == 4 ? parseWholeNumber (fields[3]) : std::optional<int> (spec.velocity);

    // The fields are checked in order, and only the first failure is reported.
    if (! note)
        return fail ("note must be 0..127 or a name such as C4 or F#3");
    if (! start || *start < 0.0 || *start > maxRenderSeconds)
        return fail ("start must be 0.." + numberText (maxRenderSeconds) + " seconds");
    if (! length || *length <= 0.0 || *length > maxRenderSeconds)
        return fail ("length must be above 0 and at most " + numberText (maxRenderSeconds) + " seconds");
    if (! velocity || *velocity < 1 || *velocity > 127)
        return fail ("velocity must be 1..127");

    spec.note = *note;
    spec.start = *start;
    spec.length = *length;
    spec.velocity = *velocity;
    return spec;
}

// The options that take a value.
const juce::StringArray& valueOptions()
{
    // Each name here consumes the following argument as its value; flags such as --lv2 are handled
    // in parseRenderOptions itself.
    static const juce::StringArray names { "--plugin", "--midi", "--notes", "--program", "--preset", "--state",
                                           "--set", "--rate", "--block", "--length", "--tail", "--out", "--format" };
    return names;
}

juce::File resolvePath (const juce::String& path)
{
    // Relative paths resolve against the current directory, while absolute paths stand as given.
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

// Applies one option with its value to the options; returns an error text or an empty string.
juce::String applyValueOption (RenderOptions& options, const juce::String& name, const juce::String& value)
{
    juce::String error;

    if (name == "--plugin")
        options.plugin = resolvePath (value);
    else if (name == "--midi")
        options.midiFile = resolvePath (value);
    else if (name == "--notes")
    {
        // parseNoteList writes its message into error, which is returned at the end; a later
        // --notes replaces an earlier list.
        const auto notes = parseNoteList (value, error);
        if (notes)
            options.notes = *notes;
    }
    else if (name == "--program")
    {
        const auto program = parseWholeNumber (value);
        if (! program || *program < 0)
            return "--program needs a program number (0 or more), got '" + value + "'";
        // Repeating an option such as --program replaces the earlier value; only --set
        // accumulates.
        options.program = *program;
    }
    else if (name == "--preset")
    {
        if (value.trim().isEmpty())
            return "--preset needs a name";
        options.presetName = value.trim();
    }
    else if (name == "--state")
        options.stateFile = resolvePath (value);
    else if (name == "--set")
    {
        // parseAssignment leaves its message in error on failure.
        if (const auto assignment = parseAssignment (value, error))
            options.assignments.push_back (*assignment);
    }
    else if (name == "--rate")
    {
        const auto rate = parseWholeNumber (value);
        if (! rate || *rate < 8000 || *rate > 384000)
            return "--rate needs a sample rate of 8000..384000 Hz, got '" + value + "'";
        options.sampleRate = *rate;
    }
    else if (name == "--block")
    {
        const auto block = parseWholeNumber (value);
        if (! block || *block < 1 || *block > 16384)
            return "--block needs a block size of 1..16384 samples, got '" + value + "'";
        options.blockSize = *block;
    }
    else if (name == "--length")
    {
        const auto length = parseNumber (value);
        if (! length || *length <= 0.0 || *length > maxRenderSeconds)
            return "--length needs 0.." + numberText (maxRenderSeconds) + " seconds, got '" + value + "'";
        options.length = *length;
    }
    else if (name == "--tail")
    {
        const auto tail = parseNumber (value);
        if (! tail || *tail < 0.0 || *tail > maxRenderSeconds)
            return "--tail needs 0.." + numberText (maxRenderSeconds) + " seconds, got '" + value + "'";
        options.tail = *tail;
    }
    else if (name == "--out")
        options.output = resolvePath (value);
    else if (name == "--format")
    {
        if (value == "float")
            options.sampleFormat = SampleFormat::float32;
        else if (value == "24")
            options.sampleFormat = SampleFormat::pcm24;
        else
            return "--format needs float or 24, got '" + value + "'";
    }
    // Empty unless parseNoteList or parseAssignment wrote a message; the other branches return
    // their errors directly.
    return error;
}
} // namespace

std::optional<int> parseNoteName (const juce::String& text)
{
    const auto trimmed = text.trim();

    // Bare digits are a MIDI number, so "128" fails; "-1" falls through to the letter path and
    // fails there.
    if (trimmed.containsOnly ("0123456789"))
    {
        const auto number = parseWholeNumber (trimmed);
        if (number && *number <= 127)
            return number;
        return std::nullopt;
    }

    static const juce::String letters ("CDEFGAB");
    static const int semitones[] = { 0, 2, 4, 5, 7, 9, 11 };

    // The letter ignores case, but the accidentals do not: only '#' and lowercase 'b' are read,
    // and any other following character counts as part of the octave.
    const int letterIndex = letters.indexOfChar (juce::CharacterFunctions::toUpperCase (trimmed[0]));
    if (letterIndex < 0)
        return std::nullopt;

    int note = semitones[letterIndex];
    int position = 1;
    // Accidentals stack, each '#' adding 1 and each 'b' taking 1 away; for "F#3", 5 + 1 = 6 before
    // the octave is added.
    for (; position < trimmed.length() && (trimmed[position] == '#' || trimmed[position] == 'b'); ++position)
        note += trimmed[position] == '#' ? 1 : -1;

    const auto octaveText = trimmed.substring (position);
    const auto octave = octaveText.isNotEmpty() ? parseWholeNumber (octaveText) : std::nullopt;
    // The octave must be present and made only of digits and '-', so "C" alone fails, while "C-1"
    // gives 0 + 0 * 12 = 0.
    if (! octave || ! octaveText.containsOnly ("-0123456789"))
        return std::nullopt;

    // Scientific pitch: C4 is middle C, MIDI note 60.
    note += (*octave + 1) * 12;
    // G9 is 7 + 120 = 127 and fits; G#9 is 128 and Cb-1 is -1, so both fail.
    if (note < 0 || note > 127)
        return std::nullopt;
    return note;
}

std::optional<std::vector<NoteSpec>> parseNoteList (const juce::String& text, juce::String& error)
{
    std::vector<NoteSpec> notes;

    // Blank entries, such as one after a trailing comma, are skipped; the first bad entry stops
    // the list with its own error.
    for (const auto& entry : juce::StringArray::fromTokens (text, ",", ""))
    {
        if (entry.trim().isEmpty())
            continue;

        const auto note = parseNoteEntry (entry, error);
        if (! note)
            return std::nullopt;
        notes.push_back (*note);
    }

    // A list made only of commas or blanks is refused.
    if (notes.empty())
    {
        error = "--notes needs at least one note";
        return std::nullopt;
    }
    return notes;
}

juce::File defaultPluginLocation (PluginFormatKind format)
{
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    // The default bundle sits under .lv2 or .vst3 in the user's home directory, chosen by format.
    return format == PluginFormatKind::lv2 ? home.getChildFile (".lv2/Zindo.lv2")
                                           : home.getChildFile (".vst3/Zindo.vst3");
}

ParsedOptions parseRenderOptions (const juce::StringArray& args)
{
    ParsedOptions parsed;
    auto& options = parsed.options;
    bool pluginGiven = false;

    // Arguments apply in order, so a later --lv2 or --vst3 overrides an earlier one.
    for (int i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];

        if (arg == "--help" || arg == "-h")
            options.showHelp = true;
        else if (arg == "--lv2")
            options.format = PluginFormatKind::lv2;
        else if (arg == "--vst3")
            options.format = PluginFormatKind::vst3;
        else if (arg == "--list-params")
            options.listParams = true;
        else if (arg == "--list-programs")
            options.listPrograms = true;
        else if (valueOptions().contains (arg))
        {
            // A value option given as the last argument has nothing to take.
            if (i + 1 >= args.size())
            {
                parsed.error = arg + " needs a value";
                return parsed;
            }

            // The default plug-in path is filled in only after the loop, once the final format is
            // known; an explicit --plugin keeps its path whatever format follows.
            pluginGiven = pluginGiven || arg == "--plugin";
            // The next argument is taken as the value even if it starts with "--", so "--out
            // --help" names a file called --help.
            parsed.error = applyValueOption (options, arg, args[++i]);
            if (parsed.error.isNotEmpty())
                return parsed;
        }
        else
        {
            parsed.error = "unknown option: " + arg + " (see --help)";
            return parsed;
        }
    }

    // Conflicts are checked after the loop, so argument order does not matter. The defaults below
    // are still filled in when this sets an error.
    if (options.midiFile != juce::File() && ! options.notes.empty())
        parsed.error = "--midi and --notes cannot be combined";
    else if (options.program && options.presetName.isNotEmpty())
        parsed.error = "--program and --preset cannot be combined";

    if (! pluginGiven)
        options.plugin = defaultPluginLocation (options.format);
    if (options.output == juce::File())
        options.output = resolvePath ("renders/zindo.wav");

    return parsed;
}

juce::String renderUsage()
{
    // The defaults and limits in this text are written out by hand, so they must be kept in line
    // with the checks above.
    return R"(usage: zindo-render [options]

Renders the Zindo plug-in, loaded from its VST3 or LV2 binary, to a WAV file.

Plug-in
  --plugin PATH        plug-in bundle (default ~/.vst3/Zindo.vst3, or ~/.lv2/Zindo.lv2 with --lv2)
  --vst3, --lv2        host the VST3 build (the default) or the LV2 build
  --program N          select host program N (0 is the first)
  --preset NAME        select the host program with this name (case-insensitive)
  --state FILE         restore a saved state: one saved through JUCE's host of the same
                       format, or, for VST3, the plug-in's own state data
  --set ID=VALUE       set a parameter by id to a plain value, e.g. flt_cutoff=1200,
                       flt_type=Notch or a_on=off; repeatable. Applied after --state and
                       --program/--preset
  --list-programs      print the host programs, one "index<TAB>name" line each, then exit
  --list-params        print every parameter's id, name and value (after the options above),
                       then exit

Notes (one of these; without either, a short default phrase plays)
  --midi FILE          a standard MIDI file, played at its own tempo
  --notes LIST         comma-separated note:start:length[:velocity] entries; note is a MIDI
                       number or a name (C4 = 60, F#3, Eb5), start and length are seconds,
                       velocity is 1..127 (default 100). Example: --notes "C4:0:1:100,E4:0.5:1"

Rendering
  --rate SR            sample rate in Hz (default 48000)
  --block N            block size in samples (default 512)
  --length SECONDS     where the notes stop; notes still held are released there
                       (default: the end of the last note)
  --tail SECONDS       release tail rendered after the notes (default 2); a render lasts
                       at most 3600 s
  --out FILE.wav       output file (default renders/zindo.wav)
  --format float|24    32-bit float (default) or 24-bit PCM samples
  --help               show this text

Prints the peak and RMS levels and the realtime factor (audio seconds per second spent in
the plug-in's processBlock). Exits with 2 on a bad option, 1 on any other failure.
)";
}
