#include "Reverb.h"

#include "DspPrimitives.h"
#include "processor/ParamSpec.h"

#include <algorithm>
#include <cmath>

namespace fx
{
namespace
{
const int sizeRow = paramIndexOf ("rv_size");
const int decayRow = paramIndexOf ("rv_decay");
const int dampRow = paramIndexOf ("rv_damp");
const int preDelayRow = paramIndexOf ("rv_pre");
const int widthRow = paramIndexOf ("rv_width");
const int lowCutRow = paramIndexOf ("rv_lo");
const int highCutRow = paramIndexOf ("rv_hi");
const int mixRow = paramIndexOf ("rv_mix");

constexpr float twoPi = 6.283185307179586f;

// Base lengths of the network lines in ms.
constexpr std::array<float, Reverb::numLines> lineMs { 31.3f, 37.7f, 43.9f, 51.1f, 58.3f, 66.7f, 74.9f, 83.3f };

// 6.9078 * lineMs / 1000: a line's loop gain exp(-size * kappa / T) makes it fall 60 dB in T seconds.
constexpr std::array<float, Reverb::numLines> decayConstants { 0.21621415f, 0.26042408f, 0.30325246f,
                                                               0.3529886f,  0.40272474f, 0.46075025f, 0.51739424f, 0.57541984f };

constexpr std::array<float, Reverb::numDiffusers> diffuserMs { 4.8f, 7.7f, 11.3f, 16.1f };
constexpr float diffuserGain = 0.6f;
constexpr float rightDiffuserScale = 1.13f;



// Schroeder all-pass: the line holds v = x + g * d, where d is v from `length` samples ago
// (a tap before the write at length - 1); the output is d - g * v.
inline float allPass (DelayLine& line, int length, float x)
{
    const float delayed = line.tap ((float) (length - 1));
    const float v = x + diffuserGain * delayed;
    line.write (zeroIfTiny (v));
    return delayed - diffuserGain * v;
}
} // namespace

float reverbDampingCornerHz (float damping)
{
    return 18000.0f * std::pow (1.0f / 15.0f, std::clamp (damping, 0.0f, 1.0f));
}

// Sized for the starting rate of 48 kHz, so the effect works even before the host prepares it.
Reverb::Reverb() : SwitchedEffect ("rv_on")
{
    prepare (48000.0);
}

void Reverb::prepareDiffusers (std::array<Diffuser, numDiffusers>& diffusers, float lengthScale, float sampleRate)
{
    for (size_t i = 0; i < diffusers.size(); ++i)
    {
        diffusers[i].length = std::max ((int) (lengthScale * diffuserMs[i] * 0.001f * sampleRate), 1);
        diffusers[i].line.allocate (diffusers[i].length + 8);
    }
}

void Reverb::prepare (double rate)
{
    const float sr = (float) rate;
    for (auto& line : lines)
        line.allocate (20 + (int) (0.45f * sr));
    preDelayL.allocate (20 + (int) (0.25f * sr));
    preDelayR.allocate (20 + (int) (0.25f * sr));
    prepareDiffusers (diffusersL, 1.0f, sr);
    prepareDiffusers (diffusersR, rightDiffuserScale, sr);

    for (int k = 0; k < numLines; ++k)
    {
        lfoPhase[(size_t) k] = (float) k / (float) numLines;
        lfoIncrement[(size_t) k] = (0.11f + 0.1f * (float) k) / sr;
    }
    SwitchedEffect::prepare (rate);
}

void Reverb::reset()
{
    for (auto& line : lines)
        line.clear();
    preDelayL.clear();
    preDelayR.clear();
    for (auto* side : { &diffusersL, &diffusersR })
        for (auto& diffuser : *side)
            diffuser.line.clear();
    lowStateL = lowStateR = highStateL = highStateR = 0.0f;
    damp.fill (0.0f);
}

void Reverb::process (float* left, float* right, int numSamples, const EffectContext& context)
{
    const float* p = context.params;
    const float sr = sampleRate;

    const float decaySeconds = std::max (p[decayRow], 0.2f) * 1.12f;
    const float sizeScale = 0.9f * p[sizeRow] + 0.6f;

    std::array<float, numLines> decayGain {};
    std::array<float, numLines> baseDelay {};
    float meanGain = 0.0f;
    for (size_t k = 0; k < (size_t) numLines; ++k)
    {
        decayGain[k] = std::exp (-sizeScale * decayConstants[k] / decaySeconds);
        meanGain += decayGain[k] / (float) numLines;
        // The tap is read before the write, so one sample less gives the line's scaled length.
        baseDelay[k] = lineMs[k] * 0.001f * sr * sizeScale - 1.0f;
    }
    // Keeps the level of the tail roughly independent of the decay time.
    const float inputGain = std::sqrt (std::max (1.0f - meanGain * meanGain, 0.0f));

    const float cDamp = 1.0f - std::exp (-twoPi * std::min (0.45f * sr, reverbDampingCornerHz (p[dampRow])) / sr);
    const float modulationDepth = 2.2f * sr / 48000.0f;
    const float preDelay = std::max (std::clamp (p[preDelayRow] * 0.001f * sr, 0.0f, 0.2f * sr), 1.0f);
    const float cLowCut = onePoleCoefficient (p[lowCutRow], sr);
    const float cHighCut = onePoleCoefficient (p[highCutRow], sr);
    const float width = p[widthRow];
    const float mix = p[mixRow];

    for (int n = 0; n < numSamples; ++n)
    {
        const float xL = left[n], xR = right[n];

        // Written first, so the taps delay by exactly the pre-delay.
        preDelayL.write (xL);
        preDelayR.write (xR);
        float inL = bandLimit (preDelayL.tap (preDelay), lowStateL, highStateL, cLowCut, cHighCut);
        float inR = bandLimit (preDelayR.tap (preDelay), lowStateR, highStateR, cLowCut, cHighCut);
        for (auto& diffuser : diffusersL)
            inL = allPass (diffuser.line, diffuser.length, inL);
        for (auto& diffuser : diffusersR)
            inR = allPass (diffuser.line, diffuser.length, inR);
        inL *= inputGain;
        inR *= inputGain;

        std::array<float, numLines> out {};
        float sum = 0.0f;
        for (size_t k = 0; k < (size_t) numLines; ++k)
        {
            lfoPhase[k] += lfoIncrement[k];
            if (lfoPhase[k] >= 1.0f)
                lfoPhase[k] -= 1.0f;
            const float d = std::max (std::sin (twoPi * lfoPhase[k]) * modulationDepth + baseDelay[k], 1.0f);
            const float x = lines[k].tap (d);
            damp[k] = zeroIfTiny (damp[k] + (x - damp[k]) * cDamp);
            out[k] = damp[k] * decayGain[k];
            sum += out[k];
        }

        // Householder reflection I - (2/8) * ones: lossless, so only the decay gains shorten the tail.
        const float reflection = 0.25f * sum;
        for (size_t k = 0; k < (size_t) numLines; ++k)
            lines[k].write (zeroIfTiny (out[k] - reflection + (k % 2 == 0 ? inL : inR)));

        const float a = 0.6f * (damp[0] - damp[2] + damp[4] - damp[6]);
        const float b = 0.6f * (damp[1] + damp[3] - damp[5] - damp[7]);
        const float mid = 0.5f * (a + b);
        const float side = 0.5f * (a - b) * width;
        left[n] = xL + mix * (mid + side);
        right[n] = xR + mix * (mid - side);
    }
}
} // namespace fx
