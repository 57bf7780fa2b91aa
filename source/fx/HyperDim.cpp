#include "HyperDim.h"

#include "DspPrimitives.h"
#include "StateFlush.h"
#include "processor/ParamSpec.h"

#include <algorithm>
#include <cmath>

namespace fx
{
namespace
{
const int hyperRateRow = paramIndexOf ("hd_h_rate");
const int hyperDetuneRow = paramIndexOf ("hd_h_detune");
const int hyperUnisonRow = paramIndexOf ("hd_h_uni");
const int hyperMixRow = paramIndexOf ("hd_h_mix");
const int dimSizeRow = paramIndexOf ("hd_d_size");
const int dimMixRow = paramIndexOf ("hd_d_mix");

constexpr float twoPi = 6.283185307179586f;
// Below this a mix counts as off, and its taps are skipped.
constexpr float mixThreshold = 0.001f;

float sineOfCycle (float phase)
{
    return std::sin (twoPi * (phase - std::floor (phase)));
}

float advancePhase (float phase, float increment)
{
    phase += increment;
    return phase >= 1.0f ? phase - 1.0f : phase;
}
} // namespace

HyperDim::HyperDim() : SwitchedEffect ("hd_on") {}

void HyperDim::prepare (double rate)
{
    const auto sr = (float) rate;
    inputLeft.allocate (4 + (int) (0.08f * sr));
    inputRight.allocate (4 + (int) (0.08f * sr));
    hyperLeft.allocate (4 + (int) (0.04f * sr));
    hyperRight.allocate (4 + (int) (0.04f * sr));
    SwitchedEffect::prepare (rate);
}

void HyperDim::reset()
{
    inputLeft.clear();
    inputRight.clear();
    hyperLeft.clear();
    hyperRight.clear();
    voicePhases.fill (0.0f);
    dimPhase = 0.0f;
    hpStateL = hpStateR = 0.0f;
}

void HyperDim::process (float* left, float* right, int numSamples, const EffectContext& context)
{
    const float* params = context.params;
    const float sr = sampleRate;

    const int voices = std::clamp ((int) params[hyperUnisonRow], 2, maxVoices);
    const float hyperMix = params[hyperMixRow];
    const float dimMix = params[dimMixRow];
    const float size = params[dimSizeRow];
    const bool hyperOn = hyperMix > mixThreshold;
    const bool dimOn = dimMix > mixThreshold;

    const float hyperDepth = params[hyperDetuneRow] * 0.009f * sr;
    const float hyperCentre = 0.014f * sr;
    const float dimSwing = (size * 0.0013f + 0.0004f) * sr;
    const float dimCentre = (size * 0.009f + 0.003f) * sr;
    const float hpCoefficient = onePoleCoefficient (200.0f, sr);
    const float dimIncrement = 0.55f / sr;
    const float voiceGain = 2.0f / (float) voices;

    // Voice rates spread by 8.3 % steps around the set rate, the middle voice (or pair) at it.
    const int firstRateStep = -(voices / 2);
    const float hyperIncrement = params[hyperRateRow] / sr;
    std::array<float, maxVoices> increments {}, phaseOffsets {}, pans {};
    for (int j = 0; j < voices; ++j)
    {
        increments[(size_t) j] = hyperIncrement * (1.0f + 0.083f * (float) (j + firstRateStep));
        phaseOffsets[(size_t) j] = (float) j / (float) voices;
        pans[(size_t) j] = (float) j / (float) (voices - 1);
    }

    for (int i = 0; i < numSamples; ++i)
    {
        const float xL = left[i];
        const float xR = right[i];
        inputLeft.write (xL);
        inputRight.write (xR);

        float sumL = 0.0f, sumR = 0.0f;
        if (hyperOn)
        {
            for (size_t j = 0; j < (size_t) voices; ++j)
            {
                const float d = std::max (sineOfCycle (voicePhases[j] + phaseOffsets[j]) * hyperDepth + hyperCentre, 1.0f);
                const float a = inputLeft.tap (d);
                const float b = inputRight.tap (d);
                sumL += (1.0f - pans[j]) * (a + 0.25f * b);
                sumR += pans[j] * (b + 0.25f * a);
            }
            sumL *= voiceGain;
            sumR *= voiceGain;
        }
        for (size_t j = 0; j < (size_t) voices; ++j)
            voicePhases[j] = advancePhase (voicePhases[j], increments[j]);

        float yL = xL + (sumL - xL) * hyperMix;
        float yR = xR + (sumR - xR) * hyperMix;
        hyperLeft.write (yL);
        hyperRight.write (yR);

        if (dimOn)
        {
            // The second swing runs half a cycle behind the first: sin(2π(φ + 0.5)) = −sin(2πφ).
            const float s = sineOfCycle (dimPhase) * dimSwing;
            const float s2 = -s;
            const float c1 = hyperLeft.tap (std::max (dimCentre + s, 1.0f));
            const float c2 = hyperLeft.tap (std::max (1.7f * dimCentre - s2, 1.0f));
            const float d1 = hyperRight.tap (std::max (dimCentre + s2, 1.0f));
            const float d2 = hyperRight.tap (std::max (1.7f * dimCentre - s, 1.0f));
            const float wetL = 0.5f * (d2 + c1) - 0.35f * d1;
            const float wetR = 0.5f * (c2 + d1) - 0.35f * c1;
            hpStateL += (wetL - hpStateL) * hpCoefficient;
            hpStateR += (wetR - hpStateR) * hpCoefficient;
            yL += (wetL - hpStateL) * dimMix;
            yR += (wetR - hpStateR) * dimMix;
        }
        dimPhase = advancePhase (dimPhase, dimIncrement);

        left[i] = yL;
        right[i] = yR;
    }

    flushInaudible (hpStateL);
    flushInaudible (hpStateR);
}
} // namespace fx
