/*
 * Turns the editor's live state into the stage scene's animated inputs and draws the scene each
 * frame. update gathers oscillator settings, spectrum and engine band levels, held notes and
 * drained note events into a StageTick. advance then eases the stage position, smooths the energy,
 * lights stones, spawns and moves sparks, and rebuilds the dithered composite of at most two stage
 * pictures. paint is const: it only reads that state, drawing the composite, then the overlays,
 * stones and sparks, so each layer covers the one before.
 */
#include "ui/StageVisual.h"

#include "params/ParamIds.h"
#include "processor/EditorLink.h"
#include "ui/ParamEdit.h"
#include "ui/Palette.h"
#include "ui/PixelDrawing.h"
#include "ui/StageArtTools.h"
#include "ui/StoneLayout.h"
#include "ui/Ui.h"
#include "wavetables/WavetableRecipes.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

namespace ui
{
// The stone glow array in StageInputs is indexed by the same stone numbers as the layout.
static_assert (numStageStones == numStones);

namespace
{
// Each tick moves the position 15% of the remaining way; snapDistance ends the otherwise endless
// tail.
constexpr float easing = 0.15f;
constexpr float snapDistance = 0.01f;
// The oscillator type choice index that counts as a modal oscillator.
constexpr int modalType = 1;

// The stage of each wavetable category: basic, spectral/digital, vocal/instrument, bass.
constexpr std::array<float, 4> stageOfCategory { 0.0f, 1.0f, 3.0f, 2.0f };
constexpr float userTableStage = 1.0f;

// Picked by (note + spark index) modulo 6, so one note's sparks cycle through several colours.
constexpr std::array<uint32_t, 6> sparkColours { 0xFF3DE0CF, 0xFFFFB52E, 0xFFFF7AA8,
                                                 0xFFA78BFA, 0xFF7BE08A, 0xFFFFF0B0 };
// What a spark fades toward as it dies.
constexpr uint32_t sparkDusk = 0xFF1B1440;

// Stone body shades, indexed 0 to 3 by how far down the stone a pixel lies.
constexpr std::array<uint32_t, 4> stoneShades { 0xFFF3F7E8, 0xFFE3EBCE, 0xFFD0DCB0, 0xFFB1C280 };
constexpr uint32_t stoneRim = 0xFFF8FBF1;
constexpr uint32_t haloDeepBlue = 0xFF2C3FD0;
constexpr int haloRadius = 15;

float plain (const Ui& ui, int param)
{
    return paramPlain (ui, param);
}

// Choice values act truncated.
int choiceIndex (const Ui& ui, int param)
{
    return (int) paramPlain (ui, param);
}

// Note 70 reads word 2, bit 6; notes outside 0..127 count as not held.
bool isHeld (const std::array<uint32_t, 4>& heldNotes, int note)
{
    return note >= 0 && note < 128 && ((heldNotes[(size_t) note / 32] >> (note % 32)) & 1u) != 0;
}
} // namespace

StageSource stageSourceOf (const Ui& ui)
{
    // The first oscillator in pid::oscillators that is on and modal decides, with its material
    // scaled by 3 as the target.
    for (const int osc : pid::oscillators)
        if (plain (ui, osc + pid::osc::on) >= 0.5f && choiceIndex (ui, osc + pid::osc::type) == modalType)
            return { 3.0f * plain (ui, osc + pid::osc::mx_material), plain (ui, osc + pid::osc::mx_vowel),
                     choiceIndex (ui, osc + pid::osc::mx_exciter) };

    const auto& recipes = builtInRecipes();
    // The clamp lets the index equal recipes.size(), which stands for the user table.
    const int table = std::clamp (paramInt (ui, pid::a_table), 0, (int) recipes.size());
    const float target = table == (int) recipes.size()
                             ? userTableStage
                             : stageOfCategory[(size_t) std::clamp (recipes[(size_t) table].category, 0, 3)];
    // The tone maps a position of 0 to 0.15 and 1 to 0.85.
    return { target, 0.7f * plain (ui, pid::a_pos) + 0.15f, 1 };
}

std::array<float, numStages> stageWeights (float stagePos)
{
    const float s = std::clamp (stagePos, 0.0f, (float) (numStages - 1));
    // Capping k makes the top position weigh the last two stages: at numStages - 1, e and m come
    // out as 1, so the last stage gets the full weight.
    const int k = std::min ((int) s, numStages - 2);
    // Two smoothsteps with dead zones. At 1.1, e = 0 and stage 1 keeps weight 1. At 1.5, e = 0.5,
    // g = 0.5 and m = 0.5, so stages 1 and 2 get 0.5 each. Only the part of the interval where the
    // first smoothstep lies between 0.1 and 0.9 blends.
    const float e = std::clamp ((s - (float) k - 0.15f) / 0.7f, 0.0f, 1.0f);
    const float g = std::clamp (((3.0f - 2.0f * e) * e * e - 0.1f) / 0.8f, 0.0f, 1.0f);
    const float m = (3.0f - 2.0f * g) * g * g;
    std::array<float, numStages> weights {};
    weights[(size_t) k] = 1.0f - m;
    weights[(size_t) k + 1] = m;
    return weights;
}

void composeStages (const std::array<float, numStages>& weights, std::vector<uint32_t>& composite)
{
    int main = 0;
    for (int i = 1; i < numStages; ++i)
        if (weights[(size_t) i] > weights[(size_t) main])
            main = i;
    int other = -1;
    for (int i = 0; i < numStages; ++i)
        if (i != main && weights[(size_t) i] > 0.01f && (other < 0 || weights[(size_t) i] > weights[(size_t) other]))
            other = i;

    const auto& first = stagePicture (main).pixels;
    // With one stage carrying the weight, the composite is a straight copy of its picture.
    if (other < 0)
    {
        composite = first;
        return;
    }
    const auto& second = stagePicture (other).pixels;
    const float share = weights[(size_t) other];
    composite.resize (first.size());
    for (int y = 0; y < stageHeight; ++y)
        for (int x = 0; x < stageWidth; ++x)
        {
            const size_t i = (size_t) (y * stageWidth + x);
            // The second stage's pixel wins wherever its weight exceeds the dither threshold, so a
            // weight of 0.25 shows about a quarter of it.
            composite[i] = share > ditherThreshold (x, y) ? second[i] : first[i];
        }
}

// overlayLayer starts zeroed because paintOverlays expects it clear.
StageVisual::StageVisual() : overlayLayer ((size_t) (stageWidth * stageHeight), 0u)
{
    sparkList.reserve (maxSparks);
    // Keys from refreshComposite are never negative, so -1 forces the first composition.
    compositeKey.fill (-1);
    stageShare = stageWeights (position);
    refreshComposite();
}

void StageVisual::update (Ui& ui)
{
    StageTick tick;
    tick.source = stageSourceOf (ui);
    tick.spectrumBands = ui.spectrum.bands;
    for (int b = 0; b < numStageBands; ++b)
        tick.engineBands[(size_t) b] = ui.link.bandLevel (b);
    for (int w = 0; w < (int) tick.heldNotes.size(); ++w)
        tick.heldNotes[(size_t) w] = ui.link.noteMaskWord (w);

    pendingEvents.clear();
    std::array<KeyEvent, 64> chunk;
    // The loop keeps draining while a full chunk of 64 comes back; a short or negative count ends
    // it, and a negative count adds nothing.
    for (int taken = (int) chunk.size(); taken == (int) chunk.size();)
    {
        taken = ui.link.drainNoteEvents (chunk.data(), (int) chunk.size());
        pendingEvents.insert (pendingEvents.end(), chunk.begin(), chunk.begin() + std::max (taken, 0));
    }
    // The tick points into the member pendingEvents, so the events stay valid until the next
    // update clears it.
    tick.noteEvents = pendingEvents.data();
    tick.numNoteEvents = (int) pendingEvents.size();
    tick.frame = ui.frameCounter;
    tick.hoverStone = ui.hoverStone;
    advance (tick);
}

void StageVisual::advance (const StageTick& tick)
{
    current.frame = tick.frame;
    current.hoverStone = tick.hoverStone;
    followSource (tick.source);
    listenToBands (tick);

    for (int i = 0; i < tick.numNoteEvents; ++i)
    {
        const auto& event = tick.noteEvents[i];
        if (event.on == 0)
            continue;
        spawnSparks (event.note, event.velocity, tick.frame);
        current.glow[(size_t) nearestStone (event.note)] = 1.0f;
    }

    // Runs after the new glow is set, so a struck stone shows 0.97 this tick if held and 0.9 if
    // not.
    fadeGlow (tick.heldNotes);
    moveSparks (tick.frame);
    refreshComposite();
}

void StageVisual::holdStagePosition (std::optional<float> pinned)
{
    // Clearing first means nullopt releases the pin; the position stays where it was and eases
    // toward the source from there.
    heldPosition.reset();
    if (pinned)
    {
        heldPosition = std::clamp (*pinned, 0.0f, (float) (numStages - 1));
        position = *heldPosition;
        current.stagePos = position;
        // Refreshed here so a pinned position shows without waiting for a tick.
        refreshComposite();
    }
}

// The first tick opens on the stage the sound asks for; later ones ease toward it.
void StageVisual::followSource (const StageSource& source)
{
    current.tone = source.tone;
    current.exciter = source.exciter;
    const float target = heldPosition.value_or (source.target);
    // The first tick and any pinned tick jump straight to the target instead of easing.
    if (! started || heldPosition)
        position = target;
    else
    {
        // From 0 toward 2: 0.3 after one tick, then 0.555, and so on, until the gap is below 0.01.
        position += (target - position) * easing;
        if (std::abs (target - position) < snapDistance)
            position = target;
    }
    started = true;
    current.stagePos = std::clamp (position, 0.0f, (float) (numStages - 1));
}

void StageVisual::listenToBands (const StageTick& tick)
{
    float sumOfSquares = 0.0f;
    for (size_t i = 0; i < (size_t) numStageBands; ++i)
    {
        // The editor's own spectrum counts at 55%, and the larger of the two levels wins.
        const float level = std::max (0.55f * tick.spectrumBands[i], tick.engineBands[i]);
        current.bands[i] = level;
        sumOfSquares += level * level;
    }
    // Maps the band vector's length to 0..1: a length of 0 gives 0, and 0.2 gives 1 - e^-0.9,
    // about 0.59.
    const float aim = 1.0f - std::exp (-4.5f * std::sqrt (sumOfSquares));
    // Rises quickly (55% of the gap per tick) and falls slowly (16%).
    energyLevel += (aim - energyLevel) * (aim > energyLevel ? 0.55f : 0.16f);
    current.energy = energyLevel < 0.004f ? 0.0f : energyLevel;
}

void StageVisual::spawnSparks (int note, float velocity, int frame)
{
    // Seeded by frame and note, so the same note on the same frame gives the same sparks.
    juce::Random random ((juce::int64) frame + 977 * (juce::int64) note);
    // From 3 sparks at velocity 0 up to 8 at velocity 1.
    const int count = 3 + (int) (5.0f * velocity);
    // Note 36 maps to x = 14 and note 96 to x = 317; notes outside that range are held at the
    // ends.
    const float noteX = 14.0f + 303.0f * std::clamp ((float) (note - 36) / 60.0f, 0.0f, 1.0f);
    // Sparks past maxSparks are dropped, not queued.
    for (int i = 0; i < count && (int) sparkList.size() < maxSparks; ++i)
    {
        Spark spark;
        spark.x = noteX + (float) (random.nextInt (17) - 8);
        spark.y = (float) (101 - random.nextInt (6));
        spark.vx = (float) (random.nextInt (100) - 50) / 220.0f;
        // Always upward, between 0.45 and about 1.35 pixels per tick.
        spark.vy = -((float) random.nextInt (100) / 110.0f + 0.45f);
        spark.life = spark.maxLife = 38 + random.nextInt (34);
        spark.phase = 0.1f * (float) random.nextInt (100);
        spark.size = random.nextInt (3) == 0 ? 2 : 1;
        // The double modulo keeps the index non-negative when note + i is negative.
        spark.rgb = sparkColours[(size_t) (((note + i) % 6 + 6) % 6)];
        sparkList.push_back (spark);
    }
}

void StageVisual::fadeGlow (const std::array<uint32_t, 4>& heldNotes)
{
    for (int k = 0; k < numStones; ++k)
    {
        auto& glow = current.glow[(size_t) k];
        // A held stone never falls below 0.8. A released stone loses 10% per tick, so from 1.0 it
        // reaches zero after 38 ticks.
        glow = isHeld (heldNotes, stoneNote (k)) ? std::max (0.8f, 0.97f * glow) : 0.9f * glow;
        if (glow < 0.02f)
            glow = 0.0f;
    }
}

void StageVisual::moveSparks (int frame)
{
    for (auto& spark : sparkList)
    {
        spark.x += 0.22f * std::sin (0.2f * (float) frame + spark.phase) + spark.vx;
        spark.y += spark.vy;
        // Upward speed shrinks 0.4% per tick.
        spark.vy *= 0.996f;
        --spark.life;
    }
    // A spark is removed when its life runs out or when it rises more than 4 pixels above the
    // scene's top edge.
    sparkList.erase (std::remove_if (sparkList.begin(), sparkList.end(),
                                     [] (const Spark& s) { return s.life <= 0 || s.y < -4.0f; }),
                     sparkList.end());
}

void StageVisual::refreshComposite()
{
    stageShare = stageWeights (position);
    std::array<int, numStages> key {};
    // Weights are quantized to steps of 1/32, so the composite is rebuilt only when a blend
    // changes visibly.
    for (size_t i = 0; i < key.size(); ++i)
        key[i] = (int) std::lround (stageShare[i] * 32.0f);
    if (key == compositeKey)
        return;
    compositeKey = key;
    composeStages (stageShare, composite);
}

void StageVisual::paint (const Ui& ui, PixelCanvas& canvas) const
{
    for (int y = 0; y < stageHeight; ++y)
        canvas.copyRow (stageOriginX, stageOriginY + y, composite.data() + y * stageWidth, stageWidth);

    // The pointer moves between ticks: the hovered stone is taken as it is now.
    StageInputs view = current;
    view.hoverStone = ui.hoverStone;
    // Overlays, stones and sparks are drawn in that order, each over the last.
    paintOverlays (view, canvas);
    paintStones (view, canvas);
    paintSparks (canvas);
}

void StageVisual::paintOverlays (const StageInputs& view, PixelCanvas& canvas) const
{
    StagePen direct (canvas, stageOriginX, stageOriginY);
    for (int i = 0; i < numStages; ++i)
        if (stageShare[(size_t) i] >= 0.5f)
            stageScene (i).dominantOverlay (view, direct);

    for (int i = 0; i < numStages; ++i)
    {
        const float share = stageShare[(size_t) i];
        if (share < 0.02f)
            continue;
        // A near-complete share is drawn straight to the canvas instead of going through the
        // layer.
        if (share >= 0.985f)
        {
            stageScene (i).blendedOverlay (view, direct);
            continue;
        }

        // Each stage's overlay gets its own offset into the dither pattern, so two fading
        // overlays do not cover the same pixels.
        StagePen layer (overlayLayer);
        stageScene (i).blendedOverlay (view, layer);
        for (int y = layer.firstRow(); y <= layer.lastRow(); ++y)
        {
            uint32_t* row = overlayLayer.data() + y * stageWidth;
            for (int x = 0; x < stageWidth; ++x)
                if ((row[x] >> 24) > 128 && share > ditherThreshold (x + 2 * i, y + i))
                    canvas.setPixel (stageOriginX + x, stageOriginY + y, row[x] | 0xFF000000u);
            // Each row scanned is cleared, so overlayLayer is clear for the next stage and frame.
            std::fill (row, row + stageWidth, 0u);
        }
    }
}

void StageVisual::paintStones (const StageInputs& view, PixelCanvas& canvas) const
{
    for (int k = 0; k < numStones; ++k)
    {
        const auto body = stoneBody (k);
        const float glow = view.glow[(size_t) k];
        // Hover adds 0.1 and full glow adds 0.25, so a hovered, struck stone lifts by 0.35.
        const float lift = (k == view.hoverStone ? 0.1f : 0.0f) + 0.25f * glow;

        // The halo, kept inside the scene.
        if (glow > 0.05f)
        {
            const float cx = (float) body.getX() + (float) body.getWidth() / 2.0f;
            const float cy = (float) body.getY() + (float) body.getHeight() / 2.0f;
            const uint32_t inner = stageart::blendColour (pal::TealLight, haloDeepBlue, glow);
            const uint32_t outer = stageart::blendColour (pal::Teal, haloDeepBlue, glow);
            for (int y = (int) cy - haloRadius; y <= (int) cy + haloRadius; ++y)
                for (int x = (int) cx - haloRadius; x <= (int) cx + haloRadius; ++x)
                {
                    const float dx = (float) x + 0.5f - cx, dy = (float) y + 0.5f - cy;
                    const float squared = dx * dx + dy * dy;
                    if (squared >= (float) (haloRadius * haloRadius) || x < 0 || x >= stageWidth || y < 0
                        || y >= stageHeight)
                        continue;
                    const float distance = std::sqrt (squared);
                    // The halo has density 1.2 × glow at the centre, falling to zero at radius 15;
                    // pixels within 9 of the centre get the lighter colour.
                    const float density = 1.2f * glow * (1.0f - distance / haloRadius);
                    if (ditherThreshold (x, y) < density)
                        canvas.setPixel (stageOriginX + x, stageOriginY + y, distance < 9.0f ? inner : outer);
                }
        }

        const int right = body.getWidth() - 1, bottom = body.getHeight() - 1;
        for (int v = 0; v <= bottom; ++v)
            for (int u = 0; u <= right; ++u)
            {
                const int cornerDistance = std::min (u, right - u) + std::min (v, bottom - v);
                // Dropping pixels within two steps of a corner rounds the stone's corners.
                if (cornerDistance < 2)
                    continue;
                const int x = body.getX() + u, y = body.getY() + v;
                uint32_t colour = stoneRim;
                // The rim lines only the stone's top half.
                const bool onRim = (cornerDistance == 2 || u == 0 || u == right || v == 0) && v <= bottom / 2;
                if (! onRim)
                {
                    // Vertical position gives 0..3, noise adds up to ±0.25, and lift subtracts 4 ×
                    // lift. A lift of 0.35 moves a mid-stone pixel about 1.4 shades lighter.
                    const double shade = std::clamp ((double) v / bottom * 3.0 + (stageart::hash01 (u, v, k) - 0.5) * 0.5
                                                         - lift * 4.0,
                                                     0.0, 3.0);
                    const int lower = std::min ((int) shade, 3);
                    // The fractional part of the shade is dithered between the two nearest shades.
                    const int index = std::min (lower + (ditherThreshold (x, y) < shade - lower ? 1 : 0), 3);
                    colour = stoneShades[(size_t) index];
                }
                // The lift also blends the pixel toward white by the same amount.
                canvas.setPixel (stageOriginX + x, stageOriginY + y, stageart::blendColour (colour, 0xFFFFFFFF, lift));
            }
        // An ink line under the stone, inset two pixels on each side.
        canvas.fillRect (stageOriginX + body.getX() + 2, stageOriginY + body.getBottom(), body.getWidth() - 4, 1, pal::Ink);
    }
}

void StageVisual::paintSparks (PixelCanvas& canvas) const
{
    for (const auto& spark : sparkList)
    {
        const float t = std::clamp ((float) spark.life / (float) spark.maxLife, 0.0f, 1.0f);
        // A spark fades from its full colour toward sparkDusk as its life runs out, but always
        // keeps at least 25% of its colour.
        const uint32_t colour = stageart::blendColour (sparkDusk, spark.rgb, std::clamp (0.25f + 0.75f * t, 0.0f, 1.0f));
        const int x = stageOriginX + nearestPixel (spark.x), y = stageOriginY + nearestPixel (spark.y);
        canvas.setPixel (x, y, colour);
        // Size-2 sparks show a cross until they are down to a quarter of their life.
        if (spark.size == 2 && t > 0.25f)
        {
            canvas.setPixel (x - 1, y, colour);
            canvas.setPixel (x + 1, y, colour);
            canvas.setPixel (x, y - 1, colour);
            canvas.setPixel (x, y + 1, colour);
        }
        // A dimmer pixel two rows below the spark is drawn while more than 55% of its life
        // remains.
        if (t > 0.55f)
            canvas.setPixel (x, y + 2, stageart::blendColour (sparkDusk, spark.rgb, 0.45f));
    }
}
} // namespace ui
