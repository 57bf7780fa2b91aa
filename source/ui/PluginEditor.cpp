/*
 * Hosts the editor window. It owns the framebuffer, the Ui state and the overlays, and connects
 * them to JUCE's component, timer and modal-dialog machinery. A 30 Hz timer advances the frame
 * counter, pulls spectrum and peak data from the processor, refreshes the stage, menu hover and
 * help, and asks for a repaint; paint then renders the whole frame into the canvas and stretches
 * it over the window. Mouse events are turned into framebuffer coordinates by dividing by the
 * window scale. Dialogs and the file chooser call back through a weak reference, so a callback
 * that arrives after the editor is gone does nothing.
 */
#include "ui/PluginEditor.h"

#include "ui/FramePainter.h"
#include "ui/HelpTexts.h"
#include "ui/Layout.h"
#include "ui/ParamEdit.h"
#include "ui/Routing.h"
#include "ui/StonesW.h"
#include "ui/ValueEntry.h"
#include "ui/WindowScale.h"
#include "wavetables/WavetableBank.h"

#include <cmath>

namespace
{
constexpr int framesPerSecond = 30;
// At 0.04 per frame, a full meter falls to zero in 25 frames, under a second at 30 frames per
// second.
constexpr float meterFallPerFrame = 0.04f;

std::optional<juce::Rectangle<int>> primaryDisplayArea()
{
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        return display->userArea;
    return std::nullopt;
}

// A peak as a meter level: -60 dB and below at 0, 0 dB at 1.
float meterLevel (float peak)
{
    // The negated comparison also sends zero, negative and NaN peaks to 0.
    if (! (peak > 0.0f))
        return 0.0f;
    // Example: a peak of 0.1 is -20 dB, which gives (-20 + 60) / 60, about 0.67.
    const float db = std::max (20.0f * std::log10 (peak), -60.0f);
    return std::clamp ((db + 60.0f) / 60.0f, 0.0f, 1.0f);
}
} // namespace

ZindoAudioProcessorEditor::ZindoAudioProcessorEditor (ZindoAudioProcessor& processor)
    : juce::AudioProcessorEditor (processor), zindo (processor), ui (processor, processor)
{
    // The scale is set before the window is sized and before any pointer event, since both depend
    // on it.
    scale = ui::initialScale (ui::settingsFile(), primaryDisplayArea());
    ui.windowScale = scale;
    // Hooks give the shared Ui state its only way to reach the processor and this editor's
    // dialogs.
    installHooks();
    ui::buildUi (ui);
    overlays.browser = &browser;
    // The overlays receive the browser both as a pointer and as a lambda for preset hit-testing.
    overlays.presetAt = [this] (ui::Ui& state, float x, float y) { return browser.presetAt (state, x, y); };
    overlays.stoneAt = ui::stoneUnderPointer;
    // The stage is updated once here, so a paint that arrives before the first tick still has
    // prepared content.
    stage.update (ui);

    const auto size = ui::windowSize (scale);
    setSize (size.width, size.height);
    setWantsKeyboardFocus (true);
    startTimerHz (framesPerSecond);
}

ZindoAudioProcessorEditor::~ZindoAudioProcessorEditor()
{
    // The timer is stopped first so that no tick runs during teardown.
    stopTimer();
    // A key or stone held with the mouse while the window closes would otherwise sound on.
    if (ui.captured != nullptr)
        ui::pointerUp (ui, ui::PointerEvent {});
    // Clearing the master reference makes every weak reference held by a pending dialog or chooser
    // callback null, and those callbacks check for that.
    masterReference.clear();
}

void ZindoAudioProcessorEditor::installHooks()
{
    ui.hooks.playNote = [this] (int note, float velocity, bool on) { zindo.queueKeyEvent (note, velocity, on); };
    ui.hooks.openBrowser = [this] { ui.browser.open = true; };
    ui.hooks.openSaveDialog = [this] { openSaveDialog(); };
    ui.hooks.cycleScale = [this]
    {
        // The new scale is also written to the settings file, so an editor created later starts
        // from it.
        applyScale (ui::nextScale (scale));
        ui::storeScale (ui::settingsFile(), scale);
    };
    ui.hooks.importUserWave = [this] (int tableParam) { importUserWave (tableParam); };
    ui.hooks.openValueDialog = [this] (int param) { openValueDialog (param); };
}

void ZindoAudioProcessorEditor::applyScale (float newScale)
{
    scale = newScale;
    ui.windowScale = scale;
    const auto size = ui::windowSize (scale);
    setSize (size.width, size.height);
}

void ZindoAudioProcessorEditor::tick()
{
    ++ui.frameCounter;
    spectrum.update (zindo, zindo.getSampleRate(), ui.spectrum);
    stage.update (ui);
    takeMeters();
    // The hover row is recomputed from the last pointer position on each tick, so it follows menu
    // changes even when the mouse is still.
    if (ui.menu.open)
        ui.menu.hoverIndex = ui::menuItemAt (ui, ui.pointerX, ui.pointerY);
    ui::refreshHelp (ui);
    repaint();
}

void ZindoAudioProcessorEditor::takeMeters()
{
    const auto peaks = zindo.takePeaks();
    // Taking the larger of the decayed old level and the new level makes the meter jump up to a
    // new peak at once but fall by at most 0.04 per frame.
    ui.meterL = std::max (ui.meterL - meterFallPerFrame, meterLevel (peaks.left));
    ui.meterR = std::max (ui.meterR - meterFallPerFrame, meterLevel (peaks.right));
}

void ZindoAudioProcessorEditor::renderFrame()
{
    ui::paintFrame (ui, canvas, [this] { stage.paint (ui, canvas); }, &browser);
}

void ZindoAudioProcessorEditor::paint (juce::Graphics& g)
{
    renderFrame();
    // The window size follows the scale and getLocalBounds starts at (0, 0), so the framebuffer
    // covers the whole component.
    canvas.drawScaled (g, getLocalBounds());
}

ui::PointerEvent ZindoAudioProcessorEditor::pointerEvent (const juce::MouseEvent& e)
{
    ui::PointerEvent p;
    // Dividing by the scale maps window pixels to framebuffer units. At scale 2, a mouse at window
    // x 300 is at framebuffer x 150.
    p.x = e.position.x / scale;
    p.y = e.position.y / scale;
    p.downX = e.mouseDownPosition.x / scale;
    p.downY = e.mouseDownPosition.y / scale;
    // dx and dy are measured from the last event this editor saw, of any kind, so moves and drags
    // share one running position.
    p.dx = (e.position.x - lastPointer.x) / scale;
    p.dy = (e.position.y - lastPointer.y) / scale;
    p.clicks = e.getNumberOfClicks();
    p.shift = e.mods.isShiftDown();
    p.ctrl = e.mods.isCtrlDown();
    p.alt = e.mods.isAltDown();
    p.rightButton = e.mods.isRightButtonDown();
    lastPointer = e.position;
    return p;
}

void ZindoAudioProcessorEditor::mouseMove (const juce::MouseEvent& e)
{
    ui::pointerMove (ui, overlays, pointerEvent (e));
}

void ZindoAudioProcessorEditor::mouseExit (const juce::MouseEvent& e)
{
    ui::pointerExit (ui, pointerEvent (e));
}

void ZindoAudioProcessorEditor::mouseDown (const juce::MouseEvent& e)
{
    ui::pointerDown (ui, overlays, pointerEvent (e));
}

void ZindoAudioProcessorEditor::mouseDrag (const juce::MouseEvent& e)
{
    ui::pointerDrag (ui, pointerEvent (e));
}

void ZindoAudioProcessorEditor::mouseUp (const juce::MouseEvent& e)
{
    ui::pointerUp (ui, pointerEvent (e));
}

void ZindoAudioProcessorEditor::mouseDoubleClick (const juce::MouseEvent& e)
{
    ui::pointerDoubleClick (ui, pointerEvent (e));
}

void ZindoAudioProcessorEditor::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    ui::pointerWheel (ui, overlays, pointerEvent (e), wheel.deltaY);
}

bool ZindoAudioProcessorEditor::keyPressed (const juce::KeyPress& key)
{
    // While the browser is open it takes every key (typing searches), except that Escape first
    // closes a menu the browser opened.
    if (ui.browser.open && ! (ui.menu.open && key.getKeyCode() == juce::KeyPress::escapeKey))
        return browser.keyPressed (ui, key.getKeyCode(), key.getTextCharacter());
    return keyboardNotes.keyPressed (ui, key.getKeyCode(), key.getTextCharacter());
}

bool ZindoAudioProcessorEditor::keyStateChanged (bool)
{
    // The lambda lets keyboardNotes ask whether each key it holds is still down.
    return keyboardNotes.keysReleased (ui, [] (int keyCode) { return juce::KeyPress::isKeyCurrentlyDown (keyCode); });
}

void ZindoAudioProcessorEditor::openSaveDialog()
{
    auto& presets = zindo.getPresetManager();
    const int current = presets.getCurrentIndex();
    // Indices from the factory count upward are user presets. Only a user preset fills in its
    // current name; saving over a factory preset starts with an empty name.
    const bool userPreset = current >= presets.getFactoryCount();

    // The window is created with new, and the final true passed to enterModalState makes JUCE
    // delete it when it is dismissed. The callback reads the text before that happens.
    auto* dialog = new juce::AlertWindow ("Save preset", "Name (letters, numbers, spaces):", juce::MessageBoxIconType::NoIcon);
    dialog->addTextEditor ("name", userPreset ? presets.getCurrentName() : juce::String(), "Name");
    dialog->addButton ("Save", 1, juce::KeyPress (juce::KeyPress::returnKey));
    dialog->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    juce::WeakReference<ZindoAudioProcessorEditor> editor (this);
    dialog->enterModalState (true, juce::ModalCallbackFunction::create ([editor, dialog] (int result)
    {
        // A failed save shows nothing: the preset list simply stays as it was.
        if (result == 1 && editor != nullptr)
            editor->zindo.getPresetManager().savePreset (dialog->getTextEditorContents ("name"));
    }), true);
}

void ZindoAudioProcessorEditor::openValueDialog (int param)
{
    // An index outside the parameter range opens nothing.
    if (! juce::isPositiveAndBelow (param, numParams))
        return;
    auto* parameter = ui.params[(size_t) param];

    auto* dialog = new juce::AlertWindow (ui::paramDisplayName (param), "Enter a value:", juce::MessageBoxIconType::NoIcon);
    // The field starts with the parameter's current value as its own text, limited to 16
    // characters.
    dialog->addTextEditor ("value", parameter->getText (parameter->getValue(), 16), {});
    dialog->addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey));
    dialog->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    juce::WeakReference<ZindoAudioProcessorEditor> editor (this);
    dialog->enterModalState (true, juce::ModalCallbackFunction::create ([editor, dialog, param] (int result)
    {
        if (result == 1 && editor != nullptr)
            ui::enterTypedValue (editor->ui, param, dialog->getTextEditorContents ("value"));
    }), true);
}

void ZindoAudioProcessorEditor::importUserWave (int tableParam)
{
    // The chooser is kept in a member because launchAsync returns at once, and the chooser must
    // outlive the open dialog.
    chooser = std::make_unique<juce::FileChooser> ("Choose a WAV file to use as a wavetable",
                                                   juce::File::getSpecialLocation (juce::File::userMusicDirectory),
                                                   "*.wav;*.aif;*.aiff;*.flac", true);
    juce::WeakReference<ZindoAudioProcessorEditor> editor (this);
    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                          [editor, tableParam] (const juce::FileChooser& fc)
                          {
                              // When the user cancels, getResult gives an empty File, and it is
                              // passed on as it is.
                              if (editor != nullptr)
                                  ui::importUserWavetable (editor->ui, tableParam, fc.getResult());
                          });
}
