#include "Chorus.h"

#include "DspPrimitives.h"
#include "StateFlush.h"
#include "processor/ParamSpec.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace fx
{
namespace
{
const int rateRow = paramIndexOf ("ch_rate");
const int depthRow = paramIndexOf ("ch_depth");
const int delayRow = paramIndexOf ("ch_delay");
const int feedbackRow = paramIndexOf ("ch_fb");
const int lowPassRow = paramIndexOf ("ch_lpf");
const int mixRow = paramIndexOf ("ch_mix");

constexpr float twoPi = 6.283185307179586f;

struct ChorusSettings
{
    float centre; // samples
    float swing; // samples
    float lowPass; // one-pole coefficient
    float feedback;
    float wetGain;
    float dryGain;
};

float sineOfCycle (float phase)
{
    return std::sin (twoPi * (phase - std::floor (phase)));
}

// One sample of one channel: two voices half a cycle apart, tapped before the write, so the
// input reaches them d + 1 samples late.
float chorusSample (DelayLine& line, float& lpState, float x, float phase, const ChorusSettings& s)
{
    float wet = 0.0f;
    for (const float voiceOffset : { 0.0f, 0.5f })
        wet += line.tap (std::max (sineOfCycle (voiceOffset + phase) * s.swing + s.centre, 1.0f));
    wet *= 0.5f;

    lpState += (wet - lpState) * s.lowPass;
    const float w = lpState;
    float recirculated = w * s.feedback + x;
    flushInaudible (recirculated);
    line.write (recirculated);
    return s.wetGain * w + s.dryGain * x;
}
} // namespace

Chorus::Chorus() : SwitchedEffect ("ch_on") {}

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
    lpStateL = lpStateR = 0.0f;
    phase = 0.0f;
}

void Chorus::process (float* left, float* right, int numSamples, const EffectContext& context)
{
    const float* params = context.params;
    const float sr = sampleRate;
    const float centre = params[delayRow] * 0.001f * sr;
    const float mix = params[mixRow];
    const ChorusSettings settings { centre,
                                    centre * params[depthRow] * 0.8f,
                                    onePoleCoefficient (params[lowPassRow], sr),
                                    params[feedbackRow],
                                    0.5f * mix,
                                    1.0f - 0.5f * mix };
    const float increment = params[rateRow] / sr;

    for (int i = 0; i < numSamples; ++i)
    {
        left[i] = chorusSample (lineL, lpStateL, left[i], phase, settings);
        right[i] = chorusSample (lineR, lpStateR, right[i], phase + 0.25f, settings);
        phase += increment;
        if (phase >= 1.0f)
            phase -= 1.0f;
    }

    flushInaudible (lpStateL);
    flushInaudible (lpStateR);
}
} // namespace fx
