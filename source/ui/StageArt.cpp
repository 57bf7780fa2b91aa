/*
 * StagePen sends overlay pixels either to the framebuffer, offset by the scene's origin, or into a
 * scene-sized layer whose touched rows it records. stageScene and stagePicture hand out per-stage
 * data built once in function-local statics.
 */
#include "ui/StageArt.h"

#include <algorithm>

namespace ui
{
StagePen::StagePen (PixelCanvas& target, int x, int y) : canvas (&target), originX (x), originY (y) {}

StagePen::StagePen (std::vector<uint32_t>& target) : layer (&target) {}

void StagePen::plot (int x, int y, uint32_t colour)
{
    // Points are clipped in scene coordinates before the origin is added, so a pen never draws
    // outside its scene.
    if (x < 0 || x >= stageWidth || y < 0 || y >= stageHeight)
        return;
    if (canvas != nullptr)
    {
        canvas->setPixel (originX + x, originY + y, colour);
        return;
    }
    (*layer)[(size_t) (y * stageWidth + x)] = colour;
    // Only the layer path records rows; a canvas pen keeps firstRow above lastRow.
    touchedTop = std::min (touchedTop, y);
    touchedBottom = std::max (touchedBottom, y);
}

void StagePen::fillRect (int x, int y, int w, int h, uint32_t colour)
{
    // Clips to the scene, e.g. x = -5, w = 10 gives columns 0 to 4.
    const int left = std::max (x, 0), right = std::min (x + w, stageWidth);
    const int top = std::max (y, 0), bottom = std::min (y + h, stageHeight);
    if (left >= right || top >= bottom)
        return;
    if (canvas != nullptr)
    {
        canvas->fillRect (originX + left, originY + top, right - left, bottom - top, colour);
        return;
    }
    for (int row = top; row < bottom; ++row)
        std::fill_n (layer->begin() + row * stageWidth + left, right - left, colour);
    touchedTop = std::min (touchedTop, top);
    touchedBottom = std::max (touchedBottom, bottom - 1);
}

const StageScene& stageScene (int stage)
{
    static const std::array<StageScene, numStages> scenes { harbourScene(), crystalCaveScene(), bambooGroveScene(),
                                                            desertScene() };
    return scenes[(size_t) std::clamp (stage, 0, numStages - 1)];
}

const StagePicture& stagePicture (int stage)
{
    // The first request for any picture paints all four, each by its own scene's paint function.
    static const std::array<StagePicture, numStages> pictures = []
    {
        std::array<StagePicture, numStages> painted;
        for (int i = 0; i < numStages; ++i)
            stageScene (i).paint (painted[(size_t) i]);
        return painted;
    }();
    return pictures[(size_t) std::clamp (stage, 0, numStages - 1)];
}
} // namespace ui
