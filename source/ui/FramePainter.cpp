/*
 * Paints one frame in a fixed layer order: widgets, logo, pop-up menu, drag tag. paintFrame
 * refreshes the active modulation list first. It then either gives the whole frame to the open
 * browser or walks ui.widgets painting the live ones. The menu and tag painters only read Ui
 * state: menu geometry and items, pointer position and the dragged source.
 */
#include "ui/FramePainter.h"

#include "ui/Palette.h"
#include "ui/Routing.h"
#include "ui/SourceNames.h"

namespace ui
{
namespace
{
constexpr uint32_t black = 0xFF000000;
constexpr uint32_t logoShadow = 0xFF3A2410;
constexpr uint32_t menuInside = 0xFF0E0820;
constexpr int menuRowHeight = 10;

void paintLogo (PixelCanvas& canvas)
{
    canvas.fillRect (7, 7, 56, 13, pal::Well);
    canvas.fillRect (7, 7, 56, 1, pal::Outline);
    canvas.fillRect (7, 19, 56, 1, pal::Outline);
    canvas.fillRect (7, 7, 1, 13, pal::Outline);
    canvas.fillRect (62, 7, 1, 13, pal::Outline);
    // The shadow goes down first, two pixels right and down, so the amber text lies over it.
    canvas.drawLogoText ("ZINDO", 13, 11, logoShadow, 1);
    canvas.drawLogoText ("ZINDO", 11, 9, pal::AmberLight, 1);
}

void paintMenu (const MenuState& menu, PixelCanvas& canvas)
{
    // A black drop shadow offset by 2 goes down first, then the teal border, then the inside inset
    // by 1.
    canvas.fillRect (menu.x + 2, menu.y + 2, menu.w, menu.h, black);
    canvas.fillRect (menu.x, menu.y, menu.w, menu.h, pal::Teal);
    canvas.fillRect (menu.x + 1, menu.y + 1, menu.w - 2, menu.h - 2, menuInside);

    for (int i = 0; i < (int) menu.items.size(); ++i)
    {
        const auto& item = menu.items[(size_t) i];
        // Items fill columns top to bottom: with 8 rows per column, item 10 lands in column 1, row
        // 2.
        const int cx = menu.x + (i / menu.rowsPerColumn) * menu.columnWidth;
        const int cy = menu.y + (i % menu.rowsPerColumn) * menuRowHeight + 1;

        // Headers skip the selection and hover marks, so they never look chosen.
        if (item.isHeader)
        {
            canvas.fillRect (cx + 1, cy, menu.columnWidth, menuRowHeight, pal::Header);
            canvas.drawText (item.text, cx + 5, cy + 1, pal::Amber);
            continue;
        }

        uint32_t textColour = i == menu.selectedIndex ? pal::AmberLight : pal::Text;
        // Hover overrides the text colour; a hovered selected row still gets its dot.
        if (i == menu.hoverIndex)
        {
            canvas.fillRect (cx + 1, cy, menu.columnWidth, menuRowHeight, pal::Select);
            textColour = pal::TextBright;
        }
        canvas.drawText (item.text, cx + 8, cy + 1, textColour);
        if (i == menu.selectedIndex)
            canvas.fillRect (cx + 3, cy + 4, 2, 2, pal::Amber);
    }
}

// The tag that follows the pointer while a source chip is dragged.
void paintDragTag (const Ui& ui, PixelCanvas& canvas)
{
    const uint32_t colour = sourceColour (ui.dragSource);
    const int px = (int) ui.pointerX;
    const int py = (int) ui.pointerY;
    const auto label = sourceShortName (ui.dragSource);

    canvas.fillRect (px + 5, py + 3, 30, 11, colour);
    canvas.fillRect (px + 6, py + 4, 28, 9, pal::Panel);
    // The label is centred on px + 20, the middle of the 30-pixel box that starts at px + 5.
    canvas.drawText (label, px - PixelCanvas::textWidth (label) / 2 + 20, py + 5, colour);
}
} // namespace

void paintFrame (Ui& ui, PixelCanvas& canvas, const std::function<void()>& afterFirstWidget, Widget* browser)
{
    rebuildActiveMods (ui);

    // The open browser's backdrop covers the whole frame, so what lies below it is not drawn.
    if (ui.browser.open && browser != nullptr)
    {
        browser->paint (ui, canvas);
        // A menu opened from the browser (deleting a user preset) has to show above it.
        if (ui.menu.open)
            paintMenu (ui.menu, canvas);
        return;
    }

    bool anyPainted = false;
    for (auto& widget : ui.widgets)
    {
        // A skipped widget doesn't count as the first one painted.
        if (! widget->isLive (ui))
            continue;
        widget->paint (ui, canvas);
        if (! anyPainted && afterFirstWidget)
            afterFirstWidget();
        anyPainted = true;
    }

    paintLogo (canvas);
    if (ui.menu.open)
        paintMenu (ui.menu, canvas);
    if (ui.dragSource > 0)
        paintDragTag (ui, canvas);
}
} // namespace ui
