/*
 * Prepares the processor at 48 kHz with 512-sample blocks, builds its editor and applies the
 * options strictly left to right, so each option sees what earlier ones changed; then it ticks,
 * draws one frame and saves it at both scales. Every option takes exactly one value. Bad
 * arguments, an unknown parameter or preset, or no --out end with exit code 2, and a failed write
 * ends with 1.
 */
#include "processor/PluginProcessor.h"
#include "ui/PluginEditor.h"
#include "ui/Routing.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>
#include <vector>

// zindo-snapshot: draws the editor without a window and writes its framebuffer as PNG files, at
// scale 1 (the framebuffer itself) and scale 2 (as a 2x window shows it). Pointer actions are
// given in framebuffer pixels and run through the editor's own routing, in the order given.
namespace
{
int usage()
{
    std::cerr << "usage: zindo-snapshot --out PREFIX [--program N | --preset NAME] [--tab N] [--lfo N] [--effect N]\n"
                 "                      [--set ID=VALUE]... [--press X,Y]... [--drag X,Y:X,Y[:X,Y]...]...\n"
                 "                      [--hover X,Y] [--play SECONDS] [--browse SEARCH] [--stage POSITION]\n"
                 "--drag presses at the first point, moves through the others and releases at the last\n"
                 "(to draw a custom LFO shape, for example).\n"
                 "--browse opens the preset browser with that search text (\"\" for none); --stage pins\n"
                 "the stage scene at a position from 0 to 3 instead of following the oscillators.\n"
                 "--play holds a C minor chord for that long before the frame, so meters, scope and\n"
                 "spectrum show sound.\n"
                 "Writes PREFIX.png (700 x 440) and PREFIX@2x.png (1400 x 880).\n";
    return 2;
}

bool readPoint (const juce::String& text, ui::PointerEvent& event)
{
    const auto parts = juce::StringArray::fromTokens (text, ",", "");
    // Only digits and dots are accepted, so signed coordinates such as -3,4 are rejected while
    // 120,80.5 passes.
    if (parts.size() != 2 || ! parts[0].containsOnly ("0123456789.") || ! parts[1].containsOnly ("0123456789."))
        return false;
    // The down position is the point itself, so a lone press starts where it lands.
    event.x = event.downX = parts[0].getFloatValue();
    event.y = event.downY = parts[1].getFloatValue();
    return true;
}

// A pointer path "X,Y:X,Y:...", at least two points.
bool readPath (const juce::String& text, std::vector<ui::PointerEvent>& path)
{
    for (const auto& point : juce::StringArray::fromTokens (text, ":", ""))
    {
        ui::PointerEvent event;
        if (! readPoint (point, event))
            return false;
        path.push_back (event);
    }
    return path.size() >= 2;
}

// Holds a chord through the processor for a while, ticking the editor 30 times a second of audio
// as its timer would.
void playChord (ZindoAudioProcessor& processor, ZindoAudioProcessorEditor& editor, double seconds)
{
    constexpr int blockSize = 512;
    constexpr double rate = 48000.0;
    // The keys are queued once and never released, so the chord still sounds when the frame is
    // drawn.
    for (int note : { 48, 60, 63, 67 })
        processor.queueKeyEvent (note, 0.8f, true);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    double sinceTick = 0.0;
    // Each 512-sample block at 48 kHz advances about 10.7 ms, so sinceTick first passes 1/30 s
    // after the fourth block, and resetting it to zero starts the count over.
    for (double time = 0.0; time < seconds; time += blockSize / rate)
    {
        processor.processBlock (buffer, midi);
        sinceTick += blockSize / rate;
        if (sinceTick >= 1.0 / 30.0)
        {
            editor.tick();
            sinceTick = 0.0;
        }
    }
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    // Deleted first because a juce::FileOutputStream on an existing file writes after its old
    // contents.
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    return out.openedOk() && png.writeImageToStream (image, out);
}
} // namespace

int main (int argc, char* argv[])
{
    const juce::ScopedJuceInitialiser_GUI juceRuntime;
    ZindoAudioProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    ZindoAudioProcessorEditor editor (processor);
    auto& ui = editor.getUi();
    juce::String prefix;

    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg (argv[i]);
        // Each option takes one value, so an option at the end with none left after it is a usage
        // error.
        if (i + 1 >= argc)
            return usage();
        const juce::String value (argv[++i]);
        ui::PointerEvent event;
        std::vector<ui::PointerEvent> path;

        if (arg == "--out")
            prefix = value;
        else if (arg == "--program")
            processor.setCurrentProgram (value.getIntValue());
        else if (arg == "--preset")
        {
            int program = 0;
            // Linear search for an exact name; with duplicate names the lowest program number
            // wins.
            while (program < processor.getNumPrograms() && processor.getProgramName (program) != value)
                ++program;
            if (program == processor.getNumPrograms())
            {
                std::cerr << "zindo-snapshot: no preset named " << value << "\n";
                return 2;
            }
            processor.setCurrentProgram (program);
        }
        else if (arg == "--tab")
            ui.currentTab = juce::jlimit (0, 4, value.getIntValue());
        else if (arg == "--lfo")
            ui.selectedLfo = juce::jlimit (0, 3, value.getIntValue());
        else if (arg == "--effect")
            ui.selectedEffect = juce::jlimit (0, 11, value.getIntValue());
        else if (arg == "--set" && value.containsChar ('='))
        {
            // The text before the first '=' is the parameter ID and the rest a plain value,
            // converted through the parameter's range to 0..1; an unknown ID is a usage error.
            auto* parameter = processor.getValueTreeState().getParameter (value.upToFirstOccurrenceOf ("=", false, false));
            if (parameter == nullptr)
                return usage();
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value.fromFirstOccurrenceOf ("=", false, false).getFloatValue()));
        }
        else if (arg == "--press" && readPoint (value, event))
        {
            // A press is a down followed at once by an up at the same point.
            ui::pointerDown (ui, editor.getOverlays(), event);
            ui::pointerUp (ui, event);
        }
        else if (arg == "--drag" && readPath (value, path))
        {
            ui::pointerDown (ui, editor.getOverlays(), path.front());
            for (auto step = path.begin() + 1; step != path.end(); ++step)
            {
                // readPoint set each step's down position to its own point; it is replaced with
                // the press point so every drag step measures from where the drag began.
                step->downX = path.front().x;
                step->downY = path.front().y;
                ui::pointerDrag (ui, *step);
            }
            ui::pointerUp (ui, path.back());
        }
        else if (arg == "--browse")
        {
            ui.browser.open = true;
            ui.browser.search = value.substring (0, ui::BrowserW::maxSearchLength);
        }
        else if (arg == "--stage" && value.containsOnly ("0123456789."))
            editor.getStage().holdStagePosition (juce::jlimit (0.0f, 3.0f, value.getFloatValue()));
        else if (arg == "--hover" && readPoint (value, event))
            ui::pointerMove (ui, editor.getOverlays(), event);
        else if (arg == "--play" && value.getDoubleValue() > 0.0)
            playChord (processor, editor, value.getDoubleValue());
        else
            return usage();
    }
    // Checked after all options ran, so --out may come anywhere and, if repeated, the last one
    // counts.
    if (prefix.isEmpty())
        return usage();

    editor.tick();
    editor.renderFrame();
    const auto& frame = editor.getCanvas().getImage();

    // A cleared image twice the framebuffer's size in each direction, which drawScaled fills.
    juce::Image doubled (juce::Image::ARGB, frame.getWidth() * 2, frame.getHeight() * 2, true, juce::SoftwareImageType());
    {
        juce::Graphics g (doubled);
        editor.getCanvas().drawScaled (g, doubled.getBounds());
    }

    const auto base = juce::File::getCurrentWorkingDirectory().getChildFile (prefix);
    const auto single = base.getSiblingFile (base.getFileName() + ".png");
    const auto twice = base.getSiblingFile (base.getFileName() + "@2x.png");
    if (! writePng (frame, single) || ! writePng (doubled, twice))
    {
        std::cerr << "zindo-snapshot: cannot write " << single.getFullPathName() << "\n";
        return 1;
    }
    std::cout << single.getFullPathName() << "\n" << twice.getFullPathName() << "\n";
    return 0;
}
