/*
 * Tests randomizeSound, which sets twelve parameters from a juce::Random in a fixed draw order and
 * leaves everything else as Init. expectedDraws replays the same draws from the same seed, so each
 * value can be compared exactly. editAwayFromInit changes parameters, one modulation slot and the
 * effect order, so a sound that is not reset shows up. ParameterEvents records each host
 * notification in order, so the begin, value and end events of each draw can be checked. The last
 * test checks that the preset manager reports Init as modified afterwards.
 */
#include "PresetTestSupport.h"
#include "presets/RandomizeSound.h"
#include "params/ParamSpec.h"
#include "processor/PluginProcessor.h"
#include "wavetables/WavetableBank.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

namespace
{
// The ids in draw order. The gesture test indexes this array by draw position, so reordering it
// breaks that test.
const char* const randomizedIds[] = { "a_table", "a_pos", "a_uni", "a_detune", "flt_on", "flt_type",
                                      "flt_cutoff", "flt_res", "e1_release", "e1_attack", "rv_on", "rv_mix" };

struct Range
{
    float low, high;
};

// Plain values the draws of one seed give, replayed from the documented order and formulas.
std::map<juce::String, float> expectedDraws (juce::int64 seed)
{
    // Seeded like the generator passed to randomizeSound, so each call below consumes the sequence
    // in lockstep with it. Moving or dropping a draw shifts every later value. Example: nextInt
    // (8) + 1 spans 1 to 8, and 300 + 8700 * f spans 300 to 9000.
    juce::Random random (seed);
    std::map<juce::String, float> v;
    v["a_table"] = (float) random.nextInt (wavetableBank().builtInCount());
    v["a_pos"] = random.nextFloat();
    v["a_uni"] = (float) (random.nextInt (8) + 1);
    v["a_detune"] = 0.05f + 0.55f * random.nextFloat();
    // The on switches take no draw and leave the generator where it was.
    v["flt_on"] = 1.0f;
    v["flt_type"] = (float) random.nextInt (10);
    v["flt_cutoff"] = 300.0f + 8700.0f * random.nextFloat();
    v["flt_res"] = 0.05f + 0.55f * random.nextFloat();
    v["e1_release"] = 80.0f + 1420.0f * random.nextFloat();
    v["e1_attack"] = 0.5f + 299.5f * random.nextFloat();
    v["rv_on"] = 1.0f;
    v["rv_mix"] = 0.1f + 0.25f * random.nextFloat();
    return v;
}

// Records value and gesture events of every host parameter, in the order they happen.
class ParameterEvents : public juce::AudioProcessorParameter::Listener
{
public:
    struct Event
    {
        int index;
        char kind; // 'b' gesture begins, 'v' value, 'e' gesture ends
    };

    // The index is the host parameter index, which the gesture test compares against paramIndexOf.
    void parameterValueChanged (int index, float) override { events.push_back ({ index, 'v' }); }
    void parameterGestureChanged (int index, bool starting) override { events.push_back ({ index, starting ? 'b' : 'e' }); }

    std::vector<Event> events;
};

struct RandomizeSound : ::testing::Test
{
    float plain (const juce::String& id) { return plainValueOf (processor.getValueTreeState(), id); }
    void setPlain (const juce::String& id, float value) { setPlainValueOf (processor.getValueTreeState(), id, value); }

    // Normalized values in host order, so two whole sounds can be compared with one vector
    // comparison.
    std::vector<float> allValues()
    {
        std::vector<float> values;
        for (auto* p : processor.getParameters())
            values.push_back (p->getValue());
        return values;
    }

    // A sound far from Init: edited parameters, connections and a reversed effect order.
    void editAwayFromInit()
    {
        setPlain ("b_on", 1);
        setPlain ("rv_decay", 9);
        setPlain ("dist_on", 1);
        setPlain ("a_table", 45);
        // Slot 3 gets a source, so expectInitExtraState fails unless the slots are reset.
        auto& slot = processor.extraState().slots[3];
        slot.source.store (ModSource::lfo1);
        slot.dest.store (paramIndexOf ("a_pos"));
        slot.amount.store (0.5f);
        // Reversed, so the identity check in expectInitExtraState fails unless the order is reset.
        const int reversed[12] = { 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0 };
        setFxOrder (processor.extraState(), reversed);
    }

    // Init extra state as tested here: every slot's source is 0 and the effect order is 0 to 11.
    void expectInitExtraState()
    {
        for (const auto& slot : processor.extraState().slots)
            EXPECT_EQ (slot.source.load(), 0);
        for (int i = 0; i < 12; ++i)
            EXPECT_EQ (processor.extraState().fxOrder[(size_t) i].load(), i);
    }

    // Declared before the processor, so the JUCE runtime exists while the processor is built and
    // destroyed.
    juce::ScopedJuceInitialiser_GUI juce;
    ZindoAudioProcessor processor;
    PresetManager& presets = processor.getPresetManager();
};
} // namespace

TEST_F (RandomizeSound, SetsTheTwelveDrawsInOrderWithinTheirRanges)
{
    // a_table stays below the built-in count: the indices from there up name the user table.
    const std::map<juce::String, Range> ranges {
        { "a_table", { 0.0f, (float) wavetableBank().builtInCount() - 1.0f } },
        { "a_pos", { 0.0f, 1.0f } },
        { "a_uni", { 1.0f, 8.0f } },
        { "a_detune", { 0.05f, 0.6f } },
        { "flt_on", { 1.0f, 1.0f } },
        { "flt_type", { 0.0f, 9.0f } },
        { "flt_cutoff", { 300.0f, 9000.0f } },
        { "flt_res", { 0.05f, 0.6f } },
        { "e1_release", { 80.0f, 1500.0f } },
        { "e1_attack", { 0.5f, 300.0f } },
        { "rv_on", { 1.0f, 1.0f } },
        { "rv_mix", { 0.1f, 0.35f } },
    };

    // There is no reset between seeds, so each call must give its values whatever the previous
    // call left behind.
    for (juce::int64 seed = 1; seed <= 60; ++seed)
    {
        randomizeSound (presets, processor, juce::Random (seed));
        const auto expected = expectedDraws (seed);
        for (const char* id : randomizedIds)
        {
            const float value = plain (id);
            const auto range = ranges.at (id);
            // The allowance scales with the top of the range: 1e-4 for a_pos, 0.9 for flt_cutoff,
            // where absolute rounding is larger.
            const float tolerance = 1.0e-4f * std::max (1.0f, range.high);
            EXPECT_NEAR (value, expected.at (id), tolerance) << id << " seed " << seed;
            EXPECT_GE (value, range.low - tolerance) << id << " seed " << seed;
            EXPECT_LE (value, range.high + tolerance) << id << " seed " << seed;
        }
    }
}

TEST_F (RandomizeSound, LeavesEverythingElseAsInit)
{
    presets.loadPreset (0);
    const auto init = allValues();

    // The edits run again before each seed, because the previous randomize undid them.
    for (juce::int64 seed : { 3, 77, 1234 })
    {
        editAwayFromInit();
        randomizeSound (presets, processor, juce::Random (seed));

        const auto now = allValues();
        // The loop assumes that paramSpecs and getParameters share one order, since both vectors
        // are indexed by i.
        for (int i = 0; i < numParams; ++i)
        {
            const auto& id = paramSpecs()[(size_t) i].id;
            const bool randomized = std::any_of (std::begin (randomizedIds), std::end (randomizedIds),
                                                 [&] (const char* r) { return id == r; });
            if (! randomized)
            {
                EXPECT_FLOAT_EQ (now[(size_t) i], init[(size_t) i]) << id << " seed " << seed;
            }
        }
        expectInitExtraState();
    }
}

TEST_F (RandomizeSound, WrapsEachValueInItsOwnGestureInTheDrawOrder)
{
    ParameterEvents recorder;
    // Every parameter is listened to, so the events from loading Init are recorded as well and the
    // test has to skip them.
    for (auto* p : processor.getParameters())
        p->addListener (&recorder);

    randomizeSound (presets, processor, juce::Random (42));

    // The listener is removed before the recorder goes out of scope, while the processor lives on
    // in the fixture.
    for (auto* p : processor.getParameters())
        p->removeListener (&recorder);

    // Loading Init comes first; the randomized values are the last 36 events.
    const auto& events = recorder.events;
    // Twelve draws at three events each give 36.
    ASSERT_GE (events.size(), 36u);
    const auto tail = events.end() - 36;
    for (int i = 0; i < 12; ++i)
    {
        const int index = paramIndexOf (randomizedIds[i]);
        // For draw i, event i * 3 is the begin, i * 3 + 1 the value and i * 3 + 2 the end.
        const std::string kinds = { tail[i * 3].kind, tail[i * 3 + 1].kind, tail[i * 3 + 2].kind };
        EXPECT_EQ (kinds, "bve") << randomizedIds[i];
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ (tail[i * 3 + k].index, index) << randomizedIds[i];
    }
}

TEST_F (RandomizeSound, KeepsTheInitNameAsModifiedUntilInitIsLoadedAgain)
{
    presets.loadPreset (0);
    const auto init = allValues();
    // Another preset is selected first, so the name and index reported afterwards come from
    // randomizing, not from the last load.
    presets.loadPreset (5);

    randomizeSound (presets, processor, juce::Random (9));
    EXPECT_EQ (presets.getCurrentName(), "Init");
    EXPECT_EQ (presets.getCurrentIndex(), 0);
    EXPECT_TRUE (presets.isModified());
    EXPECT_NE (allValues(), init);

    // Reloading Init must restore every value exactly and clear the modified flag.
    ASSERT_TRUE (presets.loadPreset (0));
    EXPECT_EQ (allValues(), init);
    EXPECT_FALSE (presets.isModified());
    expectInitExtraState();
}
