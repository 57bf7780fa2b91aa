#include "Reverb.h"

#include "ChunkTaps.h"
#include "dsp/DspPrimitives.h"
#include "dsp/FastMath.h"
#include "params/ParamIds.h"

#include <algorithm>
#include <cmath>

namespace fx
{
namespace
{
constexpr int sizeRow = pid::rv_size;
constexpr int decayRow = pid::rv_decay;
constexpr int dampRow = pid::rv_damp;
constexpr int preDelayRow = pid::rv_pre;
constexpr int widthRow = pid::rv_width;
constexpr int lowCutRow = pid::rv_lo;
constexpr int highCutRow = pid::rv_hi;
constexpr int mixRow = pid::rv_mix;

constexpr float twoPi = 6.283185307179586f;

// Base lengths of the network lines in ms.
constexpr std::array<float, Reverb::numLines> lineMs { 31.3f, 37.7f, 43.9f, 51.1f, 58.3f, 66.7f, 74.9f, 83.3f };

// 6.9078 * lineMs / 1000: a line's loop gain exp(-size * kappa / T) makes it fall 60 dB in T seconds.
constexpr std::array<float, Reverb::numLines> decayConstants { 0.21621415f, 0.26042408f, 0.30325246f,
                                                               0.3529886f,  0.40272474f, 0.46075025f, 0.51739424f, 0.57541984f };

constexpr std::array<float, Reverb::numDiffusers> diffuserMs { 4.8f, 7.7f, 11.3f, 16.1f };
constexpr float diffuserGain = 0.6f;
constexpr float rightDiffuserScale = 1.13f;
} // namespace

float reverbDampingCornerHz (float damping)
{
    return 18000.0f * std::pow (1.0f / 15.0f, std::clamp (damping, 0.0f, 1.0f));
}

// Sized for the starting rate of 48 kHz, so the effect works even before the host prepares it.
Reverb::Reverb() : SwitchedEffect (pid::rv_on)
{
    prepare (48000.0);
}

void Reverb::prepareDiffusers (DiffuserChain& diffusers, float lengthScale, float sampleRate)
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
    lines.allocate (20 + (int) (0.45f * sr));
    // Beyond the longest pre-delay of 0.2 s, this leaves room for a chunk written ahead of its taps.
    inputL.preDelay.allocate (20 + (int) (0.25f * sr));
    inputR.preDelay.allocate (20 + (int) (0.25f * sr));
    prepareDiffusers (inputL.diffusers, 1.0f, sr);
    prepareDiffusers (inputR.diffusers, rightDiffuserScale, sr);
    longestLine = std::max (lines.size(), inputL.preDelay.size());
    for (const auto* side : { &inputL, &inputR })
        for (const auto& diffuser : side->diffusers)
            longestLine = std::max (longestLine, diffuser.line.size());

    for (int k = 0; k < numLines; ++k)
    {
        lfoPhase[(size_t) k] = (float) k / (float) numLines;
        lfoIncrement[(size_t) k] = (0.11f + 0.1f * (float) k) / sr;
    }
    SwitchedEffect::prepare (rate);
}

void Reverb::InputSide::clear()
{
    preDelay.clear();
    for (auto& diffuser : diffusers)
        diffuser.line.clear();
    lowState = highState = 0.0f;
}

void Reverb::reset()
{
    lines.clear();
    inputL.clear();
    inputR.clear();
    silentWrites.reset();
    damp.fill (0.0f);
}

void Reverb::InputSide::delay (const float* x, float* delayed, int count, float preDelaySamples)
{
    // Written first, so the taps delay by exactly the pre-delay: the tap of sample n reads the four
    // samples from preDelay + 2 down to preDelay - 1 before it.
    preDelay.writeBlock (x, count);
    const int whole = (int) preDelaySamples;
    const float fraction = preDelaySamples - (float) whole;
    std::array<float, maxChunkLength + 3> span;
    preDelay.copyWritten (count + whole + 2, span.data(), count + 3);
    for (int n = 0; n < count; ++n)
        delayed[n] = dsp::catmullRom (&span[(size_t) n], fraction);
}

// Inline, so it stays inside process(): out of line it costs the reverb some 8 % more.
inline int Reverb::InputSide::diffuse (float* x, int count)
{
    // Schroeder all-passes: the line holds v = x + g * d, where d is v from `length` samples ago;
    // the output is d - g * v. No all-pass is shorter than a chunk, so a chunk's d were all
    // written before it.
    int lastSoundWritten = -1;
    for (auto& diffuser : diffusers)
    {
        std::array<float, maxChunkLength> d, v;
        diffuser.line.copyWritten (diffuser.length, d.data(), count);
        for (int n = 0; n < count; ++n)
        {
            const float vn = x[n] + diffuserGain * d[(size_t) n];
            x[n] = d[(size_t) n] - diffuserGain * vn;
            v[(size_t) n] = dsp::zeroIfTiny (vn);
        }
        diffuser.line.writeBlock (v.data(), count);
        lastSoundWritten = std::max (lastSoundWritten, lastSound (v.data(), count));
    }
    return lastSoundWritten;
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
    const float cLowCut = dsp::onePoleCoefficient (p[lowCutRow], sr);
    const float cHighCut = dsp::onePoleCoefficient (p[highCutRow], sr);
    const float width = p[widthRow];
    const float mix = p[mixRow];

    // A chunk takes all its network taps before it writes the lines, which is exact while every tap
    // reaches further back than the chunk is long: over the whole size range they reach hundreds of
    // samples back.
    const float shortestTap = *std::min_element (baseDelay.begin(), baseDelay.end()) - modulationDepth - 1.0f;
    const int shortestDiffuser = std::min (inputL.diffusers[0].length, inputR.diffusers[0].length);
    const int chunkLength = std::clamp (std::min ((int) std::max (shortestTap, 1.0f), shortestDiffuser), 1, maxChunkLength);

    auto phases = lfoPhase;
    auto dampStates = damp;
    for (int start = 0; start < numSamples; start += chunkLength)
    {
        const int count = std::min (chunkLength, numSamples - start);
        float* chunkL = left + start;
        float* chunkR = right + start;

        std::array<float, maxChunkLength> inL, inR;
        inputL.delay (chunkL, inL.data(), count, preDelay);
        inputR.delay (chunkR, inR.data(), count, preDelay);
        int lastSoundWritten = std::max (lastSound (chunkL, count), lastSound (chunkR, count));
        // Both sides in one loop: their filter recursions are independent and overlap in the CPU.
        for (int n = 0; n < count; ++n)
        {
            inL[(size_t) n] = dsp::bandLimit (inL[(size_t) n], inputL.lowState, inputL.highState, cLowCut, cHighCut);
            inR[(size_t) n] = dsp::bandLimit (inR[(size_t) n], inputR.lowState, inputR.highState, cLowCut, cHighCut);
        }
        lastSoundWritten = std::max ({ lastSoundWritten, inputL.diffuse (inL.data(), count), inputR.diffuse (inR.data(), count) });
        for (int n = 0; n < count; ++n)
        {
            inL[(size_t) n] *= inputGain;
            inR[(size_t) n] *= inputGain;
        }

        // Modulated delay of every line for every sample of the chunk.
        ChunkValues<numLines> tapped;
        for (int n = 0; n < count; ++n)
            for (size_t k = 0; k < (size_t) numLines; ++k)
            {
                phases[k] = advancePhase (phases[k], lfoIncrement[k]);
                tapped[(size_t) n][k] = phases[k];
            }
        for (int n = 0; n < count; ++n)
            for (size_t k = 0; k < (size_t) numLines; ++k)
                tapped[(size_t) n][k] = std::max (dsp::sineOfCycle (tapped[(size_t) n][k]) * modulationDepth + baseDelay[k], 1.0f);
        // Each line tapped before the sample's write; sample n of the chunk sits n writes on.
        tapChunk<numLines, numLines> (tapped, count, [this] (int n, size_t k, int whole) { return lines.frames (whole - n) + k; });

        // No tap of this chunk reads what it writes, so the lines are written once it is done.
        ChunkValues<numLines> written;
        for (int n = 0; n < count; ++n)
        {
            std::array<float, numLines> out;
            for (size_t k = 0; k < (size_t) numLines; ++k)
            {
                dampStates[k] = dsp::zeroIfTiny (dampStates[k] + (tapped[(size_t) n][k] - dampStates[k]) * cDamp);
                out[k] = dampStates[k] * decayGain[k];
            }
            float sum = 0.0f;
            for (const float o : out)
                sum += o;

            // Householder reflection I - (2/8) * ones: lossless, so only the decay gains shorten the tail.
            const float reflection = 0.25f * sum;
            const std::array<float, numLines> input { inL[(size_t) n], inR[(size_t) n], inL[(size_t) n], inR[(size_t) n],
                                                      inL[(size_t) n], inR[(size_t) n], inL[(size_t) n], inR[(size_t) n] };
            for (size_t k = 0; k < (size_t) numLines; ++k)
                written[(size_t) n][k] = dsp::zeroIfTiny (out[k] - reflection + input[k]);

            const auto& s = dampStates;
            const float a = 0.6f * (s[0] - s[2] + s[4] - s[6]);
            const float b = 0.6f * (s[1] + s[3] - s[5] - s[7]);
            const float mid = 0.5f * (a + b);
            const float side = 0.5f * (a - b) * width;
            chunkL[n] += mix * (mid + side);
            chunkR[n] += mix * (mid - side);
        }
        lines.writeBlock (written.data(), count);
        silentWrites.wrote (count, std::max (lastSoundWritten, lastSound (written.data(), count)));
    }
    lfoPhase = phases;
    damp = dampStates;
}

bool Reverb::holdsSilence (const EffectContext&) const
{
    const auto sideSilent = [] (const InputSide& side) { return side.lowState == 0.0f && side.highState == 0.0f; };
    return silentWrites.cover (longestLine) && sideSilent (inputL) && sideSilent (inputR)
        && std::all_of (damp.begin(), damp.end(), [] (float state) { return state == 0.0f; });
}

void Reverb::passSilence (int numSamples, const EffectContext&)
{
    // All LFOs side by side, as process() steps them.
    for (int n = 0; n < numSamples; ++n)
        for (size_t k = 0; k < (size_t) numLines; ++k)
            lfoPhase[k] = advancePhase (lfoPhase[k], lfoIncrement[k]);
}
} // namespace fx
