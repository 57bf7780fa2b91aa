/*
 * Runs the distortion on each stereo channel. Each block's parameters become one Shaping, and one
 * set of biquad coefficients serves both channels. Each sample then passes through an optional
 * pre-filter, then the mode's curve or a sample-and-hold, then an optional post-filter, a DC
 * blocker and the dry/wet mix. holdsSilence and passSilence rebuild the same Shaping from the
 * parameters, so a skipped silent block leaves the hold counter where process would.
 */
#include "Distortion.h"

#include "DistortionCurves.h"
#include "StateFlush.h"
#include "params/ParamIds.h"

#include <algorithm>

namespace fx
{
namespace
{
// Indices into context.params, read afresh for every block.
constexpr int modeRow = pid::dist_mode;
constexpr int driveRow = pid::dist_drive;
constexpr int mixRow = pid::dist_mix;
constexpr int filterRow = pid::dist_flt;
constexpr int frequencyRow = pid::dist_freq;
constexpr int qRow = pid::dist_q;
constexpr int postRow = pid::dist_post;

// Biquad type for each "dist_flt" choice after "Off": "Low", "Band", "High".
constexpr int filterTypes[] = { dsp::BiquadType::lowPass, dsp::BiquadType::bandPass, dsp::BiquadType::highPass };
} // namespace

Distortion::Distortion() : SwitchedEffect (pid::dist_on) {}

void Distortion::reset()
{
    // Zeroes both channels' filter, DC blocker, held value and hold counter.
    channels = {};
}

bool Distortion::Channel::holdEnds (const Shaping& s)
{
    holdCounter += 1.0f;
    if (holdCounter < s.holdLength)
        return false;
    // Subtracting instead of zeroing keeps the fraction. With holdLength 2.5, values are taken at
    // samples 3, 5, 8 and 10, so the gaps alternate between 2 and 3.
    holdCounter -= s.holdLength;
    return true;
}

float Distortion::Channel::process (float x, const Shaping& s)
{
    // Only one of preFilter and postFilter is ever true, so one biquad serves either position.
    float u = s.preFilter ? filter.process (x) : x;

    if (s.mode == DistortionMode::downsample)
    {
        // Downsample skips the pre-gain and curve. It holds heldGain times the input until the
        // hold ends, so the output stays constant in between.
        if (holdEnds (s))
            heldValue = s.heldGain * u;
        u = heldValue;
    }
    else
    {
        u = distortionCurve (s.mode, u * s.preGain, s.sineWidth);
    }

    if (s.postFilter)
        u = filter.process (u);

    // One-pole high-pass that removes the DC offset that curves such as rectify leave behind.
    const float y = u - dcPreviousInput + 0.995f * dcPreviousOutput;
    dcPreviousInput = u;
    dcPreviousOutput = y;

    // The dry part is the unfiltered input: mix 0 gives x and mix 1 gives the full wet signal y.
    return x + (y - x) * s.mix;
}

// A filter left out keeps its state untouched, and a held value counts only while Downsample holds it.
bool Distortion::Channel::holdsSilence (const Shaping& s) const
{
    const bool filterSilent = ! (s.preFilter || s.postFilter) || (filter.z1 == 0.0f && filter.z2 == 0.0f);
    const bool holdSilent = s.mode != DistortionMode::downsample || heldValue == 0.0f;
    return filterSilent && holdSilent && dcPreviousInput == 0.0f && dcPreviousOutput == 0.0f;
}

inline Distortion::Shaping Distortion::shapingFor (const float* p)
{
    // 0 is Off and 1 to 3 index filterTypes, so the clamp keeps filterTypes[filter - 1] in range.
    const int filter = std::clamp ((int) p[filterRow], 0, 3);
    const bool post = p[postRow] >= 0.5f;
    const float drive = p[driveRow];

    Shaping shaping;
    shaping.mode = std::clamp ((int) p[modeRow], 0, DistortionMode::count - 1);
    shaping.preFilter = filter >= 1 && ! post;
    shaping.postFilter = filter >= 1 && post;
    shaping.preGain = distortionPreGain (drive);
    shaping.holdLength = downsampleHoldLength (drive);
    // For example, drive 0.5 holds 1.5 times the input for 21 samples.
    shaping.heldGain = drive + 1.0f;
    shaping.sineWidth = sineShaperWidth (drive);
    shaping.mix = p[mixRow];
    return shaping;
}

void Distortion::process (float* left, float* right, int numSamples, const EffectContext& context)
{
    const float* p = context.params;
    const int filter = std::clamp ((int) p[filterRow], 0, 3);
    const Shaping shaping = shapingFor (p);

    if (filter >= 1)
    {
        // Designed once per block. When the filter is Off, the old coefficients stay but are never
        // used.
        const auto coefficients = dsp::designBiquad (filterTypes[filter - 1], p[frequencyRow], p[qRow], 0.0f, sampleRate);
        for (auto& channel : channels)
            channel.filter.c = coefficients;
    }

    auto& [channelL, channelR] = channels;
    for (int i = 0; i < numSamples; ++i)
    {
        left[i] = channelL.process (left[i], shaping);
        right[i] = channelR.process (right[i], shaping);
    }

    for (auto& channel : channels)
    {
        flushInaudible (channel.filter);
        flushInaudible (channel.dcPreviousOutput);
    }
}

bool Distortion::holdsSilence (const EffectContext& context) const
{
    const Shaping shaping = shapingFor (context.params);
    // Both channels must hold silence, since each keeps its own states.
    return channels[0].holdsSilence (shaping) && channels[1].holdsSilence (shaping);
}

// Silence through silent filters stays silent, and so does every value the downsampler takes from
// it; only its hold counter moves on.
void Distortion::passSilence (int numSamples, const EffectContext& context)
{
    const Shaping shaping = shapingFor (context.params);
    if (shaping.mode != DistortionMode::downsample)
        return;
    // Counted sample by sample, as process does, so the float counter rounds the same way.
    for (auto& channel : channels)
        for (int i = 0; i < numSamples; ++i)
            channel.holdEnds (shaping);
}
} // namespace fx
