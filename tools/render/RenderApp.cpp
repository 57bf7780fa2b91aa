/*
 * Runs the command-line renderer, from raw arguments to a written WAV file and a printed report.
 * runRenderApp parses the options, starts the JUCE runtime, builds the note timeline, reads any
 * state file, then loads and configures the plug-in. It then either lists parameters or programs,
 * or hands over to render. render works out the length, streams the blocks from renderOffline into
 * the WAV output and a level meter, and prints levels and speed. Every failure goes through fail,
 * which prints one prefixed line to err and returns the exit code.
 */
#include "RenderApp.h"

#include "HostedPlugin.h"
#include "NoteTimeline.h"
#include "OfflineRender.h"
#include "RenderOptions.h"
#include "SignalLevels.h"
#include "WavFileOutput.h"
#include "params/ParamSpec.h"
#include "params/ParamText.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>

namespace
{
constexpr int exitFailure = 1;
constexpr int exitBadOption = 2;

// Renders of more audio than this show their progress.
constexpr double progressAboveSeconds = 5.0;

int fail (std::ostream& err, const juce::String& message, int exitCode = exitFailure)
{
    err << "zindo-render: " << message << std::endl;
    return exitCode;
}

std::optional<NoteTimeline> loadTimeline (const RenderOptions& options, juce::String& error)
{
    // A MIDI file, when given, is used instead of notes; parseRenderOptions already refuses --midi
    // together with --notes.
    if (options.midiFile != juce::File())
    {
        auto timeline = timelineFromMidiFile (options.midiFile);
        if (! timeline)
            error = "cannot read MIDI file: " + options.midiFile.getFullPathName();
        return timeline;
    }
    return options.notes.empty() ? defaultPhrase() : timelineFromNotes (options.notes);
}

// State first, then the program, then single parameters, so each can refine the one before.
juce::String configurePlugin (HostedPlugin& plugin, const RenderOptions& options, const juce::MemoryBlock& state)
{
    if (! state.isEmpty())
        plugin.restoreState (state);

    auto& instance = plugin.instance();

    if (options.program)
    {
        const int numPrograms = instance.getNumPrograms();
        // Negative numbers are refused while the options are parsed, so only the upper bound is
        // checked here; with 4 programs, 4 fails with "the plug-in's programs are 0..3".
        if (*options.program >= numPrograms)
            return "program " + juce::String (*options.program) + " is out of range ("
                 + (numPrograms > 0 ? "the plug-in's programs are 0.." + juce::String (numPrograms - 1)
                                    : juce::String ("the plug-in lists no programs")) + ")";
        plugin.selectProgram (*options.program);
    }

    if (options.presetName.isNotEmpty())
    {
        const int program = plugin.findProgram (options.presetName);
        if (program < 0)
            return "unknown preset: " + options.presetName;
        plugin.selectProgram (program);
    }

    // Assignments apply in command-line order, so a repeated id ends at its last value; the first
    // row the plug-in lacks stops the rest.
    for (const auto& assignment : options.assignments)
        if (! plugin.setPlainValue (assignment.index, assignment.plainValue))
            return "the plug-in has no parameter " + paramSpecs()[(size_t) assignment.index].id;

    return {};
}

// The plug-in's own parameters in table order, their values in the plug-in's own format, which
// JUCE's LV2 host does not show. The host's bypass and MIDI controller parameters cannot be set
// by id, so they are left out.
void printParameters (const HostedPlugin& plugin, std::ostream& out)
{
    // Rows the host lacks are skipped instead of printed.
    for (int row = 0; row < numParams; ++row)
        if (const auto* parameter = plugin.parameterFor (row))
            out << paramSpecs()[(size_t) row].id << '\t' << parameter->getName (128) << '\t'
                << formatParamValue (paramSpecs()[(size_t) row], plugin.plainValue (row)) << '\n';
}

juce::String levelText (double linear)
{
    // Zero or negative levels print as -inf; a linear 0.5 prints as about -6.02 dBFS.
    const auto decibels = linear > 0.0 ? juce::String (20.0 * std::log10 (linear), 2) : juce::String ("-inf");
    return decibels + " dBFS (" + juce::String (linear, 6) + ")";
}

ProgressSink progressPrinter (double totalSeconds, std::ostream& err)
{
    // Renders of 5 s or less get an empty sink, which renderOffline checks before calling.
    if (totalSeconds <= progressAboveSeconds)
        return {};

    // err is captured by reference, so the stream must outlive the render. lastTenth starts at 0,
    // so the first line appears at 10%. For example, fractions 0.35 and then 0.41 print 30% and
    // then 40%.
    return [&err, lastTenth = 0] (double fraction) mutable
    {
        const int tenth = (int) (fraction * 10.0);
        if (tenth == lastTenth)
            return;
        lastTenth = tenth;
        err << "zindo-render: " << tenth * 10 << "% rendered" << std::endl;
    };
}

int render (HostedPlugin& plugin, const RenderOptions& options, const NoteTimeline& timeline,
            std::ostream& out, std::ostream& err)
{
    // Without --length, the render runs to the last event's time; with it, the timeline is cut
    // there and held notes are released. The tail is added on top in both cases.
    const double length = options.length.value_or (timeline.events.getEndTime());
    const auto events = options.length ? cutAndRelease (timeline.events, *options.length) : timeline.events;

    if (length + options.tail > maxRenderSeconds)
        return fail (err, "the render would last " + juce::String (length + options.tail, 1) + " s, longer than "
                              + juce::String ((int) maxRenderSeconds) + " s; shorten it with --length or --tail");

    RenderSettings settings;
    settings.sampleRate = options.sampleRate;
    settings.blockSize = options.blockSize;
    settings.tempoBpm = timeline.tempoBpm;
    // At 48000 Hz, 1.5 s of notes plus a 2 s tail gives 168000 samples.
    settings.totalSamples = (juce::int64) std::llround ((length + options.tail) * options.sampleRate);

    // This happens, for example, with a MIDI file holding no playable events and a zero tail.
    if (settings.totalSamples <= 0)
        return fail (err, "nothing to render: no notes and no tail");

    const int numChannels = plugin.instance().getTotalNumOutputChannels();
    if (numChannels <= 0)
        return fail (err, "the plug-in has no audio outputs");

    juce::String error;
    auto output = WavFileOutput::open (options.output, options.sampleRate, numChannels, options.sampleFormat, error);
    if (output == nullptr)
        return fail (err, error);

    SignalLevels levels;
    bool written = true;
    const double totalSeconds = (double) settings.totalSamples / options.sampleRate;

    const double processSeconds = renderOffline (
        plugin.instance(), events, settings,
        [&] (const juce::AudioBuffer<float>& block)
        {
            levels.add (block);
            // A failed write is remembered, but the render carries on and later blocks are still
            // offered to the output.
            written = output->write (block) && written;
        },
        progressPrinter (totalSeconds, err));

    // Because || stops early, finish is called only when every write succeeded.
    if (! written || ! output->finish())
        return fail (err, "cannot write output: " + options.output.getFullPathName());

    // Audio seconds per second spent in processBlock; 10 s rendered in 0.5 s prints 20.0x.
    const auto realtimeFactor = processSeconds > 0.0 ? juce::String (totalSeconds / processSeconds, 1) + "x"
                                                     : juce::String ("inf");

    out << "wrote " << options.output.getFullPathName() << " (" << juce::String (totalSeconds, 3) << " s, "
        << (int) options.sampleRate << " Hz, " << numChannels << " channels, "
        << (options.sampleFormat == SampleFormat::pcm24 ? "24-bit PCM" : "32-bit float") << ")\n"
        << "peak: " << levelText (levels.peak()) << '\n'
        << "rms:  " << levelText (levels.rms()) << '\n'
        << "realtime factor: " << realtimeFactor << " (" << juce::String (totalSeconds, 3) << " s of audio in "
        << juce::String (processSeconds, 3) << " s of processBlock)" << std::endl;
    return 0;
}
} // namespace

int runRenderApp (const juce::StringArray& args, std::ostream& out, std::ostream& err)
{
    const auto parsed = parseRenderOptions (args);
    if (parsed.error.isNotEmpty())
        return fail (err, parsed.error, exitBadOption);

    const auto& options = parsed.options;
    if (options.showHelp)
    {
        out << renderUsage();
        return 0;
    }

    // The runtime starts only after parsing, so --help and bad options return without it. It lives
    // until this function returns, which covers loading, configuring and rendering.
    const juce::ScopedJuceInitialiser_GUI juceRuntime;
    juce::String error;

    const auto timeline = loadTimeline (options, error);
    if (! timeline)
        return fail (err, error);

    juce::MemoryBlock state;
    // An empty state file counts as unreadable.
    if (options.stateFile != juce::File() && (! options.stateFile.loadFileAsData (state) || state.isEmpty()))
        return fail (err, "cannot read state file: " + options.stateFile.getFullPathName());

    auto plugin = HostedPlugin::load (options.plugin, options.format, options.sampleRate, options.blockSize, error);
    if (plugin == nullptr)
        return fail (err, error);

    // Configuration comes before the listings, so --list-params shows values after --state,
    // --program or --preset, and --set.
    error = configurePlugin (*plugin, options, state);
    if (error.isNotEmpty())
        return fail (err, error);

    if (options.listParams)
    {
        printParameters (*plugin, out);
        return 0;
    }

    if (options.listPrograms)
    {
        auto& instance = plugin->instance();
        for (int i = 0; i < instance.getNumPrograms(); ++i)
            out << i << '\t' << instance.getProgramName (i) << '\n';
        return 0;
    }

    return render (*plugin, options, *timeline, out, err);
}
