#include "ui/FxCurveW.h"

#include "dsp/Biquad.h"
#include "fx/DistortionCurves.h"
#include "fx/GainComputer.h"
#include "params/ParamIds.h"
#include "params/ParamSpec.h"
#include "ui/Painters.h"
#include "ui/PixelDrawing.h"
#include "ui/Palette.h"
#include "ui/ParamEdit.h"
#include "ui/Ui.h"

#include <algorithm>
#include <cmath>

namespace ui
{
namespace
{
constexpr uint32_t curveColour = pal::Amber;
constexpr uint32_t faintLineColour = 0xFF151030;
// The responses are pictures of the shape, so they use one fixed rate whatever the host runs at.
constexpr float displaySampleRate = 48000.0f;
constexpr double twoPi = 6.283185307179586;

enum Effect
{
    hyperDimension = 0,
    distortion,
    flanger,
    phaser,
    chorus,
    delay,
    compressor,
    eq,
    filter,
    reverb,
    multiband,
    clipper
};

// The drawing area inside the one-pixel frame and its one-pixel margin.
struct Area
{
    int x, y, w, h;
    int middle() const { return y + h / 2; }
    int bottom() const { return y + h; }
};

// One point per column of the area, each joined to the previous one by a line.
template <typename RowOfColumn>
void drawColumnTrace (PixelCanvas& canvas, const Area& a, RowOfColumn rowOf)
{
    int previousY = 0;
    for (int k = 0; k < a.w; ++k)
    {
        const int py = rowOf (k);
        drawLine (canvas, a.x + std::max (k - 1, 0), k == 0 ? py : previousY, a.x + k, py, curveColour);
        previousY = py;
    }
}

// Lines at full positive level, zero and full negative level.
void drawGrid (PixelCanvas& canvas, const Area& a)
{
    for (const int m : { -1, 0, 1 })
        canvas.fillRect (a.x, a.middle() - (a.h / 2 - 1) * m / 2, a.w, 1, m == 0 ? pal::Groove : faintLineColour);
}

void drawCross (PixelCanvas& canvas, const Area& a)
{
    canvas.fillRect (a.x, a.middle(), a.w, 1, pal::Groove);
    canvas.fillRect (a.x + a.w / 2, a.y, 1, a.h, pal::Groove);
}

// Output against input, both -1..1, input across the width.
template <typename Curve>
void drawTransferCurve (PixelCanvas& canvas, const Area& a, Curve curve)
{
    const int last = std::max (a.w - 1, 1);
    drawColumnTrace (canvas, a, [&] (int k) {
        const float u = (float) k / (float) last * 2.0f - 1.0f;
        return a.middle() - nearestPixel (std::clamp (curve (u), -1.0f, 1.0f) * (float) (a.h / 2 - 1));
    });
}

// A level in dB against frequency, 20 Hz to 20 kHz logarithmically, ±range dB over the height.
template <typename Magnitude>
void drawResponse (PixelCanvas& canvas, const Area& a, float rangeDb, Magnitude magnitudeAt)
{
    drawGrid (canvas, a);
    const int last = std::max (a.w - 1, 1);
    drawColumnTrace (canvas, a, [&] (int k) {
        const float f = 20.0f * std::pow (1000.0f, (float) k / (float) last);
        const float level = 20.0f * std::log10 (std::max (magnitudeAt (f), 0.00001f));
        return a.middle() - nearestPixel ((float) (a.h / 2 - 1) * std::clamp (level, -rangeDb, rangeDb) / rangeDb);
    });
}

// The modulation effects: two periods of a sine scrolling at the effect's rate, as tall as its depth.
void drawMovingSine (const Ui& ui, PixelCanvas& canvas, const Area& a, int rateParam, int depthParam)
{
    const double rate = paramPlain (ui, rateParam), depth = paramPlain (ui, depthParam);
    const double phaseOffset = ui.frameCounter * 0.033 * rate;
    drawColumnTrace (canvas, a, [&] (int k) {
        const double cycles = (double) k / a.w * 2.0 - phaseOffset;
        return a.middle() - nearestPixel (std::sin (twoPi * cycles) * depth * (a.h / 2 - 2));
    });
}

void drawDistortion (const Ui& ui, PixelCanvas& canvas, const Area& a)
{
    const int mode = paramInt (ui, pid::dist_mode);
    const float drive = paramPlain (ui, pid::dist_drive), mix = paramPlain (ui, pid::dist_mix);
    const float preGain = fx::distortionPreGain (drive), sineWidth = fx::sineShaperWidth (drive);
    drawCross (canvas, a);
    drawTransferCurve (canvas, a, [&] (float u) {
        // Downsampling is a hold in time with no static curve: its picture is a staircase.
        const float shaped = mode == fx::DistortionMode::downsample ? (float) nearestPixel (6.0f * u) / 6.0f
                                                                     : fx::distortionCurve (mode, u * preGain, sineWidth);
        return u + (shaped - u) * mix;
    });
}

// Twelve echoes, each feedback times the one before, then the dry input at the left.
void drawDelay (const Ui& ui, PixelCanvas& canvas, const Area& a, int widgetX)
{
    float level = paramPlain (ui, pid::dl_mix);
    const float feedback = paramPlain (ui, pid::dl_fb);
    for (int m = 0; m < 12; ++m)
    {
        const int barX = a.x + 3 + m * (a.w - 6) / 12;
        const int height = nearestPixel (std::clamp (level, 0.0f, 1.0f) * (float) (a.h - 4));
        canvas.fillRect (barX, a.bottom() - height - 2, 2, height, withBrightness (curveColour, 0.4f + 0.6f * level));
        level *= feedback;
    }
    canvas.fillRect (widgetX + 4, a.y + 2, 2, a.h - 4, pal::AmberLight);
}

// Output level against input level, -60..0 dB in, with the soft knee six dB wide.
void drawCompressor (const Ui& ui, PixelCanvas& canvas, const Area& a)
{
    const float threshold = paramPlain (ui, pid::cp_thresh), ratio = paramPlain (ui, pid::cp_ratio), gain = paramPlain (ui, pid::cp_gain);
    const int last = std::max (a.w - 1, 1);
    for (const int n : { 12, 24, 36, 48 })
        canvas.fillRect (a.x + (int) ((float) n / 60.0f * (float) (a.w - 1)), a.y, 1, a.h, faintLineColour);

    const float slope = fx::compressionSlope (ratio);
    drawColumnTrace (canvas, a, [&] (int k) {
        const float in = -60.0f + 60.0f * (float) k / (float) last;
        const float over = in - threshold;
        // The compressor's own gain law: above the knee the level rises 1/ratio dB per dB from the
        // threshold, meeting the knee's curve at its top edge.
        const float out = in - fx::kneeReductionDb (over, slope);
        return a.bottom() - 1 - nearestPixel ((float) (a.h - 1) * std::clamp ((out + gain + 60.0f) / 60.0f, 0.0f, 1.0f));
    });

    const int thresholdY = a.bottom() - 1 - nearestPixel ((float) (a.h - 1) * (threshold + 60.0f) / 60.0f);
    for (int px = a.x; px < a.x + a.w; px += 3)
        canvas.setPixel (px, thresholdY, pal::TextDim);
}

void drawEq (const Ui& ui, PixelCanvas& canvas, const Area& a)
{
    // Q 1/√2 gives the shelves a slope of 1, as in the effect.
    constexpr float shelfQ = 0.70710678f;
    const auto low = dsp::designBiquad (dsp::BiquadType::lowShelf, paramPlain (ui, pid::eq_lo_freq), shelfQ,
                                        paramPlain (ui, pid::eq_lo_gain), displaySampleRate);
    const auto mid = dsp::designBiquad (dsp::BiquadType::peak, paramPlain (ui, pid::eq_mid_freq), paramPlain (ui, pid::eq_mid_q),
                                        paramPlain (ui, pid::eq_mid_gain), displaySampleRate);
    const auto high = dsp::designBiquad (dsp::BiquadType::highShelf, paramPlain (ui, pid::eq_hi_freq), shelfQ,
                                         paramPlain (ui, pid::eq_hi_gain), displaySampleRate);
    drawResponse (canvas, a, 18.0f, [&] (float f) {
        return dsp::biquadMagnitude (low, f, displaySampleRate) * dsp::biquadMagnitude (mid, f, displaySampleRate)
               * dsp::biquadMagnitude (high, f, displaySampleRate);
    });
}

void drawFilter (const Ui& ui, PixelCanvas& canvas, const Area& a)
{
    const float resonance = paramPlain (ui, pid::ff_res), mix = paramPlain (ui, pid::ff_mix);
    const auto coefficients = dsp::designBiquad (paramInt (ui, pid::ff_type), paramPlain (ui, pid::ff_cutoff),
                                                 14.0f * resonance * resonance + 0.5f, paramPlain (ui, pid::ff_gain),
                                                 displaySampleRate);
    drawResponse (canvas, a, 24.0f, [&] (float f) {
        return (dsp::biquadMagnitude (coefficients, f, displaySampleRate) - 1.0f) * mix + 1.0f;
    });
}

// The tail after the pre-delay, falling 60 dB over the decay time, rippled by the room size.
void drawReverb (const Ui& ui, PixelCanvas& canvas, const Area& a)
{
    const float decay = paramPlain (ui, pid::rv_decay), size = paramPlain (ui, pid::rv_size);
    const float seconds = std::max (0.3f, 1.2f * decay);
    const int first = (int) (paramPlain (ui, pid::rv_pre) / 1000.0f / seconds * (float) a.w);
    for (int j = first; j < a.w; ++j)
    {
        const float envelope = std::exp (-6.9078f * ((float) (j - first) / (float) a.w * seconds) / std::max (decay, 0.1f));
        const float ripple = 0.75f + 0.25f * std::sin ((float) j * (size + 0.8f)) * std::sin (2.3f * (float) j);
        const int height = nearestPixel (ripple * envelope * (float) (a.h - 4));
        canvas.fillRect (a.x + j, a.bottom() - height - 2, 1, height + 1, withBrightness (curveColour, 0.4f + 0.6f * envelope));
    }
}

// Three bands split at the crossovers on the display's frequency axis, each as tall as its threshold.
void drawMultiband (const Ui& ui, PixelCanvas& canvas, const Area& a)
{
    const auto splitAt = [&] (int param) {
        return (int) (std::log (std::max (paramPlain (ui, param), 20.0f) / 20.0f) / std::log (1000.0f) * (float) a.w);
    };
    const int x1 = splitAt (pid::mb_xo1), x2 = splitAt (pid::mb_xo2);
    const int firsts[] = { a.x + 1, a.x + x1 + 1, a.x + x2 + 1 };
    const int lasts[] = { a.x + x1 - 1, a.x + x2 - 1, a.x + a.w - 1 };
    const int thresholds[] = { pid::mb_t1, pid::mb_t2, pid::mb_t3 };
    for (int b = 0; b < 3; ++b)
    {
        const int height = nearestPixel ((paramPlain (ui, thresholds[b]) + 60.0f) / 60.0f * (float) (a.h - 4));
        const int top = a.bottom() - height - 2;
        const int span = lasts[b] - firsts[b] + 1;
        canvas.fillRect (firsts[b], top, std::max (span - 1, 1), height + 1, withBrightness (curveColour, 0.5f));
        canvas.fillRect (firsts[b], top, span, 1, pal::AmberLight);
    }
}

void drawClipper (const Ui& ui, PixelCanvas& canvas, const Area& a)
{
    const int shape = paramInt (ui, pid::cl_shape);
    const float drive = std::pow (10.0f, paramPlain (ui, pid::cl_drive) / 20.0f);
    const float ceiling = std::pow (10.0f, paramPlain (ui, pid::cl_ceiling) / 20.0f);
    const float mix = paramPlain (ui, pid::cl_mix);
    drawCross (canvas, a);
    drawTransferCurve (canvas, a, [&] (float u) { return u + (fx::clipperCurve (shape, u * drive) * ceiling - u) * mix; });
}
} // namespace

FxCurveW::FxCurveW (juce::Rectangle<int> bounds)
{
    place (*this, bounds);
}

void FxCurveW::paint (Ui& ui, PixelCanvas& canvas)
{
    fillFramedRect (canvas, boundsOf (*this), pal::Groove, pal::Well);
    const Area a { x + 2, y + 2, std::max (w - 4, 0), std::max (h - 4, 0) };

    switch (ui.selectedEffect)
    {
        case hyperDimension: drawMovingSine (ui, canvas, a, pid::hd_h_rate, pid::hd_h_detune); break;
        case distortion: drawDistortion (ui, canvas, a); break;
        case flanger: drawMovingSine (ui, canvas, a, pid::fl_rate, pid::fl_depth); break;
        case phaser: drawMovingSine (ui, canvas, a, pid::ph_rate, pid::ph_depth); break;
        case chorus: drawMovingSine (ui, canvas, a, pid::ch_rate, pid::ch_depth); break;
        case delay: drawDelay (ui, canvas, a, x); break;
        case compressor: drawCompressor (ui, canvas, a); break;
        case eq: drawEq (ui, canvas, a); break;
        case filter: drawFilter (ui, canvas, a); break;
        case reverb: drawReverb (ui, canvas, a); break;
        case multiband: drawMultiband (ui, canvas, a); break;
        case clipper: drawClipper (ui, canvas, a); break;
        default: break;
    }
}
} // namespace ui
