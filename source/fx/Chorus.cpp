#include "Chorus.h"

#include "ChunkTaps.h"
#include "dsp/DspPrimitives.h"
#include "dsp/FastMath.h"
#include "StateFlush.h"
#include "params/ParamIds.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace fx
{
namespace
{
constexpr int rateRow = pid::ch_rate;
constexpr int depthRow = pid::ch_depth;
constexpr int delayRow = pid::ch_delay;
constexpr int feedbackRow = pid::ch_fb;
constexpr int lowPassRow = pid::ch_lpf;
constexpr int mixRow = pid::ch_mix;

float phaseIncrement (const float* params, float sampleRate)
{
    return params[rateRow] / sampleRate;
}
} // namespace

Chorus::Chorus() : SwitchedEffect (pid::ch_on) {}

void Chorus::prepare (double rate)
{
    const auto sr = (float) rate;
    lineL.allocate (4 + (int) (0.08f * sr));
    lineR.allocate (4 + (int) (0.08f * sr));
    SwitchedEffect::prepare (rate);
}

void Chorus::reset()
{
    lineL.clear();
    lineR.clear();
    silentWrites.reset();
    lpStateL = lpStateR = 0.0f;
    phase = 0.0f;
}

void Chorus::process (float* left, float* right, int numSamples, const EffectContext& context)
{
    const float* params = context.params;
    const float sr = sampleRate;
    const float centre = params[delayRow] * 0.001f * sr;
    const float swing = centre * params[depthRow] * 0.8f;
    const float lowPass = dsp::onePoleCoefficient (params[lowPassRow], sr);
    const float feedback = params[feedbackRow];
    const float mix = params[mixRow];
    const float wetGain = 0.5f * mix;
    const float dryGain = 1.0f - 0.5f * mix;
    const float increment = phaseIncrement (params, sr);

    // The taps are read before the write, so the input reaches them d + 1 samples late. A chunk
    // takes all its taps before it writes, which is exact while every tap reaches back beyond the
    // chunk; the margin of one sample covers the rounding of the sine.
    const float shortestTap = std::max (centre - std::abs (swing), 1.0f) - 1.0f;
    const int chunkLength = std::clamp ((int) shortestTap, 1, maxChunkLength);

    for (int start = 0; start < numSamples; start += chunkLength)
    {
        const int count = std::min (chunkLength, numSamples - start);
        float* chunkL = left + start;
        float* chunkR = right + start;

        // Per sample: the two left voices, half a cycle apart, then the two right ones a quarter
        // cycle ahead of them.
        ChunkValues<4> taps;
        for (int n = 0; n < count; ++n)
        {
            const float rightPhase = phase + 0.25f;
            taps[(size_t) n] = { phase, 0.5f + phase, rightPhase, 0.5f + rightPhase };
            phase = advancePhase (phase, increment);
        }
        for (int n = 0; n < count; ++n)
            for (size_t v = 0; v < 4; ++v)
                taps[(size_t) n][v] = std::max (dsp::sineOfCycle (taps[(size_t) n][v]) * swing + centre, 1.0f);

        tapChunk (taps, count, [this] (int n, std::size_t v, int whole) { return (v < 2 ? lineL : lineR).frame (whole - n); });

        // The mean of the voices passes the low-pass, and the line takes it back times the feedback.
        // The filter states stay local while the chunk's output is written, which they cannot alias.
        float wL = lpStateL, wR = lpStateR;
        std::array<float, maxChunkLength> writtenL, writtenR;
        for (int n = 0; n < count; ++n)
        {
            const auto& t = taps[(size_t) n];
            wL += (0.5f * (t[0] + t[1]) - wL) * lowPass;
            wR += (0.5f * (t[2] + t[3]) - wR) * lowPass;
            writtenL[(size_t) n] = dsp::zeroIfTiny (wL * feedback + chunkL[n]);
            writtenR[(size_t) n] = dsp::zeroIfTiny (wR * feedback + chunkR[n]);
            chunkL[n] = wetGain * wL + dryGain * chunkL[n];
            chunkR[n] = wetGain * wR + dryGain * chunkR[n];
        }
        lpStateL = wL, lpStateR = wR;
        lineL.writeBlock (writtenL.data(), count);
        lineR.writeBlock (writtenR.data(), count);
        silentWrites.wrote (count, std::max (lastSound (writtenL.data(), count), lastSound (writtenR.data(), count)));
    }

    flushInaudible (lpStateL);
    flushInaudible (lpStateR);
}

bool Chorus::holdsSilence (const EffectContext&) const
{
    return silentWrites.cover (lineL.size()) && lpStateL == 0.0f && lpStateR == 0.0f;
}

void Chorus::passSilence (int numSamples, const EffectContext& context)
{
    phase = phaseAfter (phase, phaseIncrement (context.params, sampleRate), numSamples);
}
} // namespace fx
