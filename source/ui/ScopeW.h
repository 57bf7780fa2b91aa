#pragma once

#include "ui/Widget.h"

#include <juce_graphics/juce_graphics.h>

namespace ui
{
// The output display: the waveform from the processor's scope ring, triggered on a rising zero
// crossing, or the editor's smoothed spectrum on a logarithmic frequency axis. A press switches
// between the two (Ui::scopeSpectrum).
class ScopeW : public Widget
{
public:
    explicit ScopeW (juce::Rectangle<int> bounds);

    void paint (Ui& ui, PixelCanvas& canvas) override;
    void press (Ui& ui, const PointerEvent& e) override;

private:
    void paintWaveform (Ui& ui, PixelCanvas& canvas) const;
    void paintSpectrum (const Ui& ui, PixelCanvas& canvas) const;
};
} // namespace ui
