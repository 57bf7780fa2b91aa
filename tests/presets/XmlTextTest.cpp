#include "PresetTestSupport.h"
#include "presets/PresetFile.h"
#include "presets/XmlText.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

// JUCE's XML parser never returns from a processing instruction inside an element when text
// follows it. Preset files and host states that hold one are refused before they are parsed.

TEST (XmlText, RefusesProcessingInstructionsAfterTheRootElementStarts)
{
    const struct
    {
        const char* text;
        bool parsable;
    } cases[] = {
        { "", true },
        { "<a/>", true },
        { "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a x=\"1\"><b/>text</a>\n", true },
        { "<?xml version=\"1.0\"?><!-- a comment --><?style x?><a><b>?</b></a>", true },
        { "no markup at all", true },
        { "<a><?x?>b</a>", false },
        { "<a><?x?><b/></a>", false },
        { "<?xml version=\"1.0\"?><a>text<?pi?></a>", false },
        { "<a/><?after the root?>", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (isParsableXmlText (c.text), c.parsable) << c.text;
}

// Its UTF-8 reader steps over the end of a text that a broken multi-byte sequence ends, and reads
// memory beyond it: such texts are refused too.
TEST (XmlText, RefusesTextThatIsNotValidUtf8)
{
    const struct
    {
        const char* bytes;
        bool parsable;
    } cases[] = {
        { "<a x=\"\xc3\xa9\"/>", true },
        { "<a x=\"1\"/>\xf0", false },
        { "<a x=\"\xff\xff\xff\"/>", false },
        { "<a\xc3", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (isParsableXmlText (juce::String::fromUTF8 (c.bytes)), c.parsable) << c.bytes;
}

TEST (XmlText, APresetFileThatWouldHangTheParserIsSkipped)
{
    TemporaryFolder folder;
    const auto hanging = folder.get().getChildFile ("Hang.zindopreset");
    ASSERT_TRUE (hanging.replaceWithText ("<zindopreset name=\"Hang\"><param id=\"flt_cutoff\" value=\"100\"/><?x?>b</zindopreset>"));
    EXPECT_FALSE (readPresetFile (hanging).has_value());

    const auto fine = folder.get().getChildFile ("Fine.zindopreset");
    ASSERT_TRUE (fine.replaceWithText ("<?xml version=\"1.0\"?><zindopreset name=\"Fine\"><param id=\"flt_cutoff\" value=\"100\"/></zindopreset>"));
    const auto entry = readPresetFile (fine);
    ASSERT_TRUE (entry.has_value());
    EXPECT_EQ (entry->name, "Fine");
}

TEST (XmlText, AHostStateThatWouldHangTheParserChangesNothing)
{
    const juce::ScopedJuceInitialiser_GUI juceRuntime;
    ZindoAudioProcessor processor;
    const auto cutoff = plainValueOf (processor.getValueTreeState(), "flt_cutoff");

    juce::MemoryBlock state;
    juce::AudioProcessor::copyXmlToBinary (*juce::parseXML ("<Parameters presetName=\"Hang\"><PARAM id=\"flt_cutoff\" value=\"100\"/></Parameters>"), state);
    // The same state with an instruction and text inside its root, as a damaged project might hold.
    const auto text = juce::String::fromUTF8 (static_cast<const char*> (state.getData()) + 8).replace ("<PARAM", "<?x?>b<PARAM");
    juce::MemoryBlock damaged;
    juce::MemoryOutputStream out (damaged, false);
    out.writeInt (0x21324356);
    out.writeInt ((int) text.getNumBytesAsUTF8());
    out.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
    out.writeByte (0);
    out.flush();

    processor.setStateInformation (damaged.getData(), (int) damaged.getSize());
    EXPECT_EQ (plainValueOf (processor.getValueTreeState(), "flt_cutoff"), cutoff);
    EXPECT_EQ (processor.getPresetManager().getCurrentName(), "Init");

    processor.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_NEAR (plainValueOf (processor.getValueTreeState(), "flt_cutoff"), 100.0f, 0.01f);
    EXPECT_EQ (processor.getPresetManager().getCurrentName(), "Hang");
}
