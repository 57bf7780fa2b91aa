#include "Phaser.h"

#include "ChunkTaps.h"
#include "dsp/DspPrimitives.h"
#include "dsp/FastMath.h"
#include "StateFlush.h"
#include "params/ParamIds.h"

#include <algorithm>
#include <array>

namespace fx
{
namespace
{
constexpr int rateRow = pid::ph_rate;
constexpr int depthRow = pid::ph_depth;
constexpr int freqRow = pid::ph_freq;
constexpr int feedbackRow = pid::ph_fb;
constexpr int stereoRow = pid::ph_phase;
constexpr int stagesRow = pid::ph_stages;
constexpr int mixRow = pid::ph_mix;

constexpr float pi = 3.14159265358979f;

int stageCount (const float* params)
{
    return std::clamp ((int) params[stagesRow], 2, maxPhaserStages);
}

float phaseIncrement (const float* params, float sampleRate)
{
    return params[rateRow] / sampleRate;
}

// One sample of one channel through the all-pass stages, with saturated feedback; returns the wet signal.
float phaserStages (PhaserChannel& channel, float x, float a, int stages, float feedback)
{
    float u = x + feedback * channel.feedback;
    for (int k = 0; k < stages; ++k)
    {
        float& state = channel.allpassStates[(size_t) k];
        const float y = a * u + state;
        state = u - a * y;
        u = y;
    }
    channel.feedback = dsp::softClip (u);
    return u;
}
} // namespace

Phaser::Phaser() : SwitchedEffect (pid::ph_on) {}

void Phaser::reset()
{
    for (auto& channel : channels)
    {
        channel.allpassStates.fill (0.0f);
        channel.feedback = 0.0f;
    }
    phase = 0.0f;
}

void Phaser::process (float* left, float* right, int numSamples, const EffectContext& context)
{
    const float* params = context.params;
    const float sr = sampleRate;
    const int stages = stageCount (params);
    const float centre = params[freqRow];
    // Sweep each way at full LFO swing, held within ±60 octaves to keep the power of two in range:
    // a sweep that wide runs into the frequency limits anyway.
    const float octaves = std::clamp (2.0f * params[depthRow], -60.0f, 60.0f);
    const float highest = 0.45f * sr;
    const float feedback = params[feedbackRow];
    const float mix = params[mixRow];
    const float wetGain = 0.5f * mix;
    const float dryGain = 1.0f - 0.5f * mix;
    const float rightOffset = 0.5f * params[stereoRow];
    const float increment = phaseIncrement (params, sr);

    auto& [channelL, channelR] = channels;
    for (int start = 0; start < numSamples; start += maxChunkLength)
    {
        const int count = std::min (maxChunkLength, numSamples - start);
        float* chunkL = left + start;
        float* chunkR = right + start;

        // The all-pass coefficient of each channel for each sample: the corner sweeps exponentially
        // around the centre, within 20 Hz and 0.45 of the sample rate.
        ChunkValues<2> coefficients;
        fillStereoPhases (coefficients, count, phase, rightOffset, increment);
        for (int n = 0; n < count; ++n)
            for (size_t c = 0; c < 2; ++c)
            {
                const float fc = centre * dsp::exp2Approx (octaves * dsp::sineOfCycle (coefficients[(size_t) n][c]));
                coefficients[(size_t) n][c] = fc < 20.0f ? 20.0f : (fc > highest ? highest : fc);
            }
        // The first-order all-pass (a + z⁻¹) / (1 + a·z⁻¹) whose phase passes −90° at fc has
        // a = (T − 1) / (T + 1) with T = tan(π·fc / sr), which is tan(π·fc / sr − π/4).
        for (int n = 0; n < count; ++n)
            for (size_t c = 0; c < 2; ++c)
                coefficients[(size_t) n][c] = dsp::tanApprox (pi * coefficients[(size_t) n][c] / sr - 0.25f * pi);

        for (int n = 0; n < count; ++n)
        {
            const auto [aL, aR] = coefficients[(size_t) n];
            chunkL[n] = wetGain * phaserStages (channelL, chunkL[n], aL, stages, feedback) + dryGain * chunkL[n];
            chunkR[n] = wetGain * phaserStages (channelR, chunkR[n], aR, stages, feedback) + dryGain * chunkR[n];
        }
    }

    for (auto& channel : channels)
    {
        for (auto& state : channel.allpassStates)
            flushInaudible (state);
        flushInaudible (channel.feedback);
    }
}

// Stages beyond the current count are left alone by processing, so whatever they hold does not count.
bool Phaser::holdsSilence (const EffectContext& context) const
{
    const int stages = stageCount (context.params);
    return std::all_of (channels.begin(), channels.end(), [stages] (const PhaserChannel& channel)
                        { return channel.feedback == 0.0f
                              && std::all_of (channel.allpassStates.begin(), channel.allpassStates.begin() + stages,
                                              [] (float state) { return state == 0.0f; }); });
}

void Phaser::passSilence (int numSamples, const EffectContext& context)
{
    phase = phaseAfter (phase, phaseIncrement (context.params, sampleRate), numSamples);
}
} // namespace fx
