/*
 * Draws one equal-width tab per name across the widget. A press selects a tab by writing its index
 * to Ui::currentTab, and the paint pass reads that index back to highlight the tab. The tab width
 * is the widget width divided by the number of names, so any leftover columns at the right belong
 * to no tab.
 */
#include "ui/TabBarW.h"

#include "ui/Painters.h"
#include "ui/Palette.h"
#include "ui/Ui.h"

#include <utility>

namespace ui
{
namespace
{
constexpr uint32_t currentTabInside = 0xFF0F3D42;
}

TabBarW::TabBarW (juce::Rectangle<int> bounds, juce::StringArray tabNames) : names (std::move (tabNames))
{
    place (*this, bounds);
}

int TabBarW::tabWidth() const
{
    // Integer division: 100 pixels over 3 names gives tabs of 33 starting at 0, 33 and 66, and
    // column 99 is never drawn or hit. With no names the width is 0.
    return names.isEmpty() ? 0 : w / names.size();
}

void TabBarW::paint (Ui& ui, PixelCanvas& canvas)
{
    const int tw = tabWidth();
    for (int i = 0; i < names.size(); ++i)
    {
        const int tx = x + i * tw;
        const bool current = i == ui.currentTab;
        canvas.fillRect (tx, y, tw - 1, h, current ? pal::Teal : pal::Outline);
        canvas.fillRect (tx + 1, y + 1, tw - 3, h - 2, current ? currentTabInside : pal::Header);
        if (current)
            canvas.fillRect (tx + 1, y + 1, tw - 3, 1, pal::Teal);
        drawCentredText (canvas, names[i], tx + (tw - 1) / 2, y + h / 2 - 3, current ? pal::TextBright : pal::Text);
    }
}

void TabBarW::press (Ui& ui, const PointerEvent& e)
{
    // The last column of each tab is the gap to the next one and selects nothing.
    const int tw = tabWidth();
    for (int i = 0; i < names.size(); ++i)
    {
        const float left = (float) (x + i * tw);
        if (e.x >= left && e.x < left + (float) (tw - 1) && e.y >= (float) y && e.y < (float) (y + h))
            ui.currentTab = i;
    }
}
} // namespace ui
