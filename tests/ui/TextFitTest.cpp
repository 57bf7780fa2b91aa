#include "TextFitSupport.h"

#include "params/ParamIds.h"
#include "params/ParamSpec.h"
#include "presets/PresetManager.h"
#include "processor/PluginProcessor.h"
#include "ui/BrowserW.h"
#include "ui/HelpLine.h"
#include "ui/Layout.h"
#include "ui/Ui.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <functional>

// Every text a user can read must fit its box at scale 1: a caption running past its control
// would be drawn over its neighbour. Each widget of the layout is painted alone on a blank
// canvas, in every state that changes what it shows, and all it draws must lie in its rectangle.
namespace
{
constexpr uint32_t blank = 0xFF000001;
constexpr int descender = 2;

class TextFitTest : public ::testing::Test
{
protected:
    TextFitTest() { ui::buildUi (ui); }

    void setPlain (int param, float value)
    {
        ui.params[(size_t) param]->setValueNotifyingHost (toNormalised (paramSpecs()[(size_t) param], value));
    }

    // Paints every live widget but the background alone and checks it stays inside its rectangle.
    void expectLiveWidgetsDrawInside (const std::string& state)
    {
        for (size_t i = 1; i < ui.widgets.size(); ++i)
        {
            auto& widget = *ui.widgets[i];
            if (! widget.isLive (ui))
                continue;
            canvas.fillRect (0, 0, PixelCanvas::width, PixelCanvas::height, blank);
            widget.paint (ui, canvas);
            // The pixel font's descenders (g, p, y) hang two rows below a line of text, so a one-line
            // caption box may lose them at its bottom edge; sideways nothing may stick out.
            EXPECT_TRUE (textfit::changesStayInside (canvas, blank, { widget.x, widget.y, widget.w, widget.h + descender }))
                << state << ", widget " << i << " \"" << widget.helpTitle << "\"";
        }
    }

    juce::ScopedJuceInitialiser_GUI juceRuntime;
    ZindoAudioProcessor processor;
    ui::Ui ui { processor, processor };
    PixelCanvas canvas;
};

TEST_F (TextFitTest, EveryWidgetOfEveryTabDrawsInsideItsRectangle)
{
    const std::pair<const char*, std::function<void()>> states[] = {
        { "defaults", [] {} },
        { "modal oscillators", [this] { setPlain (pid::a_type, 1.0f); setPlain (pid::b_type, 1.0f); } },
        { "LFOs synced", [this] { for (int k = 0; k < 4; ++k) setPlain (pid::lfos[k] + pid::lfo::sync, 1.0f); } },
        { "delay synced", [this] { setPlain (pid::dl_sync, 1.0f); } },
    };
    for (const auto& [name, apply] : states)
    {
        apply();
        for (int tab = 0; tab < 5; ++tab)
        {
            ui.currentTab = tab;
            const int pages = tab == 1 ? 4 : (tab == 3 ? 12 : 1);
            for (int page = 0; page < pages; ++page)
            {
                ui.selectedLfo = tab == 1 ? page : 0;
                ui.selectedEffect = tab == 3 ? page : 0;
                expectLiveWidgetsDrawInside (std::string (name) + ", tab " + std::to_string (tab) + ", page "
                                             + std::to_string (page));
            }
        }
    }
}

TEST_F (TextFitTest, TheHelpLineKeepsLongTextsInItsBox)
{
    const juce::String longWords = "Resonance emphasises the frequencies around the cutoff and at high settings the "
                                   "filter rings and whistles like an instrument of its own, which is why";
    const std::pair<juce::String, juce::String> titlesAndValues[] = {
        { "OSC B Modal Release", "1234.5 ms   Env 1 +100%   LFO 2 -100%   Macro 4 +50%" },
        { juce::String::repeatedString ("W", 80), juce::String::repeatedString ("M", 80) },
    };
    for (const auto& [title, value] : titlesAndValues)
    {
        ui.helpTitle = title;
        ui.helpValue = value;
        ui.helpText = longWords + " " + longWords;
        canvas.fillRect (0, 0, PixelCanvas::width, PixelCanvas::height, blank);
        ui::paintHelpLine (ui, canvas);
        EXPECT_TRUE (textfit::changesStayInside (canvas, blank, ui::helpLineBounds())) << title;
    }
}

TEST_F (TextFitTest, TheBrowserInfoBoxHoldsEveryPresetsNameAndDescription)
{
    ui::BrowserW browser;
    ui.browser.open = true;
    const auto& presets = processor.getPresetManager();
    const juce::Rectangle<int> infoBox { browser.x + 4, browser.y + browser.h - 30, browser.w - 8, 26 };
    const auto presetCount = (int) presets.getPresets().size();
    ASSERT_GT (presetCount, 100);
    for (int k = 0; k < presetCount; ++k)
    {
        ui.browser.hoveredPreset = k;
        canvas.fillRect (0, 0, PixelCanvas::width, PixelCanvas::height, blank);
        browser.paint (ui, canvas);
        // Everything the info box shows is drawn over its well; nothing of it may spill below or
        // beside the box onto the browser's frame.
        const juce::Image::BitmapData data (canvas.getImage(), juce::Image::BitmapData::readOnly);
        for (int x = infoBox.getX() - 1; x <= infoBox.getRight(); ++x)
            ASSERT_EQ (data.getPixelColour (x, infoBox.getBottom()).getARGB(), data.getPixelColour (browser.x + 2, infoBox.getBottom()).getARGB())
                << "preset " << k << " below the info box at x " << x;
        const auto& entry = presets.getPresets()[(size_t) k];
        EXPECT_TRUE (textfit::textStaysInside (entry.name + "   [" + entry.category + "]", browser.x + 8,
                                               browser.y + browser.h - 27, infoBox));
        EXPECT_TRUE (textfit::textStaysInside (
            PixelCanvas::fitText (entry.description, browser.w - 16), browser.x + 8, browser.y + browser.h - 16, infoBox))
            << entry.name;
    }
}
} // namespace
