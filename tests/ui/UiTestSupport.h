#pragma once

#include "processor/PluginProcessor.h"
#include "ui/PixelCanvas.h"
#include "ui/Routing.h"
#include "ui/Ui.h"
#include "ui/Widget.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace uitest
{
inline ui::PointerEvent pointerAt (float x, float y)
{
    ui::PointerEvent event;
    event.x = event.downX = x;
    event.y = event.downY = y;
    return event;
}

// Appends a widget to the editor's list, on top of the others, and returns it.
template <typename WidgetType, typename... Args>
WidgetType& addWidgetTo (ui::Ui& ui, Args&&... args)
{
    auto widget = std::make_unique<WidgetType> (std::forward<Args> (args)...);
    auto& added = *widget;
    ui.widgets.push_back (std::move (widget));
    return added;
}

// Where the open menu shows an item: the centre of the first pixel the routing finds it under, or
// nothing when the item is not on screen.
inline std::optional<juce::Point<float>> menuItemPoint (const ui::Ui& ui, int index)
{
    for (int py = ui.menu.y; py < ui.menu.y + ui.menu.h; ++py)
        for (int px = ui.menu.x; px < ui.menu.x + ui.menu.w; ++px)
            if (ui::menuItemAt (ui, (float) px + 0.5f, (float) py + 0.5f) == index)
                return juce::Point<float> ((float) px + 0.5f, (float) py + 0.5f);
    return std::nullopt;
}

template <typename WidgetType>
bool isA (const ui::Widget* widget)
{
    return dynamic_cast<const WidgetType*> (widget) != nullptr;
}

// Where the built layout must hold a widget: on a tab, at a rectangle, of a kind, with a help title.
struct Placement
{
    int tab;
    juce::Rectangle<int> bounds;
    const char* title;
    bool (*isExpectedKind) (const ui::Widget*);
};

// The widget found at the rectangle's centre on its tab is of the kind, fills exactly the
// rectangle and explains itself with the title and some text.
inline void expectPlaced (ui::Ui& ui, const Placement& place)
{
    ui.currentTab = place.tab;
    const auto centre = place.bounds.getCentre().toFloat();
    const auto* widget = ui::widgetAt (ui, centre.x, centre.y);
    ASSERT_TRUE (place.isExpectedKind (widget)) << place.title;
    EXPECT_EQ (juce::Rectangle<int> (widget->x, widget->y, widget->w, widget->h), place.bounds) << place.title;
    EXPECT_EQ (widget->helpTitle, place.title);
    EXPECT_TRUE (widget->helpText.isNotEmpty()) << place.title;
}

// A widget that writes every event it receives into a log shared by all widgets of a test, as
// "name:event", and paints its rectangle in one colour.
class RecordingWidget : public ui::Widget
{
public:
    RecordingWidget (std::string widgetName, std::vector<std::string>& sharedLog, juce::Rectangle<int> area,
                     uint32_t fillColour)
        : name (std::move (widgetName)), log (sharedLog), colour (fillColour)
    {
        x = area.getX();
        y = area.getY();
        w = area.getWidth();
        h = area.getHeight();
        helpTitle = juce::String (name) + " title";
        helpText = juce::String (name) + " text";
    }

    void paint (ui::Ui&, PixelCanvas& canvas) override
    {
        record ("paint");
        canvas.fillRect (x, y, w, h, colour);
    }
    void press (ui::Ui&, const ui::PointerEvent&) override { record ("press"); }
    void drag (ui::Ui&, const ui::PointerEvent&) override { record ("drag"); }
    void release (ui::Ui&, const ui::PointerEvent&) override { record ("release"); }
    void doubleClick (ui::Ui&, const ui::PointerEvent&) override { record ("doubleClick"); }
    void wheel (ui::Ui&, const ui::PointerEvent&, float direction) override
    {
        record (direction > 0.0f ? "wheel up" : "wheel down");
    }
    int32_t modTarget() const override { return target; }

    // What modTarget answers: the parameter a dropped source connects to.
    int32_t target = -1;

protected:
    void record (const std::string& event) { log.push_back (name + ":" + event); }

private:
    std::string name;
    std::vector<std::string>& log;
    uint32_t colour;
};

// Stands in for a source chip: its drag starts a source drag at once (the chip's own movement
// threshold is not the routing's business).
class SourceDragWidget : public RecordingWidget
{
public:
    SourceDragWidget (std::vector<std::string>& sharedLog, juce::Rectangle<int> area, int32_t dragged)
        : RecordingWidget ("chip", sharedLog, area, 0xFF203040), source (dragged)
    {
    }

    void drag (ui::Ui& ui, const ui::PointerEvent& event) override
    {
        RecordingWidget::drag (ui, event);
        ui.dragSource = source;
    }

private:
    int32_t source;
};

struct NoteCall
{
    int note;
    float velocity;
    bool on;

    bool operator== (const NoteCall& other) const
    {
        return note == other.note && velocity == other.velocity && on == other.on;
    }
};

inline std::ostream& operator<< (std::ostream& out, const NoteCall& call)
{
    return out << (call.on ? "on " : "off ") << call.note << " @ " << call.velocity;
}

// One modulation slot's four words, read together.
struct SlotWords
{
    int32_t source;
    int32_t dest;
    int32_t bipolar;
    float amount;

    bool operator== (const SlotWords& other) const
    {
        return source == other.source && dest == other.dest && bipolar == other.bipolar && amount == other.amount;
    }
};

inline std::ostream& operator<< (std::ostream& out, const SlotWords& slot)
{
    return out << "{source " << slot.source << ", dest " << slot.dest << ", bipolar " << slot.bipolar << ", amount "
               << slot.amount << "}";
}

// A real processor with the editor state on it, an empty widget list and a playNote hook that
// records what it is asked to play.
class UiTest : public ::testing::Test
{
protected:
    UiTest()
    {
        ui.hooks.playNote = [this] (int note, float velocity, bool on) { notes.push_back ({ note, velocity, on }); };
    }

    template <typename WidgetType, typename... Args>
    WidgetType& addWidget (Args&&... args)
    {
        return addWidgetTo<WidgetType> (ui, std::forward<Args> (args)...);
    }

    RecordingWidget& addRecorder (const std::string& name, juce::Rectangle<int> area, uint32_t colour = 0xFF808080)
    {
        return addWidget<RecordingWidget> (name, log, area, colour);
    }

    std::vector<std::string> takeLog() { return std::exchange (log, {}); }

    ModSlot& slot (int index) { return processor.extraState().slots[(size_t) index]; }

    SlotWords slotWords (int index)
    {
        auto& s = slot (index);
        return { s.source.load(), s.dest.load(), s.bipolar.load(), s.amount.load() };
    }

    void setSlot (int index, const SlotWords& words)
    {
        auto& s = slot (index);
        s.source.store (words.source);
        s.dest.store (words.dest);
        s.bipolar.store (words.bipolar);
        s.amount.store (words.amount);
    }

    std::vector<SlotWords> allSlots()
    {
        std::vector<SlotWords> words;
        for (int i = 0; i < ExtraState::numSlots; ++i)
            words.push_back (slotWords (i));
        return words;
    }

    juce::ScopedJuceInitialiser_GUI juceRuntime;
    ZindoAudioProcessor processor;
    ui::Ui ui { processor, processor };
    std::vector<std::string> log;
    std::vector<NoteCall> notes;
};

inline uint32_t pixelAt (const PixelCanvas& canvas, int x, int y)
{
    const juce::Image::BitmapData data (canvas.getImage(), juce::Image::BitmapData::readOnly);
    return data.getPixelColour (x, y).getARGB();
}

// The rows of column x from top to bottom (both included) that show the colour.
inline std::vector<int> rowsShowing (const PixelCanvas& canvas, int x, int top, int bottom, uint32_t colour)
{
    std::vector<int> rows;
    for (int y = top; y <= bottom; ++y)
        if (pixelAt (canvas, x, y) == colour)
            rows.push_back (y);
    return rows;
}
} // namespace uitest
