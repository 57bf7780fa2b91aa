#pragma once

#include "params/ParamSpec.h"
#include "ui/Widget.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class EditorLink;

namespace ui
{
struct MenuItem
{
    juce::String text;
    bool isHeader = false; // drawn as a title, cannot be chosen
};

// The editor's single pop-up menu.
struct MenuState
{
    bool open = false;
    int x = 0, y = 0, w = 0, h = 0;
    std::vector<MenuItem> items;
    int rowsPerColumn = 1;
    int columns = 1;
    int columnWidth = 40;
    int hoverIndex = -1;
    int selectedIndex = -1;
    std::function<void (int)> callback;
};

// A copy of one modulation slot in use, with its slot number.
struct ModEntry
{
    int32_t slot = 0;
    int32_t source = 0;
    int32_t dest = -1;
    float amount = 0.0f;
    uint8_t bipolar = 0;
};

struct BrowserState
{
    bool open = false;
    int category = 0;
    int scroll = 0;
    int hoveredPreset = -1;
    juce::String search;
};

// What the spectrum analysis leaves for the displays: smoothed bins 1..1023 in dB and 16 bands.
struct SpectrumView
{
    std::array<float, 1024> binsDb {};
    std::array<float, 16> bands {};
    double sampleRate = 48000.0;
};

// The services the editor offers to widgets.
struct Hooks
{
    std::function<void (int note, float velocity, bool on)> playNote;
    std::function<void()> openBrowser;
    std::function<void()> openSaveDialog;
    std::function<void()> cycleScale;
    std::function<void (int tableParam)> importUserWave;
    std::function<void (int param)> openValueDialog;
};

// Everything the widgets see: the audio side through EditorLink, the host parameters by row, the
// widget list and the editor's shared state.
struct Ui
{
    Ui (EditorLink& link, juce::AudioProcessor& processor);

    // Opens the pop-up menu below the anchor (above it when there is no room), in columns of at
    // most maxRows items. The callback receives the chosen item's index.
    void openMenu (juce::Rectangle<int> anchor, std::vector<MenuItem> items, int selectedIndex,
                   std::function<void (int)> callback, int maxRows);

    // Plays or releases a note through the playNote hook, when the editor installed one.
    void playNote (int note, float velocity, bool on) const;

    EditorLink& link;
    juce::AudioProcessor& processor;
    std::array<juce::RangedAudioParameter*, numParams> params {};

    std::vector<std::unique_ptr<Widget>> widgets;

    int currentTab = 0;     // 0 ENVELOPES, 1 LFO, 2 MOD MATRIX, 3 EFFECTS, 4 GLOBAL
    int selectedLfo = 0;    // 0..3
    int selectedEffect = 0; // 0..11, effect numbering of the chain
    int matrixScroll = 0;
    bool scopeSpectrum = false;

    int32_t lastModSource = 0;
    int32_t dragSource = 0; // the source being dragged from a chip, 0 when none
    float pointerX = 0.0f, pointerY = 0.0f;
    Widget* hover = nullptr;
    Widget* captured = nullptr;
    std::vector<ModEntry> activeMods;

    MenuState menu;
    int frameCounter = 0;
    SpectrumView spectrum;
    float meterL = 0.0f, meterR = 0.0f;
    int hoverStone = -1;
    BrowserState browser;
    float windowScale = 2.0f;

    juce::String helpTitle, helpValue, helpText;
    Hooks hooks;
};
} // namespace ui
