#pragma once

#include "processor/PluginProcessor.h"
#include "ui/BrowserW.h"
#include "ui/KeyboardNotes.h"
#include "ui/PixelCanvas.h"
#include "ui/Routing.h"
#include "ui/SpectrumAnalyser.h"
#include "ui/StageVisual.h"
#include "ui/Ui.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The plug-in's window: the pixel editor. It owns the framebuffer and the widget list, refreshes
// everything from the processor 30 times a second and turns JUCE's mouse and key callbacks into
// the widgets' own events in framebuffer pixels.
class ZindoAudioProcessorEditor : public juce::AudioProcessorEditor, private juce::Timer
{
public:
    explicit ZindoAudioProcessorEditor (ZindoAudioProcessor& processor);
    ~ZindoAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    bool keyPressed (const juce::KeyPress& key) override;
    bool keyStateChanged (bool isKeyDown) override;

    // One frame into the framebuffer, as paint does before it shows it.
    void renderFrame();
    // One tick of the 30 Hz timer: spectrum, meters, help texts.
    void tick();

    ui::Ui& getUi() { return ui; }
    ui::StageVisual& getStage() { return stage; }
    // What the routing needs besides the widget list: the preset browser and the stones.
    const ui::RoutingOverlays& getOverlays() const { return overlays; }
    PixelCanvas& getCanvas() { return canvas; }
    float getScale() const { return scale; }

private:
    void timerCallback() override { tick(); }
    void installHooks();
    void applyScale (float newScale);
    ui::PointerEvent pointerEvent (const juce::MouseEvent& e);
    void takeMeters();

    void openSaveDialog();
    void openValueDialog (int param);
    void importUserWave (int tableParam);

    ZindoAudioProcessor& zindo;
    PixelCanvas canvas;
    ui::Ui ui;
    ui::SpectrumAnalyser spectrum;
    ui::KeyboardNotes keyboardNotes;
    ui::StageVisual stage;
    ui::BrowserW browser;
    ui::RoutingOverlays overlays;
    float scale = 2.0f;
    juce::Point<float> lastPointer;
    std::unique_ptr<juce::FileChooser> chooser;
    // Dialog callbacks may outlive the window; they check this before touching it.
    juce::WeakReference<ZindoAudioProcessorEditor>::Master masterReference;
    friend class juce::WeakReference<ZindoAudioProcessorEditor>;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZindoAudioProcessorEditor)
};
