/*
 * Stores a paint function and calls it when painted; an empty function paints nothing.
 */
#include "ui/FuncW.h"

#include "ui/Painters.h"

#include <utility>

namespace ui
{
FuncW::FuncW (juce::Rectangle<int> bounds, std::function<void (Ui&, PixelCanvas&)> painterToUse)
    : painter (std::move (painterToUse))
{
    place (*this, bounds);
}

void FuncW::paint (Ui& ui, PixelCanvas& canvas)
{
    if (painter)
        painter (ui, canvas);
}
} // namespace ui
