#include "HyperDim.h"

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
constexpr int hyperRateRow = pid::hd_h_rate;
constexpr int hyperDetuneRow = pid::hd_h_detune;
constexpr int hyperUnisonRow = pid::hd_h_uni;
constexpr int hyperMixRow = pid::hd_h_mix;
constexpr int dimSizeRow = pid::hd_d_size;
constexpr int dimMixRow = pid::hd_d_mix;

// Below this a mix counts as off, and its taps are skipped.
constexpr float mixThreshold = 0.001f;

int voiceCount (const float* params)
{
    return std::clamp ((int) params[hyperUnisonRow], 2, HyperDim::maxVoices);
}

// Voice rates spread by 8.3 % steps around the set rate, the middle voice (or pair) at it. Voices
// beyond the unison count have no increment: they stay where they are.
std::array<float, HyperDim::maxVoices> voiceIncrements (const float* params, float sampleRate)
{
    const int voices = voiceCount (params);
    const int firstRateStep = -(voices / 2);
    const float hyperIncrement = params[hyperRateRow] / sampleRate;
    std::array<float, HyperDim::maxVoices> increments {};
    for (int j = 0; j < voices; ++j)
        increments[(size_t) j] = hyperIncrement * (1.0f + 0.083f * (float) (j + firstRateStep));
    return increments;
}

float dimIncrement (float sampleRate)
{
    return 0.55f / sampleRate;
}

// The four frames of a stereo bank around each delay of a chunk that has been written whole, and
// each delay's fraction: sample n of the chunk lies `count - 1 - n` writes back.
struct StereoFrames
{
    std::array<std::array<float, 8>, maxChunkLength> samples;
    std::array<float, maxChunkLength> fractions;

    void gather (const DelayLineBank<2>& lines, const float* delays, int count)
    {
        for (int n = 0; n < count; ++n)
        {
            const float d = delays[n];
            const int whole = (int) d;
            fractions[(size_t) n] = d - (float) whole;
            std::copy_n (lines.frames (whole + count - 1 - n), 8, samples[(size_t) n].begin());
        }
    }
};

// Writes a chunk of both channels to a stereo bank.
void writeStereo (DelayLineBank<2>& lines, const float* left, const float* right, int count)
{
    std::array<DelayLineBank<2>::Frame, maxChunkLength> frames;
    for (int n = 0; n < count; ++n)
        frames[(size_t) n] = { left[n], right[n] };
    lines.writeBlock (frames.data(), count);
}
} // namespace

HyperDim::HyperDim() : SwitchedEffect (pid::hd_on) {}

void HyperDim::prepare (double rate)
{
    const auto sr = (float) rate;
    // Beyond the longest delays (23 ms of Hyper, 22 ms of Dimension) these leave room for a chunk
    // written ahead of its taps.
    input.allocate (4 + (int) (0.08f * sr));
    hyperOutput.allocate (4 + (int) (0.04f * sr));
    SwitchedEffect::prepare (rate);
}

void HyperDim::reset()
{
    input.clear();
    hyperOutput.clear();
    silentWrites.reset();
    voicePhases.fill (0.0f);
    dimPhase = 0.0f;
    hpStateL = hpStateR = 0.0f;
}

void HyperDim::process (float* left, float* right, int numSamples, const EffectContext& context)
{
    const float* params = context.params;
    const float sr = sampleRate;

    const int voices = voiceCount (params);
    const float hyperMix = params[hyperMixRow];
    const float dimMix = params[dimMixRow];
    const float size = params[dimSizeRow];
    const bool hyperOn = hyperMix > mixThreshold;
    const bool dimOn = dimMix > mixThreshold;

    const float hyperDepth = params[hyperDetuneRow] * 0.009f * sr;
    const float hyperCentre = 0.014f * sr;
    const float dimSwing = (size * 0.0013f + 0.0004f) * sr;
    const float dimCentre = (size * 0.009f + 0.003f) * sr;
    const float hpCoefficient = dsp::onePoleCoefficient (200.0f, sr);
    const float swingIncrement = dimIncrement (sr);
    const float voiceGain = 2.0f / (float) voices;

    const auto increments = voiceIncrements (params, sr);
    std::array<float, maxVoices> phaseOffsets {}, pans {};
    for (int j = 0; j < voices; ++j)
    {
        phaseOffsets[(size_t) j] = (float) j / (float) voices;
        pans[(size_t) j] = (float) j / (float) (voices - 1);
    }

    // Every tap comes after its sample's write (so taps return exact delays), and no tap reaches
    // forward: each stage writes its whole chunk first, then takes the chunk's taps.
    for (int start = 0; start < numSamples; start += maxChunkLength)
    {
        const int count = std::min (maxChunkLength, numSamples - start);
        float* chunkL = left + start;
        float* chunkR = right + start;
        writeStereo (input, chunkL, chunkR, count);
        int lastSoundWritten = std::max (lastSound (chunkL, count), lastSound (chunkR, count));

        // Every voice's LFO phase before each sample. The voices step side by side, and those beyond
        // the unison count, with no increment, stay where they are.
        std::array<std::array<float, maxChunkLength>, maxVoices> phases;
        auto running = voicePhases;
        for (int n = 0; n < count; ++n)
            for (size_t j = 0; j < (size_t) maxVoices; ++j)
            {
                phases[j][(size_t) n] = running[j];
                running[j] = advancePhase (running[j], increments[j]);
            }
        voicePhases = running;

        std::array<float, maxChunkLength> sumL {}, sumR {};
        if (hyperOn)
        {
            std::array<float, maxChunkLength> delays;
            StereoFrames frames;
            for (size_t j = 0; j < (size_t) voices; ++j)
            {
                for (int n = 0; n < count; ++n)
                    delays[(size_t) n] = std::max (dsp::sineOfCycle (phases[j][(size_t) n] + phaseOffsets[j]) * hyperDepth + hyperCentre, 1.0f);
                frames.gather (input, delays.data(), count);
                for (int n = 0; n < count; ++n)
                {
                    const auto& f = frames.samples[(size_t) n];
                    const float t = frames.fractions[(size_t) n];
                    const float a = dsp::catmullRom (f[0], f[2], f[4], f[6], t);
                    const float b = dsp::catmullRom (f[1], f[3], f[5], f[7], t);
                    sumL[(size_t) n] += (1.0f - pans[j]) * (a + 0.25f * b);
                    sumR[(size_t) n] += pans[j] * (b + 0.25f * a);
                }
            }
            for (int n = 0; n < count; ++n)
            {
                sumL[(size_t) n] *= voiceGain;
                sumR[(size_t) n] *= voiceGain;
            }
        }

        for (int n = 0; n < count; ++n)
        {
            chunkL[n] += (sumL[(size_t) n] - chunkL[n]) * hyperMix;
            chunkR[n] += (sumR[(size_t) n] - chunkR[n]) * hyperMix;
        }
        writeStereo (hyperOutput, chunkL, chunkR, count);
        lastSoundWritten = std::max ({ lastSoundWritten, lastSound (chunkL, count), lastSound (chunkR, count) });
        silentWrites.wrote (count, lastSoundWritten);

        std::array<float, maxChunkLength> swing;
        for (int n = 0; n < count; ++n)
        {
            swing[(size_t) n] = dimPhase;
            dimPhase = advancePhase (dimPhase, swingIncrement);
        }
        if (! dimOn)
            continue;

        // The second swing runs half a cycle behind the first: sin(2π(φ + 0.5)) = −sin(2πφ). Of the
        // four taps per sample, c1 and c2 read the left line, d1 and d2 the right.
        ChunkValues<4> taps;
        for (int n = 0; n < count; ++n)
        {
            const float s = dsp::sineOfCycle (swing[(size_t) n]) * dimSwing;
            const float s2 = -s;
            taps[(size_t) n] = { std::max (dimCentre + s, 1.0f), std::max (1.7f * dimCentre - s2, 1.0f),
                                 std::max (dimCentre + s2, 1.0f), std::max (1.7f * dimCentre - s, 1.0f) };
        }
        tapChunk<4, 2> (taps, count, [this, count] (int n, size_t q, int whole)
                        { return hyperOutput.frames (whole + count - 1 - n) + (q < 2 ? 0 : 1); });

        // The filter states stay local while the chunk's output is written, which they cannot alias.
        float lowL = hpStateL, lowR = hpStateR;
        for (int n = 0; n < count; ++n)
        {
            const auto [c1, c2, d1, d2] = taps[(size_t) n];
            const float wetL = 0.5f * (d2 + c1) - 0.35f * d1;
            const float wetR = 0.5f * (c2 + d1) - 0.35f * c1;
            lowL += (wetL - lowL) * hpCoefficient;
            lowR += (wetR - lowR) * hpCoefficient;
            chunkL[n] += (wetL - lowL) * dimMix;
            chunkR[n] += (wetR - lowR) * dimMix;
        }
        hpStateL = lowL, hpStateR = lowR;
    }

    flushInaudible (hpStateL);
    flushInaudible (hpStateR);
}

bool HyperDim::holdsSilence (const EffectContext&) const
{
    return silentWrites.cover (std::max (input.size(), hyperOutput.size())) && hpStateL == 0.0f && hpStateR == 0.0f;
}

void HyperDim::passSilence (int numSamples, const EffectContext& context)
{
    // All LFOs side by side, as process() steps them.
    const auto increments = voiceIncrements (context.params, sampleRate);
    const float swingIncrement = dimIncrement (sampleRate);
    for (int n = 0; n < numSamples; ++n)
    {
        for (size_t j = 0; j < (size_t) maxVoices; ++j)
            voicePhases[j] = advancePhase (voicePhases[j], increments[j]);
        dimPhase = advancePhase (dimPhase, swingIncrement);
    }
}
} // namespace fx
