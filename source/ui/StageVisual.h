#pragma once

#include "params/BlockTypes.h"
#include "ui/StageArt.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>


// The stage scene in the top left corner of the editor: one of four painted stages chosen by
// what the oscillators do, blended with an ordered dither while the sound moves between them,
// animated by the live spectrum, with the twelve stones lighting up for their notes and sparks
// thrown up by every new note.
namespace ui
{
struct Ui;

constexpr int stageOriginX = 4, stageOriginY = 4; // the scene's top-left corner in the framebuffer
constexpr int maxSparks = 90;

// One spark, in scene pixels (and pixels per tick) relative to the scene's top-left corner.
struct Spark
{
    float x = 0.0f, y = 0.0f;
    float vx = 0.0f, vy = 0.0f;
    int life = 0, maxLife = 1; // ticks
    float phase = 0.0f;        // of its sideways wobble
    int size = 1;              // 1 or 2
    uint32_t rgb = 0;
};

// Which stage the oscillators ask for, and the two secondary controls of the art.
struct StageSource
{
    float target = 0.0f; // 0..3
    float tone = 0.5f;
    int exciter = 1;
};

// A modal oscillator that is on (A before B) chooses by its material, 0 String ... 3 Mouth;
// otherwise oscillator A's wavetable chooses by its category: basic 0, spectral/digital 1,
// bass 2, vocal/instrument 3, and the user table 1.
StageSource stageSourceOf (const Ui& ui);

// The share of each stage at an eased position 0..3: a stage holds steady around its whole
// position and hands over to the next in the middle of the interval.
std::array<float, numStages> stageWeights (float stagePos);

// The blended picture for a set of weights: the heaviest stage (the lower one on a tie), with
// the other stage that has a weight above 0.01 dithered in at its weight.
void composeStages (const std::array<float, numStages>& weights, std::vector<uint32_t>& composite);

// Everything one timer tick feeds the stage.
struct StageTick
{
    StageSource source;
    std::array<float, numStageBands> spectrumBands {}; // the editor's own analysis, 0..1
    std::array<float, numStageBands> engineBands {};   // the levels the engine publishes, 0..1
    std::array<uint32_t, 4> heldNotes {};              // bit n % 32 of word n / 32: note n is held
    const KeyEvent* noteEvents = nullptr;               // new note starts and releases, oldest first
    int numNoteEvents = 0;
    int frame = 0;
    int hoverStone = -1;
};

class StageVisual
{
public:
    StageVisual();

    // One timer tick, after the spectrum update: reads the oscillator settings, the spectrum,
    // the engine's band levels, note events and held notes, then advances.
    void update (Ui& ui);
    void advance (const StageTick& tick);

    // Draws the scene at (stageOriginX, stageOriginY): the stages, their overlays, the stones
    // (the one under the pointer, ui.hoverStone, brighter) and the sparks.
    void paint (const Ui& ui, PixelCanvas& canvas) const;

    // Pins the stage position (0..3) whatever the oscillators ask for, as for pictures of each
    // stage; std::nullopt lets the oscillators choose again (eased from the pinned position).
    void holdStagePosition (std::optional<float> position);

    const StageInputs& inputs() const { return current; }
    const std::vector<Spark>& sparks() const { return sparkList; }
    const std::array<float, numStages>& weights() const { return stageShare; }

private:
    void followSource (const StageSource& source);
    void listenToBands (const StageTick& tick);
    void spawnSparks (int note, float velocity, int frame);
    void fadeGlow (const std::array<uint32_t, 4>& heldNotes);
    void moveSparks (int frame);
    void refreshComposite();

    void paintOverlays (const StageInputs& view, PixelCanvas& canvas) const;
    void paintStones (const StageInputs& view, PixelCanvas& canvas) const;
    void paintSparks (PixelCanvas& canvas) const;

    StageInputs current;
    float position = 0.0f;
    float energyLevel = 0.0f;
    bool started = false;
    std::optional<float> heldPosition;
    std::vector<Spark> sparkList;
    std::vector<KeyEvent> pendingEvents;

    std::array<float, numStages> stageShare {};
    std::array<int, numStages> compositeKey {};
    std::vector<uint32_t> composite;
    // Where a partly blended overlay is drawn before it is dithered into the frame; kept clear.
    mutable std::vector<uint32_t> overlayLayer;
};
} // namespace ui
