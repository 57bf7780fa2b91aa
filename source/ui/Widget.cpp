#include "ui/Widget.h"

#include "ui/Ui.h"

#include <cmath>

namespace ui
{
bool Widget::hitTest (float px, float py) const
{
    // Compared as floats so that no pointer position, however far outside, overflows an int.
    const float column = std::floor (px);
    const float row = std::floor (py);
    return column >= (float) x && column < (float) x + (float) w && row >= (float) y && row < (float) y + (float) h;
}

void Widget::describe (Ui&, juce::String& title, juce::String&, juce::String& text)
{
    title = helpTitle;
    text = helpText;
}

bool Widget::isLive (const Ui& ui) const
{
    return (tab < 0 || tab == ui.currentTab) && (! visibleWhen || visibleWhen (ui));
}
} // namespace ui
