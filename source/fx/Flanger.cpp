#include "Flanger.h"

#include "StateFlush.h"
#include "processor/ParamSpec.h"

#include <algorithm>
#include <cmath>

namespace fx
{
namespace
{
const int rateRow = paramIndexOf ("fl_rate");
const int depthRow = paramIndexOf ("fl_depth");
const int feedbackRow = paramIndexOf ("fl_fb");
const int delayRow = paramIndexOf ("fl_delay");
const int stereoRow = paramIndexOf ("fl_phase");
const int mixRow = paramIndexOf ("fl_mix");

constexpr float twoPi = 6.283185307179586f;

struct FlangerSettings
{
    float sweep;
    float base; // samples
    float feedback;
    float wetGain;
    float dryGain;
};

// One sample of one channel. The tap is taken before the write, so the input reaches it d + 1
// samples late; the delay sweeps from 0.15 to 0.15 + sweep times the base.
float flangerSample (DelayLine& line, float x, float phase, const FlangerSettings& s)
{
    const float lfo = std::sin (twoPi * (phase - std::floor (phase)));
    const float d = std::max (((0.5f * lfo + 0.5f) * s.sweep + 0.15f) * s.base, 1.0f);
    const float v = line.tap (d);
    float recirculated = v * s.feedback + x;
    flushInaudible (recirculated);
    line.write (recirculated);
    return s.wetGain * v + s.dryGain * x;
}
} // namespace

Flanger::Flanger() : SwitchedEffect ("fl_on") {}

void Flanger::prepare (double rate)
{
    const auto sr = (float) rate;
    lineL.allocate (4 + (int) (0.03f * sr));
    lineR.allocate (4 + (int) (0.03f * sr));
    SwitchedEffect::prepare (rate);
}

void Flanger::reset()
{
    lineL.clear();
    lineR.clear();
    phase = 0.0f;
}

void Flanger::process (float* left, float* right, int numSamples, const EffectContext& context)
{
    const float* params = context.params;
    const float sr = sampleRate;
    const float mix = params[mixRow];
    const FlangerSettings settings { params[depthRow] * 1.85f,
                                     params[delayRow] * 0.001f * sr,
                                     params[feedbackRow],
                                     0.5f * mix,
                                     1.0f - 0.5f * mix };
    const float rightOffset = 0.5f * params[stereoRow];
    const float increment = params[rateRow] / sr;

    for (int i = 0; i < numSamples; ++i)
    {
        left[i] = flangerSample (lineL, left[i], phase, settings);
        right[i] = flangerSample (lineR, right[i], phase + rightOffset, settings);
        phase += increment;
        if (phase >= 1.0f)
            phase -= 1.0f;
    }
}
} // namespace fx
