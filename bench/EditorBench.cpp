#include "processor/PluginProcessor.h"
#include "ui/PluginEditor.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>

namespace
{
// The editor with notes sounding and a modulation connection, so knobs draw their rings and the
// meters and spectrum have something to show.
struct EditorRig
{
    EditorRig()
    {
        processor.prepareToPlay (48000.0, 512);
        processor.extraState().slots[0].source.store (ModSource::lfo1);
        processor.extraState().slots[0].dest.store (pid::e1_attack);
        processor.extraState().slots[0].amount.store (0.3f);
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        for (int note : { 48, 55, 60, 64 })
            midi.addEvent (juce::MidiMessage::noteOn (1, note, 0.8f), 0);
        for (int block = 0; block < 20; ++block)
        {
            processor.processBlock (buffer, midi);
            midi.clear();
        }
    }

    juce::ScopedJuceInitialiser_GUI juce;
    ZindoAudioProcessor processor;
};

// Plays the processor on its own thread while the editor works, as in a host.
class AudioRunning
{
public:
    explicit AudioRunning (ZindoAudioProcessor& processor)
        : worker ([this, &processor]
          {
              juce::AudioBuffer<float> buffer (2, 512);
              juce::MidiBuffer midi;
              while (running.load())
              {
                  processor.processBlock (buffer, midi);
                  std::this_thread::sleep_for (std::chrono::milliseconds (10));
              }
          })
    {
    }

    ~AudioRunning()
    {
        running = false;
        worker.join();
    }

private:
    std::atomic<bool> running { true };
    std::thread worker;
};
} // namespace

// One full frame of each tab (what every tab shows, including the oscillator, filter and
// envelope displays, plus that tab's page), the logo, and the blit into a 1400 x 880 window image
// (opaque, as a window's backing image on Linux is).
static void editorFrame (benchmark::State& state)
{
    EditorRig rig;
    ZindoAudioProcessorEditor editor (rig.processor);
    editor.getUi().currentTab = (int) state.range (0);
    juce::Image window (juce::Image::RGB, 1400, 880, true, juce::SoftwareImageType());
    for (auto _ : state)
    {
        editor.renderFrame();
        juce::Graphics g (window);
        editor.getCanvas().drawScaled (g, window.getBounds());
    }
}
BENCHMARK (editorFrame)->DenseRange (0, 4)->Unit (benchmark::kMillisecond);

// Everything the editor does 30 times a second (timer: spectrum, meters, help; then the frame and
// the blit) with audio running. core_percent is that work's share of one core at 30 frames a second.
static void editorThirtyHzWork (benchmark::State& state)
{
    EditorRig rig;
    ZindoAudioProcessorEditor editor (rig.processor);
    juce::Image window (juce::Image::RGB, 1400, 880, true, juce::SoftwareImageType());
    AudioRunning audio (rig.processor);
    for (auto _ : state)
    {
        editor.tick();
        editor.renderFrame();
        juce::Graphics g (window);
        editor.getCanvas().drawScaled (g, window.getBounds());
    }
    // seconds per frame x 30 frames x 100 %, counted as the inverse of a rate.
    state.counters["core_percent"] = benchmark::Counter ((double) state.iterations() / 3000.0,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK (editorThirtyHzWork)->Unit (benchmark::kMillisecond)->UseRealTime();

// One frame with the preset browser open over the whole list, its info box describing a preset.
static void editorFrameBrowserOpen (benchmark::State& state)
{
    EditorRig rig;
    ZindoAudioProcessorEditor editor (rig.processor);
    auto& ui = editor.getUi();
    ui.browser.open = true;
    ui.browser.hoveredPreset = 3;
    juce::Image window (juce::Image::RGB, 1400, 880, true, juce::SoftwareImageType());
    for (auto _ : state)
    {
        editor.renderFrame();
        juce::Graphics g (window);
        editor.getCanvas().drawScaled (g, window.getBounds());
    }
}
BENCHMARK (editorFrameBrowserOpen)->Unit (benchmark::kMillisecond);

// The stage at its busiest: pinned halfway between two scenes, so both are drawn and blended,
// with a new note every few frames throwing sparks. Argument 0 times the whole 30 Hz work (timer
// and frame), 1 the frame alone (paint and blit).
static void editorStageBlending (benchmark::State& state)
{
    const bool frameOnly = state.range (0) == 1;
    EditorRig rig;
    ZindoAudioProcessorEditor editor (rig.processor);
    editor.getStage().holdStagePosition (1.5f);
    juce::Image window (juce::Image::RGB, 1400, 880, true, juce::SoftwareImageType());
    AudioRunning audio (rig.processor);
    int frame = 0;
    for (auto _ : state)
    {
        if (frameOnly)
            state.PauseTiming();
        if (++frame % 6 == 0)
            rig.processor.queueKeyEvent (48 + frame % 24, 1.0f, (frame / 6) % 2 == 0);
        editor.tick();
        if (frameOnly)
            state.ResumeTiming();
        editor.renderFrame();
        juce::Graphics g (window);
        editor.getCanvas().drawScaled (g, window.getBounds());
    }
    state.counters["sparks"] = (double) editor.getStage().sparks().size();
}
BENCHMARK (editorStageBlending)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond)->UseRealTime();

// Opening the editor: construction (widget list, scale, hooks) up to its first frame.
static void editorOpen (benchmark::State& state)
{
    EditorRig rig;
    for (auto _ : state)
    {
        ZindoAudioProcessorEditor editor (rig.processor);
        editor.renderFrame();
        benchmark::DoNotOptimize (editor.getCanvas().getImage().getPixelAt (0, 0));
    }
}
BENCHMARK (editorOpen)->Unit (benchmark::kMillisecond);
