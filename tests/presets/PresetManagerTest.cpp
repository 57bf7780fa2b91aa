/*
 * Tests the preset manager against a real processor's parameter tree and extra state. Each fixture
 * gets a manager of its own pointed at a temporary data folder that holds a Presets subfolder and
 * favorites.txt. The list starts with the factory bank, followed by the user files. Saving cleans
 * the name, writes an XML file and makes that entry current. Loading applies parameters inside
 * host gestures and resets the extra state. Several tests build a second manager on another folder
 * to provoke failures without touching the fixture's files, while writeToState and readFromState
 * carry the current preset's name through a value tree.
 */
#include "PresetTestSupport.h"
#include "presets/FactoryBank.h"
#include "presets/PresetFile.h"
#include "presets/PresetManager.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <vector>

namespace
{
// A processor for the parameters and extra state, and a preset manager of the test's own on a
// fresh data folder.
class PresetManagerTest : public ::testing::Test
{
protected:
    // The preset folder and the favourites file both sit directly inside the data folder.
    PresetManager& presets() { return *manager; }
    juce::File presetFolder() const { return data.get().getChildFile ("Presets"); }
    juce::File favoritesFile() const { return data.get().getChildFile ("favorites.txt"); }

    // Constructs the manager again, as a new plug-in instance would.
    void restart() { manager = makeManager(); }

    // The manager shares the fixture's parameter state, extra state and user wavetable; only its
    // file locations are its own.
    std::unique_ptr<PresetManager> makeManager()
    {
        return std::make_unique<PresetManager> (state, extra, processor.userWavetable(), PresetLocations::inDataFolder (data.get()));
    }

    // Creates the Presets folder on demand and overwrites any file of that name, so tests can
    // place hand-made files before a rescan or restart.
    juce::File writePresetFile (const juce::String& fileName, const juce::String& text)
    {
        presetFolder().createDirectory();
        const auto file = presetFolder().getChildFile (fileName);
        file.replaceWithText (text);
        return file;
    }

    // User entries follow the factory ones, so slicing from the factory count gives the user names
    // in list order.
    std::vector<juce::String> userNames() const
    {
        std::vector<juce::String> names;
        const auto& list = manager->getPresets();
        for (size_t i = (size_t) manager->getFactoryCount(); i < list.size(); ++i)
            names.push_back (list[i].name);
        return names;
    }

    // Returns the first entry with that exact name, or −1; when names repeat, only the first is
    // found.
    int indexOf (const juce::String& name) const
    {
        const auto& list = manager->getPresets();
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i].name == name)
                return (int) i;
        return -1;
    }

    // Writes a slot directly, bypassing the editing helpers, and stores the destination as a
    // parameter index; bipolar defaults to 1.
    void connect (size_t slot, int32_t source, const char* destId, float amount, int32_t bipolar = 1)
    {
        extra.slots[slot].source.store (source);
        extra.slots[slot].dest.store (paramIndexOf (destId));
        extra.slots[slot].bipolar.store (bipolar);
        extra.slots[slot].amount.store (amount);
    }

    // Declared first, so JUCE is initialised before the folder, processor and manager are built
    // and shut down only after they are destroyed in reverse order.
    juce::ScopedJuceInitialiser_GUI juce;
    TemporaryFolder data;
    ZindoAudioProcessor processor;
    juce::AudioProcessorValueTreeState& state = processor.getValueTreeState();
    ExtraState& extra = processor.extraState();
    // Declared last, so state and extra are already bound when makeManager runs during
    // construction.
    std::unique_ptr<PresetManager> manager = makeManager();
};

// Builds the smallest preset document: an XML header and a version-2 root holding only a name
// attribute. rootTag lets tests try other roots; one differing only in case is listed, while
// "preset" is not.
juce::String presetText (const juce::String& name, const juce::String& body = {}, const juce::String& rootTag = "zindopreset")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + rootTag + " name=\"" + name + "\" version=\"2\">" + body + "</"
         + rootTag + ">\n";
}

// Records host gestures and parameter changes by parameter index.
class GestureRecorder : public juce::AudioProcessorListener
{
public:
    // Counts every change per index. A change made while not exactly one gesture is open on that
    // index counts as outside a gesture.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override
    {
        ++changes[index];
        if (open[index] != 1)
            ++changesOutsideGesture;
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        ++begins[index];
        ++open[index];
    }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
    {
        ++ends[index];
        --open[index];
    }

    // Indexes never touched read as 0 through std::map's operator[].
    std::map<int, int> begins, ends, changes, open;
    int changesOutsideGesture = 0;
};
} // namespace

// Factory entries mirror buildFactoryBank in order; a user file is listed after them with category
// "User". Before any load, the current name is "Init" and the parameters remain at their defaults.
TEST_F (PresetManagerTest, StartsWithTheFactoryBankThenUserFilesAndTheNameInit)
{
    writePresetFile ("mine.zindopreset", presetText ("Mine"));
    restart();

    const auto bank = buildFactoryBank();
    ASSERT_EQ (presets().getFactoryCount(), (int) bank.size());
    ASSERT_EQ (presets().getPresets().size(), bank.size() + 1);
    for (size_t i = 0; i < bank.size(); ++i)
    {
        EXPECT_EQ (presets().getPresets()[i].name, bank[i].name);
        EXPECT_TRUE (presets().getPresets()[i].isFactory);
    }
    const auto& mine = presets().getPresets().back();
    EXPECT_EQ (mine.name, "Mine");
    EXPECT_EQ (mine.category, "User");
    EXPECT_FALSE (mine.isFactory);

    EXPECT_EQ (presets().getCurrentName(), "Init");
    EXPECT_FALSE (presets().isModified());
    // Nothing is applied at construction.
    EXPECT_EQ (plainValue (state, "a_pos"), defaultValue ("a_pos"));
    EXPECT_EQ (presets().getPresetFolder(), presetFolder());
    EXPECT_EQ (presets().getFavoritesFile(), favoritesFile());
}

TEST_F (PresetManagerTest, StandardLocationsLieInTheUserApplicationDataFolder)
{
    // The processor's own manager uses the folder set by the global test environment, so its
    // parent is the redirected data folder.
    const auto testRunFolder = processor.getPresetManager().getPresetFolder().getParentDirectory();
    // The redirect is lifted only long enough to read the real standard locations, then restored
    // so later tests stay isolated.
    redirectStandardDataFolder ({});
    const auto standard = PresetLocations::standard();
    redirectStandardDataFolder (testRunFolder);

    const auto base = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
    EXPECT_EQ (standard.presetFolder, base.getChildFile ("vemo7").getChildFile ("Zindo").getChildFile ("Presets"));
    EXPECT_EQ (standard.favoritesFile, base.getChildFile ("vemo7").getChildFile ("Zindo").getChildFile ("favorites.txt"));
    // Guards against the redirect silently pointing at the real user folder.
    EXPECT_NE (testRunFolder, base.getChildFile ("vemo7").getChildFile ("Zindo"));
    // Once restored, standard() follows the redirect again.
    EXPECT_EQ (PresetLocations::standard().presetFolder, testRunFolder.getChildFile ("Presets"));
}

// cleanPresetName keeps letters, digits, spaces and #&'+-., drops every other character (non-ASCII
// and control characters included) and trims. It then cuts to 32 characters and strips trailing
// dots and spaces. For example, ".." plus 30 spaces plus "x" is cut to ".." plus 29 spaces, which
// strips to "".
TEST (PresetName, CleaningKeepsTheAllowedCharactersTrimsAndCuts)
{
    const juce::String thirtyOne = "abcdefghijklmnopqrstuvwxyz01234";
    struct Case
    {
        juce::String text;
        juce::String expected;
    };
    const Case cases[] = {
        { "  My Pad!!  ", "My Pad" },
        { "...", "" },
        { "", "" },
        { "!?*", "" },
        { "a_b/c\\d:e", "abcde" },
        { juce::String::fromUTF8 ("Caf\xc3\xa9 Bass \xe2\x82\xac"), "Caf Bass" },
        { "Tab\tand\nnewline", "Tabandnewline" },
        { "#&'+-. kept", "#&'+-. kept" },
        { "Name. . .", "Name" },
        { "../../escape", "....escape" },
        { thirtyOne + "xyzabcdefghi", thirtyOne + "x" },
        // Trailing dots go again after the cut, so the name is the same when the file is read.
        { thirtyOne + ".tail", thirtyOne },
        { "  " + thirtyOne + "zz", thirtyOne + "z" },
        { ".." + juce::String::repeatedString (" ", 30) + "x", "" },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (cleanPresetName (c.text), c.expected) << c.text;
        // Cleaning is idempotent: a cleaned name passes through unchanged, so a name read back
        // from a file matches the name saved.
        EXPECT_EQ (cleanPresetName (c.expected), c.expected) << c.text;
    }
}

// A saved file is named after the cleaned name. Its root carries exactly the name and version
// attributes, followed by one param element per parameter in table order and a final Extra element
// with the effect order, LFO shapes, user wave and modulation slots.
TEST_F (PresetManagerTest, SavingWritesTheDocumentedFileAndMakesItCurrent)
{
    setPlainValue (state, "flt_cutoff", 1234.0f);
    setPlainValue (state, "a_pos", 0.3f);
    setPlainValue (state, "master_vol", -6.0f);
    connect (0, 5, "flt_cutoff", 0.5f);

    ASSERT_TRUE (presets().savePreset ("  My Pad!!  ").wasOk());

    const auto file = presetFolder().getChildFile ("My Pad.zindopreset");
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_TRUE (file.loadFileAsString().startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));

    const auto xml = juce::parseXML (file);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "zindopreset");
    ASSERT_EQ (xml->getNumAttributes(), 2);
    EXPECT_EQ (xml->getAttributeName (0), "name");
    EXPECT_EQ (xml->getAttributeValue (0), "My Pad");
    EXPECT_EQ (xml->getAttributeName (1), "version");
    EXPECT_EQ (xml->getAttributeValue (1), "2");

    // Every parameter but the master volume, in table order, then "Extra".
    std::vector<juce::String> expectedIds;
    for (const auto& row : paramSpecs())
        if (row.id != "master_vol")
            expectedIds.push_back (row.id);
    ASSERT_EQ (xml->getNumChildElements(), (int) expectedIds.size() + 1);
    for (size_t i = 0; i < expectedIds.size(); ++i)
    {
        const auto* param = xml->getChildElement ((int) i);
        EXPECT_EQ (param->getTagName(), "param");
        EXPECT_EQ (param->getStringAttribute ("id"), expectedIds[i]);
        const float current = plainValue (state, expectedIds[i]);
        // The tolerance scales with the value: about 0.0123 for 1234.
        EXPECT_NEAR (param->getDoubleAttribute ("value"), current, 1e-5 * (1.0 + std::abs (current))) << expectedIds[i];
    }
    // The stored cutoff may differ slightly from 1234, as the parameter can quantise it.
    EXPECT_NEAR (xml->getChildByAttribute ("id", "flt_cutoff")->getDoubleAttribute ("value"), 1234.0, 0.05);

    const auto* extraXml = xml->getChildElement ((int) expectedIds.size());
    ASSERT_EQ (extraXml->getTagName(), "Extra");
    EXPECT_EQ (extraXml->getStringAttribute ("fxOrder"), "0,1,2,3,4,5,6,7,8,9,10,11");
    // The length of the LFO shape text is fixed, whatever the shapes hold.
    EXPECT_EQ (extraXml->getStringAttribute ("lfoShapes").length(), 5467);
    EXPECT_TRUE (extraXml->hasAttribute ("userWave"));
    const auto* mods = extraXml->getChildByName ("Mods");
    ASSERT_NE (mods, nullptr);
    ASSERT_EQ (mods->getNumChildElements(), 1);
    EXPECT_EQ (mods->getChildElement (0)->getStringAttribute ("dest"), "flt_cutoff");

    EXPECT_EQ (userNames(), (std::vector<juce::String> { "My Pad" }));
    EXPECT_EQ (presets().getCurrentName(), "My Pad");
    // The first user preset sits right after the factory bank.
    EXPECT_EQ (presets().getCurrentIndex(), presets().getFactoryCount());
    EXPECT_FALSE (presets().isModified());
    juce::ValueTree written ("Parameters");
    // writeToState records the current name and the modulation slots in the host state tree.
    presets().writeToState (written);
    EXPECT_EQ (written["presetName"].toString(), "My Pad");
    EXPECT_EQ (written.getChildWithName ("Mods").getNumChildren(), 1);
}

// Each case uses its own temporary folder and manager. prepare sets up the obstacle: a plain file
// where the Presets folder belongs, or a directory where the preset file belongs. Cleaned names
// that are empty, or that match a factory name regardless of case, are refused before anything is
// written.
TEST_F (PresetManagerTest, FailedSavesReportWhyAndChangeNothing)
{
    struct Case
    {
        const char* text;
        std::function<void (const juce::File& folder)> prepare;
        const char* message;
    };
    const auto nothing = [] (const juce::File&) {};
    const Case cases[] = {
        { "...", nothing, "Enter a name" },
        { "", nothing, "Enter a name" },
        { "!?/", nothing, "Enter a name" },
        { "init", nothing, "Name used by a factory preset" },
        { " INIT. ", nothing, "Name used by a factory preset" },
        { "Blocked", [] (const juce::File& folder) { folder.replaceWithText ("a file where the folder belongs"); },
          "Cannot create preset folder" },
        { "Blocked",
          [] (const juce::File& folder) { folder.getChildFile ("Blocked.zindopreset").getChildFile ("inside").create(); },
          "Cannot write file" },
    };
    for (const auto& c : cases)
    {
        TemporaryFolder other;
        const auto folder = other.get().getChildFile ("Presets");
        c.prepare (folder);
        PresetManager failing (state, extra, processor.userWavetable(), PresetLocations::inDataFolder (other.get()));
        // Loading the first factory preset and then moving a_pos gives a current, modified
        // baseline that every failed save must leave as it was.
        ASSERT_TRUE (failing.loadPreset (0));
        setPlainValue (state, "a_pos", 0.9f);
        const auto listed = failing.getPresets().size();

        const auto result = failing.savePreset (c.text);
        EXPECT_TRUE (result.failed()) << c.text;
        EXPECT_EQ (result.getErrorMessage(), c.message) << c.text;
        EXPECT_EQ (failing.getCurrentName(), "Init") << c.text;
        EXPECT_TRUE (failing.isModified()) << c.text;
        EXPECT_EQ (failing.getPresets().size(), listed) << c.text;
        // In the early cases the folder may never be created; when it exists, no file may be left
        // at its top level, and the blocked case holds only a directory there.
        if (folder.isDirectory())
        {
            EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false).size(), 0) << c.text;
        }
    }
}

// Saving under an existing name replaces the file in place, and the recursive listing below proves
// that no temporary or backup file remains.
TEST_F (PresetManagerTest, SavingOverAPresetReplacesItWholeAndLeavesNoOtherFiles)
{
    setPlainValue (state, "flt_cutoff", 1000.0f);
    connect (0, 5, "a_pos", 0.5f);
    connect (1, 6, "b_pos", 0.5f);
    ASSERT_TRUE (presets().savePreset ("Lead").wasOk());

    setPlainValue (state, "flt_cutoff", 2000.0f);
    extra.slots[1].clear();
    ASSERT_TRUE (presets().savePreset ("Lead").wasOk());

    const auto files = presetFolder().findChildFiles (juce::File::findFilesAndDirectories, true);
    ASSERT_EQ (files.size(), 1);
    EXPECT_EQ (files[0].getFileName(), "Lead.zindopreset");
    const auto xml = juce::parseXML (files[0]);
    ASSERT_NE (xml, nullptr);
    EXPECT_NEAR (xml->getChildByAttribute ("id", "flt_cutoff")->getDoubleAttribute ("value"), 2000.0, 0.1);
    // Only one connection remains because slot 1 was cleared before the second save.
    EXPECT_EQ (xml->getChildByName ("Extra")->getChildByName ("Mods")->getNumChildElements(), 1);
    // The list gains no duplicate entry for the replaced preset.
    EXPECT_EQ (userNames(), (std::vector<juce::String> { "Lead" }));
}

TEST_F (PresetManagerTest, ReadOnlyFolderFailsToSaveOrDeleteAndKeepsTheOldFile)
{
    setPlainValue (state, "flt_cutoff", 1000.0f);
    ASSERT_TRUE (presets().savePreset ("Keep").wasOk());
    const auto file = presetFolder().getChildFile ("Keep.zindopreset");
    juce::MemoryBlock before;
    ASSERT_TRUE (file.loadFileAsData (before));

    ASSERT_TRUE (presetFolder().setReadOnly (true));
    // Permission checks do not apply when running as root, so the test skips rather than reporting
    // false failures.
    if (permissionsAreIgnored (presetFolder()))
    {
        presetFolder().setReadOnly (false);
        GTEST_SKIP() << "running with permission checks off (root)";
    }

    setPlainValue (state, "flt_cutoff", 3000.0f);
    const auto overwrite = presets().savePreset ("Keep");
    const auto fresh = presets().savePreset ("Fresh");
    const auto removal = presets().deletePreset (indexOf ("Keep"));
    // Write access is restored before any expectation, so the temporary folder can still be
    // deleted when one fails.
    presetFolder().setReadOnly (false);

    EXPECT_EQ (overwrite.getErrorMessage(), "Cannot write file");
    EXPECT_EQ (fresh.getErrorMessage(), "Cannot write file");
    EXPECT_EQ (removal.getErrorMessage(), "Cannot delete file");
    juce::MemoryBlock after;
    ASSERT_TRUE (file.loadFileAsData (after));
    EXPECT_EQ (after, before);
    EXPECT_EQ (presetFolder().findChildFiles (juce::File::findFilesAndDirectories, true).size(), 1);
    EXPECT_EQ (userNames(), (std::vector<juce::String> { "Keep" }));
    EXPECT_EQ (presets().getCurrentName(), "Keep");
    // A failed save does not move the baseline, so the cutoff change at 3000 still counts as a
    // modification.
    EXPECT_TRUE (presets().isModified());
}

TEST_F (PresetManagerTest, NamesNeverReachOutsideThePresetFolder)
{
    // The cleaned name "....escape" contains no separator, so the file stays inside the preset
    // folder.
    ASSERT_TRUE (presets().savePreset ("../../escape").wasOk());
    ASSERT_TRUE (presets().savePreset ("a/b\\c:d").wasOk());
    EXPECT_EQ (presets().savePreset (".." + juce::String::repeatedString (" ", 30) + "x").getErrorMessage(), "Enter a name");

    // A hand-made file whose name would climb out of the folder.
    writePresetFile ("handmade.zindopreset", presetText ("../victim"));
    // Decoy files placed next to the Presets folder show whether loading or deleting ever reaches
    // outside it.
    const auto victim = data.get().getChildFile ("victim.zindopreset");
    const auto alsoVictim = data.get().getChildFile ("..victim.zindopreset");
    victim.replaceWithText ("keep");
    alsoVictim.replaceWithText ("keep");
    presets().rescanUserPresets();

    const auto sortedUserNames = [this]
    {
        auto names = userNames();
        std::sort (names.begin(), names.end());
        return names;
    };
    // The hand-made file's name "../victim" is listed cleaned as "..victim", and "a/b\c:d" becomes
    // "abcd".
    EXPECT_EQ (sortedUserNames(), (std::vector<juce::String> { "....escape", "..victim", "abcd" }));
    EXPECT_TRUE (presetFolder().getChildFile ("....escape.zindopreset").existsAsFile());
    EXPECT_TRUE (presetFolder().getChildFile ("abcd.zindopreset").existsAsFile());
    EXPECT_FALSE (data.get().getParentDirectory().getChildFile ("escape.zindopreset").exists());

    // Deleting finds the file by the cleaned name, inside the folder only.
    ASSERT_TRUE (presets().deletePreset (indexOf ("..victim")).wasOk());
    EXPECT_TRUE (victim.existsAsFile());
    EXPECT_TRUE (alsoVictim.existsAsFile());
    ASSERT_TRUE (presets().deletePreset (indexOf ("....escape")).wasOk());
    EXPECT_FALSE (presetFolder().getChildFile ("....escape.zindopreset").exists());

    // The hand-made file still exists, so its entry is listed again after the deletion.
    EXPECT_EQ (sortedUserNames(), (std::vector<juce::String> { "..victim", "abcd" }));
    // The data folder's top level holds Presets and the two decoys.
    EXPECT_EQ (data.get().findChildFiles (juce::File::findFilesAndDirectories, false).size(), 3);
}

// The 32nd character is a dot and is stripped, so the current name and the file name agree, and
// deleting by index finds the file.
TEST_F (PresetManagerTest, ALongNameCutBeforeADotIsFoundAgainAfterSaving)
{
    const juce::String name = "Evening Pads Layered With Strin.gs and more";
    ASSERT_TRUE (presets().savePreset (name).wasOk());
    EXPECT_EQ (presets().getCurrentName(), "Evening Pads Layered With Strin");
    EXPECT_EQ (presets().getCurrentIndex(), presets().getFactoryCount());
    EXPECT_FALSE (presets().isModified());

    ASSERT_TRUE (presets().deletePreset (presets().getCurrentIndex()).wasOk());
    EXPECT_TRUE (userNames().empty());
    EXPECT_EQ (presetFolder().findChildFiles (juce::File::findFiles, false).size(), 0);
}

// User presets are sorted naturally and without regard to case, so "Pad 10" comes after "pad 2";
// duplicate names are kept. An entry named exactly like a factory preset ("Init") is left out,
// while "INIT" is listed. Files that are empty, not XML, under another root, nameless, cleaned to
// an empty name, unclosed, wrongly named, directories or oversized are all skipped.
TEST_F (PresetManagerTest, RescanSortsNaturallyAndSkipsFilesThatAreNoPresets)
{
    writePresetFile ("1.zindopreset", presetText ("Pad 10"));
    writePresetFile ("2.zindopreset", presetText ("pad 2"));
    writePresetFile ("3.zindopreset", presetText ("Pad 1"));
    writePresetFile ("4.zindopreset", presetText ("alpha"));
    writePresetFile ("5.zindopreset", presetText ("Beta", {}, "ZindoPreset"));
    writePresetFile ("6.zindopreset", presetText ("Init"));
    writePresetFile ("7.zindopreset", presetText ("INIT"));
    writePresetFile ("8.zindopreset", presetText ("Twin"));
    writePresetFile ("9.zindopreset", presetText ("Twin"));
    writePresetFile ("10.zindopreset", presetText ("  Tidy!? "));

    writePresetFile ("empty.zindopreset", "");
    writePresetFile ("text.zindopreset", "just some words");
    writePresetFile ("other.zindopreset", presetText ("Other", {}, "preset"));
    writePresetFile ("noname.zindopreset", "<zindopreset version=\"2\"/>");
    writePresetFile ("bang.zindopreset", presetText ("!!!"));
    writePresetFile ("broken.zindopreset", "<zindopreset name=\"Broken\"><param id=\"a_pos\" value=\"1\">");
    writePresetFile ("wrong.txt", presetText ("Wrong extension"));
    presetFolder().getChildFile ("folder.zindopreset").createDirectory();
    // A valid preset padded beyond the size limit.
    writePresetFile ("huge.zindopreset",
                     presetText ("Huge", "<Padding text=\"" + juce::String::repeatedString ("x", 4 * 1024 * 1024) + "\"/>"));

    presets().rescanUserPresets();
    // "  Tidy!? " appears cleaned as "Tidy".
    EXPECT_EQ (userNames(), (std::vector<juce::String> { "alpha", "Beta", "INIT", "Pad 1", "pad 2", "Pad 10", "Tidy", "Twin", "Twin" }));
    for (size_t i = (size_t) presets().getFactoryCount(); i < presets().getPresets().size(); ++i)
    {
        EXPECT_EQ (presets().getPresets()[i].category, "User");
        EXPECT_FALSE (presets().getPresets()[i].isFactory);
    }

    // Files that went away leave the list at the next scan.
    presetFolder().getChildFile ("1.zindopreset").deleteFile();
    presets().rescanUserPresets();
    EXPECT_EQ (indexOf ("Pad 10"), -1);
}

// The reader takes every element tagged param, in any case, in document order, including a
// repeated ID. A missing value reads as 0, elements with other tags are ignored, the description
// attribute is kept, and the last Extra element wins.
TEST_F (PresetManagerTest, ReaderTakesParamsInOrderTheDescriptionAndTheLastExtra)
{
    writePresetFile ("described.zindopreset",
                     presetText ("Described",
                                 "<param id=\"flt_cutoff\" value=\"1234.5\"/><PARAM id=\"a_pos\"/><other id=\"b_pos\" value=\"1\"/>"
                                 "<Extra fxOrder=\"1,0,2,3,4,5,6,7,8,9,10,11\"/><Extra fxOrder=\"2,1,0,3,4,5,6,7,8,9,10,11\"/>"
                                 "<param id=\"flt_cutoff\" value=\"99\"/>")
                         .replace ("version=", "description=\"Warm and wide\" version="));
    presets().rescanUserPresets();

    ASSERT_EQ (userNames().size(), 1u);
    const auto& entry = presets().getPresets().back();
    EXPECT_EQ (entry.description, "Warm and wide");
    ASSERT_EQ (entry.params.size(), 3u);
    EXPECT_EQ (entry.params[0].id, "flt_cutoff");
    EXPECT_EQ (entry.params[0].value, 1234.5f);
    EXPECT_EQ (entry.params[1].id, "a_pos");
    EXPECT_EQ (entry.params[1].value, 0.0f);
    EXPECT_EQ (entry.params[2].value, 99.0f);
    ASSERT_TRUE (entry.extra.isValid());
    EXPECT_EQ (entry.extra["fxOrder"].toString(), "2,1,0,3,4,5,6,7,8,9,10,11");
}

TEST_F (PresetManagerTest, DeletingRemovesUserPresetsOnly)
{
    ASSERT_TRUE (presets().savePreset ("Alpha").wasOk());
    ASSERT_TRUE (presets().savePreset ("Beta").wasOk());
    writePresetFile ("some other file.zindopreset", presetText ("Renamed"));
    presets().rescanUserPresets();
    const auto count = (int) presets().getPresets().size();

    // Negative, factory and out-of-range indices are all refused with the same message, and the
    // list stays unchanged.
    for (const int index : { -1, 0, presets().getFactoryCount() - 1, count, count + 5 })
    {
        const auto result = presets().deletePreset (index);
        EXPECT_EQ (result.getErrorMessage(), "Only user presets can be deleted") << index;
    }
    EXPECT_EQ ((int) presets().getPresets().size(), count);

    ASSERT_TRUE (presets().deletePreset (indexOf ("Alpha")).wasOk());
    EXPECT_FALSE (presetFolder().getChildFile ("Alpha.zindopreset").exists());
    // Deleting a preset other than the current one leaves the current preset as it was.
    EXPECT_EQ (presets().getCurrentName(), "Beta");

    // The file is looked up by name; one stored under another file name stays and is listed again.
    ASSERT_TRUE (presets().deletePreset (indexOf ("Renamed")).wasOk());
    EXPECT_TRUE (presetFolder().getChildFile ("some other file.zindopreset").existsAsFile());
    EXPECT_EQ (userNames(), (std::vector<juce::String> { "Beta", "Renamed" }));

    // Deleting the current preset returns to "Init" with no baseline, so nothing counts as modified.
    setPlainValue (state, "a_pos", 0.9f);
    ASSERT_TRUE (presets().isModified());
    ASSERT_TRUE (presets().deletePreset (indexOf ("Beta")).wasOk());
    EXPECT_EQ (presets().getCurrentName(), "Init");
    EXPECT_FALSE (presets().isModified());
    juce::ValueTree written ("Parameters");
    presets().writeToState (written);
    EXPECT_EQ (written["presetName"].toString(), "Init");
    EXPECT_EQ (userNames(), (std::vector<juce::String> { "Renamed" }));
}

// Every parameter is pushed off its default and the extra state is altered first, so the test can
// see what loading resets and what it keeps.
TEST_F (PresetManagerTest, LoadingSetsEveryPresetParameterInItsOwnGesture)
{
    setPlainValue (state, "flt_cutoff", 5000.0f);
    setPlainValue (state, "b_pos", 0.9f);
    setPlainValue (state, "e1_attack", 700.0f);
    setPlainValue (state, "master_vol", -12.0f);
    connect (3, 5, "a_pos", 0.5f);
    extra.fxOrder[0].store (4);
    extra.fxOrder[4].store (0);
    extra.lfoShapes[1][7] = 0.25f;
    extra.userWavePath = "/no/such/wave.wav";

    writePresetFile ("plain.zindopreset",
                     presetText ("Plain", "<param id=\"flt_cutoff\" value=\"1234\"/><param id=\"no_such_id\" value=\"5\"/>"
                                          "<param id=\"master_vol\" value=\"-30\"/><param id=\"b_pos\" value=\"nan\"/>"
                                          "<param id=\"flt_cutoff\" value=\"2345\"/><param id=\"a_pos\" value=\"0.25\"/>"));
    presets().rescanUserPresets();

    GestureRecorder recorder;
    processor.addListener (&recorder);
    ASSERT_TRUE (presets().loadPreset (indexOf ("Plain")));
    processor.removeListener (&recorder);

    // The last of the two cutoff entries wins; the unknown ID is ignored, the NaN for b_pos falls
    // back to the default, and the master volume keeps −12 despite the file's −30.
    EXPECT_NEAR (plainValue (state, "flt_cutoff"), 2345.0f, 0.1f);
    EXPECT_NEAR (plainValue (state, "a_pos"), 0.25f, 1e-6f);
    EXPECT_EQ (plainValue (state, "b_pos"), defaultValue ("b_pos"));
    EXPECT_NEAR (plainValue (state, "e1_attack"), defaultValue ("e1_attack"), 1e-3f);
    EXPECT_EQ (plainValue (state, "master_vol"), -12.0f);

    // No "Extra": everything that is not a parameter returns to its default.
    const ExtraState defaults;
    for (size_t i = 0; i < extra.slots.size(); ++i)
        EXPECT_EQ (extra.slots[i].source.load(), 0) << i;
    for (size_t i = 0; i < extra.fxOrder.size(); ++i)
        EXPECT_EQ (extra.fxOrder[i].load(), (int) i);
    EXPECT_EQ (extra.lfoShapes, defaults.lfoShapes);
    EXPECT_TRUE (extra.userWavePath.isEmpty());

    const int masterVol = paramIndexOf ("master_vol");
    const int cutoff = paramIndexOf ("flt_cutoff");
    const int aPos = paramIndexOf ("a_pos");
    for (int i = 0; i < numParams; ++i)
    {
        // Loading first resets every parameter except master_vol in one gesture each, then applies
        // each valid file entry in its own gesture. That gives the cutoff 3 gestures (reset plus
        // two entries), a_pos 2, master_vol 0 and all others 1; the NaN entry adds none.
        const int expected = i == masterVol ? 0 : (i == cutoff ? 3 : (i == aPos ? 2 : 1));
        EXPECT_EQ (recorder.begins[i], expected) << paramSpecs()[(size_t) i].id;
        EXPECT_EQ (recorder.ends[i], expected) << paramSpecs()[(size_t) i].id;
        EXPECT_EQ (recorder.changes[i], expected) << paramSpecs()[(size_t) i].id;
    }
    EXPECT_EQ (recorder.changesOutsideGesture, 0);

    EXPECT_EQ (presets().getCurrentName(), "Plain");
    EXPECT_FALSE (presets().isModified());
    juce::ValueTree written ("Parameters");
    presets().writeToState (written);
    EXPECT_EQ (written["presetName"].toString(), "Plain");
    // The effect order written to the host state is the reset default.
    EXPECT_EQ (written["fxOrder"].toString(), "0,1,2,3,4,5,6,7,8,9,10,11");
}

TEST_F (PresetManagerTest, SavedPresetsLoadBackTheWholeSound)
{
    setPlainValue (state, "flt_cutoff", 777.0f);
    setPlainValue (state, "voice_mode", 2.0f);
    connect (0, 9, "rv_mix", -0.25f, 0);
    connect (1, 5, "a_pos", 0.75f);
    const int order[12] = { 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0 };
    setFxOrder (extra, order);
    extra.lfoShapes[2][100] = -0.5f;
    const auto shapes = extra.lfoShapes;
    // The signature and parameter values are taken before saving, so the reload can be compared
    // against the sound as it was saved.
    const auto signature = presets().extraSignature();
    const auto values = presets().snapshotParameters();
    ASSERT_TRUE (presets().savePreset ("Whole").wasOk());

    ASSERT_TRUE (presets().loadPreset (0));
    // Loading another preset in between shows that the later equality comes from the file.
    ASSERT_NE (presets().extraSignature(), signature);

    // A fresh manager must read the preset back from disk rather than from memory.
    restart();
    ASSERT_TRUE (presets().loadPreset (indexOf ("Whole")));
    EXPECT_EQ (presets().extraSignature(), signature);
    EXPECT_EQ (extra.lfoShapes, shapes);
    const auto loaded = presets().snapshotParameters();
    ASSERT_EQ (loaded.size(), values.size());
    for (size_t i = 0; i < loaded.size(); ++i)
        EXPECT_NEAR (loaded[i], values[i], 1e-6f) << presets().presetParameters()[i]->getParameterID();
}

// Each case reloads Base and then makes one edit. Modified means a parameter moved beyond a small
// normalised tolerance (0.01 counts, 0.00005 does not) or an active connection or the effect order
// changed. The master volume, LFO shapes, the user wave path and connections with amount 0 are not
// compared.
TEST_F (PresetManagerTest, ModifiedMeansParametersOrConnectionsOrderDiffer)
{
    ASSERT_TRUE (presets().savePreset ("Base").wasOk());
    const int base = indexOf ("Base");

    struct Case
    {
        const char* what;
        std::function<void()> edit;
        bool modified;
    };
    auto* cutoff = state.getParameter ("flt_cutoff");
    const Case cases[] = {
        { "nothing", [] {}, false },
        { "a parameter moved clearly", [&] { cutoff->setValueNotifyingHost (cutoff->getValue() + 0.01f); }, true },
        { "a parameter moved within tolerance", [&] { cutoff->setValueNotifyingHost (cutoff->getValue() + 0.00005f); }, false },
        { "the master volume", [&] { setPlainValue (state, "master_vol", -20.0f); }, false },
        { "a connection", [&] { connect (4, 5, "a_pos", 0.5f); }, true },
        { "a connection in use with amount 0", [&] { connect (4, 5, "a_pos", 0.0f); }, false },
        { "the effect order", [&] { extra.fxOrder[0].store (1); extra.fxOrder[1].store (0); }, true },
        { "an LFO shape", [&] { extra.lfoShapes[0][3] = 0.9f; }, false },
        { "the user wave path", [&] { extra.userWavePath = "/x.wav"; }, false },
    };
    for (const auto& c : cases)
    {
        ASSERT_TRUE (presets().loadPreset (base));
        c.edit();
        EXPECT_EQ (presets().isModified(), c.modified) << c.what;
    }

    // Without a current preset nothing counts as modified.
    ASSERT_TRUE (presets().loadPreset (base));
    // An unknown name in the state tree leaves the manager with no current preset, index −1.
    state.state.setProperty ("presetName", "Gone", nullptr);
    presets().readFromState();
    setPlainValue (state, "a_pos", 0.9f);
    EXPECT_EQ (presets().getCurrentIndex(), -1);
    EXPECT_FALSE (presets().isModified());
}

TEST_F (PresetManagerTest, ExtraSignatureListsCountingSlotsAndTheOrder)
{
    // The format lists each counting slot as source:dest:amount:bipolar with three decimals, then
    // a bar, then each effect index followed by a comma.
    EXPECT_EQ (presets().extraSignature(), "|0,1,2,3,4,5,6,7,8,9,10,11,");

    extra.slots[0].source.store (5);
    extra.slots[0].dest.store (14);
    extra.slots[0].amount.store (0.5f);
    EXPECT_EQ (presets().extraSignature(), "5:14:0.500:1;|0,1,2,3,4,5,6,7,8,9,10,11,");

    extra.slots[2].source.store (3);
    extra.slots[2].dest.store (40);
    extra.slots[2].amount.store (0.0f);
    extra.slots[7].source.store (18);
    extra.slots[7].dest.store (200);
    extra.slots[7].bipolar.store (0);
    extra.slots[7].amount.store (-0.1236f);
    const int order[12] = { 1, 0, 2, 3, 4, 5, 6, 7, 8, 9, 11, 10 };
    setFxOrder (extra, order);
    // Slot 2 has amount 0 and is left out; −0.1236 rounds to −0.124.
    EXPECT_EQ (presets().extraSignature(), "5:14:0.500:1;18:200:-0.124:0;|1,0,2,3,4,5,6,7,8,9,11,10,");
}

TEST_F (PresetManagerTest, NextAndPreviousWrapAround)
{
    ASSERT_TRUE (presets().savePreset ("Aa").wasOk());
    ASSERT_TRUE (presets().savePreset ("Bb").wasOk());
    const int last = (int) presets().getPresets().size() - 1;

    // Leaves the manager with no current preset, the same way an unknown name arriving from the
    // host would.
    const auto forgetCurrent = [&]
    {
        state.state.setProperty ("presetName", "Gone", nullptr);
        presets().readFromState();
        ASSERT_EQ (presets().getCurrentIndex(), -1);
    };

    ASSERT_TRUE (presets().loadPreset (0));
    // From the first entry, "previous" wraps to the last user preset, and from the last, "next"
    // wraps back to 0.
    presets().loadPrevious();
    EXPECT_EQ (presets().getCurrentIndex(), last);
    presets().loadNext();
    EXPECT_EQ (presets().getCurrentIndex(), 0);
    presets().loadNext();
    EXPECT_EQ (presets().getCurrentIndex(), 1);
    presets().loadPrevious();
    EXPECT_EQ (presets().getCurrentIndex(), 0);

    forgetCurrent();
    // With no current preset, "next" goes to the first entry and "previous" to the last.
    presets().loadNext();
    EXPECT_EQ (presets().getCurrentIndex(), 0);
    forgetCurrent();
    presets().loadPrevious();
    EXPECT_EQ (presets().getCurrentIndex(), last);
    EXPECT_EQ (presets().getCurrentName(), "Bb");
}

// Each manager reads the favourites file when it is constructed. Lines may end in CR LF or LF;
// blank or whitespace-only lines are skipped; duplicates and names of no preset are kept in order.
// An empty file, a missing file or a directory gives no favourites.
TEST_F (PresetManagerTest, FavouritesLoadSkippingBlankLines)
{
    struct Case
    {
        const char* what;
        std::function<void (const juce::File&)> write;
        std::vector<juce::String> expected;
    };
    const Case cases[] = {
        { "CR LF with blank lines", [] (const juce::File& f) { f.replaceWithText ("Pad\r\n\r\n  \r\nLead"); }, { "Pad", "Lead" } },
        { "LF with a final line break", [] (const juce::File& f) { f.replaceWithText ("Pad\nLead\n"); }, { "Pad", "Lead" } },
        { "duplicates and names of no preset", [] (const juce::File& f) { f.replaceWithText ("Gone\nPad\nPad"); },
          { "Gone", "Pad", "Pad" } },
        { "empty file", [] (const juce::File& f) { f.create(); }, {} },
        { "missing file", [] (const juce::File&) {}, {} },
        { "a folder of that name", [] (const juce::File& f) { f.createDirectory(); }, {} },
    };
    for (const auto& c : cases)
    {
        TemporaryFolder other;
        c.write (other.get().getChildFile ("favorites.txt"));
        const PresetManager loaded (state, extra, processor.userWavetable(), PresetLocations::inDataFolder (other.get()));
        std::vector<juce::String> names (loaded.getFavorites().begin(), loaded.getFavorites().end());
        EXPECT_EQ (names, c.expected) << c.what;
    }
}

// Each toggle rewrites the whole file as UTF-8 names joined by CR LF with no final line break,
// creating the data folder if it is missing. isFavorite matches case exactly.
TEST_F (PresetManagerTest, TogglingRewritesTheWholeFavouritesFile)
{
    const auto fileBytes = [this]
    {
        juce::MemoryBlock block;
        favoritesFile().loadFileAsData (block);
        return block.toString().toStdString();
    };

    // The data folder does not exist yet: toggling creates it.
    data.get().deleteRecursively();
    restart();
    presets().toggleFavorite ("Pad");
    EXPECT_EQ (fileBytes(), "Pad");
    presets().toggleFavorite ("Lead");
    presets().toggleFavorite (juce::String::fromUTF8 ("Caf\xc3\xa9"));
    EXPECT_EQ (fileBytes(), "Pad\r\nLead\r\nCaf\xc3\xa9");
    EXPECT_TRUE (presets().isFavorite ("Pad"));
    EXPECT_FALSE (presets().isFavorite ("pad"));

    presets().toggleFavorite ("Pad");
    EXPECT_EQ (fileBytes(), "Lead\r\nCaf\xc3\xa9");

    favoritesFile().replaceWithText ("Lead\nKeep\nLead");
    restart();
    // Removing a name drops every copy of it, so "Lead\nKeep\nLead" becomes "Keep".
    presets().toggleFavorite ("Lead");
    EXPECT_EQ (fileBytes(), "Keep");
    EXPECT_FALSE (presets().isFavorite ("Lead"));
    presets().toggleFavorite ("Keep");
    // Removing the last favourite leaves the file with no content.
    EXPECT_EQ (fileBytes(), "");
}
