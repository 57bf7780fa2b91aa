#include "ui/ScopeW.h"

#include "processor/EditorLink.h"
#include "ui/Painters.h"
#include "ui/PixelDrawing.h"
#include "ui/Palette.h"
#include "ui/Ui.h"

#include <algorithm>
#include <cmath>

namespace ui
{
namespace
{
constexpr int ringSize = EditorLink::scopeSize;
// The trace starts this far behind the newest sample, so a full trigger search and a full span
// still lie in samples the audio thread has finished writing.
constexpr int lookBehind = 2048;
constexpr int triggerSearch = 1024;
constexpr int maxSpan = 1024;
constexpr int samplesPerColumn = 5;
constexpr float traceGain = 1.6f;

constexpr float floorDb = -90.0f;
constexpr float rangeDb = 84.0f; // floor to -6 dB
constexpr float silentDb = -120.0f;
constexpr int analysisSize = 2048;
constexpr int lastBin = 1023;
constexpr uint32_t levelLineColour = 0xFF151030;

int wrap (int index) { return index & (ringSize - 1); }

// The ring position the trace starts at: the first rising zero crossing after the look-behind
// point, so a periodic signal stands still; without one the trace free-runs from that point.
int traceStart (const EditorLink& link)
{
    const int start = wrap (link.scopeWritePosition() - lookBehind);
    for (int j = start; j < start + triggerSearch; ++j)
        if (link.scopeSample (wrap (j)) < 0.0f && link.scopeSample (wrap (j + 1)) >= 0.0f)
            return wrap (j);
    return start;
}

// The loudest smoothed bin between two frequencies, sampled at a few points of the range.
float loudestBinDb (const SpectrumView& spectrum, double f0, double f1)
{
    float loudest = silentDb;
    const double step = std::max ((f1 - f0) / 3.0, 1.0);
    for (double f = f0; f < f1 + 1.0; f += step)
    {
        const int bin = std::clamp ((int) (f / spectrum.sampleRate * analysisSize), 1, lastBin);
        loudest = std::max (loudest, spectrum.binsDb[(size_t) bin]);
    }
    return loudest;
}
} // namespace

ScopeW::ScopeW (juce::Rectangle<int> bounds)
{
    place (*this, bounds);
}

void ScopeW::press (Ui& ui, const PointerEvent&)
{
    ui.scopeSpectrum = ! ui.scopeSpectrum;
}

void ScopeW::paint (Ui& ui, PixelCanvas& canvas)
{
    fillFramedRect (canvas, boundsOf (*this), ui.hover == this ? pal::Teal : pal::Groove, pal::Well);
    if (ui.scopeSpectrum)
        paintSpectrum (ui, canvas);
    else
        paintWaveform (ui, canvas);
}

void ScopeW::paintWaveform (Ui& ui, PixelCanvas& canvas) const
{
    const int ix = x + 2, iy = y + 2, iw = std::max (w - 4, 0), ih = std::max (h - 4, 0);
    const int half = ih / 2;
    canvas.fillRect (ix, iy + half, iw, 1, pal::Groove);

    const int start = traceStart (ui.link);
    const int span = std::min (samplesPerColumn * iw, maxSpan);
    int previousY = 0;
    for (int k = 0; k < iw; ++k)
    {
        const float sample = ui.link.scopeSample (wrap (start + k * span / iw));
        const int py = iy + half - (int) std::lround ((float) (half - 1) * std::clamp (traceGain * sample, -1.0f, 1.0f));
        drawLine (canvas, ix + std::max (k - 1, 0), k == 0 ? py : previousY, ix + k, py, pal::Teal);
        previousY = py;
    }
}

void ScopeW::paintSpectrum (const Ui& ui, PixelCanvas& canvas) const
{
    const int ix = x + 2, iy = y + 2, iw = std::max (w - 4, 0), ih = std::max (h - 4, 0);
    const auto heightOf = [ih] (float level) { return (int) std::lround (level * (float) (ih - 1)); };
    const auto scaled = [] (float levelDb) { return std::clamp ((levelDb - floorDb) / rangeDb, 0.0f, 1.0f); };

    for (const float lineDb : { -60.0f, -36.0f, -12.0f })
        canvas.fillRect (ix, iy + ih - heightOf (scaled (lineDb)) - 1, iw, 1, levelLineColour);

    // Three shades of teal for the body of the range and amber for the loudest third, with a
    // dither between neighbouring shades.
    const uint32_t shades[] = { pal::TealDark, pal::TealMid, pal::Teal, pal::Amber };
    for (int j = 0; j < iw; ++j)
    {
        // Three decades, 20 Hz to 20 kHz, across the width.
        const double f0 = 20.0 * std::pow (1000.0, (double) j / iw);
        const double f1 = 20.0 * std::pow (1000.0, (double) (j + 1) / iw);
        const float level = scaled (loudestBinDb (ui.spectrum, f0, f1));
        const int barHeight = heightOf (level);
        const int top = iy + ih - barHeight - 1;

        const float shade = level * 3.0f;
        const int lower = std::min ((int) shade, 2);
        const float threshold = (float) ditherThreshold (j, top);
        canvas.fillRect (ix + j, top, 1, barHeight + 1, shades[shade - (float) lower > threshold ? lower + 1 : lower]);
    }
}
} // namespace ui
