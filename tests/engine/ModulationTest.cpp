/*
 * Drives modulateVoice, modulateGlobal and modulatedVoiceParams through a fixture that holds a
 * parameter snapshot, one value per modulation source and a list of connections, and checks the
 * results row by row. Each test fills those three members and then calls voice() or global(). Both
 * hand the same arrays to the matching pass and return a fresh output array. The cases cover
 * polarity conversion, summing before a single clamp, per-destination scaling, which pass serves
 * which rows, how malformed connections are skipped, and when the voice pass can hand back the
 * snapshot itself.
 */
#include "params/ModSource.h"
#include "engine/Modulation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// Turns a parameter id into its row in ParamValues; row does no checking of its own, so a
// misspelled id goes straight to paramIndexOf.
int row (const char* id) { return paramIndexOf (id); }

struct ModulationTest : ::testing::Test
{
    // Each test starts from the default parameter values, with every source at zero and no
    // connections.
    ModulationTest() { snapshot = paramDefaults(); }

    // Returns a reference so a test can assign a source's current value directly; the index is not
    // range-checked here.
    float& sourceValue (int source) { return sources[(size_t) source]; }

    void connect (int source, const char* dest, float amount, bool bipolar)
    {
        // Braced in the order source, destination row, amount, bipolar, the same order the tests
        // use when they push raw connections.
        connections.push_back ({ source, row (dest), amount, bipolar });
    }

    ParamValues voice()
    {
        ParamValues out;
        // Both passes get the same snapshot, connection list and source array and fill out; which
        // rows each pass may change is what the scope test pins down.
        modulateVoice (snapshot.data(), connections.data(), (int) connections.size(), sources.data(), out);
        return out;
    }

    ParamValues global()
    {
        ParamValues out;
        modulateGlobal (snapshot.data(), connections.data(), (int) connections.size(), sources.data(), out);
        return out;
    }

    ParamValues snapshot;
    std::array<float, ModSource::count> sources {};
    std::vector<ActiveConnection> connections;
};
} // namespace

// Compared with memcmp over the whole array, so every row, not only a_pos, has to come through
// with identical bits.
TEST_F (ModulationTest, NoConnectionsCopyTheSnapshotBitForBit)
{
    snapshot[(size_t) row ("a_pos")] = 0.123456789f;
    const auto v = voice();
    const auto g = global();
    EXPECT_EQ (std::memcmp (v.data(), snapshot.data(), sizeof (snapshot)), 0);
    EXPECT_EQ (std::memcmp (g.data(), snapshot.data(), sizeof (snapshot)), 0);
}

TEST_F (ModulationTest, PolarityConversionAndTheSingleClamp)
{
    struct Case
    {
        const char* name;
        int source;
        float sourceValue;
        bool bipolar;
        float amount;
        float start;
        float expected;
    };
    // The expected values imply that a unipolar source read as bipolar becomes 2v - 1, a bipolar
    // one read as unipolar becomes (v + 1) / 2, and start plus amount times value is then clamped
    // to 0..1. Traced: macro 1 read bipolar is +1, so 0.5 + 0.25 gives 0.75. LFO -1 read unipolar
    // is 0, so 0.3 stays. Note at 0 read unipolar gives 0.5, so 0.2 * 0.5 = 0.1. Velocity gives
    // 0.8 + 1, clamped to 1.
    const Case cases[] = {
        { "unipolar macro at 0, read bipolar", ModSource::macro1, 0.0f, true, 1.0f, 0.5f, 0.0f },
        { "unipolar macro at 1, read bipolar", ModSource::macro1, 1.0f, true, 0.25f, 0.5f, 0.75f },
        { "unipolar macro as is", ModSource::macro1, 0.4f, false, 0.5f, 0.1f, 0.3f },
        { "bipolar LFO at -1, read unipolar", ModSource::lfo1, -1.0f, false, 0.7f, 0.3f, 0.3f },
        { "bipolar LFO at +1, read unipolar", ModSource::lfo1, 1.0f, false, 0.2f, 0.3f, 0.5f },
        { "bipolar LFO as is", ModSource::lfo1 + 3, -0.5f, true, 0.4f, 0.3f, 0.1f },
        { "note, read unipolar", ModSource::note, 0.0f, false, 0.2f, 0.0f, 0.1f },
        { "clamped at the top", ModSource::velocity, 1.0f, false, 1.0f, 0.8f, 1.0f },
        { "clamped at the bottom", ModSource::random, -1.0f, true, 1.0f, 0.2f, 0.0f },
    };
    for (const auto& c : cases)
    {
        // Each case clears the connections and zeroes every source, so only its own connection and
        // source value count.
        connections.clear();
        sources = {};
        sourceValue (c.source) = c.sourceValue;
        snapshot[(size_t) row ("a_pos")] = c.start;
        connect (c.source, "a_pos", c.amount, c.bipolar);
        EXPECT_NEAR (voice()[(size_t) row ("a_pos")], c.expected, 1e-6f) << c.name;
    }
}

TEST_F (ModulationTest, OppositeAmountsCancelBeforeTheClamp)
{
    // 0.9 + 0.5 - 0.5 stays 0.9 only if the amounts are summed before clamping; clamping after
    // each connection would give 1.0 and then 0.5.
    snapshot[(size_t) row ("a_level")] = 0.9f;
    sourceValue (ModSource::env1 + 1) = 1.0f;
    connect (ModSource::env1 + 1, "a_level", 0.5f, false);
    connect (ModSource::env1 + 1, "a_level", -0.5f, false);
    EXPECT_EQ (voice()[(size_t) row ("a_level")], 0.9f);
}

TEST_F (ModulationTest, DestinationsMoveInTheirOwnNormalisedDomain)
{
    struct Case { const char* dest; float start; float amount; float expected; };
    // Amounts move a destination along its own normalised range, not its raw units. A 0.1 step
    // multiplies the cutoff by 1000^0.1 (about 2.0), and full negative travel takes 20000 Hz to 20
    // Hz. cp_ratio moves from x = 0.5 to 0.6 on its 1 + 19 x^2.5 curve, and -0.5 takes master_vol
    // from 6 to -27. The 1e6 start ends clamped at 20000.
    const Case cases[] = {
        { "flt_cutoff", 1000.0f, 0.1f, 1000.0f * std::pow (1000.0f, 0.1f) },
        { "flt_cutoff", 20000.0f, -1.0f, 20.0f },
        { "cp_ratio", 1.0f + 19.0f * std::pow (0.5f, 2.5f), 0.1f, 1.0f + 19.0f * std::pow (0.6f, 2.5f) },
        { "master_vol", 6.0f, -0.5f, -27.0f },
        { "master_pitch", 0.0f, 0.25f, 12.0f },
        { "a_uni", 1.0f, 0.1f, 3.0f },
        { "b_uni", 16.0f, -0.5f, 9.0f },
        { "flt_cutoff", 1e6f, 0.0001f, 20000.0f },
    };
    // Velocity at 1, read unipolar, applies each amount at full size.
    sourceValue (ModSource::velocity) = 1.0f;
    for (const auto& c : cases)
    {
        connections.clear();
        snapshot = paramDefaults();
        snapshot[(size_t) row (c.dest)] = c.start;
        connect (ModSource::velocity, c.dest, c.amount, false);
        // Each destination runs through the pass matching its modScope, since the other pass
        // leaves it as it is.
        const bool global = paramSpecs()[(size_t) row (c.dest)].modScope == ModScope::global;
        // The tolerance is relative, 1e-4 of the expected value, so 20000 Hz gets a 2 Hz margin
        // and 12 gets 0.0012.
        EXPECT_NEAR ((global ? this->global() : voice())[(size_t) row (c.dest)], c.expected, std::abs (c.expected) * 1e-4f) << c.dest << " " << c.start;
    }
}

TEST_F (ModulationTest, VelocityClosesTheCutoffOnlyAsFarAsItIsHigh)
{
    snapshot[(size_t) row ("flt_cutoff")] = 20000.0f;
    // Amount -1 scales with velocity: at 1 the cutoff falls to 20 Hz, and at 0 it stays at 20000
    // Hz within half a hertz.
    connect (ModSource::velocity, "flt_cutoff", -1.0f, false);
    sourceValue (ModSource::velocity) = 1.0f;
    EXPECT_NEAR (voice()[(size_t) row ("flt_cutoff")], 20.0f, 1e-3f);
    sourceValue (ModSource::velocity) = 0.0f;
    EXPECT_NEAR (voice()[(size_t) row ("flt_cutoff")], 20000.0f, 0.5f);
}

TEST_F (ModulationTest, EachPassServesOnlyItsScopeAndKind)
{
    // One macro at 1 feeds a voice row, a global row, and three rows (a_on, ph_stages,
    // master_tune) that neither pass is expected to move.
    sourceValue (ModSource::macro1) = 1.0f;
    connect (ModSource::macro1, "master_vol", -0.5f, false);
    connect (ModSource::macro1, "a_pos", 0.5f, false);
    connect (ModSource::macro1, "a_on", -1.0f, false);
    connect (ModSource::macro1, "ph_stages", 1.0f, false);
    connect (ModSource::macro1, "master_tune", 1.0f, false);

    const auto v = voice();
    const auto g = global();
    EXPECT_EQ (v[(size_t) row ("master_vol")], snapshot[(size_t) row ("master_vol")]);
    EXPECT_NEAR (v[(size_t) row ("a_pos")], 0.5f, 1e-6f);
    EXPECT_NEAR (g[(size_t) row ("master_vol")], -33.0f, 1e-4f);
    EXPECT_EQ (g[(size_t) row ("a_pos")], snapshot[(size_t) row ("a_pos")]);
    for (const char* untouched : { "a_on", "ph_stages", "master_tune" })
    {
        EXPECT_EQ (v[(size_t) row (untouched)], snapshot[(size_t) row (untouched)]) << untouched;
        EXPECT_EQ (g[(size_t) row (untouched)], snapshot[(size_t) row (untouched)]) << untouched;
    }
}

TEST_F (ModulationTest, BrokenConnectionsAreIgnoredAndTheRestIsExact)
{
    snapshot[(size_t) row ("a_pos")] = 0.3f;
    snapshot[(size_t) row ("b_pos")] = 0.3f;
    snapshot[(size_t) row ("sub_pan")] = -0.3333f;
    sourceValue (ModSource::macro1) = 1.0f;
    // A NaN amount, source indices of count and -1, and a destination of numParams are each
    // malformed; only the flt_res connection is well formed.
    connect (ModSource::macro1, "a_pos", std::numeric_limits<float>::quiet_NaN(), false);
    connections.push_back ({ ModSource::count, row ("b_pos"), 0.5f, false });
    connections.push_back ({ -1, row ("b_pos"), 0.5f, false });
    connections.push_back ({ ModSource::macro1, numParams, 0.5f, false });
    connect (ModSource::macro1, "flt_res", 0.1f, false);

    // a_pos and b_pos must stay exactly 0.3. The memcmp then confirms that every other row,
    // including sub_pan at -0.3333, keeps the snapshot's bits, with only flt_res allowed to
    // differ.
    const auto v = voice();
    EXPECT_EQ (v[(size_t) row ("a_pos")], 0.3f);
    EXPECT_EQ (v[(size_t) row ("b_pos")], 0.3f);
    EXPECT_NEAR (v[(size_t) row ("flt_res")], 0.3f, 1e-6f);

    auto expected = snapshot;
    expected[(size_t) row ("flt_res")] = v[(size_t) row ("flt_res")];
    EXPECT_EQ (std::memcmp (v.data(), expected.data(), sizeof (expected)), 0);
}

TEST_F (ModulationTest, VoiceParamsAreTheSnapshotItselfUntilAConnectionReachesAVoiceRow)
{
    sourceValue (ModSource::lfo1) = 0.7f;
    // The voice pass must return the snapshot pointer itself when no connection lands on a
    // modulatable voice row, and scratch otherwise. Global rows, switch rows and out-of-range
    // sources all count as reaching none, and either way the values must match voice() byte for
    // byte.
    struct Case { const char* name; std::vector<ActiveConnection> connections; bool modulated; };
    const Case cases[] = {
        { "none", {}, false },
        { "global row only", { { ModSource::lfo1, row ("master_vol"), 0.5f, true } }, false },
        { "switch row", { { ModSource::lfo1, row ("a_on"), 0.5f, true } }, false },
        { "source out of range", { { 42, row ("a_pos"), 0.5f, true } }, false },
        { "voice row", { { ModSource::lfo1, row ("master_vol"), 0.5f, true }, { ModSource::lfo1, row ("a_pos"), 0.25f, true } }, true },
    };
    for (const auto& c : cases)
    {
        connections = c.connections;
        ParamValues scratch;
        const float* values = modulatedVoiceParams (snapshot.data(), connections.data(), (int) connections.size(),
                                                    sources.data(), scratch);
        EXPECT_EQ (values == snapshot.data(), ! c.modulated) << c.name;
        const auto expected = voice();
        EXPECT_EQ (std::memcmp (values, expected.data(), sizeof (expected)), 0) << c.name;
    }
    EXPECT_NEAR (voice()[(size_t) row ("a_pos")], 0.25f * 0.7f, 1e-6f) << "the modulated case moves a_pos";
}
