/*
 * Draws a parameter knob with its scale dots and modulation rings, and turns mouse input into
 * either a parameter change or a change to a modulation slot's amount. press decides which by
 * whether a ring was hit and sets dragMode. drag then moves the value or the slot amount from
 * startValue or startAmount by the vertical distance from the press, and release ends the host
 * gesture a value drag began. Connections come from modsTargeting for the knob's parameter, and
 * each is edited through its slot index into the link's extra state. describeParameter and
 * paramValueText serve the help line for any parameter.
 */
#include "ui/KnobW.h"

#include "params/ModSource.h"
#include "params/ParamIds.h"
#include "params/ParamSpec.h"
#include "params/ParamText.h"
#include "presets/ExtraState.h"
#include "presets/ModSlotEditing.h"
#include "processor/EditorLink.h"
#include "ui/HelpTexts.h"
#include "ui/ParamEdit.h"
#include "ui/Painters.h"
#include "ui/PixelDrawing.h"
#include "ui/Palette.h"
#include "ui/SourceNames.h"
#include "ui/Ui.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace ui
{
namespace
{
constexpr uint32_t shadowColour = 0xFF050507;
constexpr uint32_t liveDotColour = 0xFFFFFFFF;


// Eleven dots at 27-degree steps cover the 270-degree scale, one dot per tenth.
constexpr int scaleDotCount = 11;
constexpr int contextMenuRows = 18;

const ParamSpec& rowOf (int param) { return paramSpecs()[(size_t) param]; }

// The host parameter's normalised 0..1 value.
float normalisedValue (const Ui& ui, int param) { return ui.params[(size_t) param]->getValue(); }

// The index comes from a modsTargeting entry and picks the slot in the link's extra state.
ModSlot& slotAt (Ui& ui, int32_t slot) { return ui.link.extraState().slots[(size_t) slot]; }

// The scale spans 270 degrees: 0 points down-left, 1 down-right; 0 degrees is straight up and
// angles grow clockwise.
double angleFor (double normalised) { return normalised * 270.0 - 135.0; }

// Rounds to the nearest pixel; y subtracts the cosine because screen y grows downwards. Example:
// distance 10 at 90 degrees gives (cx + 10, cy).
juce::Point<int> pointAt (int cx, int cy, double distance, double degrees)
{
    const double a = juce::degreesToRadians (degrees);
    return { (int) std::floor (cx + distance * std::sin (a) + 0.5), (int) std::floor (cy - distance * std::cos (a) + 0.5) };
}

// Stepped parameters (integer, switch, choice) move by whole values of their range.
int stepCount (const ParamSpec& row) { return std::max ((int) (row.max - row.min), 1); }

// The modulation ring lies 6.6 pixels outside the body, within the band isOnRingBand accepts.
double ringRadius (int radius) { return radius + 6.6; }

// index must be 0..3; paintBody never asks for more than 3.
uint32_t bodyShade (const KnobStyle& style, int index)
{
    const uint32_t shades[] = { style.shade0, style.shade1, style.shade2, style.shade3 };
    return shades[index];
}

// The value a modulation source has now, as the knob's parameter sees it: macros are their own
// knobs, the controller sources and everything on a global destination come from the processor's
// block, the rest from the newest voice.
float liveSourceValue (const Ui& ui, int param, int32_t source)
{
    // Macro sources map to macro parameters by offset, so the third macro source reads pid::macro1
    // + 2, as a plain value.
    if (source >= ModSource::macro1 && source < ModSource::macro1 + 4)
    {
        const int macroParam = pid::macro1 + (source - ModSource::macro1);
        return fromNormalised (rowOf (macroParam), normalisedValue (ui, macroParam));
    }
    const bool controller = source == ModSource::modWheel || source == ModSource::aftertouch || source == ModSource::pitchBend;
    if (controller || rowOf (param).modScope == ModScope::global)
        return ui.link.globalSourceValue (source);
    return ui.link.voiceSourceValue (source);
}

// A source value in the connection's polarity: -1..1 for a bipolar connection, 0..1 otherwise.
float inConnectionPolarity (float value, int32_t source, bool bipolarConnection)
{
    // Example: a unipolar source at 0.75 on a bipolar connection becomes 0.5; a bipolar source at
    // -0.5 on a unipolar connection becomes 0.25.
    const bool bipolarSource = ModSource::isNaturallyBipolar (source);
    if (bipolarConnection && ! bipolarSource)
        return 2.0f * value - 1.0f;
    if (! bipolarConnection && bipolarSource)
        return (value + 1.0f) / 2.0f;
    return value;
}

juce::String amountText (float amount)
{
    const juce::String sign = amount >= 0.0f ? "+" : "";
    // Example: 0.256 shows as +26% and -0.1 as -10%; zero gets a plus sign.
    return sign + juce::String ((int) std::nearbyint (amount * 100.0f)) + "%";
}
} // namespace

juce::String paramValueText (const Ui& ui, int param)
{
    const auto& row = rowOf (param);
    // Shown in the parameter's plain units, formatted by its row.
    return formatParamValue (row, fromNormalised (row, normalisedValue (ui, param)));
}

void describeParameter (const Ui& ui, int param, juce::String& title, juce::String& value, juce::String& text)
{
    title = paramDisplayName (param);
    value = paramValueText (ui, param);
    text = paramHelpText (param);
}

KnobW::KnobW (int paramIndex, juce::String labelText, int centreX, int centreY, int bodyRadius, KnobStyle knobStyle)
    : param (paramIndex), label (std::move (labelText)), cx (centreX), cy (centreY), radius (bodyRadius), style (knobStyle)
{
    // The rectangle reaches the rings and the caption below the body, also a caption wider than
    // the rings (it is centred, starting at cx - width / 2), so hovering the caption finds its knob.
    const int captionWidth = PixelCanvas::textWidth (label);
    // Half of an odd caption width rounds up, so 2 * halfWidth covers the caption; example: radius
    // 10 and a 31-pixel caption give max (17, 16) = 17.
    const int halfWidth = std::max (radius + 7, captionWidth - captionWidth / 2);
    // The top is the rings' reach above the centre; the bottom, cy + radius + 17, lies below the
    // caption drawn from cy + radius + 6.
    place (*this, { cx - halfWidth, cy - radius - 7, 2 * halfWidth, 2 * radius + 24 });
}

bool KnobW::isOnRingBand (float px, float py) const
{
    const float d = std::hypot (px - (float) cx, py - (float) cy);
    // The band runs from just outside the scale dots (radius + 3.5) to past the ring (radius +
    // 6.6), so a press there grabs a connection instead of the value.
    return d > (float) radius + 3.8f && d < (float) radius + 10.0f;
}

void KnobW::paintBody (PixelCanvas& canvas) const
{
    const int r = radius;
    // The shadow is a disc slightly larger than the body, shifted one pixel right and one and a
    // half down; drawn first, it shows only below and right of the body.
    for (int dy = -(r + 1); dy <= r + 2; ++dy)
        for (int dx = -(r + 1); dx <= r + 2; ++dx)
            if ((dx - 1.0) * (dx - 1.0) + (dy - 1.5) * (dy - 1.5) <= (r + 0.7) * (r + 0.7))
                canvas.setPixel (cx + dx, cy + dy, shadowColour);

    for (int dy = -r; dy <= r; ++dy)
    {
        for (int dx = -r; dx <= r; ++dx)
        {
            // u and m are the pixel's offset in radii; q above 1 lies outside the disc.
            const double u = (double) dx / r, m = (double) dy / r;
            const double q = u * u + m * m;
            if (q > 1.0)
                continue;

            // Lit from the upper left, darker at the rim, with a small highlight in the middle.
            double light = (0.6 * std::sqrt (1.0 - q) - 0.5 * u - 0.62 * m) * 0.62 + 0.5;
            if (q > 0.8)
                light *= 0.55;
            if (q < 0.2)
                light = std::min (light + 0.05, 1.0);
            // light 0..1 is scaled to 0..3 shade steps; lower, the darker of the two neighbouring
            // shades, is capped at 2 so lower + 1 stays a valid index.
            const double s = 3.0 * juce::jlimit (0.0, 1.0, light);
            const int lower = std::min ((int) s, 2);

            const int px = cx + dx, py = cy + dy;
            const double threshold = ditherThreshold (px, py);
            // Ordered dithering: the pixel takes the lighter shade when the fractional part s -
            // lower exceeds its threshold.
            canvas.setPixel (px, py, bodyShade (style, threshold < s - lower ? lower + 1 : lower));
        }
    }
}

void KnobW::paintScale (PixelCanvas& canvas, float value) const
{
    for (int k = 0; k < scaleDotCount; ++k)
    {
        const auto dot = pointAt (cx, cy, radius + 3.5, 27.0 * k - 135.0);
        // The small tolerance lights a dot the value reaches but float rounding would miss, such
        // as 0.3 for the fourth dot.
        const bool lit = value + 0.001f >= (float) k / 10.0f;
        canvas.fillRect (dot.x - 1, dot.y - 1, 2, 2, lit ? style.litTick : style.unlitTick);
    }
}

void KnobW::paintModulation (Ui& ui, PixelCanvas& canvas, float value) const
{
    const double ring = ringRadius (radius);

    for (const auto& entry : modsTargeting (ui, param))
    {
        const float amount = entry.amount;
        const bool bipolar = entry.bipolar != 0;
        // A bipolar connection spans value - amount .. value + amount, a unipolar one value ..
        // value + amount; both ends are clipped to the scale, and a negative amount just swaps
        // them.
        const float from = juce::jlimit (0.0f, 1.0f, bipolar ? value - amount : value);
        const float to = juce::jlimit (0.0f, 1.0f, value + amount);
        const double low = std::min (from, to);
        const double width = std::abs (to - from);

        // n grows with the arc's length in pixels; short arcs get 2 segments, so the division by n
        // below is always defined.
        int n = (int) (width * 270.0 * 0.0175 * ring * 1.6);
        if (n < 3)
            n = 2;
        const uint32_t colour = sourceColour (entry.source);
        for (int i = 0; i <= n; ++i)
        {
            const auto p = pointAt (cx, cy, ring, angleFor (low + i * width / n));
            canvas.setPixel (p.x, p.y, colour);
        }

        // The white dot marks where the source moves the value right now: value plus the live
        // source, in the connection's polarity, times the amount.
        const float live = inConnectionPolarity (liveSourceValue (ui, param, entry.source), entry.source, bipolar);
        const auto dot = pointAt (cx, cy, ring, angleFor (juce::jlimit (0.0f, 1.0f, value + live * amount)));
        canvas.fillRect (dot.x - 1, dot.y - 1, 2, 2, liveDotColour);
    }
}

void KnobW::paint (Ui& ui, PixelCanvas& canvas)
{
    const float value = normalisedValue (ui, param);
    paintBody (canvas);

    // Knobs of radius 12 and up get a two-pixel pointer.
    const int pointerSize = radius < 12 ? 1 : 2;
    const double pointerAngle = angleFor (value);
    // Half-pixel steps from 18% to 86% of the radius leave no gaps in the pointer.
    for (double t = 0.18 * radius; t <= 0.86 * radius; t += 0.5)
    {
        const auto p = pointAt (cx, cy, t, pointerAngle);
        canvas.fillRect (p.x, p.y, pointerSize, pointerSize, style.pointer);
    }

    if (style.ticks)
        paintScale (canvas, value);
    paintModulation (ui, canvas, value);

    const bool hovered = ui.hover == this;
    // While a modulation source is dragged, every knob that can take it is framed in the source's
    // colour, the hovered one in amber.
    if (ui.dragSource >= 1 && modTarget() >= 0)
    {
        const int left = cx - radius - 5, top = cy - radius - 5, size = 2 * radius + 11;
        const uint32_t colour = hovered ? pal::AmberLight : sourceColour (ui.dragSource);
        canvas.fillRect (left, top, size, 1, colour);
        canvas.fillRect (left, top + size - 1, size, 1, colour);
        canvas.fillRect (left, top, 1, size, colour);
        canvas.fillRect (left + size - 1, top, 1, size, colour);
    }

    const bool highlighted = hovered || ui.captured == this;
    drawCentredText (canvas, label, cx, cy + radius + 6, highlighted ? pal::AmberLight : pal::Text);
}

void KnobW::press (Ui& ui, const PointerEvent& e)
{
    if (e.rightButton)
    {
        openContextMenu (ui, e);
        return;
    }

    const auto mods = modsTargeting (ui, param);
    if (! mods.empty() && isOnRingBand (e.x, e.y))
    {
        // The ring of the current source when the knob has one, else the outermost connection.
        auto grabbed = mods.back();
        // Later entries of the current source overwrite earlier ones, so the last match wins.
        for (const auto& entry : mods)
            if (entry.source == ui.lastModSource)
                grabbed = entry;

        dragMode = amountDrag;
        dragSlot = grabbed.slot;
        // An amount drag works on the slot's atomic amount directly and opens no host gesture.
        startAmount = slotAt (ui, dragSlot).amount.load();
        ui.lastModSource = grabbed.source;
        return;
    }

    dragMode = valueDrag;
    startValue = normalisedValue (ui, param);
    // The gesture stays open until release ends it.
    ui.params[(size_t) param]->beginChangeGesture();
}

void KnobW::drag (Ui& ui, const PointerEvent& e)
{
    const float dy = e.y - e.downY; // positive downwards

    if (dragMode == amountDrag)
    {
        // Dragging up raises the amount: 110 pixels per whole unit, or 600 with Shift for fine
        // moves.
        const float amount = startAmount - dy / (e.shift ? 600.0f : 110.0f);
        slotAt (ui, dragSlot).amount.store (juce::jlimit (-1.0f, 1.0f, amount));
        return;
    }

    // A right-button press sets no drag mode, so such drags do nothing.
    if (dragMode != valueDrag)
        return;

    const auto& row = rowOf (param);
    float value;
    if (row.kind == ParamKind::continuous)
    {
        // 150 pixels cover the whole range, 800 with Shift.
        value = startValue - dy / (e.shift ? 800.0f : 150.0f);
    }
    else
    {
        // Whole steps, with few steps spread over more pixels and many squeezed into fewer.
        const int steps = stepCount (row);
        // Example: a 3-step switch gets 150 / 3 = 50, clamped to 12 pixels per step; 60 steps get
        // 2.5, clamped to 5.
        const float pixelsPerStep = juce::jlimit (5.0f, 12.0f, 150.0f / (float) steps);
        // The offset is counted in whole steps from startValue, so a start on a step keeps the
        // value on steps.
        value = startValue + std::round (-dy / pixelsPerStep) / (float) steps;
    }
    ui.params[(size_t) param]->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, value));
}

void KnobW::release (Ui& ui, const PointerEvent&)
{
    // Only value drags opened a gesture in press; amount drags have none to end.
    if (dragMode == valueDrag)
        ui.params[(size_t) param]->endChangeGesture();
    dragMode = idle;
}

void KnobW::doubleClick (Ui& ui, const PointerEvent& e)
{
    const auto mods = modsTargeting (ui, param);
    // A double-click on the ring removes the last listed connection; elsewhere the value returns
    // to its default.
    if (! mods.empty() && isOnRingBand (e.x, e.y))
        clearSlot (slotAt (ui, mods.back().slot));
    else
        resetParam (ui, param);
}

void KnobW::wheel (Ui& ui, const PointerEvent&, float direction)
{
    const auto& row = rowOf (param);
    // Continuous knobs move 0.04 per wheel notch, stepped ones one step, each times direction.
    const float step = row.kind == ParamKind::continuous ? 0.04f : 1.0f / (float) stepCount (row);
    auto* parameter = ui.params[(size_t) param];
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, parameter->getValue() + step * direction));
    parameter->endChangeGesture();
}

int32_t KnobW::modTarget() const
{
    // Parameters whose row has no modulation scope take no drops and answer -1.
    return rowOf (param).modScope != ModScope::none ? param : -1;
}

void KnobW::describe (Ui& ui, juce::String& title, juce::String& value, juce::String& text)
{
    describeParameter (ui, param, title, value, text);
    for (const auto& entry : modsTargeting (ui, param))
        value << "   " << sourceLongName (entry.source) << " " << amountText (entry.amount);
}

void KnobW::openContextMenu (Ui& ui, const PointerEvent& e)
{
    const auto mods = modsTargeting (ui, param);
    // Item indices: 0 resets, 1 opens the value dialog, then one Remove per connection, then one
    // Invert each in the same order; choose decodes them by subtracting 2 and count.
    std::vector<MenuItem> items { { "Reset to default" }, { "Enter value..." } };
    for (const auto& entry : mods)
        items.push_back ({ "Remove " + sourceLongName (entry.source) });
    for (const auto& entry : mods)
        items.push_back ({ "Invert " + sourceLongName (entry.source) });

    // The entries are copied: a slot is addressed by its number even if it changed meanwhile.
    auto choose = [&ui, index = param, mods] (int item)
    {
        const int count = (int) mods.size();
        if (item == 0)
            resetParam (ui, index);
        else if (item == 1 && ui.hooks.openValueDialog)
            ui.hooks.openValueDialog (index);
        else if (item >= 2 && item < 2 + count)
            clearSlot (slotAt (ui, mods[(size_t) (item - 2)].slot));
        else if (item >= 2 + count && item < 2 + 2 * count)
            invertSlot (slotAt (ui, mods[(size_t) (item - 2 - count)].slot));
    };
    // A 1x1 rectangle at the press point anchors the menu at the pointer.
    ui.openMenu ({ (int) e.x, (int) e.y, 1, 1 }, std::move (items), -1, std::move (choose), contextMenuRows);
}
} // namespace ui
