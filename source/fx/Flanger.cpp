/*
 * Runs the flanger in chunks. Each chunk computes both channels' LFO phases and turns them into
 * delay times in samples. It takes every tap from the lines first, then writes the chunk's input
 * plus feedback. SilentWrites tracks how long the lines have received only silence, which decides
 * holdsSilence, and passSilence advances only the LFO phase.
 */
#include "Flanger.h"

#include "ChunkTaps.h"
#include "dsp/DspPrimitives.h"
#include "dsp/FastMath.h"
#include "params/ParamIds.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace fx
{
namespace
{
constexpr int rateRow = pid::fl_rate;
constexpr int depthRow = pid::fl_depth;
constexpr int feedbackRow = pid::fl_fb;
constexpr int delayRow = pid::fl_delay;
constexpr int stereoRow = pid::fl_phase;
constexpr int mixRow = pid::fl_mix;

// Cycles per sample; for example, 0.5 Hz at 48 kHz gives about 1.04e-5. process and passSilence
// share it, so both advance the phase alike.
float phaseIncrement (const float* params, float sampleRate)
{
    return params[rateRow] / sampleRate;
}
} // namespace

Flanger::Flanger() : SwitchedEffect (pid::fl_on) {}

void Flanger::prepare (double rate)
{
    const auto sr = (float) rate;
    // 30 ms at the sample rate plus four samples, for example 1444 at 48 kHz.
    lineL.allocate (4 + (int) (0.03f * sr));
    lineR.allocate (4 + (int) (0.03f * sr));
    SwitchedEffect::prepare (rate);
}

void Flanger::reset()
{
    lineL.clear();
    lineR.clear();
    silentWrites.reset();
    // Switching the effect on again starts the LFO at phase 0.
    phase = 0.0f;
}

void Flanger::process (float* left, float* right, int numSamples, const EffectContext& context)
{
    const float* params = context.params;
    const float sr = sampleRate;
    // The tap runs from 0.15 to 0.15 + sweep times base. For example, 5 ms at 48 kHz with depth 1
    // gives base 240 and a tap from 36 to 480 samples.
    const float sweep = params[depthRow] * 1.85f;
    const float base = params[delayRow] * 0.001f * sr;
    const float feedback = params[feedbackRow];
    const float mix = params[mixRow];
    // Mix 0 leaves the dry signal alone; mix 1 gives equal halves of wet and dry.
    const float wetGain = 0.5f * mix;
    const float dryGain = 1.0f - 0.5f * mix;
    const float rightOffset = 0.5f * params[stereoRow];
    const float increment = phaseIncrement (params, sr);

    // The taps are read before the write, so the input reaches them d + 1 samples late; the delay
    // sweeps from 0.15 to 0.15 + sweep times the base. A chunk takes all its taps before it writes,
    // which is exact while every tap reaches back beyond the chunk; the margin of one sample covers
    // the rounding of the sine.
    const float shortestTap = std::max (std::min (0.15f, 0.15f + sweep) * base, 1.0f) - 1.0f;
    // With base 240 the shortest tap is 36, so a chunk is 35 samples long. A very short delay
    // falls back to one sample per chunk.
    const int chunkLength = std::clamp ((int) shortestTap, 1, maxChunkLength);

    for (int start = 0; start < numSamples; start += chunkLength)
    {
        const int count = std::min (chunkLength, numSamples - start);
        float* chunkL = left + start;
        float* chunkR = right + start;

        ChunkValues<2> taps;
        fillStereoPhases (taps, count, phase, rightOffset, increment);
        for (int n = 0; n < count; ++n)
            for (size_t c = 0; c < 2; ++c)
                taps[(size_t) n][c] = std::max (((0.5f * dsp::sineOfCycle (taps[(size_t) n][c]) + 0.5f) * sweep + 0.15f) * base, 1.0f);

        // All taps come before the chunk's writes, so sample n reaches back n frames less.
        tapChunk (taps, count, [this] (int n, std::size_t c, int whole) { return (c == 0 ? lineL : lineR).frame (whole - n); });

        std::array<float, maxChunkLength> writtenL, writtenR;
        for (int n = 0; n < count; ++n)
        {
            const auto [vL, vR] = taps[(size_t) n];
            // The line takes the input plus the scaled tap, which gives the feedback path.
            writtenL[(size_t) n] = dsp::zeroIfTiny (vL * feedback + chunkL[n]);
            writtenR[(size_t) n] = dsp::zeroIfTiny (vR * feedback + chunkR[n]);
            chunkL[n] = wetGain * vL + dryGain * chunkL[n];
            chunkR[n] = wetGain * vR + dryGain * chunkR[n];
        }
        lineL.writeBlock (writtenL.data(), count);
        lineR.writeBlock (writtenR.data(), count);
        // The later of the two channels' last non-silent samples counts for both lines.
        silentWrites.wrote (count, std::max (lastSound (writtenL.data(), count), lastSound (writtenR.data(), count)));
    }
}

bool Flanger::holdsSilence (const EffectContext&) const
{
    // Both lines are allocated with the same request, so the left line's size stands for both.
    return silentWrites.cover (lineL.size());
}

void Flanger::passSilence (int numSamples, const EffectContext& context)
{
    // The lines already hold silence, so only the LFO phase moves, with the increment process
    // uses.
    phase = phaseAfter (phase, phaseIncrement (context.params, sampleRate), numSamples);
}
} // namespace fx
