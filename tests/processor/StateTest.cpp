/*
 * Tests the processor's saved state: the document a fresh instance writes, and that a restore
 * brings back every parameter, modulation slot, effect order, LFO shape, user wave path and preset
 * name. It also covers how blobs that are no state, and pieces that are broken or missing, fall
 * back. The fixture gives each test a processor with an empty preset folder, helpers that write
 * and unwrap state blobs, and a fixed edited sound. soundOf copies everything a restore may change
 * into a Sound that can be compared exactly. The later tests cover the program interface, which
 * maps programs onto the preset list and decides when selecting a program reloads it.
 */
#include "presets/PresetTestSupport.h"
#include "wavetables/UserWavetable.h"
#include "presets/SineWaveFile.h"
#include "processor/PluginProcessor.h"
#include "wavetables/WavetableBank.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace
{
// Everything a restore may change, so a test can tell that nothing changed.
struct Sound
{
    // Normalised 0..1 values in the processor's parameter order, as getValue returns them.
    std::vector<float> parameters;
    // Three words per modulation slot, in slot order: source, destination and bipolar flag.
    std::vector<int32_t> slotWords;
    // One amount per slot, kept apart from the integer words because it is a float.
    std::vector<float> amounts;
    std::vector<int> fxOrder;
    // Every LFO shape, flattened one after another.
    std::vector<float> shapes;
    juce::String userWavePath;
    juce::String presetName;
    // Names of every listed preset, so a restore that rescans the folder shows up as a difference.
    std::vector<juce::String> presetList;

    // Compares every field exactly. Tests that allow rounding in parameters compare those first
    // and then copy them over.
    bool operator== (const Sound& other) const
    {
        return parameters == other.parameters && slotWords == other.slotWords && amounts == other.amounts
            && fxOrder == other.fxOrder && shapes == other.shapes && userWavePath == other.userWavePath
            && presetName == other.presetName && presetList == other.presetList;
    }
};

// Loads each atomic once, so the snapshot is a plain copy that stays comparable after the
// processor changes.
Sound soundOf (ZindoAudioProcessor& processor)
{
    Sound s;
    for (auto* parameter : processor.getParameters())
        s.parameters.push_back (parameter->getValue());
    const auto& extra = processor.extraState();
    for (const auto& slot : extra.slots)
    {
        s.slotWords.insert (s.slotWords.end(), { slot.source.load(), slot.dest.load(), slot.bipolar.load() });
        s.amounts.push_back (slot.amount.load());
    }
    for (const auto& entry : extra.fxOrder)
        s.fxOrder.push_back (entry.load());
    for (const auto& shape : extra.lfoShapes)
        s.shapes.insert (s.shapes.end(), shape.begin(), shape.end());
    s.userWavePath = extra.userWavePath;
    s.presetName = processor.getPresetManager().getCurrentName();
    for (const auto& entry : processor.getPresetManager().getPresets())
        s.presetList.push_back (entry.name);
    return s;
}

// Wraps XML in the binary form used for host state, so hand-built or altered documents can be fed
// to setStateInformation like a saved state.
juce::MemoryBlock blobOf (const juce::XmlElement& xml)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (xml, block);
    return block;
}

class StateTest : public ::testing::Test
{
protected:
    // Runs after the members are built, so presetFolder can already ask the processor for its
    // folder.
    StateTest() { clearUserFolder(); }
    // The folder is emptied on the way out too, so no test leaves preset files behind.
    ~StateTest() override { clearUserFolder(); }

    // Processors keep presets in the test run's data folder; each test starts with it empty.
    void clearUserFolder() { presetFolder().deleteRecursively(); }
    juce::File presetFolder() { return processor.getPresetManager().getPresetFolder(); }

    // The blob getStateInformation writes. stateXml unwraps the same blob, so both views come from
    // one write.
    juce::MemoryBlock stateOf (ZindoAudioProcessor& p)
    {
        juce::MemoryBlock block;
        p.getStateInformation (block);
        return block;
    }

    std::unique_ptr<juce::XmlElement> stateXml() { return stateXml (processor); }
    // getXmlFromBinary gives null for a blob it cannot read. Callers that dereference the result
    // rely on the state being valid.
    std::unique_ptr<juce::XmlElement> stateXml (ZindoAudioProcessor& p)
    {
        const auto block = stateOf (p);
        return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    }

    // Always restores into the fixture's processor. Tests with a second instance call
    // setStateInformation on it directly.
    void restore (const juce::MemoryBlock& block) { processor.setStateInformation (block.getData(), (int) block.getSize()); }

    // Fills one modulation slot. The destination is given by parameter id and stored as that
    // parameter's index; bipolar defaults to on.
    void connect (size_t slot, int32_t source, const char* destId, float amount, int32_t bipolar = 1)
    {
        auto& s = processor.extraState().slots[slot];
        s.source.store (source);
        s.dest.store (paramIndexOf (destId));
        s.bipolar.store (bipolar);
        s.amount.store (amount);
    }

    // A sound far from the defaults in parameters, connections, order and shapes.
    void editSound (ZindoAudioProcessor& p)
    {
        auto& state = p.getValueTreeState();
        setPlainValue (state, "flt_on", 1.0f);
        setPlainValue (state, "flt_cutoff", 900.0f);
        setPlainValue (state, "flt_res", 0.6f);
        setPlainValue (state, "a_pos", 0.7f);
        setPlainValue (state, "a_uni", 3.0f);
        setPlainValue (state, "b_on", 1.0f);
        setPlainValue (state, "l1_shape", 0.0f);
        setPlainValue (state, "l1_rate", 6.0f);
        setPlainValue (state, "rv_on", 1.0f);
        setPlainValue (state, "ch_on", 1.0f);
        setPlainValue (state, "master_vol", -4.0f);
        // Slot 0 keeps its default bipolar flag, while slot 1 is made unipolar with a negative
        // amount, so both flags and both signs are covered.
        auto& slots = p.extraState().slots;
        slots[0].source.store (ModSource::lfo1);
        slots[0].dest.store (paramIndexOf ("flt_cutoff"));
        slots[0].amount.store (0.4f);
        slots[1].source.store (ModSource::env1 + 1);
        slots[1].dest.store (paramIndexOf ("a_pos"));
        slots[1].bipolar.store (0);
        slots[1].amount.store (-0.3f);
        // A reordering of the twelve effect indices, unlike the ascending 0..11 a fresh instance
        // writes.
        p.setFxOrder ({ 9, 4, 1, 2, 3, 0, 5, 6, 7, 8, 10, 11 });
        // The first LFO shape becomes 1 over its first 128 points and -0.5 over the last 128, so a
        // restored shape is plainly different from the default.
        for (size_t i = 0; i < 256; ++i)
            p.extraState().lfoShapes[0][i] = i < 128 ? 1.0f : -0.5f;
    }

    // Declared first, so the JUCE runtime exists before the processor is built and, since members
    // are destroyed in reverse, outlives it.
    juce::ScopedJuceInitialiser_GUI juce;
    ZindoAudioProcessor processor;
    // Bound to the fixture processor's tree. Tests with a second instance must use that instance's
    // own tree.
    juce::AudioProcessorValueTreeState& state = processor.getValueTreeState();
};

// Renders 40 blocks of 512 samples at 48 kHz with the same notes every time and returns 40 × 2 ×
// 512 = 40960 samples. Equal input lets two sounds be compared sample for sample.
std::vector<float> render (ZindoAudioProcessor& processor)
{
    processor.prepareToPlay (48000.0, 512);
    std::vector<float> out;
    juce::AudioBuffer<float> buffer (2, 512);
    for (int block = 0; block < 40; ++block)
    {
        juce::MidiBuffer midi;
        if (block == 0)
        {
            // Two notes at different offsets and velocities, both inside the first block.
            midi.addEvent (juce::MidiMessage::noteOn (1, 48, (juce::uint8) 100), 10);
            midi.addEvent (juce::MidiMessage::noteOn (1, 55, (juce::uint8) 80), 200);
        }
        // Only the first note is released; the second still sounds when rendering ends.
        if (block == 25)
            midi.addEvent (juce::MidiMessage::noteOff (1, 48), 0);
        processor.processBlock (buffer, midi);
        // Left then right for each block, so the output runs block by block rather than
        // interleaved sample by sample.
        for (int c = 0; c < 2; ++c)
            out.insert (out.end(), buffer.getReadPointer (c), buffer.getReadPointer (c) + 512);
    }
    return out;
}

} // namespace

TEST_F (StateTest, AFreshInstanceWritesTheDocumentedDocument)
{
    const auto xml = stateXml();
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "Parameters");

    // Exactly these four attributes, checked by position, so their written order is part of the
    // document.
    ASSERT_EQ (xml->getNumAttributes(), 4);
    const char* const names[] = { "presetName", "fxOrder", "lfoShapes", "userWave" };
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (xml->getAttributeName (i), names[i]);
    EXPECT_EQ (xml->getStringAttribute ("presetName"), "Init");
    EXPECT_EQ (xml->getStringAttribute ("fxOrder"), "0,1,2,3,4,5,6,7,8,9,10,11");
    // Only the length and the prefix of the encoded shapes are pinned, not their content.
    EXPECT_EQ (xml->getStringAttribute ("lfoShapes").length(), 5467);
    EXPECT_TRUE (xml->getStringAttribute ("lfoShapes").startsWith ("4096."));
    EXPECT_EQ (xml->getStringAttribute ("userWave"), "");

    // One PARAM per parameter in table order, master volume included, then an empty "Mods".
    const auto& rows = paramSpecs();
    // numParams PARAM children plus the single Mods element after them.
    ASSERT_EQ (xml->getNumChildElements(), numParams + 1);
    for (int i = 0; i < numParams; ++i)
    {
        const auto* param = xml->getChildElement (i);
        EXPECT_EQ (param->getTagName(), "PARAM");
        EXPECT_EQ (param->getStringAttribute ("id"), rows[(size_t) i].id);
        const float expected = rows[(size_t) i].defaultValue;
        // The tolerance grows with the default's size: a default of 1000 allows 1e-4 × 1001 ≈ 0.1,
        // and a default of 0 allows 1e-4.
        EXPECT_NEAR (param->getDoubleAttribute ("value"), expected, 1e-4 * (1.0 + std::abs (expected))) << rows[(size_t) i].id;
    }
    const auto* mods = xml->getChildElement (numParams);
    EXPECT_EQ (mods->getTagName(), "Mods");
    // A fresh instance has no connected slot, so Mods has no children.
    EXPECT_EQ (mods->getNumChildElements(), 0);
}

TEST_F (StateTest, AStateRestoresTheWholeSoundInAFreshInstanceAndPlaysTheSame)
{
    editSound (processor);
    // A path to a file that does not exist must still come back as text.
    processor.extraState().userWavePath = presetFolder().getChildFile ("gone.wav").getFullPathName();
    // Saving makes "Saved Sound" current before the state is taken.
    ASSERT_TRUE (processor.getPresetManager().savePreset ("Saved Sound").wasOk());
    setPlainValue (state, "a_pos", 0.2f);   // an edit after saving
    const auto block = stateOf (processor);

    ZindoAudioProcessor restored;
    restored.setStateInformation (block.getData(), (int) block.getSize());
    auto original = soundOf (processor);
    auto copy = soundOf (restored);
    ASSERT_EQ (copy.parameters.size(), original.parameters.size());
    for (size_t i = 0; i < copy.parameters.size(); ++i)
        EXPECT_NEAR (copy.parameters[i], original.parameters[i], 1e-6f) << paramSpecs()[i].id;
    // Parameters were checked with a tolerance above; copying them in lets operator== check
    // everything else exactly.
    copy.parameters = original.parameters;
    EXPECT_TRUE (copy == original);
    EXPECT_EQ (restored.getPresetManager().getCurrentName(), "Saved Sound");
    // The restored sound is the new baseline.
    EXPECT_FALSE (restored.getPresetManager().isModified());

    // Written again, the restored instance gives the same document.
    EXPECT_EQ (stateXml (restored)->toString(), stateXml (processor)->toString());

    // Both instances get the same preparation and MIDI, so equal output means the restored sound
    // plays identically.
    const auto expected = render (processor);
    const auto actual = render (restored);
    ASSERT_EQ (actual.size(), expected.size());
    EXPECT_EQ (actual, expected);
    // Rules out a silent render, which would compare equal without proving anything.
    EXPECT_GT (*std::max_element (expected.begin(), expected.end()), 0.01f);
}

TEST_F (StateTest, BlobsThatAreNoStateChangeNothing)
{
    editSound (processor);
    ASSERT_TRUE (processor.getPresetManager().savePreset ("Current").wasOk());
    const auto valid = stateOf (processor);
    const auto before = soundOf (processor);
    // A rescan would list this file: restores that are refused must not scan.
    ASSERT_TRUE (presetFolder().getChildFile ("late.zindopreset").replaceWithText ("<zindopreset name=\"Late\"/>"));

    // The fixed seed gives the same noise on every run.
    juce::Random random (7);
    juce::MemoryBlock noise (5000);
    random.fillBitsRandomly (noise.getData(), noise.getSize());

    juce::MemoryBlock hugeLength;
    {
        juce::MemoryOutputStream out (hugeLength, false);
        out.writeInt (0x21324356);   // the binary XML marker
        // A declared length of 0x7fffffff, far beyond the few bytes that follow.
        out.writeInt (0x7fffffff);
        out.writeString ("<Parameters presetName=\"X\"");
    }

    juce::MemoryBlock plainText;
    // 13 is the length of the text without its terminating null.
    plainText.append ("<Parameters/>", 13);

    struct Case
    {
        const char* what;
        juce::MemoryBlock blob;
    };
    // The last two cases are valid binary XML with the wrong root tag. One tag only begins with
    // Parameters, so a prefix match would be caught.
    const Case cases[] = {
        { "empty", {} },
        { "truncated", juce::MemoryBlock (valid.getData(), valid.getSize() / 2) },
        { "only the header", juce::MemoryBlock (valid.getData(), 8) },
        { "random bytes", noise },
        { "XML text without the binary wrapping", plainText },
        { "a length beyond the data", hugeLength },
        { "another root", blobOf (juce::XmlElement ("SomethingElse")) },
        { "a root that merely starts the same", blobOf (juce::XmlElement ("ParametersX")) },
    };
    for (const auto& c : cases)
    {
        // Every case restores into the same processor, so a change made by one case would also
        // fail the cases after it.
        restore (c.blob);
        EXPECT_TRUE (soundOf (processor) == before) << c.what;
    }
    // Null data and a negative size must be refused as well.
    processor.setStateInformation (nullptr, 0);
    processor.setStateInformation (valid.getData(), -5);
    EXPECT_TRUE (soundOf (processor) == before);
}

TEST_F (StateTest, ARootWithMissingPiecesTakesTheirDefaults)
{
    editSound (processor);
    ASSERT_TRUE (processor.getPresetManager().savePreset ("Edited").wasOk());

    juce::XmlElement xml ("parameters");   // the tag is compared ignoring case
    auto* cutoff = xml.createNewChildElement ("PARAM");
    cutoff->setAttribute ("id", "flt_cutoff");
    cutoff->setAttribute ("value", 2500.0);
    // A PARAM with an id but no value attribute.
    auto* noValue = xml.createNewChildElement ("PARAM");
    noValue->setAttribute ("id", "flt_res");
    // The document has no presetName, fxOrder, lfoShapes or userWave attribute and no Mods child.
    restore (blobOf (xml));

    EXPECT_NEAR (plainValue (state, "flt_cutoff"), 2500.0f, 0.1f);
    EXPECT_NEAR (plainValue (state, "flt_res"), defaultValue ("flt_res"), 1e-6f);
    // Parameters without a PARAM keep their values.
    EXPECT_NEAR (plainValue (state, "a_pos"), 0.7f, 1e-6f);
    EXPECT_EQ (plainValue (state, "master_vol"), -4.0f);

    // A default-built ExtraState gives the reference LFO shapes.
    const ExtraState defaults;
    // Slot 0 held an LFO connection before; with no Mods it is cleared to source 0.
    EXPECT_EQ (processor.extraState().slots[0].source.load(), 0);
    EXPECT_EQ (processor.getFxOrder(), fx::defaultEffectOrder);
    EXPECT_EQ (processor.extraState().lfoShapes, defaults.lfoShapes);
    EXPECT_TRUE (processor.extraState().userWavePath.isEmpty());
    // With no presetName the current preset is Init, not the saved "Edited".
    EXPECT_EQ (processor.getPresetManager().getCurrentName(), "Init");
    EXPECT_FALSE (processor.getPresetManager().isModified());
}

TEST_F (StateTest, BrokenExtraPiecesFallBackOneByOne)
{
    editSound (processor);
    // Each case starts from a copy of this document, so only one piece is broken at a time.
    const auto good = stateXml();
    const ExtraState defaults;
    const auto& targets = modTargetList();

    struct Case
    {
        const char* what;
        std::function<void (juce::XmlElement&)> breakIt;
        std::function<void()> check;
    };
    // fxOrder counts only with exactly twelve readable entries; eleven, thirteen or unreadable
    // ones all give the default order.
    const Case cases[] = {
        { "fxOrder of 11 pieces", [] (juce::XmlElement& x) { x.setAttribute ("fxOrder", "9,4,1,2,3,0,5,6,7,8,10"); },
          [&] { EXPECT_EQ (processor.getFxOrder(), fx::defaultEffectOrder); } },
        { "fxOrder of 13 pieces", [] (juce::XmlElement& x) { x.setAttribute ("fxOrder", "9,4,1,2,3,0,5,6,7,8,10,11,12"); },
          [&] { EXPECT_EQ (processor.getFxOrder(), fx::defaultEffectOrder); } },
        { "fxOrder of garbage numbers", [] (juce::XmlElement& x) { x.setAttribute ("fxOrder", "x,y,z,1e9,-,+,,,,,,"); },
          [&] { EXPECT_EQ (processor.getFxOrder(), fx::defaultEffectOrder); } },
        { "lfoShapes of the wrong length",
          [] (juce::XmlElement& x) { x.setAttribute ("lfoShapes", x.getStringAttribute ("lfoShapes").dropLastCharacters (4)); },
          [&] { EXPECT_EQ (processor.extraState().lfoShapes, defaults.lfoShapes); } },
        { "lfoShapes of a foreign alphabet",
          [] (juce::XmlElement& x) { x.setAttribute ("lfoShapes", "4096." + juce::String::repeatedString ("%", 5462)); },
          [&] { EXPECT_EQ (processor.extraState().lfoShapes, defaults.lfoShapes); } },
        { "a Mods with thousands of children",
          [&] (juce::XmlElement& x)
          {
              auto* mods = x.getChildByName ("Mods");
              // 5000 slots, cycling through sources 1..18 and through every modulation target, far
              // more than the slots can hold.
              for (int i = 0; i < 5000; ++i)
              {
                  auto* slot = mods->createNewChildElement ("Slot");
                  slot->setAttribute ("src", 1 + i % 18);
                  // targets holds parameter indices, and the Slot stores the id of the parameter
                  // at that index.
                  slot->setAttribute ("dest", paramSpecs()[(size_t) targets[(size_t) i % targets.size()]].id);
                  slot->setAttribute ("amt", 0.25);
              }
          },
          [&]
          {
              // The two saved connections first, then new pairs until all 32 slots are used.
              EXPECT_EQ (processor.extraState().slots[0].dest.load(), paramIndexOf ("flt_cutoff"));
              // The saved connections keep their places ahead of the added ones.
              EXPECT_EQ (processor.extraState().slots[1].dest.load(), paramIndexOf ("a_pos"));
              for (const auto& slot : processor.extraState().slots)
                  EXPECT_TRUE (countsForSaving (slot));
          } },
        { "slots with garbage numbers",
          [] (juce::XmlElement& x)
          {
              auto* mods = x.getChildByName ("Mods");
              // The saved connections are replaced by two slots. The first has a source that is
              // not a number; the second has a numeric source but an unreadable amount and bipolar
              // flag.
              mods->deleteAllChildElements();
              auto* slot = mods->createNewChildElement ("Slot");
              slot->setAttribute ("src", "lfo");
              slot->setAttribute ("dest", "flt_cutoff");
              auto* second = mods->createNewChildElement ("Slot");
              second->setAttribute ("src", "6");
              second->setAttribute ("dest", "a_pos");
              second->setAttribute ("amt", "half");
              second->setAttribute ("bip", "maybe");
          },
          [&]
          {
              // The slot with the unreadable source is dropped, so the second moves up to slot 0,
              // and its unreadable amount and bipolar flag read as 0.
              EXPECT_EQ (processor.extraState().slots[0].source.load(), 6);
              EXPECT_EQ (processor.extraState().slots[0].amount.load(), 0.0f);
              EXPECT_EQ (processor.extraState().slots[0].bipolar.load(), 0);
              // Only one slot survives, so slot 1 stays empty.
              EXPECT_EQ (processor.extraState().slots[1].source.load(), 0);
          } },
        { "a user wave path naming a missing file",
          [this] (juce::XmlElement& x) { x.setAttribute ("userWave", presetFolder().getChildFile ("missing.wav").getFullPathName()); },
          [&]
          {
              // The path is kept and written back as it was, although nothing can be loaded from
              // it.
              const auto path = presetFolder().getChildFile ("missing.wav").getFullPathName();
              EXPECT_EQ (processor.extraState().userWavePath, path);
              EXPECT_EQ (stateXml()->getStringAttribute ("userWave"), path);
          } },
        { "a user wave path naming a folder",
          [this] (juce::XmlElement& x)
          {
              // Creates the folder, so the path names an existing directory rather than a missing
              // file.
              presetFolder().createDirectory();
              x.setAttribute ("userWave", presetFolder().getFullPathName());
          },
          [&] { EXPECT_EQ (processor.extraState().userWavePath, presetFolder().getFullPathName()); } },
        { "a relative user wave path", [] (juce::XmlElement& x) { x.setAttribute ("userWave", "wave.wav"); },
          [&] { EXPECT_EQ (processor.extraState().userWavePath, "wave.wav"); } },
    };

    for (const auto& c : cases)
    {
        // The address of the current user table before the restore; an unchanged address
        // afterwards shows no new table was put in place.
        const auto userTable = processor.userWavetable().withCurrent ([] (const Wavetable& t) { return &t; });
        auto broken = *good;
        c.breakIt (broken);
        restore (blobOf (broken));
        SCOPED_TRACE (c.what);
        c.check();
        // The rest of the sound is restored as saved, and no table was loaded.
        EXPECT_NEAR (plainValue (state, "flt_cutoff"), 900.0f, 0.05f);
        EXPECT_EQ (processor.userWavetable().withCurrent ([] (const Wavetable& t) { return &t; }), userTable);
    }
}

TEST_F (StateTest, AUserWavePathNamingAFileLoadsTheUserTable)
{
    presetFolder().createDirectory();
    // A real audio file, so the restore has something to load.
    const auto wave = writeSineWave (presetFolder().getChildFile ("state wave.wav"));
    auto xml = stateXml();
    xml->setAttribute ("userWave", wave.getFullPathName());
    restore (blobOf (*xml));

    // The loaded table is named after the file, without its extension.
    EXPECT_EQ (processor.userWavetable().withCurrent ([] (const Wavetable& t) { return t.name; }), "state wave");
    EXPECT_EQ (processor.extraState().userWavePath, wave.getFullPathName());
}

TEST_F (StateTest, ParameterValuesThatAreNoNumbersDoNotReachTheSound)
{
    auto xml = stateXml();
    for (auto* param : xml->getChildIterator())
    {
        if (param->getStringAttribute ("id") == "flt_cutoff")
            param->setAttribute ("value", "nan");
        if (param->getStringAttribute ("id") == "a_pos")
            param->setAttribute ("value", "inf");
    }
    // Values away from the defaults, so a fall back to the default can be seen.
    setPlainValue (state, "flt_cutoff", 1000.0f);
    setPlainValue (state, "a_pos", 0.5f);
    restore (blobOf (*xml));

    // Such a value counts as missing: the parameter takes its default.
    for (auto* parameter : processor.getParameters())
        EXPECT_TRUE (std::isfinite (parameter->getValue()));
    EXPECT_NEAR (plainValue (state, "flt_cutoff"), defaultValue ("flt_cutoff"), 0.01f);
    EXPECT_NEAR (plainValue (state, "a_pos"), defaultValue ("a_pos"), 1e-6f);
}

TEST_F (StateTest, RestoringScansTheUserFolderAgain)
{
    // The state is taken before the new file exists, so the file can only appear in the list
    // through a rescan.
    const auto block = stateOf (processor);
    presetFolder().createDirectory();
    ASSERT_TRUE (presetFolder().getChildFile ("new.zindopreset").replaceWithText ("<zindopreset name=\"Arrived Later\"/>"));
    const auto listed = [this]
    {
        const auto& list = processor.getPresetManager().getPresets();
        return std::any_of (list.begin(), list.end(), [] (const PresetEntry& e) { return e.name == "Arrived Later"; });
    };
    // Writing the file alone does not update the list.
    EXPECT_FALSE (listed());

    restore (block);
    EXPECT_TRUE (listed());
}

TEST_F (StateTest, ProgramsAreThePresetList)
{
    // Saving adds an entry and makes it current.
    ASSERT_TRUE (processor.getPresetManager().savePreset ("Second").wasOk());
    const auto& list = processor.getPresetManager().getPresets();
    ASSERT_GE (list.size(), 2u);
    EXPECT_EQ (processor.getNumPrograms(), (int) list.size());
    for (size_t i = 0; i < list.size(); ++i)
        EXPECT_EQ (processor.getProgramName ((int) i), list[i].name);
    // Indices outside the list give an empty name.
    EXPECT_EQ (processor.getProgramName (-1), "");
    EXPECT_EQ (processor.getProgramName ((int) list.size()), "");
    // The preset just saved is current and sits at the end of the list.
    EXPECT_EQ (processor.getCurrentProgram(), (int) list.size() - 1);

    // Renaming through the program interface leaves the preset name unchanged.
    processor.changeProgramName (0, "Renamed");
    EXPECT_EQ (processor.getProgramName (0), list[0].name);

    // A current name that matches no preset shows as program 0.
    auto xml = stateXml();
    xml->setAttribute ("presetName", "Gone");
    restore (blobOf (*xml));
    // No preset matches, so the manager reports -1 while the host sees program 0.
    EXPECT_EQ (processor.getPresetManager().getCurrentIndex(), -1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);

    // An index one past the end loads nothing and keeps the current name.
    processor.setCurrentProgram ((int) list.size());
    EXPECT_EQ (processor.getPresetManager().getCurrentName(), "Gone");
}

TEST_F (StateTest, SelectingTheCurrentProgramKeepsEditsAndReloadsOtherwise)
{
    ASSERT_TRUE (processor.getPresetManager().savePreset ("Mine").wasOk());
    const int mine = processor.getCurrentProgram();

    // Edited: selecting it again keeps the edit.
    setPlainValue (state, "a_pos", 0.9f);
    processor.setCurrentProgram (mine);
    EXPECT_NEAR (plainValue (state, "a_pos"), 0.9f, 1e-6f);

    // Unedited (a drawn shape does not count as an edit): selecting it loads it again.
    setPlainValue (state, "a_pos", defaultValue ("a_pos"));
    ASSERT_FALSE (processor.getPresetManager().isModified());
    processor.extraState().lfoShapes[0][0] = 0.75f;
    processor.setCurrentProgram (mine);
    // The reload brought back the saved point value of 0.
    EXPECT_EQ (processor.extraState().lfoShapes[0][0], 0.0f);

    // Another program always loads, edited or not.
    setPlainValue (state, "a_pos", 0.9f);
    processor.setCurrentProgram (0);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getPresetManager().getCurrentName(), processor.getProgramName (0));
    EXPECT_FALSE (processor.getPresetManager().isModified());
}

TEST_F (StateTest, ARestoredSoundSurvivesItsProgramBeingSelectedAgain)
{
    const auto& list = processor.getPresetManager().getPresets();
    const auto tomLow = std::find_if (list.begin(), list.end(), [] (const PresetEntry& e) { return e.name == "Tom Low"; });
    ASSERT_NE (tomLow, list.end());
    const int program = (int) (tomLow - list.begin());

    // A project saved with edits on top of the preset.
    processor.setCurrentProgram (program);
    setPlainValue (state, "flt_cutoff", 1234.0f);
    // A connection added on top of the preset, so the project differs from it in a slot as well as
    // in a parameter.
    connect (5, ModSource::lfo1 + 1, "a_pos", 0.4f);
    const auto project = stateOf (processor);

    ZindoAudioProcessor reopened;
    reopened.setStateInformation (project.getData(), (int) project.getSize());
    // The reopened instance points at the project's program and treats the edited sound as
    // unmodified.
    ASSERT_EQ (reopened.getCurrentProgram(), program);
    ASSERT_FALSE (reopened.getPresetManager().isModified());
    const auto restored = soundOf (reopened);

    // Hosts may send the project's program again after restoring it.
    reopened.setCurrentProgram (program);
    EXPECT_TRUE (soundOf (reopened) == restored);
    EXPECT_NEAR (plainValue (reopened.getValueTreeState(), "flt_cutoff"), 1234.0f, 0.05f);

    // Chosen again after another program, it is the preset itself.
    reopened.setCurrentProgram (0);
    reopened.setCurrentProgram (program);
    // A fresh instance that selects the same program gives the preset's own sound to compare
    // against.
    ZindoAudioProcessor presetOnly;
    presetOnly.setCurrentProgram (program);
    EXPECT_TRUE (soundOf (reopened) == soundOf (presetOnly));
}

TEST_F (StateTest, AfterDeletingTheRestoredPresetItsFallbackProgramLoads)
{
    ASSERT_TRUE (processor.getPresetManager().savePreset ("Mine").wasOk());
    setPlainValue (state, "flt_cutoff", 1234.0f);
    // Restoring makes the edited state the baseline for "Mine".
    restore (stateOf (processor));
    // Deletes the restored preset through its current program index.
    ASSERT_TRUE (processor.getPresetManager().deletePreset (processor.getCurrentProgram()).wasOk());

    // "Init" is current now, with nothing counted as an edit: selecting it loads it.
    const int init = processor.getPresetManager().getCurrentIndex();
    ASSERT_EQ (processor.getProgramName (init), "Init");
    processor.setCurrentProgram (init);
    ZindoAudioProcessor initOnly;
    // A fresh instance loading the same index gives Init's own sound for comparison.
    initOnly.getPresetManager().loadPreset (init);
    EXPECT_TRUE (soundOf (processor) == soundOf (initOnly));
}
