/*
 * Drives the zindo-render command line, both in-process through runRenderApp and as the built
 * binary, checking exit codes, messages, the shape of the output WAV, progress reporting and how
 * program, state and --set options combine. The RenderApp fixture owns a ScratchDirectory for
 * inputs and outputs, and its run helper captures stdout and stderr into a RunResult. openWav and
 * isOneLine examine what a run produced.
 */
#include "HostTestSupport.h"
#include "RenderApp.h"

#include "params/ParamSpec.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <sstream>

namespace
{
// exitCode stays -1 until run stores the renderer's result.
struct RunResult
{
    int exitCode = -1;
    juce::String out;
    juce::String err;
};

class RenderApp : public ::testing::Test
{
protected:
    // Runs the renderer in-process against the freshly built VST3 unless the arguments name a plug-in.
    RunResult run (juce::StringArray args)
    {
        // Points at the freshly built bundle, picking the LV2 path when --lv2 is given, so tests
        // never load an installed copy.
        if (! args.contains ("--plugin"))
            args.addArray ({ "--plugin", args.contains ("--lv2") ? ZINDO_LV2_PATH : ZINDO_VST3_PATH });

        std::ostringstream out, err;
        RunResult result;
        // The renderer writes to the given streams instead of the console, which lets the test
        // inspect both outputs as strings.
        result.exitCode = runRenderApp (args, out, err);
        result.out = out.str();
        result.err = err.str();
        return result;
    }

    juce::String path (const juce::String& name) const { return scratch.file (name).getFullPathName(); }

    ScratchDirectory scratch;
};

std::unique_ptr<juce::AudioFormatReader> openWav (const juce::File& file)
{
    juce::WavAudioFormat wav;
    // With its second argument true, createReaderFor takes ownership of the released stream; the
    // result is null when the file is missing or is not a WAV.
    return std::unique_ptr<juce::AudioFormatReader> (wav.createReaderFor (file.createInputStream().release(), true));
}

bool isOneLine (const juce::String& text)
{
    // True only when the sole newline is the final character: "a\n" passes, while "a\nb\n" fails
    // because the first newline is at index 1, not 3.
    return text.endsWithChar ('\n') && text.indexOfChar ('\n') == text.length() - 1;
}
} // namespace

// Each bad input must give exit code 2 for argument errors or 1 for failures found after parsing,
// one stderr line starting with "zindo-render: ", and no output file.
TEST_F (RenderApp, RejectsBadInputWithOneLineMessage)
{
    scratch.file ("garbage.mid").replaceWithText ("this is not a MIDI file");
    // A plain file named blocker means "blocker/out.wav" cannot be created.
    scratch.file ("blocker").replaceWithText ("a file where a directory is needed");
    const auto out = path ("out.wav");

    struct Case
    {
        juce::StringArray args;
        int exitCode;
        juce::String message;
    };
    const Case cases[] = {
        { { "--set", "no_such_param=1", "--out", out }, 2, "unknown parameter id: no_such_param" },
        { { "--set", "flt_cutoff=bright", "--out", out }, 2, "bad value for flt_cutoff: 'bright'" },
        { { "--rate", "fast", "--out", out }, 2, "--rate needs a sample rate" },
        { { "--frobnicate", "--out", out }, 2, "unknown option: --frobnicate" },
        { { "--plugin", "/nonexistent/Zindo.vst3", "--out", out }, 1, "cannot load plug-in: /nonexistent/Zindo.vst3" },
        { { "--lv2", "--plugin", "/nonexistent/Zindo.lv2", "--out", out }, 1, "cannot load plug-in: /nonexistent/Zindo.lv2" },
        { { "--midi", path ("missing.mid"), "--out", out }, 1, "cannot read MIDI file: " + path ("missing.mid") },
        { { "--midi", path ("garbage.mid"), "--out", out }, 1, "cannot read MIDI file: " + path ("garbage.mid") },
        { { "--state", path ("missing.state"), "--out", out }, 1, "cannot read state file: " + path ("missing.state") },
        { { "--preset", "No Such Preset", "--out", out }, 1, "unknown preset: No Such Preset" },
        { { "--program", "100000", "--out", out }, 1, "program 100000 is out of range" },
        { { "--length", "1", "--tail", "3600", "--out", out }, 1, "the render would last 3601.0 s" },
        { { "--out", path ("blocker/out.wav") }, 1, "cannot write output: " + path ("blocker/out.wav") },
        { { "--out", scratch.path().getFullPathName() }, 1, "cannot write output: " + scratch.path().getFullPathName() },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.args.joinIntoString (" "));
        const auto result = run (c.args);
        EXPECT_EQ (result.exitCode, c.exitCode);
        EXPECT_TRUE (result.err.startsWith ("zindo-render: " + c.message)) << result.err;
        EXPECT_TRUE (isOneLine (result.err)) << result.err;
        // Failures must leave no partial WAV behind.
        EXPECT_FALSE (scratch.file ("out.wav").exists());
    }
}

// The expected length is the end of the music (last note end, or --length) plus the tail, at the
// chosen rate.
TEST_F (RenderApp, WritesAWavOfTheRequestedShape)
{
    struct Case
    {
        juce::StringArray args;
        double sampleRate;
        juce::int64 samples;
        unsigned int bitsPerSample;
        bool floatingPoint;
    };
    const Case cases[] = {
        { { "--notes", "C4:0:0.5", "--tail", "0", "--rate", "44100", "--block", "100" }, 44100.0, 22050, 32, true },
        { { "--notes", "60:0.1:0.2:127", "--tail", "0.2", "--format", "24" }, 48000.0, 24000, 24, false },
        { { "--length", "0.25", "--tail", "0.25", "--block", "64" }, 48000.0, 24000, 32, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.args.joinIntoString (" "));
        const auto output = scratch.file ("render.wav");
        auto args = c.args;
        args.addArray ({ "--out", output.getFullPathName() });

        const auto result = run (args);
        ASSERT_EQ (result.exitCode, 0) << result.err;
        // A successful run reports peak, RMS and realtime factor on stdout.
        EXPECT_TRUE (result.out.contains ("peak: ")) << result.out;
        EXPECT_TRUE (result.out.contains ("rms: ")) << result.out;
        EXPECT_TRUE (result.out.contains ("realtime factor: ")) << result.out;

        const auto reader = openWav (output);
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->sampleRate, c.sampleRate);
        EXPECT_EQ (reader->numChannels, 2u);
        EXPECT_EQ (reader->lengthInSamples, c.samples);
        EXPECT_EQ (reader->bitsPerSample, c.bitsPerSample);
        EXPECT_EQ (reader->usesFloatingPointData, c.floatingPoint);
    }
}

// The 1.1 s render must write nothing to stderr, while the 6.1 s render reports percentage
// progress there.
TEST_F (RenderApp, ShowsProgressOnlyForLongRenders)
{
    const auto shortRender = run ({ "--notes", "C4:0:0.1", "--tail", "1", "--out", path ("short.wav") });
    const auto longRender = run ({ "--notes", "C4:0:0.1", "--tail", "6", "--out", path ("long.wav") });

    ASSERT_EQ (shortRender.exitCode, 0) << shortRender.err;
    ASSERT_EQ (longRender.exitCode, 0) << longRender.err;
    EXPECT_TRUE (shortRender.err.isEmpty()) << shortRender.err;
    EXPECT_TRUE (longRender.err.contains ("50% rendered")) << longRender.err;
    EXPECT_TRUE (longRender.err.contains ("100% rendered")) << longRender.err;
}

// Values given as display words (notch, off) and numbers must land the same way in VST3 and LV2.
// --list-params prints one tab-separated line per parameter: id, name and display text.
TEST_F (RenderApp, AppliesParametersByIdInBothFormats)
{
    for (const auto* format : { "--vst3", "--lv2" })
    {
        SCOPED_TRACE (format);
        const auto result = run ({ format, "--set", "flt_cutoff=1200", "--set", "flt_type=notch", "--set", "a_on=off",
                                   "--set", "poly_voices=8", "--list-params" });
        ASSERT_EQ (result.exitCode, 0) << result.err;

        // trimEnd drops the final newline, so no empty line is counted against numParams.
        const auto lines = juce::StringArray::fromLines (result.out.trimEnd());
        EXPECT_EQ (lines.size(), numParams);
        for (const auto* line : { "flt_cutoff\tFilter Cutoff\t1.20 kHz", "flt_type\tFilter Type\tNotch",
                                  "a_on\tA On\tOff", "poly_voices\tVoices\t8", "master_vol\tMaster\t0.0 dB" })
            EXPECT_TRUE (lines.contains (line)) << line << " in\n" << result.out;
    }
}

// The state file comes from a separately loaded plug-in; the braces release it before the renderer
// runs.
TEST_F (RenderApp, RestoresAStateFileBeforeApplyingSetOptions)
{
    {
        const auto plugin = loadBuiltPlugin (PluginFormatKind::vst3);
        ASSERT_NE (plugin, nullptr);
        plugin->setPlainValue (paramIndexOf ("master_vol"), -12.0f);
        plugin->setPlainValue (paramIndexOf ("flt_cutoff"), 500.0f);

        juce::MemoryBlock state;
        plugin->instance().getStateInformation (state);
        ASSERT_TRUE (scratch.file ("saved.state").replaceWithData (state.getData(), state.getSize()));
    }

    // The state sets cutoff to 500 and --set asks for 2000; seeing 2000 while master_vol stays at
    // the state's -12 dB shows that the state is restored first and --set is applied afterwards.
    const auto result = run ({ "--state", path ("saved.state"), "--set", "flt_cutoff=2000", "--list-params" });
    ASSERT_EQ (result.exitCode, 0) << result.err;

    const auto lines = juce::StringArray::fromLines (result.out);
    EXPECT_TRUE (lines.contains ("master_vol\tMaster\t-12.0 dB")) << result.out;
    EXPECT_TRUE (lines.contains ("flt_cutoff\tFilter Cutoff\t2.00 kHz")) << result.out;
}

TEST_F (RenderApp, AppliesSetOptionsOnTopOfTheProgram)
{
    const auto plugin = loadBuiltPlugin (PluginFormatKind::vst3);
    ASSERT_NE (plugin, nullptr);
    const int index = plugin->findProgram ("Tom Low");
    ASSERT_GE (index, 0);
    const juce::String program (index);

    // Listed: the program's values, with the one set on top.
    const auto defaults = run ({ "--list-params" });
    const auto programOnly = run ({ "--program", program, "--list-params" });
    const auto edited = run ({ "--program", program, "--set", "flt_res=0.3", "--list-params" });
    ASSERT_EQ (programOnly.exitCode, 0) << programOnly.err;
    ASSERT_EQ (edited.exitCode, 0) << edited.err;
    // The program must differ from the defaults, otherwise this test could not tell whether
    // --program was applied.
    EXPECT_NE (programOnly.out, defaults.out);
    auto expected = juce::StringArray::fromLines (programOnly.out.trimEnd());
    const int resonance = paramIndexOf ("flt_res");
    // The listing order follows parameter indices, so the flt_res line sits at
    // paramIndexOf("flt_res").
    ASSERT_TRUE (expected[resonance].startsWith ("flt_res\t"));
    // A plain resonance of 0.3 is displayed as "30 %".
    expected.set (resonance, "flt_res\tFilter Resonance\t30 %");
    EXPECT_EQ (juce::StringArray::fromLines (edited.out.trimEnd()), expected);

    // Rendered: a cutoff far below the note holds for the whole note, not just its first block.
    const auto render = [&] (juce::StringArray extra)
    {
        juce::StringArray args { "--program", program, "--notes", "C6:0:0.4", "--tail", "0", "--out", path ("program.wav") };
        args.addArray (extra);
        const auto result = run (args);
        EXPECT_EQ (result.exitCode, 0) << result.err;
        const auto reader = openWav (scratch.file ("program.wav"));
        // A missing WAV gives an empty buffer and an RMS of 0, so the checks below fail instead of
        // crashing.
        juce::AudioBuffer<float> audio (2, reader != nullptr ? (int) reader->lengthInSamples : 0);
        if (reader != nullptr)
            reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
        const int afterFirstBlocks = audio.getNumSamples() / 8;
        return audio.getRMSLevel (0, afterFirstBlocks, audio.getNumSamples() - afterFirstBlocks);
    };
    const float open = render ({});
    const float closed = render ({ "--set", "flt_cutoff=20" });
    EXPECT_GT (open, 0.001f);
    // A 20 Hz cutoff sits far below C6 (about 1047 Hz), so the filtered note must keep less than a
    // tenth of the open RMS.
    EXPECT_LT (closed, 0.1f * open);
}

// Runs the real binary to check that exit codes and messages reach the process level: failures
// print one line, success starts with "wrote" and the output path.
TEST (RenderBinary, ExitsWithTheRendererStatusAndMessages)
{
    const ScratchDirectory scratch;
    const auto output = scratch.file ("binary.wav").getFullPathName();

    struct Case
    {
        juce::StringArray args;
        juce::uint32 exitCode;
        juce::String firstLine;
    };
    const Case cases[] = {
        { { "--plugin", "/nonexistent/Zindo.vst3" }, 1, "zindo-render: cannot load plug-in: /nonexistent/Zindo.vst3" },
        { { "--block", "0" }, 2, "zindo-render: --block needs a block size" },
        { { "--plugin", ZINDO_VST3_PATH, "--notes", "A4:0:0.2", "--tail", "0", "--out", output }, 0, "wrote " + output },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.args.joinIntoString (" "));
        juce::StringArray command { ZINDO_RENDER_PATH };
        command.addArray (c.args);

        juce::ChildProcess process;
        ASSERT_TRUE (process.start (command));
        // JUCE's ChildProcess captures stdout and stderr by default, so this text is what the user
        // would see in the terminal.
        const auto text = process.readAllProcessOutput();
        // Allows up to 60 seconds, enough for the plug-in to load and the short render to finish.
        ASSERT_TRUE (process.waitForProcessToFinish (60000));

        EXPECT_EQ (process.getExitCode(), c.exitCode);
        EXPECT_TRUE (text.startsWith (c.firstLine)) << text;
        if (c.exitCode != 0)
        {
            // Only failures are limited to one line; a successful run also prints its statistics.
            EXPECT_TRUE (isOneLine (text)) << text;
        }
    }
}
