#pragma once

#include "ui/Ui.h"

#include <functional>

namespace ui
{
// Renders one whole frame into the canvas: the live widgets in list order (afterFirstWidget runs
// right after the first one painted, so that what it draws lies above the background and below
// everything else), the logo, the pop-up menu when open and the tag of a source being dragged.
// While the preset browser is open its backdrop covers everything, so the frame is the browser
// alone, with a menu it opened above it. activeMods is rebuilt first, so every widget sees the
// connections as they are now.
void paintFrame (Ui& ui, PixelCanvas& canvas, const std::function<void()>& afterFirstWidget,
                 Widget* browser = nullptr);
} // namespace ui
