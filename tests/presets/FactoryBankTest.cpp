/*
 * Tests the factory preset list and the PresetBuilder recipes behind it. The list must match a
 * fixed set of categories and names in order. Every entry's "Extra" tree must read back to the
 * default shapes and order, the list must rebuild identically, and one list must be shared by the
 * whole process and every processor's PresetManager. The builder tests check that each operation
 * adds its rows in order, that a bad id, choice text or source adds nothing and is reported
 * through recipeProblems, and that connections pack the way the state reader does. The fixture at
 * the end loads presets into a live processor after moving every parameter off its default.
 */
#include "PresetTestSupport.h"
#include "presets/ExtraState.h"
#include "presets/FactoryBank.h"
#include "presets/PresetBuilder.h"
#include "params/ParamSpec.h"
#include "processor/PluginProcessor.h"
#include "wavetables/WavetableBank.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace
{
// One parameter row. Rows are compared in order, so the order in which the builder adds them is
// part of what is tested.
struct ParamRow
{
    juce::String id;
    float value;
};

// One connection as stored in Mods: the destination by id text, and the polarity as a bool.
struct Connection
{
    int source;
    juce::String destId;
    float amount;
    bool bipolar;
};

std::vector<ParamRow> paramsOf (const PresetEntry& entry)
{
    std::vector<ParamRow> rows;
    for (const auto& p : entry.params)
        rows.push_back ({ p.id, p.value });
    return rows;
}

// Read from the "Mods" child as stored, so the check does not depend on the state reader.
std::vector<Connection> connectionsOf (const PresetEntry& entry)
{
    std::vector<Connection> connections;
    // Each child of Mods counts whatever its type. bip is true for any non-zero value, matching
    // how the writer treats the flag.
    for (const auto& slot : entry.extra.getChildWithName ("Mods"))
        connections.push_back ({ (int) slot["src"], slot["dest"].toString(), (float) (double) slot["amt"],
                                 (int) slot["bip"] != 0 });
    return connections;
}

void expectParams (const PresetEntry& entry, const std::vector<ParamRow>& expected)
{
    // Sizes are asserted first so that a missing or extra row fails once, without indexing out of
    // range. Values are compared with EXPECT_FLOAT_EQ, which allows a few ulps.
    const auto actual = paramsOf (entry);
    ASSERT_EQ (actual.size(), expected.size()) << entry.name;
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ (actual[i].id, expected[i].id) << entry.name << " row " << i;
        EXPECT_FLOAT_EQ (actual[i].value, expected[i].value) << entry.name << " " << expected[i].id;
    }
}

void expectConnections (const PresetEntry& entry, const std::vector<Connection>& expected)
{
    // Same checks as expectParams, applied to the stored connections in slot order.
    const auto actual = connectionsOf (entry);
    ASSERT_EQ (actual.size(), expected.size()) << entry.name;
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ (actual[i].source, expected[i].source) << entry.name << " slot " << i;
        EXPECT_EQ (actual[i].destId, expected[i].destId) << entry.name << " slot " << i;
        EXPECT_FLOAT_EQ (actual[i].amount, expected[i].amount) << entry.name << " slot " << i;
        EXPECT_EQ (actual[i].bipolar, expected[i].bipolar) << entry.name << " slot " << i;
    }
}

float choiceIndex (const char* id, const char* text)
{
    // Returns the position of the text in the row's choice list as a float, for comparing with
    // stored choice values. An unknown id or text fails the test.
    const int row = paramIndexOf (id);
    EXPECT_GE (row, 0) << id;
    // std::max keeps the lookup at row 0 when the id is unknown (-1), so the test reports the
    // failure instead of indexing out of range. An unknown text returns -1.
    const int index = paramSpecs()[(size_t) std::max (row, 0)].choices.indexOf (text);
    EXPECT_GE (index, 0) << id << " " << text;
    return (float) index;
}

float tableNamed (const char* name)
{
    // Position of the named table among the built-in tables, as a float to compare with a_table
    // and b_table values. An unknown name fails the test and gives -1.
    const auto& bank = wavetableBank();
    for (int i = 0; i < bank.builtInCount(); ++i)
        if (bank.tableFor (i).name == name)
            return (float) i;
    ADD_FAILURE() << "no built-in table " << name;
    return -1.0f;
}

const PresetEntry& presetNamed (const std::vector<PresetEntry>& bank, const char* name)
{
    // Takes the first match. It throws rather than returning a dummy reference, and gtest reports
    // the exception as a failure of the running test.
    for (const auto& entry : bank)
        if (entry.name == name)
            return entry;
    throw std::runtime_error (std::string ("no preset ") + name);
}

// One category with its preset names in bank order.
struct Category
{
    const char* name;
    std::vector<const char*> presets;
};

// The bank's contract: categories, names and their order.
const std::vector<Category> expectedCategories {
    { "Init", { "Init" } },
    { "808",
      { "808 Classic", "808 Boom", "808 Tight", "808 Slide", "808 Distorted", "808 Saw Sub", "808 Hard Clip",
        "808 Soft Sub", "808 Punch", "808 Long Tail", "808 Mid Growl", "808 Dirty Tape", "808 Reese Sub",
        "808 Pluck", "808 Trap Hard", "808 Drill Slide", "808 Glass", "808 Warm Tape", "808 Bounce",
        "808 Detune Sub", "808 Wobble" } },
    { "Bass",
      { "Sub Bass", "Reese Bass", "Wobble Bass", "Growl Bass", "FM Bass", "Funk Bass", "Acid Bass", "Moog Bass",
        "Square Bass", "Pulse Bass", "Rubber Bass", "Dub Bass", "Saw Stack Bass", "Distorted Bass", "Talking Bass",
        "Neuro Bass", "Pluck Bass", "Sub Pulse Bass", "Warm Saw Bass", "Detroit Bass", "Wide Reese", "Fuzz Bass" } },
    { "Lead",
      { "Supersaw Lead", "Pulse Lead", "Sync Lead", "Soft Sine Lead", "Phaser Lead", "Detuned Lead", "Glide Lead",
        "Vocal Lead", "FM Bell Lead", "8-Bit Lead", "Trap Lead", "Dream Lead", "Wavy Lead", "Brass Lead",
        "Whistle Lead", "Screamer", "Melodic Trap Lead", "Airy Lead", "Pitch Dive Lead", "Hyper Lead",
        "Sine Whistle", "Stab Lead", "Wide Pulse Lead", "Ethereal Lead", "Cry Lead", "Poly Synth Lead",
        "Lead Unison Rise" } },
    { "Pluck",
      { "Soft Pluck", "Glass Pluck", "Bell Pluck", "Trap Pluck", "Kalimba", "Marimba", "Harp Pluck", "Muted Pluck",
        "Sync Pluck", "Digital Pluck", "Nylon Pluck", "Koto", "Rubber Pluck", "Crystal Pluck", "Pizzicato",
        "Lo-Fi Pluck", "Plink", "Vox Pluck" } },
    { "Keys",
      { "Electric Piano", "Rhodes", "Wurly", "Drawbar Organ", "Church Organ", "Clavi", "Soft Keys", "Bell Keys",
        "Glass Keys", "Dream Keys", "Lo-Fi Keys", "Vibes", "Mellow Rhodes", "Neo Soul Keys", "Soul Organ",
        "Toy Piano", "Night Keys", "Pluck Piano" } },
    { "Pad",
      { "Warm Pad", "Lush Strings", "Choir Pad", "Dream Pad", "Glass Pad", "Evolving Pad", "Dark Pad",
        "Analog Pad", "Ambient Wash", "Soft Brass Pad", "Vocal Pad", "Shimmer Pad", "Wobble Pad", "Space Pad",
        "Warm Drift", "Night Pad", "Velvet Pad", "Cinematic Swell", "Choral Strings", "Tape Pad", "Sunrise Pad",
        "Bright Air Pad", "Underwater Pad", "Breathing Pad" } },
    { "Arp",
      { "Gated Arp", "Pulse Arp", "Pluck Arp", "Bell Arp", "Sync Arp", "Retro Arp", "Digital Arp", "Soft Arp",
        "Ice Arp", "Funk Arp", "Dream Arp", "Chip Arp" } },
    { "FX",
      { "Riser Noise", "Impact", "Laser", "Sweep Down", "Wind", "Vinyl Crackle", "Alien", "Sub Drop", "Tape Stop",
        "Zap Up", "Whoosh", "Glitch Chirps", "Bass Rumble", "Rain Crackle" } },
    { "Vocal",
      { "Choir Ah", "Vox Girl", "Ooh Choir", "Talk Box", "Formant Lead", "Vowel Pad", "Whisper Choir",
        "Gospel Stack", "Male Choir", "Vox Chop", "Soul Choir", "Robot Vox", "Angel Choir", "Vowel Lead" } },
    { "Modal",
      { "Crystal Strike", "Bowed String", "Breath Flute", "Glass Bell", "Tube Drone", "Mouth Choir", "Struck Wood",
        "Singing Bowl", "Ghost Strings", "Hammered Tube", "Marimba Strike", "Bowed Glass", "Wooden Flute",
        "Metal Pipe" } },
    { "Drums",
      { "Kick Deep", "Kick Punch", "Kick Trap", "Snare Tight", "Snare Fat", "Clap", "Hat Closed", "Hat Open",
        "Rim Shot", "Tom Low" } },
};
} // namespace

TEST (FactoryBank, ListsEveryPresetInCategoryOrder)
{
    const auto& bank = factoryBank();
    // 195 is the sum of the category sizes below: 1 + 21 + 22 + 27 + 18 + 18 + 24 + 12 + 14 + 14 +
    // 14 + 10.
    ASSERT_EQ (bank.size(), 195u);
    EXPECT_EQ (bank[0].name, "Init");

    // Walks categories and names together, so the bank is checked for both content and order, and
    // each entry must carry its category, the factory flag and a description.
    size_t index = 0;
    for (const auto& category : expectedCategories)
        for (const char* name : category.presets)
        {
            // Stops before indexing if the bank is shorter than the table.
            ASSERT_LT (index, bank.size());
            EXPECT_EQ (bank[index].name, name) << "entry " << index;
            EXPECT_EQ (bank[index].category, category.name) << name;
            EXPECT_TRUE (bank[index].isFactory) << name;
            EXPECT_TRUE (bank[index].description.isNotEmpty()) << name;
            ++index;
        }
    // Also fails if the bank holds entries beyond the table.
    EXPECT_EQ (index, bank.size());

    // Names must be unique, because presetNamed and the fixture's load both take the first entry
    // with a given name.
    std::set<juce::String> names;
    for (const auto& entry : bank)
        EXPECT_TRUE (names.insert (entry.name).second) << entry.name << " appears twice";
}

TEST (FactoryBank, EveryExtraHasTheIdentityOrderSineShapesAndNoUserWave)
{
    for (const auto& entry : factoryBank())
    {
        ASSERT_TRUE (entry.extra.isValid()) << entry.name;
        EXPECT_EQ (entry.extra.getType().toString(), "Extra") << entry.name;
        EXPECT_EQ (entry.extra["fxOrder"].toString(), "0,1,2,3,4,5,6,7,8,9,10,11") << entry.name;
        // userWave has to be present as an empty attribute, not merely absent.
        EXPECT_TRUE (entry.extra.hasProperty ("userWave")) << entry.name;
        EXPECT_TRUE (entry.extra["userWave"].toString().isEmpty()) << entry.name;
        EXPECT_TRUE (entry.extra.getChildWithName ("Mods").isValid()) << entry.name;

        ExtraState extra;
        // Shape 2 is filled with 7s first, so the sine check below passes only if reading this
        // entry puts the defaults back.
        extra.lfoShapes[2].fill (7.0f);
        readExtraState (extra, entry.extra);
        // A tolerance of 1e-5 allows for float rounding against the double-precision reference.
        for (const auto& shape : extra.lfoShapes)
            for (int i = 0; i < ExtraState::shapePoints; ++i)
                ASSERT_NEAR (shape[(size_t) i], std::sin (2.0 * juce::MathConstants<double>::pi * i / 256.0), 1.0e-5)
                    << entry.name << " point " << i;
    }
}

TEST (FactoryBank, RebuildingGivesAnIdenticalList)
{
    const auto& first = factoryBank();
    // buildFactoryBank makes a new list, so matching the cached one with exact value comparisons
    // requires the build to be deterministic.
    const auto second = buildFactoryBank();
    ASSERT_EQ (first.size(), second.size());
    for (size_t i = 0; i < first.size(); ++i)
    {
        EXPECT_EQ (first[i].name, second[i].name);
        EXPECT_EQ (first[i].category, second[i].category);
        EXPECT_EQ (first[i].description, second[i].description);
        EXPECT_EQ (first[i].isFactory, second[i].isFactory);
        ASSERT_EQ (first[i].params.size(), second[i].params.size()) << first[i].name;
        for (size_t p = 0; p < first[i].params.size(); ++p)
        {
            EXPECT_EQ (first[i].params[p].id, second[i].params[p].id) << first[i].name;
            EXPECT_EQ (first[i].params[p].value, second[i].params[p].value) << first[i].name;
        }
        // isEquivalentTo compares content, since the two lists hold separate trees.
        EXPECT_TRUE (first[i].extra.isEquivalentTo (second[i].extra)) << first[i].name;
    }
}

// Building the list costs milliseconds, far more under instrumentation, so the process builds it
// once: every thread gets the same list, and every instance's factory presets share their data
// with it (ValueTree's == tells the same tree, not an equal one).
TEST (FactoryBank, EveryInstanceSharesTheOneListOfTheProcess)
{
    // Each thread writes only its own element, so the threads never write the same memory.
    std::array<const std::vector<PresetEntry>*, 4> seen {};
    std::vector<std::thread> threads;
    // Four concurrent first calls must all get one list, so the list's one-time construction has
    // to be safe under concurrent first use.
    for (auto& list : seen)
        threads.emplace_back ([&list] { list = &factoryBank(); });
    for (auto& thread : threads)
        thread.join();
    for (const auto* list : seen)
        EXPECT_EQ (list, &factoryBank());

    // The processors need the JUCE runtime, which is set up only after the thread part.
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    ZindoAudioProcessor first, second;
    const auto& shared = factoryBank();
    for (auto* processor : { &first, &second })
    {
        const auto& presets = processor->getPresetManager();
        ASSERT_EQ (presets.getFactoryCount(), (int) shared.size());
        // Identity rather than equality: a processor holding its own equal copy of the trees would
        // fail here.
        for (size_t i = 0; i < shared.size(); ++i)
            ASSERT_TRUE (presets.getPresets()[i].extra == shared[i].extra) << shared[i].name;
    }
}

TEST (FactoryBank, RepresentativePresetsHoldTheirRecipesAndTrims)
{
    const auto& bank = factoryBank();
    const float legato = choiceIndex ("voice_mode", "Legato");
    const float mgLow24 = choiceIndex ("flt_type", "MG Low 24");
    const float low24 = choiceIndex ("flt_type", "Low 24");
    const float sine = choiceIndex ("l1_shape", "Sine");
    const float smoothRandom = choiceIndex ("l1_shape", "Smooth Random");
    const float free = choiceIndex ("l1_mode", "Free");
    const float trig = choiceIndex ("l1_mode", "Trig");
    const float eighth = choiceIndex ("l1_div", "1/8");
    const float subSine = choiceIndex ("sub_shape", "Sine");
    const float softClip = choiceIndex ("cl_shape", "Soft");

    struct Recipe
    {
        const char* name;
        std::vector<ParamRow> params;
        std::vector<Connection> connections;
    };

    // Reese Bass, Wobble Bass, Evolving Pad and Kick Deep carry measured trims: the written ones
    // left them 2.7 to 5.3 LU away from the loudness every other preset is trimmed to.
    const Recipe recipes[] = {
        { "Init", { { "a_table", 0 }, { "a_pos", 0.667f }, { "master_trim", -4.1f } }, {} },
        { "808 Classic",
          { { "a_on", 1 }, { "a_table", tableNamed ("808 Sine") }, { "a_pos", 0.1f }, { "a_uni", 1 }, { "a_detune", 0 },
            { "a_level", 0.9f }, { "e1_attack", 0.5f }, { "e1_decay", 1500 }, { "e1_sustain", 0 }, { "e1_release", 140 },
            { "e2_attack", 0.5f }, { "e2_decay", 45 }, { "e2_sustain", 0 }, { "e2_release", 50 },
            { "voice_mode", legato }, { "cl_on", 1 }, { "cl_drive", 4 }, { "cl_shape", softClip },
            { "cl_ceiling", -1 }, { "master_trim", -4.5f } },
          { { 2, "master_pitch", 0.28f, false } } },
        { "Reese Bass",
          { { "a_on", 1 }, { "a_table", tableNamed ("Reese Core") }, { "a_pos", 0.35f }, { "a_uni", 5 },
            { "a_detune", 0.3f }, { "a_level", 0.7f }, { "a_rand", 0.8f }, { "b_on", 1 },
            { "b_table", tableNamed ("Reese Core") }, { "b_pos", 0.4f }, { "b_uni", 5 }, { "b_detune", 0.3f },
            { "b_level", 0.5f }, { "b_rand", 0.8f }, { "b_oct", 0 }, { "b_semi", 0 }, { "b_fine", 9 },
            { "flt_on", 1 }, { "flt_type", mgLow24 }, { "flt_cutoff", 420 }, { "flt_res", 0.2f },
            { "e1_attack", 3 }, { "e1_decay", 400 }, { "e1_sustain", 0.85f }, { "e1_release", 160 },
            { "l1_shape", sine }, { "l1_rate", 0.35f }, { "l1_mode", free }, { "sub_on", 1 },
            { "sub_shape", subSine }, { "sub_oct", -1 }, { "sub_level", 0.5f }, { "sub_direct", 1 },
            { "voice_mode", legato }, { "master_trim", 1.7f } },
          { { 5, "flt_cutoff", 0.08f, true } } },
        { "Wobble Bass",
          { { "a_on", 1 }, { "a_table", tableNamed ("Wobble Sweep") }, { "a_pos", 0.5f }, { "a_uni", 3 },
            { "a_detune", 0.18f }, { "a_level", 0.8f }, { "a_rand", 0.8f }, { "flt_on", 1 }, { "flt_type", mgLow24 },
            { "flt_cutoff", 500 }, { "flt_res", 0.45f }, { "e1_attack", 1 }, { "e1_decay", 400 },
            { "e1_sustain", 0.9f }, { "e1_release", 120 }, { "l1_shape", smoothRandom }, { "l1_sync", 1 },
            { "l1_div", eighth }, { "l1_mode", trig }, { "l1_shape", sine }, { "flt_drive", 0.3f }, { "sub_on", 1 },
            { "sub_shape", subSine }, { "sub_oct", -1 }, { "sub_level", 0.6f }, { "sub_direct", 1 },
            { "voice_mode", legato }, { "master_trim", 1.8f } },
          { { 5, "flt_cutoff", 0.28f, true } } },
        { "Supersaw Lead",
          { { "a_on", 1 }, { "a_table", tableNamed ("Saw Tilt") }, { "a_pos", 0.6f }, { "a_uni", 7 },
            { "a_detune", 0.35f }, { "a_level", 0.8f }, { "a_rand", 0.8f }, { "flt_on", 1 }, { "flt_type", low24 },
            { "flt_cutoff", 6000 }, { "flt_res", 0.1f }, { "e1_attack", 3 }, { "e1_decay", 400 },
            { "e1_sustain", 0.8f }, { "e1_release", 280 }, { "ch_on", 1 }, { "ch_mix", 0.2f }, { "ch_rate", 0.8f },
            { "ch_depth", 0.5f }, { "dl_on", 1 }, { "dl_sync", 1 }, { "dl_div_l", eighth }, { "dl_div_r", eighth },
            { "dl_fb", 0.3f }, { "dl_mix", 0.15f }, { "rv_on", 1 }, { "rv_mix", 0.15f }, { "rv_decay", 1.8f },
            { "rv_damp", 0.5f }, { "rv_size", 0.5f }, { "master_trim", -3.5f } },
          {} },
        { "8-Bit Lead",
          { { "a_on", 1 }, { "a_table", tableNamed ("Basic Shapes") }, { "a_pos", 1 }, { "a_uni", 1 },
            { "a_detune", 0 }, { "a_level", 0.8f }, { "a_warp1_mode", choiceIndex ("a_warp1_mode", "Quantize") },
            { "a_warp1", 0.55f }, { "e1_attack", 0.5f }, { "e1_decay", 200 }, { "e1_sustain", 0.8f },
            { "e1_release", 60 }, { "voice_mode", legato }, { "porta_time", 15 }, { "l4_shape", sine },
            { "l4_rate", 6 }, { "l4_mode", trig }, { "l4_rise", 200 }, { "master_trim", -6.3f } },
          { { 8, "master_pitch", 20.0f / 4800.0f, true } } },
        { "Soft Pluck",
          { { "a_on", 1 }, { "a_table", tableNamed ("Pluck Decay") }, { "a_pos", 0.9f }, { "a_uni", 1 },
            { "a_detune", 0 }, { "a_level", 0.85f }, { "e2_attack", 0.5f }, { "e2_decay", 350 }, { "e2_sustain", 0 },
            { "e2_release", 80 }, { "e1_attack", 0.5f }, { "e1_decay", 700 }, { "e1_sustain", 0 },
            { "e1_release", 150 }, { "rv_on", 1 }, { "rv_mix", 0.15f }, { "rv_decay", 1.6f }, { "rv_damp", 0.5f },
            { "rv_size", 0.5f }, { "master_trim", -4.7f } },
          { { 2, "a_pos", -0.9f, false } } },
        { "Evolving Pad",
          { { "a_on", 1 }, { "a_table", tableNamed ("Resonant Sweep") }, { "a_pos", 0.3f }, { "a_uni", 4 },
            { "a_detune", 0.2f }, { "a_level", 0.75f }, { "a_rand", 0.8f }, { "l1_shape", smoothRandom },
            { "l1_rate", 0.12f }, { "l1_mode", free }, { "flt_on", 1 }, { "flt_type", low24 },
            { "flt_cutoff", 2400 }, { "flt_res", 0.15f }, { "l2_shape", sine }, { "l2_rate", 0.07f },
            { "l2_mode", free }, { "e1_attack", 1000 }, { "e1_decay", 800 }, { "e1_sustain", 0.9f },
            { "e1_release", 1400 }, { "ch_on", 1 }, { "ch_mix", 0.25f }, { "ch_rate", 0.8f }, { "ch_depth", 0.5f },
            { "rv_on", 1 }, { "rv_mix", 0.35f }, { "rv_decay", 4.5f }, { "rv_damp", 0.5f }, { "rv_size", 0.5f },
            { "master_trim", -5.9f } },
          { { 5, "a_pos", 0.4f, true }, { 6, "flt_cutoff", 0.1f, true } } },
        { "Crystal Strike",
          { { "a_on", 1 }, { "a_type", choiceIndex ("a_type", "Modal") },
            { "a_mx_exciter", choiceIndex ("a_mx_exciter", "Strike") }, { "a_mx_material", 0.33f },
            { "a_mx_strength", 0.7f }, { "a_mx_bright", 0.7f }, { "a_mx_decay", 0.6f }, { "e1_attack", 0.5f },
            { "e1_decay", 2500 }, { "e1_sustain", 0 }, { "e1_release", 400 }, { "rv_on", 1 }, { "rv_mix", 0.2f },
            { "rv_decay", 2.5f }, { "rv_damp", 0.5f }, { "rv_size", 0.5f }, { "master_trim", 0.4f } },
          {} },
        { "Kick Deep",
          { { "a_on", 1 }, { "a_table", tableNamed ("808 Sine") }, { "a_pos", 0.1f }, { "a_uni", 1 }, { "a_detune", 0 },
            { "a_level", 0.9f }, { "e2_attack", 0.5f }, { "e2_decay", 35 }, { "e2_sustain", 0 }, { "e2_release", 30 },
            { "e1_attack", 0.5f }, { "e1_decay", 420 }, { "e1_sustain", 0 }, { "e1_release", 60 }, { "cl_on", 1 },
            { "cl_drive", 4 }, { "cl_shape", softClip }, { "cl_ceiling", -1 }, { "master_trim", -2.7f } },
          { { 2, "master_pitch", 0.5f, false } } },
    };

    // presetNamed throws for a name missing from the bank, which fails the test at that recipe.
    for (const auto& recipe : recipes)
    {
        const auto& entry = presetNamed (bank, recipe.name);
        // Compares the exact row list, order included. Wobble Bass lists l1_shape twice, Smooth
        // Random and then Sine, so the builder keeps both rows instead of merging them; the
        // loading test below shows that the later row wins.
        expectParams (entry, recipe.params);
        expectConnections (entry, recipe.connections);
    }
}

TEST (FactoryBank, PresetsWithoutATrimCarryNoMasterTrim)
{
    // These presets add no master_trim row at all, leaving the value to the load, which resets it
    // to the default.
    for (const char* name : { "Wavy Lead", "Glass Pluck" })
        for (const auto& p : presetNamed (factoryBank(), name).params)
            EXPECT_NE (p.id, "master_trim") << name;
}

TEST (PresetBuilder, RejectedOperationsAddNothing)
{
    struct Case
    {
        const char* what;
        std::function<void (PresetBuilder&)> apply;
    };
    // "master_trim" is a row that cannot be modulated and "flt_on" is a switch. Sources 0 and 19
    // lie outside 1..18. The last two cases chain one rejected call onto another, so off("c") and
    // lfoSync(0, ...) must be rejected too.
    const Case cases[] = {
        { "unknown id", [] (PresetBuilder& b) { b.set ("flt_cutof", 100); } },
        { "choice text in other case", [] (PresetBuilder& b) { b.choice ("flt_type", "low 24"); } },
        { "choice text with a trailing space", [] (PresetBuilder& b) { b.choice ("voice_mode", "Legato "); } },
        { "choice on a continuous row", [] (PresetBuilder& b) { b.choice ("flt_cutoff", "Low 24"); } },
        { "choice on an unknown id", [] (PresetBuilder& b) { b.choice ("flt_kind", "Low 24"); } },
        { "mod to a row without modulation", [] (PresetBuilder& b) { b.mod (5, "master_trim", 0.5f); } },
        { "mod to a switch", [] (PresetBuilder& b) { b.mod (5, "flt_on", 0.5f); } },
        { "mod to an unknown id", [] (PresetBuilder& b) { b.mod (5, "a_position", 0.5f); } },
        { "mod from no source", [] (PresetBuilder& b) { b.mod (0, "a_pos", 0.5f); } },
        { "mod from beyond the last source", [] (PresetBuilder& b) { b.mod (19, "a_pos", 0.5f); } },
        { "oscillator letter c", [] (PresetBuilder& b) { b.osc ("c", 1, 0.5f, 3, 0.2f, 0.7f).off ("c"); } },
        { "LFO 5", [] (PresetBuilder& b) { b.lfo (5, "Sine", 1.0f, "Free").lfoSync (0, "Sine", "1/8", "Trig"); } },
    };

    for (const auto& c : cases)
    {
        // recipeProblems keeps growing across the process, so the count is taken first and the
        // test needs only to see it rise.
        const int reportedBefore = recipeProblems().size();
        PresetBuilder builder ("Test", "Lead", "");
        c.apply (builder);
        // finish still yields an entry after rejected steps, and it must have no rows and no
        // connections.
        const auto entry = builder.finish();
        EXPECT_TRUE (entry.params.empty()) << c.what;
        EXPECT_TRUE (connectionsOf (entry).empty()) << c.what;
        EXPECT_GT (recipeProblems().size(), reportedBefore) << c.what << " went unreported";
    }
}

// A misspelt id or choice text in a recipe would silently leave a preset at its default.
TEST (FactoryBank, EveryRecipeStepNamesWhatTheTableKnows)
{
    const int reportedBefore = recipeProblems().size();
    // A fresh build, so its problems are reported now even if the cached bank was built earlier in
    // the process.
    const auto bank = buildFactoryBank();
    auto problems = recipeProblems();
    // Drops the problems left by earlier tests, keeping only this build's.
    problems.removeRange (0, reportedBefore);
    EXPECT_EQ (bank.size(), 195u);
    // On failure, the message lists every problem, one per line.
    EXPECT_TRUE (problems.isEmpty()) << problems.joinIntoString ("\n");
}

TEST (PresetBuilder, ModPolarityDefaultsBySource)
{
    // LFOs, note, pitch bend and random swing both ways; envelopes, macros, velocity, mod wheel
    // and aftertouch are unipolar.
    const std::set<int> bipolarSources { 5, 6, 7, 8, 14, 17, 18 };

    // Every source from 1 to 18 is checked.
    for (int source = 1; source <= 18; ++source)
    {
        // Three mods per source: the first takes the source's default polarity, while the explicit
        // 0 and 1 force unipolar and bipolar whatever the source is.
        const auto entry = PresetBuilder ("Test", "Lead", "")
                               .mod (source, "a_pos", 0.25f)
                               .mod (source, "flt_cutoff", 0.5f, 0)
                               .mod (source, "flt_res", 0.75f, 1)
                               .finish();
        expectConnections (entry, { { source, "a_pos", 0.25f, bipolarSources.count (source) > 0 },
                                    { source, "flt_cutoff", 0.5f, false },
                                    { source, "flt_res", 0.75f, true } });
    }
}

TEST (PresetBuilder, ConnectionsPackLikeTheStateReader)
{
    PresetBuilder builder ("Test", "Pad", "");
    // The third call repeats (5, a_pos) with another amount and flag. It is dropped and the first
    // one is kept, the same "first wins" rule the reader applies.
    builder.mod (5, "a_pos", 0.2f).mod (6, "a_pos", 0.3f).mod (5, "a_pos", 0.7f, 1).mod (5, "b_pos", 0.1f);
    expectConnections (builder.finish(),
                       { { 5, "a_pos", 0.2f, true }, { 6, "a_pos", 0.3f, true }, { 5, "b_pos", 0.1f, true } });

    // Beyond 32 distinct connections the rest are dropped.
    const auto& targets = modTargetList();
    PresetBuilder full ("Full", "Pad", "");
    // 33 different destinations, one more than fits.
    for (int i = 0; i < 33; ++i)
        full.mod (9, paramSpecs()[(size_t) targets[(size_t) i]].id, 0.01f * (float) (i + 1));
    const auto connections = connectionsOf (full.finish());
    ASSERT_EQ (connections.size(), 32u);
    // The 32 kept are the first 32 calls, in call order.
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ (connections[(size_t) i].destId, paramSpecs()[(size_t) targets[(size_t) i]].id);
}

TEST (PresetBuilder, OscillatorFindsTablesByNameAndAddsRandomPhaseForUnison)
{
    // Table 39 is "Fat Sub". A unison of 1 adds no a_rand row.
    const auto single = PresetBuilder ("T", "Lead", "").osc ("b", 39, 0.25f, 1, 0.1f, 0.6f).finish();
    expectParams (single, { { "b_on", 1 }, { "b_table", tableNamed ("Fat Sub") }, { "b_pos", 0.25f }, { "b_uni", 1 },
                            { "b_detune", 0.1f }, { "b_level", 0.6f } });

    // A unison of 2 adds a_rand 0.8 after the level row.
    const auto unison = PresetBuilder ("T", "Lead", "").osc ("a", 12, 0.5f, 2, 0.2f, 0.7f).finish();
    expectParams (unison, { { "a_on", 1 }, { "a_table", tableNamed ("Dual Formant") }, { "a_pos", 0.5f }, { "a_uni", 2 },
                            { "a_detune", 0.2f }, { "a_level", 0.7f }, { "a_rand", 0.8f } });

    // Table numbers outside the list are clamped to its ends.
    EXPECT_FLOAT_EQ (PresetBuilder ("T", "Lead", "").osc ("a", 40, 0, 1, 0, 1).finish().params[1].value, tableNamed ("Fat Sub"));
    // params[1] is the table row, because osc adds a_on first.
    EXPECT_FLOAT_EQ (PresetBuilder ("T", "Lead", "").osc ("a", -1, 0, 1, 0, 1).finish().params[1].value,
                     tableNamed ("Basic Shapes"));
}

TEST (PresetBuilder, CompositeOperationsAddTheirRowsInOrder)
{
    struct Case
    {
        const char* what;
        std::function<void (PresetBuilder&)> apply;
        std::vector<ParamRow> params;
    };
    // sub with true adds a sub_direct row, while false omits it rather than writing 0. delay with
    // true adds dl_mode "Ping-Pong" and writes the same division to both sides. lfoSync puts the
    // sync switch between shape and division. A warp with an unknown mode still writes the amount.
    const Case cases[] = {
        { "off", [] (PresetBuilder& b) { b.off ("a"); }, { { "a_on", 0 } } },
        { "sub direct",
          [] (PresetBuilder& b) { b.sub ("Round Sq", -2, 0.4f, true); },
          { { "sub_on", 1 }, { "sub_shape", choiceIndex ("sub_shape", "Round Sq") }, { "sub_oct", -2 },
            { "sub_level", 0.4f }, { "sub_direct", 1 } } },
        { "sub through the filter",
          [] (PresetBuilder& b) { b.sub ("Saw", 0, 0.3f, false); },
          { { "sub_on", 1 }, { "sub_shape", choiceIndex ("sub_shape", "Saw") }, { "sub_oct", 0 }, { "sub_level", 0.3f } } },
        { "env3",
          [] (PresetBuilder& b) { b.env3 (10, 20, 0.3f, 40); },
          { { "e3_attack", 10 }, { "e3_decay", 20 }, { "e3_sustain", 0.3f }, { "e3_release", 40 } } },
        { "hyper/dimension",
          [] (PresetBuilder& b) { b.hyperDim (0.2f, 0.6f); },
          { { "hd_on", 1 }, { "hd_h_mix", 0.2f }, { "hd_d_mix", 0.6f } } },
        { "phaser",
          [] (PresetBuilder& b) { b.phaser (0.4f, 0.3f, 0.9f); },
          { { "ph_on", 1 }, { "ph_mix", 0.4f }, { "ph_rate", 0.3f }, { "ph_depth", 0.9f } } },
        { "ping-pong delay",
          [] (PresetBuilder& b) { b.delay ("1/4 D", 0.5f, 0.25f, true); },
          { { "dl_on", 1 }, { "dl_sync", 1 }, { "dl_div_l", choiceIndex ("dl_div_l", "1/4 D") },
            { "dl_div_r", choiceIndex ("dl_div_r", "1/4 D") }, { "dl_fb", 0.5f }, { "dl_mix", 0.25f },
            { "dl_mode", choiceIndex ("dl_mode", "Ping-Pong") } } },
        { "synced LFO 3",
          [] (PresetBuilder& b) { b.lfoSync (3, "Saw Down", "1/16 T", "One Shot"); },
          { { "l3_shape", choiceIndex ("l3_shape", "Saw Down") }, { "l3_sync", 1 },
            { "l3_div", choiceIndex ("l3_div", "1/16 T") }, { "l3_mode", choiceIndex ("l3_mode", "One Shot") } } },
        { "modal on b",
          [] (PresetBuilder& b) { b.modal ("b", "Breath", 0.1f, 0.2f, 0.3f, 0.4f); },
          { { "b_on", 1 }, { "b_type", choiceIndex ("b_type", "Modal") },
            { "b_mx_exciter", choiceIndex ("b_mx_exciter", "Breath") }, { "b_mx_material", 0.1f },
            { "b_mx_strength", 0.2f }, { "b_mx_bright", 0.3f }, { "b_mx_decay", 0.4f } } },
        { "warp with an unknown mode keeps the amount",
          [] (PresetBuilder& b) { b.warp ("a", "Squash", 0.5f); },
          { { "a_warp1", 0.5f } } },
    };

    for (const auto& c : cases)
    {
        PresetBuilder builder ("Test", "Lead", "");
        c.apply (builder);
        // Attaches the case name to failures raised inside expectParams, which has no parameter
        // for it.
        SCOPED_TRACE (c.what);
        expectParams (builder.finish(), c.params);
    }
}

TEST (PresetBuilder, EffectOrderIsStoredOnlyWhenItIsAPermutation)
{
    struct Case
    {
        std::vector<int> order;
        const char* stored;
    };
    // Only a full permutation of 0..11 is stored as given, comma separated. An empty order, 11
    // entries, a repeat or a 12 all store the identity.
    const Case cases[] = {
        { {}, "0,1,2,3,4,5,6,7,8,9,10,11" },
        { { 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0 }, "11,10,9,8,7,6,5,4,3,2,1,0" },
        { { 1, 0, 2, 3, 4, 5, 6, 7, 8, 9, 10 }, "0,1,2,3,4,5,6,7,8,9,10,11" },
        { { 1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 }, "0,1,2,3,4,5,6,7,8,9,10,11" },
        { { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12 }, "0,1,2,3,4,5,6,7,8,9,10,11" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (PresetBuilder ("T", "Pad", "").effectOrder (c.order).finish().extra["fxOrder"].toString(), c.stored);
}

namespace
{
// Builds a live processor and its preset manager for each test.
struct FactoryPresetLoading : ::testing::Test
{
    // Read and write parameter values by id through the processor's value tree state.
    float plain (const juce::String& id) { return plainValueOf (processor.getValueTreeState(), id); }
    void setPlain (const juce::String& id, float value) { setPlainValueOf (processor.getValueTreeState(), id, value); }

    void load (const char* name)
    {
        const auto& list = presets.getPresets();
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i].name == name)
            {
                // ASSERT inside a void helper only returns from the helper, so the calling test
                // keeps running after a failed load.
                ASSERT_TRUE (presets.loadPreset ((int) i));
                return;
            }
        FAIL() << "no preset " << name;
    }

    // Leaves traces a preset load has to clear.
    void editEverything()
    {
        // Each row goes to its max, or to its min when the default is the max, so every row leaves
        // its default as long as min and max differ. master_vol is left alone.
        for (int i = 0; i < numParams; ++i)
        {
            const auto& row = paramSpecs()[(size_t) i];
            if (row.id != "master_vol")
                setPlain (row.id, row.defaultValue == row.max ? row.min : row.max);
        }
        // Slot 7 also gets a connection, which a load has to clear, since a preset's connections
        // are packed from slot 0.
        auto& slot = processor.extraState().slots[7];
        slot.source.store (ModSource::macro1);
        slot.dest.store (paramIndexOf ("flt_res"));
        slot.amount.store (0.3f);
    }

    std::vector<int> slotsInUse()
    {
        std::vector<int> used;
        // A slot counts as in use when it has a source and a destination.
        for (int i = 0; i < ExtraState::numSlots; ++i)
            if (processor.extraState().slots[(size_t) i].source.load() != 0 && processor.extraState().slots[(size_t) i].dest.load() >= 0)
                used.push_back (i);
        return used;
    }

    // Declared before the processor, so the runtime is constructed first and destroyed last.
    juce::ScopedJuceInitialiser_GUI juce;
    ZindoAudioProcessor processor;
    // Bound after the processor exists, because members are initialised in declaration order.
    PresetManager& presets = processor.getPresetManager();
};
} // namespace

TEST_F (FactoryPresetLoading, Classic808SetsItsRecipeAndLeavesEverythingElseAtDefault)
{
    // The edits come first, so finding defaults afterwards proves that the load reset those rows.
    editEverything();
    load ("808 Classic");

    // a_table holds a table index, which is cast back to look up the table's name.
    EXPECT_EQ (wavetableBank().tableFor ((int) plain ("a_table")).name, "808 Sine");
    EXPECT_EQ (plain ("voice_mode"), choiceIndex ("voice_mode", "Legato"));
    EXPECT_NEAR (plain ("master_trim"), -4.5f, 1.0e-4f);

    // Only slot 0: the recipe's single connection packed to the front, and the connection planted
    // in slot 7 is gone.
    ASSERT_EQ (slotsInUse(), std::vector<int> { 0 });
    const auto& slot = processor.extraState().slots[0];
    EXPECT_EQ (slot.source.load(), 2);
    EXPECT_EQ (slot.dest.load(), paramIndexOf ("master_pitch"));
    EXPECT_FLOAT_EQ (slot.amount.load(), 0.28f);
    EXPECT_EQ (slot.bipolar.load(), 0);

    // The rows the recipe sets, plus master_vol, which editEverything leaves untouched.
    const std::set<juce::String> recipeIds { "a_on",       "a_table",    "a_pos",      "a_uni",      "a_detune",
                                             "a_level",    "e1_attack",  "e1_decay",   "e1_sustain", "e1_release",
                                             "e2_attack",  "e2_decay",   "e2_sustain", "e2_release", "voice_mode",
                                             "cl_on",      "cl_drive",   "cl_shape",   "cl_ceiling", "master_trim",
                                             "master_vol" };
    for (const auto& row : paramSpecs())
    {
        if (recipeIds.count (row.id) == 0)
        {
            // The tolerance scales with the row's max: a row whose max is 20000 allows 2, while
            // any row with a max of 1 or less allows 1e-4.
            EXPECT_NEAR (plain (row.id), row.defaultValue, 1.0e-4f * std::max (1.0f, std::abs (row.max))) << row.id;
        }
    }
}

TEST_F (FactoryPresetLoading, WobbleBassEndsWithASineLfoSyncedToEighthsInTrigMode)
{
    editEverything();
    // The recipe sets l1_shape twice, Smooth Random first and then Sine, and the later value must
    // be the one loaded.
    load ("Wobble Bass");

    EXPECT_EQ (plain ("l1_shape"), choiceIndex ("l1_shape", "Sine"));
    EXPECT_EQ (plain ("l1_sync"), 1.0f);
    EXPECT_EQ (plain ("l1_div"), choiceIndex ("l1_div", "1/8"));
    EXPECT_EQ (plain ("l1_mode"), choiceIndex ("l1_mode", "Trig"));
    EXPECT_EQ (slotsInUse(), std::vector<int> { 0 });
}

TEST_F (FactoryPresetLoading, PresetsWithoutATrimLoadTheDefaultMasterTrim)
{
    for (const char* name : { "Wavy Lead", "Glass Pluck" })
    {
        // Setting 7 before each load shows that the load restores the default of 0 even though the
        // recipe never names master_trim.
        setPlain ("master_trim", 7.0f);
        load (name);
        EXPECT_EQ (plain ("master_trim"), 0.0f) << name;
    }
}
