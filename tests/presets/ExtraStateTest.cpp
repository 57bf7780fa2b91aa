/*
 * Tests ExtraState, the preset data kept outside the parameter table: modulation slots made of
 * atomic fields, a 12-entry effect order, the LFO shape tables and a user wave path. The helpers
 * build ValueTrees by hand and work out the shape text on their own, so writeExtraState and
 * readExtraState are checked against the format rather than only against each other. The tests
 * cover the defaults and resetExtraState, the permutation rule of setFxOrder, which attributes and
 * "Mods" children the writer adds, and how the reader rejects or falls back on malformed input.
 * Every read is expected to start from the defaults, so anything a tree lacks ends up at its
 * default.
 */
#include "presets/ExtraState.h"
#include "params/ParamSpec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
// The 64 characters that each six-bit code indexes; code 0 prints as the dot at index 0.
const char* const shapeAlphabet = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+";

// One slot's four fields copied out of the atomics, so slots can be compared with == and printed
// in failure messages. The amount is compared exactly.
struct Connection
{
    int32_t source;
    int32_t dest;
    int32_t bipolar;
    float amount;

    bool operator== (const Connection& other) const
    {
        return source == other.source && dest == other.dest && bipolar == other.bipolar && amount == other.amount;
    }
};

// Each field is stored on its own with no checks, so tests can plant connections the writer has to
// skip, such as source 0, dest -1 or dest numParams.
void connect (ExtraState& extra, size_t slot, Connection c)
{
    extra.slots[slot].source.store (c.source);
    extra.slots[slot].dest.store (c.dest);
    extra.slots[slot].bipolar.store (c.bipolar);
    extra.slots[slot].amount.store (c.amount);
}

Connection connectionIn (const ExtraState& extra, size_t slot)
{
    const auto& s = extra.slots[slot];
    return { s.source.load(), s.dest.load(), s.bipolar.load(), s.amount.load() };
}

// The slots up to the first cleared one.
std::vector<Connection> loadedConnections (const ExtraState& extra)
{
    std::vector<Connection> result;
    // Stops at the first slot whose source is 0. This relies on the reader packing loaded
    // connections from slot 0 with no gaps; a gap would hide every later slot.
    for (size_t i = 0; i < extra.slots.size() && extra.slots[i].source.load() != 0; ++i)
        result.push_back (connectionIn (extra, i));
    return result;
}

std::vector<int> fxOrderOf (const ExtraState& extra)
{
    std::vector<int> order;
    for (const auto& entry : extra.fxOrder)
        order.push_back (entry.load());
    return order;
}

// The order that a fresh or reset state holds, and the order expected whenever an order is
// rejected.
const std::vector<int> identityOrder { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 };

// Builds one connection element from text attributes. A null argument leaves that attribute out,
// so tests can check what the reader assumes when it is missing. The element type defaults to
// "Slot" but can be changed to show that the reader does not check it.
juce::ValueTree slotTree (const char* src, const char* dest, const char* amt, const char* bip, const char* type = "Slot")
{
    juce::ValueTree slot (type);
    if (src != nullptr) slot.setProperty ("src", src, nullptr);
    if (dest != nullptr) slot.setProperty ("dest", dest, nullptr);
    if (amt != nullptr) slot.setProperty ("amt", amt, nullptr);
    if (bip != nullptr) slot.setProperty ("bip", bip, nullptr);
    return slot;
}

// Wraps the slots in a "Mods" child of an "Extra" tree, which is where the reader looks for
// connections.
juce::ValueTree treeWithMods (std::initializer_list<juce::ValueTree> slots)
{
    juce::ValueTree tree ("Extra");
    juce::ValueTree mods ("Mods");
    for (const auto& slot : slots)
        mods.appendChild (slot, nullptr);
    tree.appendChild (mods, nullptr);
    return tree;
}

// True only when every point of every shape is within 1e-6 of sin(2πi/256). A single changed point
// makes it false.
bool hasDefaultShapes (const ExtraState& extra)
{
    for (const auto& shape : extra.lfoShapes)
        for (size_t i = 0; i < shape.size(); ++i)
            if (std::abs (shape[i] - std::sin (2.0 * juce::MathConstants<double>::pi * (double) i / 256.0)) > 1e-6)
                return false;
    return true;
}

// The encoding written out from its description: the byte count, a dot, then six bits per
// character taken from the least significant bit of byte 0 upwards.
std::string encodeBytes (const std::vector<uint8_t>& bytes)
{
    // For the 4096 shape bytes the text starts with "4096.".
    std::string text = std::to_string (bytes.size()) + ".";
    // 4096 bytes give 32768 bits and ceil(32768 / 6) = 5462 characters. The last character carries
    // only the 2 remaining bits, and its upper four bits are zero.
    const size_t bits = bytes.size() * 8;
    for (size_t start = 0; start < bits; start += 6)
    {
        int code = 0;
        for (size_t b = 0; b < 6 && start + b < bits; ++b)
            code |= ((bytes[(start + b) / 8] >> ((start + b) % 8)) & 1) << b;
        text += shapeAlphabet[code];
    }
    return text;
}

// Writes each point's IEEE bit pattern as four bytes, least significant first, so the result does
// not depend on the host's byte order. Comparing these vectors compares shapes bit for bit, so
// -0.0f and 0.0f differ.
std::vector<uint8_t> littleEndianBytes (const ExtraState& extra)
{
    std::vector<uint8_t> bytes;
    for (const auto& shape : extra.lfoShapes)
        for (const float point : shape)
        {
            uint32_t bits = 0;
            std::memcpy (&bits, &point, 4);
            for (int k = 0; k < 4; ++k)
                bytes.push_back ((uint8_t) (bits >> (8 * k)));
        }
    return bytes;
}

void fillTestShapes (ExtraState& extra)
{
    // (7i + 13k) % 41 lies in 0..40, so the points run from -20/16 to 20/16 in steps of 1/16. Each
    // value is exact in float and none follows the sine.
    for (size_t k = 0; k < extra.lfoShapes.size(); ++k)
        for (size_t i = 0; i < extra.lfoShapes[k].size(); ++i)
            extra.lfoShapes[k][i] = (float) ((int) (i * 7 + k * 13) % 41 - 20) / 16.0f;
}
} // namespace

TEST (ExtraState, StartsAtTheDefaultsAndResetRestoresThem)
{
    ExtraState extra;
    // A fresh slot holds source 0, dest -1, bipolar 1 and amount 0.
    for (size_t i = 0; i < extra.slots.size(); ++i)
        EXPECT_EQ (connectionIn (extra, i), (Connection { 0, -1, 1, 0.0f }));
    EXPECT_EQ (fxOrderOf (extra), identityOrder);
    EXPECT_TRUE (hasDefaultShapes (extra));
    EXPECT_TRUE (extra.userWavePath.isEmpty());

    // Changes one part of each kind before the reset, so every default has to be restored rather
    // than merely left in place.
    connect (extra, 5, { 3, 40, 0, 0.5f });
    extra.fxOrder[0].store (7);
    extra.lfoShapes[2][9] = 5.0f;
    extra.userWavePath = "/somewhere/wave.wav";
    resetExtraState (extra);
    EXPECT_EQ (connectionIn (extra, 5), (Connection { 0, -1, 1, 0.0f }));
    EXPECT_EQ (fxOrderOf (extra), identityOrder);
    EXPECT_TRUE (hasDefaultShapes (extra));
    EXPECT_TRUE (extra.userWavePath.isEmpty());
}

TEST (ExtraState, SetFxOrderAcceptsOnlyPermutations)
{
    struct Case
    {
        const char* what;
        std::vector<int> order;
        bool accepted;
    };
    // Accepted cases must be full permutations of 0..11. A repeat, a 12 or a negative entry must
    // be rejected.
    const Case cases[] = {
        { "reversed", { 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0 }, true },
        { "rotated", { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0 }, true },
        { "one value twice", { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 10 }, false },
        { "twelve", { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12 }, false },
        { "negative", { -1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 }, false },
    };
    for (const auto& c : cases)
    {
        ExtraState extra;
        // Without this planted 99, a rejected order that left the contents alone would look the
        // same as one that reset them. The test expects the identity.
        extra.fxOrder[3].store (99);
        // setFxOrder takes a plain array of 12 ints, so each case is copied into one.
        int order[12];
        std::copy (c.order.begin(), c.order.end(), order);
        setFxOrder (extra, order);
        EXPECT_EQ (fxOrderOf (extra), c.accepted ? c.order : identityOrder) << c.what;
    }
}

TEST (ExtraState, FreshStateWritesTheDocumentedAttributesAndAnEmptyModsLast)
{
    const ExtraState extra;
    juce::ValueTree tree ("Parameters");
    // The PARAM child already present shows that the writer appends Mods after the existing
    // children rather than replacing the tree.
    tree.appendChild (juce::ValueTree ("PARAM"), nullptr);
    writeExtraState (extra, tree);

    // Exactly three attributes, in this order. lfoShapes is written even while it holds the
    // default sines.
    ASSERT_EQ (tree.getNumProperties(), 3);
    EXPECT_EQ (tree.getPropertyName (0).toString(), "fxOrder");
    EXPECT_EQ (tree.getPropertyName (1).toString(), "lfoShapes");
    EXPECT_EQ (tree.getPropertyName (2).toString(), "userWave");
    EXPECT_EQ (tree["fxOrder"].toString(), "0,1,2,3,4,5,6,7,8,9,10,11");
    EXPECT_EQ (tree["userWave"].toString(), "");

    const auto shapes = tree["lfoShapes"].toString();
    // 5 header characters plus 5462 code characters for 4096 bytes gives 5467.
    EXPECT_EQ (shapes.length(), 5467);
    EXPECT_TRUE (shapes.startsWith ("4096."));
    EXPECT_EQ (shapes.toStdString(), encodeBytes (littleEndianBytes (extra)));

    ASSERT_EQ (tree.getNumChildren(), 2);
    EXPECT_TRUE (tree.getChild (1).hasType ("Mods"));
    EXPECT_EQ (tree.getChild (1).getNumChildren(), 0);
}

TEST (ExtraState, ShapesAreEncodedAsLittleEndianBytesSixBitsPerCharacter)
{
    ExtraState extra;
    fillTestShapes (extra);
    // A negative zero checks that the sign bit survives both encoding and decoding, which
    // comparing floats with == would miss.
    extra.lfoShapes[3][255] = -0.0f;
    juce::ValueTree tree ("Extra");
    writeExtraState (extra, tree);
    EXPECT_EQ (tree["lfoShapes"].toString().toStdString(), encodeBytes (littleEndianBytes (extra)));

    ExtraState restored;
    readExtraState (restored, tree);
    EXPECT_EQ (littleEndianBytes (restored), littleEndianBytes (extra));
}

TEST (ExtraState, WritesOnlyCountingSlotsInSlotOrderWithParameterIds)
{
    ExtraState extra;
    const int cutoff = paramIndexOf ("flt_cutoff");
    const int rvMix = paramIndexOf ("rv_mix");
    connect (extra, 2, { 5, cutoff, 1, 0.5f });
    connect (extra, 4, { 9, rvMix, 0, 0.0f });                                           // amount 0: in use, not saved
    connect (extra, 6, { 0, rvMix, 1, 0.3f });                                           // no source
    connect (extra, 8, { 13, -1, 1, 0.3f });                                             // no destination
    connect (extra, 10, { 18, rvMix, 7, -0.25f });                                       // any non-zero flag is bipolar
    connect (extra, 12, { 6, numParams, 1, 0.5f });                                      // beyond the table: has no id
    connect (extra, 31, { 1, cutoff, 0, std::numeric_limits<float>::quiet_NaN() });     // NaN counts

    juce::ValueTree tree ("Extra");
    writeExtraState (extra, tree);
    const auto mods = tree.getChildWithName ("Mods");
    // Of the seven planted slots, only slots 2, 10 and 31 are written, and they come out in slot
    // order.
    ASSERT_EQ (mods.getNumChildren(), 3);

    const auto first = mods.getChild (0);
    EXPECT_TRUE (first.hasType ("Slot"));
    ASSERT_EQ (first.getNumProperties(), 4);
    const char* const order[] = { "src", "dest", "amt", "bip" };
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (first.getPropertyName (i).toString(), order[i]);
    EXPECT_EQ ((int) first["src"], 5);
    EXPECT_EQ (first["dest"].toString(), "flt_cutoff");
    EXPECT_EQ ((double) first["amt"], 0.5);
    EXPECT_EQ ((int) first["bip"], 1);

    const auto second = mods.getChild (1);
    EXPECT_EQ ((int) second["src"], 18);
    EXPECT_EQ (second["dest"].toString(), "rv_mix");
    EXPECT_EQ ((double) second["amt"], (double) -0.25f);
    // The flag 7 planted in slot 10 is written back as 1.
    EXPECT_EQ ((int) second["bip"], 1);

    EXPECT_EQ ((int) mods.getChild (2)["src"], 1);
    EXPECT_TRUE (std::isnan ((double) mods.getChild (2)["amt"]));
}

TEST (ExtraState, WritingReplacesEveryEarlierModsAndKeepsItLast)
{
    ExtraState extra;
    connect (extra, 0, { 2, paramIndexOf ("a_pos"), 0, 0.75f });

    juce::ValueTree tree ("Parameters");
    // Two stale Mods children placed between PARAM children check that every one of them is
    // removed, not just the first.
    for (int i = 0; i < 2; ++i)
    {
        juce::ValueTree stale ("Mods");
        stale.appendChild (slotTree ("3", "b_pos", "0.5", "1"), nullptr);
        tree.appendChild (stale, nullptr);
        tree.appendChild (juce::ValueTree ("PARAM"), nullptr);
    }
    writeExtraState (extra, tree);

    // The two PARAM children stay at indices 0 and 1, and the new Mods is last.
    ASSERT_EQ (tree.getNumChildren(), 3);
    const auto mods = tree.getChild (2);
    ASSERT_TRUE (mods.hasType ("Mods"));
    ASSERT_EQ (mods.getNumChildren(), 1);
    EXPECT_EQ (mods.getChild (0)["dest"].toString(), "a_pos");

    ExtraState restored;
    readExtraState (restored, tree);
    // Reading gives only the written connection, so no stale Mods was left behind for the reader
    // to find.
    EXPECT_EQ (loadedConnections (restored), (std::vector<Connection> { { 2, paramIndexOf ("a_pos"), 0, 0.75f } }));
}

TEST (ExtraState, EverythingSurvivesARoundTripThroughXmlText)
{
    ExtraState extra;
    const auto& targets = modTargetList();
    // Fills all 32 slots with sources 1..18 and different targets (targets[0], targets[3] ...
    // targets[93]). The amounts 0.1234567i - 1 are never 0, so every slot is written.
    for (size_t i = 0; i < 32; ++i)
        connect (extra, i, { (int32_t) (1 + i % 18), targets[i * 3], (int32_t) (i % 2), 0.1234567f * (float) i - 1.0f });
    const int order[12] = { 3, 1, 4, 0, 5, 9, 2, 6, 8, 7, 11, 10 };
    setFxOrder (extra, order);
    fillTestShapes (extra);
    // The backslashes and the ampersand have to survive XML escaping.
    extra.userWavePath = "C:\\Waves\\my pad & co.wav";

    juce::ValueTree tree ("Extra");
    writeExtraState (extra, tree);
    // Going through the XML text checks the values after toXmlString and fromXml, not just in the
    // tree held in memory.
    const auto reparsed = juce::ValueTree::fromXml (tree.toXmlString());

    ExtraState restored;
    readExtraState (restored, reparsed);
    for (size_t i = 0; i < 32; ++i)
        EXPECT_EQ (connectionIn (restored, i), connectionIn (extra, i)) << i;
    EXPECT_EQ (fxOrderOf (restored), fxOrderOf (extra));
    EXPECT_EQ (littleEndianBytes (restored), littleEndianBytes (extra));
    EXPECT_EQ (restored.userWavePath, extra.userWavePath);
}

TEST (ExtraState, ReadingConnectionsPacksValidOnesInDocumentOrder)
{
    const int cutoff = paramIndexOf ("flt_cutoff");
    const int aPos = paramIndexOf ("a_pos");
    const int rvMix = paramIndexOf ("rv_mix");

    struct Case
    {
        const char* what;
        juce::ValueTree tree;
        std::vector<Connection> expected;
    };
    // In the garbage case, "abc" reads as source 0 and is skipped, "2x" as 2, "junk" as amount 0
    // and "yes" as flag 0. "0.5e1" reads as 5, and "-3" is non-zero and so bipolar.
    const Case cases[] = {
        { "the first of two equal connections wins",
          treeWithMods ({ slotTree ("5", "flt_cutoff", "0.25", "0"), slotTree ("5", "flt_cutoff", "0.75", "1") }),
          { { 5, cutoff, 0, 0.25f } } },
        { "source 0, source 19 and unknown ids are skipped, later children still load",
          treeWithMods ({ slotTree ("0", "a_pos", "0.5", "1"), slotTree ("19", "a_pos", "0.5", "1"),
                          slotTree ("3", "no_such_param", "0.5", "1"), slotTree ("3", nullptr, "0.5", "1"),
                          slotTree ("4", "a_pos", "0.5", "0") }),
          { { 4, aPos, 0, 0.5f } } },
        { "no bip loads bipolar, no amt loads amount 0",
          treeWithMods ({ slotTree ("7", "rv_mix", "-0.5", nullptr), slotTree ("8", "rv_mix", nullptr, "0") }),
          { { 7, rvMix, 1, -0.5f }, { 8, rvMix, 0, 0.0f } } },
        { "element names are not checked",
          treeWithMods ({ slotTree ("9", "a_pos", "0.125", "1", "Anything") }),
          { { 9, aPos, 1, 0.125f } } },
        { "garbage numbers read as their numeric prefix or 0",
          treeWithMods ({ slotTree ("abc", "a_pos", "0.5", "1"), slotTree ("2x", "a_pos", "junk", "yes"),
                          slotTree ("6", "rv_mix", "0.5e1", "-3") }),
          { { 2, aPos, 0, 0.0f }, { 6, rvMix, 1, 5.0f } } },
        { "the dest id is case-sensitive",
          treeWithMods ({ slotTree ("5", "FLT_CUTOFF", "0.25", "0") }),
          {} },
    };
    for (const auto& c : cases)
    {
        ExtraState extra;
        // Slot 20 is set before every read. It has to come back cleared, which shows that reading
        // resets all slots before packing.
        connect (extra, 20, { 1, 3, 1, 1.0f });
        readExtraState (extra, c.tree);
        EXPECT_EQ (loadedConnections (extra), c.expected) << c.what;
        EXPECT_EQ (connectionIn (extra, 20), (Connection { 0, -1, 1, 0.0f })) << c.what;
    }
}

TEST (ExtraState, ConnectionsBeyondThirtyTwoAreDropped)
{
    const auto& targets = modTargetList();
    // 33 is one past the limit. 5000 checks that a very long list also stops at 32.
    for (const int count : { 33, 5000 })
    {
        juce::ValueTree tree ("Extra");
        juce::ValueTree mods ("Mods");
        // Sources cycle through 1..18 and destinations walk modTargetList, so no connection is
        // dropped as a duplicate.
        for (int i = 0; i < count; ++i)
            mods.appendChild (slotTree (juce::String (1 + i % 18).toRawUTF8(), paramSpecs()[(size_t) targets[(size_t) i % targets.size()]].id.toRawUTF8(),
                                        "0.5", "1"),
                              nullptr);
        tree.appendChild (mods, nullptr);

        ExtraState extra;
        readExtraState (extra, tree);
        const auto loaded = loadedConnections (extra);
        ASSERT_EQ (loaded.size(), 32u) << count;
        // The 32 kept are the first 32 in document order.
        for (size_t i = 0; i < loaded.size(); ++i)
            EXPECT_EQ (loaded[i], (Connection { (int32_t) (1 + i % 18), targets[i], 1, 0.5f })) << i;
    }
}

TEST (ExtraState, FxOrderTextNeedsTwelvePiecesFormingAPermutation)
{
    struct Case
    {
        const char* text;
        std::vector<int> expected;
    };
    // Spaces around a number are accepted. Fewer or more than twelve pieces, a trailing comma (a
    // thirteenth, empty piece), a repeat, a 12, letters or an empty text all give the identity.
    const Case cases[] = {
        { "11,10,9,8,7,6,5,4,3,2,1,0", { 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0 } },
        { " 1, 0,2,3,4,5,6,7,8,9,10,11", { 1, 0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 } },
        { "2,1,0", identityOrder },
        { "1,0,2,3,4,5,6,7,8,9,10", identityOrder },
        { "1,0,2,3,4,5,6,7,8,9,10,11,12", identityOrder },
        { "1,0,2,3,4,5,6,7,8,9,10,11,", identityOrder },
        { "0,1,2,3,4,5,6,7,8,9,10,10", identityOrder },
        { "0,1,2,3,4,5,6,7,8,9,10,12", identityOrder },
        { "a,b,c,d,e,f,g,h,i,j,k,l", identityOrder },
        { "", identityOrder },
    };
    for (const auto& c : cases)
    {
        ExtraState extra;
        // Starting from the reversed order shows that a rejected text yields the identity rather
        // than keeping the previous order.
        const int reversed[12] = { 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0 };
        setFxOrder (extra, reversed);
        juce::ValueTree tree ("Extra");
        tree.setProperty ("fxOrder", c.text, nullptr);
        readExtraState (extra, tree);
        EXPECT_EQ (fxOrderOf (extra), c.expected) << '"' << c.text << '"';
    }
}

TEST (ExtraState, ShapeTextsOtherThanExactly4096EncodedBytesLeaveTheSines)
{
    ExtraState source;
    fillTestShapes (source);
    const auto valid = juce::String (encodeBytes (littleEndianBytes (source)));
    // The code characters after the dot, reused below under wrong headers.
    const auto codes = valid.fromFirstOccurrenceOf (".", false, false);

    juce::MemoryBlock shortBlock (4092, true);
    struct Case
    {
        const char* what;
        juce::String text;
    };
    // Every case must be rejected as a whole, leaving all shapes at the sines rather than partly
    // decoded.
    const Case cases[] = {
        { "4092 bytes", shortBlock.toBase64Encoding() },
        { "one character short", valid.dropLastCharacters (1) },
        { "one character extra", valid + "A" },
        { "a character outside the alphabet", valid.replaceSection (100, 1, "/") },
        { "standard base64 padding", valid.replaceSection (valid.length() - 1, 1, "=") },
        { "a huge byte count", "4000000000." + codes },
        { "a negative byte count", "-4." + codes },
        { "no dot", "4096" + codes },
        { "random text", "not a shape" },
    };
    for (const auto& c : cases)
    {
        ExtraState extra;
        // Non-sine shapes set beforehand show that a rejected text restores the defaults instead
        // of keeping the old data.
        fillTestShapes (extra);
        juce::ValueTree tree ("Extra");
        tree.setProperty ("lfoShapes", c.text, nullptr);
        readExtraState (extra, tree);
        EXPECT_TRUE (hasDefaultShapes (extra)) << c.what;
    }

    // A well-formed text of exactly 4096 bytes, by contrast, loads bit for bit.
    ExtraState extra;
    juce::ValueTree tree ("Extra");
    tree.setProperty ("lfoShapes", valid, nullptr);
    readExtraState (extra, tree);
    EXPECT_EQ (littleEndianBytes (extra), littleEndianBytes (source));
}

TEST (ExtraState, ReadingAlwaysStartsFromTheDefaults)
{
    ExtraState extra;
    connect (extra, 0, { 5, 10, 1, 0.5f });
    const int order[12] = { 1, 0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 };
    setFxOrder (extra, order);
    fillTestShapes (extra);
    extra.userWavePath = "/a/wave.wav";

    // A tree with no attributes and no Mods resets every part of the state.
    readExtraState (extra, juce::ValueTree ("Extra"));
    EXPECT_TRUE (loadedConnections (extra).empty());
    EXPECT_EQ (fxOrderOf (extra), identityOrder);
    EXPECT_TRUE (hasDefaultShapes (extra));
    EXPECT_TRUE (extra.userWavePath.isEmpty());

    // The path is stored exactly as given; nothing checks that the file exists.
    juce::ValueTree withPath ("Extra");
    withPath.setProperty ("userWave", "/missing/folder/wave.wav", nullptr);
    readExtraState (extra, withPath);
    EXPECT_EQ (extra.userWavePath, "/missing/folder/wave.wav");
}
