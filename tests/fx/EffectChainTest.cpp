/*
 * Checks fx::EffectChain using twelve recording effects, each switched on by the float at its own
 * index in a twelve-float array. Each test drives the chain through the fixture's run. That call
 * clears a shared journal, feeds four samples, and keeps the returned silence flag and the first
 * left sample. The journal then lists the prepare, reset, process and pass calls in the order the
 * chain made them, and the digits of the left sample show which effects processed it and in what
 * order. The tests cover order choice, resets on switch-off, untouched buffers, and passing and
 * reporting silence.
 */
#include "fx/EffectChain.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Records what the chain asks of it, and marks the audio so the processing order is visible. It
// holds silence when told to.
class RecordingEffect : public fx::Effect
{
public:
    RecordingEffect (int index, std::vector<std::string>& journal) : index (index), journal (journal) {}

    void prepare (double) override { journal.push_back ("prepare " + std::to_string (index)); }
    void reset() override { journal.push_back ("reset " + std::to_string (index)); }
    bool isEnabled (const fx::EffectContext& context) const override { return context.params[index] >= 0.5f; }
    // Multiplying by ten and adding the index appends the index as decimal digits. From a zero
    // input, effects 11, 7 and 1 leave 11, then 117, then 1171.
    void process (float* left, float* right, int numSamples, const fx::EffectContext&) override
    {
        journal.push_back ("process " + std::to_string (index));
        for (int i = 0; i < numSamples; ++i)
        {
            left[i] = left[i] * 10.0f + (float) index;
            // The right channel mirrors the left, so it is non-zero whenever the left is.
            right[i] = -left[i];
        }
    }
    bool holdsSilence (const fx::EffectContext&) const override { return silentInside; }
    void passSilence (int, const fx::EffectContext&) override { journal.push_back ("pass " + std::to_string (index)); }

    // Tests set this to make the effect report that it holds silence, so the chain passes it over
    // on silent input instead of processing it.
    bool silentInside = false;

private:
    int index;
    std::vector<std::string>& journal;
};

struct EffectChainTest : ::testing::Test
{
    // journal is declared before chain, so it exists when makeEffects stores references to it and
    // when prepare logs into it. Clearing afterwards drops the twelve prepare entries.
    EffectChainTest() : chain (makeEffects()) { chain.prepare (48000.0); journal.clear(); }

    fx::EffectSet makeEffects()
    {
        fx::EffectSet set;
        for (int i = 0; i < fx::numEffects; ++i)
            set[(size_t) i] = std::make_unique<RecordingEffect> (i, journal);
        return set;
    }

    std::vector<std::string> run (const fx::EffectOrder& order, float input = 0.0f)
    {
        journal.clear();
        float left[4] = { input, input, input, input }, right[4] = {};
        lastSilent = chain.run (left, right, 4, { switches.data(), 120.0 }, order);
        lastLeft = left[0];
        return journal;
    }

    // The cast holds because makeEffects fills every slot with a RecordingEffect.
    RecordingEffect& effect (int index) { return static_cast<RecordingEffect&> (chain.getEffect (index)); }

    std::vector<std::string> journal;
    std::array<float, 12> switches {};
    fx::EffectChain chain;
    float lastLeft = 0.0f;
    bool lastSilent = false;
};
} // namespace

TEST (EffectOrder, AcceptsOnlyPermutations)
{
    EXPECT_TRUE (fx::isValidEffectOrder (fx::defaultEffectOrder));
    EXPECT_TRUE (fx::isValidEffectOrder ({ 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0 }));
    EXPECT_FALSE (fx::isValidEffectOrder ({ 0, 1, 1, 3, 4, 5, 6, 7, 8, 9, 10, 11 }));
    EXPECT_FALSE (fx::isValidEffectOrder ({ 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12 }));
    EXPECT_FALSE (fx::isValidEffectOrder ({ -1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 }));
}

TEST_F (EffectChainTest, RunsTheRequestedOrderOrStorageOrderWhenInvalid)
{
    switches[1] = switches[7] = switches[11] = 1.0f;

    // Only switched-on effects appear, and they follow the requested order, reversed here.
    EXPECT_EQ (run ({ 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0 }),
               (std::vector<std::string> { "process 11", "process 7", "process 1" }));
    EXPECT_EQ (lastLeft, 1171.0f);

    // Ten appears twice and eleven never, so the chain runs the effects in storage order instead:
    // 1, then 1*10+7 = 17, then 17*10+11 = 181.
    const fx::EffectOrder duplicate { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 10 };
    EXPECT_EQ (run (duplicate), (std::vector<std::string> { "process 1", "process 7", "process 11" }));
    EXPECT_EQ (lastLeft, 181.0f);
    EXPECT_EQ (chain.getOrderInUse(), fx::defaultEffectOrder);
}

TEST_F (EffectChainTest, SwitchingOffResetsOnceAndNeverOnEffectsAreLeftAlone)
{
    switches[3] = 1.0f;
    run (fx::defaultEffectOrder);

    switches[3] = 0.0f;
    // Only the effect that went from on to off is reset, and only once; the following run logs
    // nothing.
    EXPECT_EQ (run (fx::defaultEffectOrder), (std::vector<std::string> { "reset 3" }));
    EXPECT_TRUE (run (fx::defaultEffectOrder).empty());

    switches[3] = 1.0f;
    // Switching back on processes without another reset.
    EXPECT_EQ (run (fx::defaultEffectOrder), (std::vector<std::string> { "process 3" }));
}

TEST_F (EffectChainTest, AllSwitchesOffLeaveTheBufferUntouched)
{
    float left[3] = { 0.25f, -0.5f, 1.0f }, right[3] = { 0.1f, 0.2f, 0.3f };
    // The chain is called directly so the caller's own buffers can be checked afterwards.
    chain.run (left, right, 3, { switches.data(), 120.0 }, fx::defaultEffectOrder);
    EXPECT_TRUE (journal.empty());
    EXPECT_EQ (left[1], -0.5f);
    EXPECT_EQ (right[2], 0.3f);
}

TEST_F (EffectChainTest, PrepareClearsTheRunningFlags)
{
    switches[5] = 1.0f;
    run (fx::defaultEffectOrder);
    // Re-preparing clears the record that effect 5 ran, so switching it off afterwards gives no
    // reset.
    chain.prepare (96000.0);
    switches[5] = 0.0f;
    const auto calls = run (fx::defaultEffectOrder);
    EXPECT_TRUE (calls.empty());
}

TEST_F (EffectChainTest, PassesSilenceOverEffectsThatHoldItUntilOneMakesSound)
{
    switches[2] = switches[5] = switches[9] = 1.0f;
    effect (2).silentInside = effect (9).silentInside = true;

    // Effect 5 holds sound, so what comes out of it is processed further.
    EXPECT_EQ (run (fx::defaultEffectOrder), (std::vector<std::string> { "pass 2", "process 5", "process 9" }));
    // Effect 5 turns the zero input into 5, so the output is not silent.
    EXPECT_FALSE (lastSilent);

    effect (5).silentInside = true;
    // With all three holding silence, the zero input is passed over by each of them and stays
    // silent.
    EXPECT_EQ (run (fx::defaultEffectOrder), (std::vector<std::string> { "pass 2", "pass 5", "pass 9" }));
    EXPECT_TRUE (lastSilent);

    // Sound is processed whatever an effect holds.
    EXPECT_EQ (run (fx::defaultEffectOrder, 0.5f), (std::vector<std::string> { "process 2", "process 5", "process 9" }));
    EXPECT_FALSE (lastSilent);

    // A negative zero is not silence: arithmetic may turn it into a positive one.
    EXPECT_EQ (run (fx::defaultEffectOrder, -0.0f), (std::vector<std::string> { "process 2", "process 5", "process 9" }));
}

TEST_F (EffectChainTest, ReportsSilentOutputWithEveryEffectOff)
{
    // With every switch off, a zero input counts as silent and a non-zero one does not.
    run (fx::defaultEffectOrder);
    EXPECT_TRUE (lastSilent);
    run (fx::defaultEffectOrder, 0.25f);
    EXPECT_FALSE (lastSilent);
}
