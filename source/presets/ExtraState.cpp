/*
 * Saves and restores the part of a sound that is not a parameter in a juce::ValueTree. The
 * modulation connections go in as "Slot" children of one "Mods" child, each keyed by parameter id.
 * The effect order is a comma list, the four LFO shapes are one base64 block of little-endian
 * floats, and the user wavetable path is a string. readExtraState always resets first, so anything
 * absent or rejected in the tree falls back to empty slots, the default effect order and sine
 * shapes. Connections are packed from the first slot forward.
 */
#include "ExtraState.h"

#include "engine/Lfo.h"
#include "params/ModSource.h"
#include "params/EffectOrder.h"
#include "params/ParamSpec.h"

#include <algorithm>
#include <cstring>

namespace
{
// These names are the stored format: renaming one makes older saves read as absent, and
// readExtraState then keeps the defaults.
const juce::Identifier modsType ("Mods");
const juce::Identifier slotType ("Slot");
const juce::Identifier srcKey ("src");
const juce::Identifier destKey ("dest");
const juce::Identifier amtKey ("amt");
const juce::Identifier bipKey ("bip");
const juce::Identifier fxOrderKey ("fxOrder");
const juce::Identifier lfoShapesKey ("lfoShapes");
const juce::Identifier userWaveKey ("userWave");

// 4 shapes of 256 points give 1024 floats, stored as 4096 bytes of four-byte floats.
constexpr int shapeFloats = ExtraState::numShapes * ExtraState::shapePoints;
constexpr int shapeBytes = shapeFloats * 4;

juce::String encodeShapes (const ExtraState& extra)
{
    juce::MemoryBlock bytes (shapeBytes);
    auto* out = static_cast<char*> (bytes.getData());
    for (const auto& shape : extra.lfoShapes)
        for (const float point : shape)
        {
            uint32_t bits = 0;
            std::memcpy (&bits, &point, 4);
            // Bytes are written little-endian whatever the machine's order, so decodeShapes, which
            // swaps the same way, reads the same values on any host.
            const uint32_t littleEndian = juce::ByteOrder::swapIfBigEndian (bits);
            std::memcpy (out, &littleEndian, 4);
            out += 4;
        }
    return bytes.toBase64Encoding();
}

// Only the exact form the writer produces is taken: "4096.", then one alphabet character per six
// bits. JUCE's decoder would size its block from whatever count the text starts with (a huge or
// negative count allocates without bound) and skips or zero-fills foreign or missing characters.
bool isEncodedShapeText (const juce::String& text)
{
    static const juce::String prefix = juce::String (shapeBytes) + ".";
    // Six bits per character, rounded up: 4096 bytes are 32768 bits, so (32768 + 5) / 6 gives 5462
    // characters.
    constexpr int codeCharacters = (shapeBytes * 8 + 5) / 6;
    if (! text.startsWith (prefix) || text.length() != prefix.length() + codeCharacters)
        return false;

    static const juce::String alphabet (".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+");
    return text.substring (prefix.length()).containsOnly (alphabet);
}

void decodeShapes (ExtraState& extra, const juce::String& text)
{
    juce::MemoryBlock bytes;
    // A text of the wrong form, a failed decode or a size other than 4096 bytes leaves every shape
    // as the sine that readExtraState has just reset.
    if (! isEncodedShapeText (text) || ! bytes.fromBase64Encoding (text) || bytes.getSize() != (size_t) shapeBytes)
        return;

    const auto* in = static_cast<const char*> (bytes.getData());
    for (auto& shape : extra.lfoShapes)
        for (auto& point : shape)
        {
            uint32_t littleEndian = 0;
            std::memcpy (&littleEndian, in, 4);
            const uint32_t bits = juce::ByteOrder::swapIfBigEndian (littleEndian);
            float value = 0.0f;
            std::memcpy (&value, &bits, 4);
            point = value;
            in += 4;
        }
}

void readFxOrder (ExtraState& extra, const juce::String& text)
{
    juce::StringArray pieces;
    pieces.addTokens (text, ",", "");
    // A list with more or fewer than 12 entries is ignored as a whole. Entries that are not
    // numbers read as 0 and are left to setFxOrder's check.
    if (pieces.size() != ExtraState::numEffects)
        return;

    int order[ExtraState::numEffects] {};
    for (int i = 0; i < ExtraState::numEffects; ++i)
        order[i] = pieces[i].getIntValue();
    setFxOrder (extra, order);
}

// Packs one connection into the first free slot unless the same source and destination is
// already connected. Returns false once every slot is taken.
bool addConnection (ExtraState& extra, int32_t source, int32_t dest, int32_t bipolar, float amount)
{
    // Connections are only added after a reset, so taken slots sit before the first free one.
    // Checking for the pair before stopping at a free slot therefore covers every taken slot.
    for (auto& slot : extra.slots)
    {
        const int32_t slotSource = slot.source.load();
        const int32_t slotDest = slot.dest.load();
        // A repeated pair keeps its first amount and bipolarity and still counts as placed.
        if (slotSource == source && slotDest == dest)
            return true;
        if (slotSource == ModSource::none || slotDest < 0)
        {
            slot.write (source, dest, bipolar, amount);
            return true;
        }
    }
    return false;
}

void readConnections (ExtraState& extra, const juce::ValueTree& mods)
{
    for (const auto& child : mods)
    {
        // An id not in the table gives -1, so connections to unknown parameters are skipped, along
        // with sources outside 1..ModSource::count-1.
        const int32_t dest = paramIndexOf (child.getProperty (destKey).toString());
        const int32_t source = child.getProperty (srcKey, 0);
        if (dest < 0 || source < 1 || source >= ModSource::count)
            continue;

        const auto amount = (float) (double) child.getProperty (amtKey, 0.0);
        // A missing bip reads as 1, so connections saved without it come back bipolar.
        const int32_t bipolar = (int) child.getProperty (bipKey, 1) != 0 ? 1 : 0;
        // With every slot taken the remaining children can only be dropped.
        if (! addConnection (extra, source, dest, bipolar, amount))
            return;
    }
}
} // namespace

bool countsForSaving (const ModSlot& slot)
{
    // A NaN amount compares unequal to 0 and counts, as it does on the audio thread.
    return slot.source.load() != ModSource::none && slot.dest.load() >= 0 && slot.amount.load() != 0.0f;
}

ExtraState::ExtraState()
{
    // A new state starts as the same defaults that readExtraState falls back to.
    resetExtraState (*this);
}

void resetExtraState (ExtraState& extra)
{
    for (auto& slot : extra.slots)
    {
        slot.source.exchange (ModSource::none);
        slot.dest.exchange (-1);
        slot.bipolar.exchange (1);
        slot.amount.exchange (0.0f);
    }
    for (size_t i = 0; i < extra.fxOrder.size(); ++i)
        extra.fxOrder[i].exchange (fx::defaultEffectOrder[i]);
    // The sine shape is computed once and copied into all four shapes at each reset.
    static const auto sine = []
    {
        std::array<float, ExtraState::shapePoints> points {};
        fillShape (points.data(), LfoShape::sine);
        return points;
    }();
    for (auto& shape : extra.lfoShapes)
        std::copy (sine.begin(), sine.end(), shape.begin());
    extra.userWavePath = {};
}

void setFxOrder (ExtraState& extra, const int (&order)[ExtraState::numEffects])
{
    fx::EffectOrder candidate {};
    std::copy (std::begin (order), std::end (order), candidate.begin());
    // An invalid order is replaced by the default as a whole, never merged entry by entry.
    const auto& stored = fx::isValidEffectOrder (candidate) ? candidate : fx::defaultEffectOrder;
    for (size_t i = 0; i < extra.fxOrder.size(); ++i)
        extra.fxOrder[i].exchange (stored[i]);
}

void writeExtraState (const ExtraState& extra, juce::ValueTree& tree)
{
    // Every older "Mods" goes: a stale one left in front of the new one would be read back.
    for (auto old = tree.getChildWithName (modsType); old.isValid(); old = tree.getChildWithName (modsType))
        tree.removeChild (old, nullptr);

    juce::ValueTree mods (modsType);
    const auto& rows = paramSpecs();
    for (const auto& slot : extra.slots)
    {
        const int32_t dest = slot.dest.load();
        // A destination beyond the table has no id to store it under.
        if (! countsForSaving (slot) || dest >= numParams)
            continue;

        juce::ValueTree saved (slotType);
        saved.setProperty (srcKey, (int) slot.source.load(), nullptr);
        // The slot stores the destination's id, not its index, and readConnections turns it back
        // with paramIndexOf, so the saved text does not depend on row positions.
        saved.setProperty (destKey, rows[(size_t) dest].id, nullptr);
        saved.setProperty (amtKey, (double) slot.amount.load(), nullptr);
        saved.setProperty (bipKey, slot.bipolar.load() != 0 ? 1 : 0, nullptr);
        mods.appendChild (saved, nullptr);
    }
    tree.appendChild (mods, nullptr);

    juce::StringArray order;
    for (const auto& entry : extra.fxOrder)
        order.add (juce::String (entry.load()));
    // Written as comma-separated numbers, the form readFxOrder splits.
    tree.setProperty (fxOrderKey, order.joinIntoString (","), nullptr);
    tree.setProperty (lfoShapesKey, encodeShapes (extra), nullptr);
    tree.setProperty (userWaveKey, extra.userWavePath, nullptr);
}

void readExtraState (ExtraState& extra, const juce::ValueTree& tree)
{
    // Resetting first means a property or child absent from the tree leaves the default, not what
    // this state held before.
    resetExtraState (extra);

    if (const auto mods = tree.getChildWithName (modsType); mods.isValid())
        readConnections (extra, mods);

    if (const auto order = tree.getProperty (fxOrderKey).toString(); order.isNotEmpty())
        readFxOrder (extra, order);

    if (const auto shapes = tree.getProperty (lfoShapesKey).toString(); shapes.isNotEmpty())
        decodeShapes (extra, shapes);

    // A missing property reads as an empty path.
    extra.userWavePath = tree.getProperty (userWaveKey).toString();
}
