#include "Clipper.h"

#include "DistortionCurves.h"
#include "params/ParamIds.h"

#include <cmath>

namespace fx
{
namespace
{
constexpr int driveRow = pid::cl_drive;
constexpr int ceilingRow = pid::cl_ceiling;
constexpr int shapeRow = pid::cl_shape;
constexpr int mixRow = pid::cl_mix;

// The antiderivatives are differenced over steps as small as 1e-5 at driven levels up to about 60;
// in single precision that cancellation lets the mean overshoot the ceiling by a percent.
double hardClipAntiderivative (double v)
{
    const double a = std::abs (v);
    return a <= 1.0 ? 0.5 * v * v : a - 0.5;
}

// ln cosh v, written so it cannot overflow.
double softClipAntiderivative (double v)
{
    const double a = std::abs (v);
    return a + std::log1p (std::exp (-2.0 * a)) - 0.6931471805599453;
}

float antialiasedHardClip (float h, float p)
{
    if (std::abs (h - p) < 1.0e-5f)
        return clipperCurve (ClipperShape::hard, 0.5f * (h + p));
    return (float) ((hardClipAntiderivative (h) - hardClipAntiderivative (p)) / ((double) h - (double) p));
}

float antialiasedSoftClip (float h, float p)
{
    if (std::abs (h - p) < 1.0e-4f)
        return clipperCurve (ClipperShape::soft, 0.5f * (h + p));
    return (float) ((softClipAntiderivative (h) - softClipAntiderivative (p)) / ((double) h - (double) p));
}

float clipped (int shape, float h, float p)
{
    switch (shape)
    {
        case ClipperShape::hard: return antialiasedHardClip (h, p);
        case ClipperShape::soft: return antialiasedSoftClip (h, p);
        default: return clipperCurve (ClipperShape::cubic, h);
    }
}
} // namespace

Clipper::Clipper() : SwitchedEffect (pid::cl_on) {}

void Clipper::reset()
{
    previousDriven = {};
}

void Clipper::process (float* left, float* right, int numSamples, const EffectContext& context)
{
    const float* params = context.params;
    const float drive = std::pow (10.0f, params[driveRow] / 20.0f);
    const float ceiling = std::pow (10.0f, params[ceilingRow] / 20.0f);
    const int shape = (int) params[shapeRow];
    const float mix = params[mixRow];

    auto& [previousL, previousR] = previousDriven;
    for (int i = 0; i < numSamples; ++i)
    {
        const float xL = left[i];
        const float xR = right[i];
        const float hL = xL * drive;
        const float hR = xR * drive;
        const float mL = clipped (shape, hL, previousL);
        const float mR = clipped (shape, hR, previousR);
        previousL = hL;
        previousR = hR;
        left[i] = xL + (mL * ceiling - xL) * mix;
        right[i] = xR + (mR * ceiling - xR) * mix;
    }
}

// Silence driven is silence, so the previous samples are all the clipper carries.
bool Clipper::holdsSilence (const EffectContext&) const
{
    return previousDriven[0] == 0.0f && previousDriven[1] == 0.0f;
}

// Nothing moves on without sound.
void Clipper::passSilence (int, const EffectContext&) {}
} // namespace fx
