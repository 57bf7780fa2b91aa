#pragma once

#include "ui/PixelCanvas.h"

#include <array>
#include <cstdint>
#include <vector>

// The four painted stages behind the stage stones and what animates them. A stage is a still
// picture, painted once per process, plus two overlays drawn over it on every frame from the
// live inputs: a dominant one, shown while the stage holds at least half of the blend, and a
// blended one, dithered in with the stage's weight.
namespace ui
{
constexpr int stageWidth = 332;
constexpr int stageHeight = 120;
constexpr int numStages = 4;
constexpr int numStageBands = 16;
constexpr int numStageStones = 12;

// What the stage reacts to, refreshed on every timer tick.
struct StageInputs
{
    float stagePos = 0.0f; // 0 String / basic tables ... 3 Mouth / vocal tables, eased
    float tone = 0.5f;     // vowel, or wavetable position: a secondary colour and shape control
    int exciter = 1;       // 0 Strike, 1 Bow, 2 Breath; 1 for wavetables
    std::array<float, numStageBands> bands {};
    float energy = 0.0f; // overall loudness 0..1
    int frame = 0;
    std::array<float, numStageStones> glow {};
    int hoverStone = -1;
};

// An opaque 332 x 120 picture of ARGB words, row after row.
struct StagePicture
{
    StagePicture() : pixels ((size_t) (stageWidth * stageHeight), 0xFF000000u) {}

    uint32_t at (int x, int y) const { return pixels[(size_t) (y * stageWidth + x)]; }

    // Points outside the picture are ignored.
    void set (int x, int y, uint32_t colour)
    {
        if (x >= 0 && x < stageWidth && y >= 0 && y < stageHeight)
            pixels[(size_t) (y * stageWidth + x)] = colour;
    }

    std::vector<uint32_t> pixels;
};

// Where an overlay draws, in scene coordinates clipped to the scene: straight into the
// framebuffer at the scene's origin, or into a see-through layer of scene size (transparent
// pixels are 0) that is later dithered into the frame. A layer pen remembers which rows it
// touched, so only those need copying and clearing.
class StagePen
{
public:
    StagePen (PixelCanvas& canvas, int originX, int originY);
    explicit StagePen (std::vector<uint32_t>& layer);

    void plot (int x, int y, uint32_t colour);
    void fillRect (int x, int y, int w, int h, uint32_t colour);

    // The rows touched so far; firstRow > lastRow when none.
    int firstRow() const { return touchedTop; }
    int lastRow() const { return touchedBottom; }

private:
    PixelCanvas* canvas = nullptr;
    std::vector<uint32_t>* layer = nullptr;
    int originX = 0, originY = 0;
    int touchedTop = stageHeight, touchedBottom = -1;
};

using StageOverlay = void (*) (const StageInputs&, StagePen&);

struct StageScene
{
    void (*paint) (StagePicture&);
    StageOverlay dominantOverlay;
    StageOverlay blendedOverlay;
};

// Stage 0: a harbour under the moon with a suspension bridge (strings).
StageScene harbourScene();
// Stage 1: a cave of glowing crystals over an underground pool.
StageScene crystalCaveScene();
// Stage 2: a bamboo grove (tubes) at night with a stone lantern and fireflies.
StageScene bambooGroveScene();
// Stage 3: desert dunes, pyramids and ruins under the Milky Way (voices in the sky).
StageScene desertScene();

// The scene of a stage 0..3 (clamped).
const StageScene& stageScene (int stage);

// The picture of a stage 0..3 (clamped), painted on first use and shared by every editor.
const StagePicture& stagePicture (int stage);
} // namespace ui
