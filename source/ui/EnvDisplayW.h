#pragma once

#include "ui/Widget.h"

#include <juce_graphics/juce_graphics.h>

namespace ui
{
// One envelope's shape: delay, attack, hold, decay, a sustain plateau and release, each segment
// as wide as a power of its time so that short and long times both stay readable.
class EnvDisplayW : public Widget
{
public:
    EnvDisplayW (int envelopeIndex, juce::Rectangle<int> bounds);

    void paint (Ui& ui, PixelCanvas& canvas) override;

private:
    int env;
};
} // namespace ui
