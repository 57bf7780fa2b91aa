#pragma once

#include "ui/Ui.h"

#include <functional>

namespace ui
{
// Renders one whole frame into the canvas: the live widgets in list order (afterFirstWidget runs
// right after the first one painted, so that what it draws lies above the background and below
// everything else), the logo, the pop-up menu when open, the tag of a source being dragged and,
// when open, the preset browser above all, with a menu it opened above it. activeMods is rebuilt
// first, so every widget sees the connections as they are now. The frame's graphics context is
// dropped at the end.
void paintFrame (Ui& ui, PixelCanvas& canvas, const std::function<void()>& afterFirstWidget,
                 Widget* browser = nullptr);
} // namespace ui
