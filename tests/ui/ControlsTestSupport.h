#pragma once

#include "UiTestSupport.h"

#include "params/ParamSpec.h"
#include "presets/ExtraState.h"
#include "processor/PluginProcessor.h"
#include "ui/PixelCanvas.h"
#include "ui/Ui.h"
#include "ui/Widget.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace controlstest
{
// What the host hears: the parameter indices of gesture begins and ends, and every value change.
class HostRecorder : public juce::AudioProcessorListener
{
public:
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++valueChanges; }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { begins.push_back (index); }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { ends.push_back (index); }

    void clear()
    {
        begins.clear();
        ends.clear();
        valueChanges = 0;
    }

    std::vector<int> begins, ends;
    int valueChanges = 0;
};

inline ui::PointerEvent pressAt (float x, float y)
{
    ui::PointerEvent e;
    e.x = e.downX = x;
    e.y = e.downY = y;
    return e;
}

// The pointer moved by (dx, dy) from where the button went down at (x, y).
inline ui::PointerEvent movedBy (float x, float y, float dx, float dy, bool shift = false)
{
    auto e = pressAt (x, y);
    e.x = x + dx;
    e.y = y + dy;
    e.shift = shift;
    return e;
}

inline ui::PointerEvent rightPressAt (float x, float y)
{
    auto e = pressAt (x, y);
    e.rightButton = true;
    return e;
}

// A real processor with the editor state on it, a canvas painted over in one colour and a record
// of the host gestures.
class ControlsTest : public ::testing::Test
{
protected:
    ControlsTest()
    {
        processor.addListener (&host);
        canvas.fillRect (0, 0, PixelCanvas::width, PixelCanvas::height, background);
    }

    ~ControlsTest() override { processor.removeListener (&host); }

    template <typename WidgetType, typename... Args>
    WidgetType& addWidget (Args&&... args)
    {
        return uitest::addWidgetTo<WidgetType> (ui, std::forward<Args> (args)...);
    }

    static const ParamSpec& row (int param) { return paramSpecs()[(size_t) param]; }

    float normalised (int param) const { return ui.params[(size_t) param]->getValue(); }
    float plain (int param) const { return fromNormalised (row (param), normalised (param)); }

    // Sets a value as the host would, then forgets what the host heard.
    void setPlain (int param, float value)
    {
        ui.params[(size_t) param]->setValueNotifyingHost (toNormalised (row (param), value));
        host.clear();
    }

    void setNormalised (int param, float value)
    {
        ui.params[(size_t) param]->setValueNotifyingHost (value);
        host.clear();
    }

    int hostIndex (int param) const { return ui.params[(size_t) param]->getParameterIndex(); }

    // Exactly one gesture, begun and ended on this parameter.
    ::testing::AssertionResult oneGestureOn (int param) const
    {
        const std::vector<int> expected { hostIndex (param) };
        if (host.begins == expected && host.ends == expected)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << host.begins.size() << " gesture begins and " << host.ends.size()
                                             << " ends, expected one of each on host index " << expected[0];
    }

    ::testing::AssertionResult noGesture() const
    {
        if (host.begins.empty() && host.ends.empty())
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << host.begins.size() << " gesture begins and " << host.ends.size() << " ends";
    }

    ModSlot& slot (int index) { return processor.extraState().slots[(size_t) index]; }

    void setSlot (int index, int32_t source, int32_t dest, bool bipolar, float amount)
    {
        auto& s = slot (index);
        s.source.store (source);
        s.dest.store (dest);
        s.bipolar.store (bipolar ? 1 : 0);
        s.amount.store (amount);
    }

    // What the editor does before every frame: the connections in use with a non-zero amount.
    void rebuildActiveMods()
    {
        ui.activeMods.clear();
        for (int i = 0; i < ExtraState::numSlots; ++i)
        {
            auto& s = slot (i);
            if (s.source.load() > 0 && s.dest.load() >= 0 && s.amount.load() != 0.0f)
                ui.activeMods.push_back ({ i, s.source.load(), s.dest.load(), s.amount.load(), (uint8_t) s.bipolar.load() });
        }
    }

    uint32_t pixel (int x, int y)
    {
        const juce::Image::BitmapData data (canvas.getImage(), juce::Image::BitmapData::readOnly);
        return data.getPixelColour (x, y).getARGB();
    }

    static std::vector<juce::String> menuTexts (const ui::MenuState& menu)
    {
        std::vector<juce::String> texts;
        for (const auto& item : menu.items)
            texts.push_back (item.text);
        return texts;
    }

    // The editor's choice of a menu item: the menu closes and the callback gets the index.
    void chooseMenuItem (int index)
    {
        ASSERT_TRUE (ui.menu.open);
        auto callback = ui.menu.callback;
        ui.menu.open = false;
        callback (index);
    }

    static constexpr uint32_t background = 0xFF010203;

    juce::ScopedJuceInitialiser_GUI juceRuntime;
    ZindoAudioProcessor processor;
    ui::Ui ui { processor, processor };
    HostRecorder host;
    PixelCanvas canvas;
};
} // namespace controlstest
