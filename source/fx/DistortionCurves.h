#pragma once

#include "dsp/DspPrimitives.h"

#include <algorithm>
#include <cmath>

namespace fx
{
// The static waveshaping curves of the Distortion and the Clipper. The effects run them per
// sample and the editor's effect display draws them, so both always show the same shape.

namespace DistortionMode
{
enum : int { tube, softClip, hardClip, diode1, diode2, linFold, sinFold, zeroSquare, downsample, asym, rectify, sineShaper };
constexpr int count = 12;
} // namespace DistortionMode

namespace ClipperShape
{
enum : int { hard, soft, cubic };
}

// Gain in front of every shaping mode except Downsample.
inline float distortionPreGain (float drive) { return 40.0f * drive * drive + 1.0f; }

// Downsample takes a new sample every this many input samples (fractional lengths alternate).
inline float downsampleHoldLength (float drive) { return 40.0f * drive + 1.0f; }

// How many quarter sine cycles the "Sine Shaper" sweeps at full input.
inline float sineShaperWidth (float drive) { return 2.0f * drive + 1.0f; }

// Mode curve for an input that already carries the pre-gain. Downsample has no static curve
// (it is a sample-and-hold in time) and returns its input.
inline float distortionCurve (int mode, float u, float sineWidth)
{
    switch (mode)
    {
        case DistortionMode::tube: return 0.95f * (dsp::softClip (u + 0.18f) - dsp::softClip (0.18f));
        case DistortionMode::softClip: return u / (std::abs (u) + 1.0f);
        case DistortionMode::hardClip: return std::clamp (u, -1.0f, 1.0f);
        case DistortionMode::diode1: return u > 0.0f ? 1.0f - std::exp (-u) : -0.75f * (1.0f - std::exp (u));
        case DistortionMode::diode2: return u >= 0.0f ? 1.0f - std::exp (-u) : -(1.0f - std::exp (0.5f * u));
        case DistortionMode::linFold:
        {
            const float r = u - 4.0f * std::floor (u / 4.0f);
            return r <= 1.0f ? r : (r <= 3.0f ? 2.0f - r : r - 4.0f);
        }
        case DistortionMode::sinFold: return std::sin (1.5708f * u);
        case DistortionMode::zeroSquare: return dsp::softClip (8.0f * u);
        case DistortionMode::asym: return u > 0.0f ? dsp::softClip (1.5f * u) : 1.2f * dsp::softClip (0.5f * u);
        case DistortionMode::rectify: return std::abs (dsp::softClip (u));
        case DistortionMode::sineShaper: return std::sin (1.5708f * sineWidth * dsp::softClip (u));
        default: return u;
    }
}

// Clipper curve without anti-aliasing: the display's picture, the "Cubic" shape, and the value
// the anti-aliased shapes fall back to when two inputs are too close for a difference quotient.
inline float clipperCurve (int shape, float a)
{
    switch (shape)
    {
        case ClipperShape::hard: return std::clamp (a, -1.0f, 1.0f);
        case ClipperShape::soft: return std::tanh (a);
        default:
        {
            const float v = std::clamp (a, -1.5f, 1.5f);
            return std::clamp (v - v * v * v / 6.75f, -1.0f, 1.0f);
        }
    }
}
} // namespace fx
