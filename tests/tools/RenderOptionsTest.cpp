/*
 * Tests parseRenderOptions, parseNoteList and parseNoteName directly, without loading a plug-in.
 * parseRenderOptions returns options together with an error string that is empty on success; the
 * tests check the defaults, that each flag reaches its field, and that each kind of bad argument
 * yields a message starting with a known reason. The note parsers turn entries such as
 * "F#3:0.5:0.25" into NoteSpec values and names such as "Eb5" into MIDI note numbers.
 */
#include "RenderOptions.h"

#include "params/ParamSpec.h"

#include <gtest/gtest.h>

TEST (RenderOptions, DefaultsToAShortVst3RenderIntoRendersFolder)
{
    const auto parsed = parseRenderOptions ({});
    ASSERT_TRUE (parsed.error.isEmpty()) << parsed.error;
    const auto& o = parsed.options;

    EXPECT_EQ (o.format, PluginFormatKind::vst3);
    // With no --plugin, the VST3 path points into a .vst3 folder; with --lv2 it points into a .lv2
    // folder.
    EXPECT_TRUE (o.plugin.getFullPathName().endsWith ("/.vst3/Zindo.vst3")) << o.plugin.getFullPathName();
    EXPECT_EQ (o.sampleRate, 48000.0);
    EXPECT_EQ (o.blockSize, 512);
    // No --length by default, so the render length follows the notes or the MIDI file.
    EXPECT_FALSE (o.length.has_value());
    EXPECT_EQ (o.tail, 2.0);
    // The default output is relative to the current working directory.
    EXPECT_EQ (o.output, juce::File::getCurrentWorkingDirectory().getChildFile ("renders/zindo.wav"));
    EXPECT_EQ (o.sampleFormat, SampleFormat::float32);
    EXPECT_TRUE (o.notes.empty());
    EXPECT_EQ (o.midiFile, juce::File());

    const auto lv2 = parseRenderOptions ({ "--lv2" });
    EXPECT_TRUE (lv2.options.plugin.getFullPathName().endsWith ("/.lv2/Zindo.lv2")) << lv2.options.plugin.getFullPathName();
}

TEST (RenderOptions, ReadsEveryOption)
{
    const auto parsed = parseRenderOptions ({ "--lv2", "--plugin", "/p/Z.lv2", "--midi", "/m/song.mid", "--program", "3",
                                              "--state", "/s/a.state", "--set", "flt_cutoff=1200", "--set", "flt_type=Notch",
                                              "--set", "a_on=off", "--rate", "96000", "--block", "128", "--length", "3.5",
                                              "--tail", "0", "--out", "/o/x.wav", "--format", "24", "--list-params" });
    ASSERT_TRUE (parsed.error.isEmpty()) << parsed.error;
    const auto& o = parsed.options;

    EXPECT_EQ (o.format, PluginFormatKind::lv2);
    EXPECT_EQ (o.plugin, juce::File ("/p/Z.lv2"));
    EXPECT_EQ (o.midiFile, juce::File ("/m/song.mid"));
    EXPECT_EQ (o.program, 3);
    EXPECT_EQ (o.stateFile, juce::File ("/s/a.state"));
    ASSERT_EQ (o.assignments.size(), 3u);
    EXPECT_EQ (o.assignments[0].index, paramIndexOf ("flt_cutoff"));
    EXPECT_EQ (o.assignments[0].plainValue, 1200.0f);
    EXPECT_EQ (o.assignments[1].index, paramIndexOf ("flt_type"));
    // Choice parameters accept their display name ("Notch" here, "notch" in the app tests) and
    // store the matching plain value.
    EXPECT_EQ (o.assignments[1].plainValue, 8.0f);
    EXPECT_EQ (o.assignments[2].index, paramIndexOf ("a_on"));
    // Switch parameters accept "off" and store 0.
    EXPECT_EQ (o.assignments[2].plainValue, 0.0f);
    EXPECT_EQ (o.sampleRate, 96000.0);
    EXPECT_EQ (o.blockSize, 128);
    EXPECT_EQ (o.length, 3.5);
    EXPECT_EQ (o.tail, 0.0);
    EXPECT_EQ (o.output, juce::File ("/o/x.wav"));
    EXPECT_EQ (o.sampleFormat, SampleFormat::pcm24);
    EXPECT_TRUE (o.listParams);
}

TEST (RenderOptions, RejectsBadArgumentsWithAReason)
{
    // Messages are matched by prefix, so each reason may carry further detail after it. "100" is
    // numeric but still refused as a sample rate, and "44.1k" is refused because of its suffix.
    const std::pair<juce::StringArray, const char*> cases[] = {
        { { "--wobble" }, "unknown option: --wobble" },
        { { "--rate" }, "--rate needs a value" },
        { { "--rate", "44.1k" }, "--rate needs a sample rate" },
        { { "--rate", "100" }, "--rate needs a sample rate" },
        { { "--block", "0" }, "--block needs a block size" },
        { { "--block", "1.5" }, "--block needs a block size" },
        { { "--length", "-1" }, "--length needs" },
        { { "--tail", "long" }, "--tail needs" },
        { { "--format", "16" }, "--format needs float or 24" },
        { { "--program", "-1" }, "--program needs a program number" },
        { { "--preset", " " }, "--preset needs a name" },
        { { "--set", "flt_cutoff" }, "--set needs id=value" },
        { { "--set", "nope=1" }, "unknown parameter id: nope" },
        { { "--set", "flt_cutoff=12abc" }, "bad value for flt_cutoff: '12abc'" },
        { { "--set", "flt_type=Wobble" }, "bad value for flt_type: 'Wobble'" },
        { { "--set", "flt_cutoff=50000" }, "flt_cutoff=50000 is outside 20..20000" },
        { { "--notes", "C4:0" }, "bad --notes entry 'C4:0': expected note:start:length[:velocity]" },
        { { "--notes", "H4:0:1" }, "bad --notes entry 'H4:0:1': note must be" },
        { { "--notes", "C4:-1:1" }, "bad --notes entry 'C4:-1:1': start must be" },
        { { "--notes", "C4:0:0" }, "bad --notes entry 'C4:0:0': length must be" },
        { { "--notes", "C4:0:1:0" }, "bad --notes entry 'C4:0:1:0': velocity must be 1..127" },
        { { "--notes", "C4:0:1:128" }, "bad --notes entry 'C4:0:1:128': velocity must be 1..127" },
        { { "--notes", " , " }, "--notes needs at least one note" },
        { { "--midi", "a.mid", "--notes", "C4:0:1" }, "--midi and --notes cannot be combined" },
        { { "--program", "1", "--preset", "Init" }, "--program and --preset cannot be combined" },
    };

    for (const auto& [args, message] : cases)
    {
        const auto parsed = parseRenderOptions (args);
        EXPECT_TRUE (parsed.error.startsWith (message)) << args.joinIntoString (" ") << " -> " << parsed.error;
    }
}

TEST (NoteList, ReadsNamesNumbersAndOptionalVelocities)
{
    juce::String error;
    // Entries are comma-separated, spaces around them are ignored, plain numbers work as notes,
    // and a missing velocity defaults to 100.
    const auto notes = parseNoteList ("C4:0:1:100, F#3:0.5:0.25 ,61:1.5:2:1", error);
    ASSERT_TRUE (notes.has_value()) << error;
    ASSERT_EQ (notes->size(), 3u);

    const NoteSpec expected[] = { { 60, 0.0, 1.0, 100 }, { 54, 0.5, 0.25, 100 }, { 61, 1.5, 2.0, 1 } };
    for (size_t i = 0; i < notes->size(); ++i)
    {
        EXPECT_EQ ((*notes)[i].note, expected[i].note) << i;
        EXPECT_EQ ((*notes)[i].start, expected[i].start) << i;
        EXPECT_EQ ((*notes)[i].length, expected[i].length) << i;
        EXPECT_EQ ((*notes)[i].velocity, expected[i].velocity) << i;
    }
}

TEST (NoteName, MapsScientificPitchNamesAndNumbers)
{
    // Middle C is C4 = 60, letters are case-insensitive, sharps and flats may cross an octave (B#3
    // is 60), and the range is C-1 = 0 to G9 = 127. Anything that falls outside that range, uses
    // an unknown letter, lacks an octave or has trailing text yields no value.
    const std::pair<const char*, std::optional<int>> cases[] = {
        { "C4", 60 },  { "c4", 60 },  { "A4", 69 },   { "F#3", 54 },  { "Eb5", 75 },     { "C-1", 0 },
        { "G9", 127 }, { "B#3", 60 }, { "0", 0 },     { "127", 127 }, { "128", std::nullopt },
        { "G#9", std::nullopt },      { "Cb-1", std::nullopt },       { "H4", std::nullopt },
        { "C", std::nullopt },        { "C4x", std::nullopt },        { "", std::nullopt },
    };

    for (const auto& [text, note] : cases)
        EXPECT_EQ (parseNoteName (text), note) << text;
}
