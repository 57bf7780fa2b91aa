#include "Phaser.h"

#include "DspPrimitives.h"
#include "StateFlush.h"
#include "processor/ParamSpec.h"

#include <algorithm>
#include <cmath>

namespace fx
{
namespace
{
const int rateRow = paramIndexOf ("ph_rate");
const int depthRow = paramIndexOf ("ph_depth");
const int freqRow = paramIndexOf ("ph_freq");
const int feedbackRow = paramIndexOf ("ph_fb");
const int stereoRow = paramIndexOf ("ph_phase");
const int stagesRow = paramIndexOf ("ph_stages");
const int mixRow = paramIndexOf ("ph_mix");

constexpr float pi = 3.14159265358979f;
constexpr float twoPi = 2.0f * pi;

struct PhaserSettings
{
    int stages;
    float centre; // Hz
    float octaves; // sweep each way at full LFO swing
    float lowest, highest; // Hz
    float sampleRate;
    float feedback;
    float wetGain;
    float dryGain;
};

// Coefficient of the first-order all-pass (a + z⁻¹) / (1 + a·z⁻¹) whose phase passes −90° at fc.
float allpassCoefficient (float fc, float sampleRate)
{
    const float t = std::tan (pi * fc / sampleRate);
    return (t - 1.0f) / (t + 1.0f);
}

float phaserSample (PhaserChannel& channel, float x, float phase, const PhaserSettings& s)
{
    const float lfo = std::sin (twoPi * (phase - std::floor (phase)));
    const float fc = std::clamp (s.centre * std::exp2 (s.octaves * lfo), s.lowest, s.highest);
    const float a = allpassCoefficient (fc, s.sampleRate);

    float u = x + s.feedback * channel.feedback;
    for (int k = 0; k < s.stages; ++k)
    {
        float& state = channel.allpassStates[(size_t) k];
        const float y = a * u + state;
        state = u - a * y;
        u = y;
    }
    channel.feedback = softClip (u);
    return s.wetGain * u + s.dryGain * x;
}
} // namespace

Phaser::Phaser() : SwitchedEffect ("ph_on") {}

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
    const float mix = params[mixRow];
    const PhaserSettings settings { std::clamp ((int) params[stagesRow], 2, maxPhaserStages),
                                    params[freqRow],
                                    2.0f * params[depthRow],
                                    20.0f,
                                    0.45f * sr,
                                    sr,
                                    params[feedbackRow],
                                    0.5f * mix,
                                    1.0f - 0.5f * mix };
    const float rightOffset = 0.5f * params[stereoRow];
    const float increment = params[rateRow] / sr;

    for (int i = 0; i < numSamples; ++i)
    {
        left[i] = phaserSample (channels[0], left[i], phase, settings);
        right[i] = phaserSample (channels[1], right[i], phase + rightOffset, settings);
        phase += increment;
        if (phase >= 1.0f)
            phase -= 1.0f;
    }

    for (auto& channel : channels)
    {
        for (auto& state : channel.allpassStates)
            flushInaudible (state);
        flushInaudible (channel.feedback);
    }
}
} // namespace fx
