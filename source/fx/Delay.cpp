#include "Delay.h"

#include "ChunkTaps.h"
#include "dsp/DspPrimitives.h"
#include "params/SyncDivisions.h"
#include "params/ParamIds.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace fx
{
namespace
{
constexpr int modeRow = pid::dl_mode;
constexpr int syncRow = pid::dl_sync;
constexpr int timeLRow = pid::dl_time_l;
constexpr int timeRRow = pid::dl_time_r;
constexpr int divLRow = pid::dl_div_l;
constexpr int divRRow = pid::dl_div_r;
constexpr int feedbackRow = pid::dl_fb;
constexpr int highPassRow = pid::dl_hp;
constexpr int lowPassRow = pid::dl_lp;
constexpr int mixRow = pid::dl_mix;

constexpr int pingPongMode = 1;
constexpr double maxDelaySeconds = 3.1;

// Delay in samples for a time in ms: at least one sample, at most 3.1 s. In double, so a time
// that is a whole number of samples gives exactly that number.
inline double delaySamples (float ms, float sampleRate)
{
    return std::clamp ((double) ms * sampleRate / 1000.0, 1.0, maxDelaySeconds * (double) sampleRate);
}

// Fraction of the way a smoothed time moves towards its target per sample: about 50 ms.
double glideStep (float sampleRate)
{
    return -std::expm1 (-1.0 / (0.05 * (double) sampleRate));
}

// One sample of a time's glide. Rounding stops an exponential glide some thousand units in the
// last place short of its target, where a step no longer moves it; there it lands on the target,
// so a glide ends and the cheap arrived path takes over.
void glideTowards (double& time, double target, double step)
{
    const double next = time + (target - time) * step;
    time = next == time ? target : next;
}
} // namespace

// Sized for the starting rate of 48 kHz, so the effect works even before the host prepares it.
Delay::Delay() : SwitchedEffect (pid::dl_on)
{
    prepare (48000.0);
}

void Delay::prepare (double rate)
{
    const int length = 4 + (int) (3.2f * (float) rate);
    lineL.allocate (length);
    lineR.allocate (length);
    SwitchedEffect::prepare (rate);
}

void Delay::reset()
{
    lineL.clear();
    lineR.clear();
    silentWrites.reset();
    hpL = hpR = lpL = lpR = 0.0f;
    timeL = timeR = -1.0;
}

std::array<double, 2> Delay::startGlides (const EffectContext& context)
{
    const float* p = context.params;
    float msL = p[timeLRow], msR = p[timeRRow];
    if (p[syncRow] >= 0.5f)
    {
        const float quarterMs = (float) (60000.0 / std::max (context.tempo, 1.0));
        msL = quarterMs * divisionBeats (p[divLRow]);
        msR = quarterMs * divisionBeats (p[divRRow]);
    }
    const double targetL = delaySamples (msL, sampleRate);
    const double targetR = delaySamples (msR, sampleRate);
    if (timeL < 0.0)
        timeL = targetL;
    if (timeR < 0.0)
        timeR = targetR;
    return { targetL, targetR };
}

void Delay::process (float* left, float* right, int numSamples, const EffectContext& context)
{
    const float* p = context.params;
    const auto [targetL, targetR] = startGlides (context);
    const double glide = glideStep (sampleRate);
    const float cHighPass = dsp::onePoleCoefficient (p[highPassRow], sampleRate);
    const float cLowPass = dsp::onePoleCoefficient (p[lowPassRow], sampleRate);
    const float feedback = p[feedbackRow];
    const float mix = p[mixRow];
    const bool pingPong = (int) p[modeRow] == pingPongMode;

    // The taps are read before the write, so the echo is one sample longer than the set time. A
    // chunk takes all its taps before it writes, which is exact while every tap reaches back beyond
    // the chunk; the glides only move towards their targets, so no time in this block is shorter.
    const double shortestTime = std::min ({ timeL, targetL, timeR, targetR });
    const int chunkLength = std::clamp ((int) shortestTime - 1, 1, maxChunkLength);

    for (int start = 0; start < numSamples; start += chunkLength)
    {
        const int count = std::min (chunkLength, numSamples - start);
        float* chunkL = left + start;
        float* chunkR = right + start;

        ChunkValues<2> echoes;
        if (timeL == targetL && timeR == targetR)
        {
            // Arrived: the glide would leave both times where they are.
            echoes.fill ({ std::max ((float) timeL, 1.0f), std::max ((float) timeR, 1.0f) });
        }
        else
        {
            for (int n = 0; n < count; ++n)
            {
                glideTowards (timeL, targetL, glide);
                glideTowards (timeR, targetR, glide);
                echoes[(size_t) n] = { std::max ((float) timeL, 1.0f), std::max ((float) timeR, 1.0f) };
            }
        }
        tapChunk (echoes, count, [this] (int n, std::size_t c, int whole) { return (c == 0 ? lineL : lineR).frame (whole - n); });

        // The filter states stay local while the chunk's output is written, which they cannot alias.
        float highPassL = hpL, highPassR = hpR, lowPassL = lpL, lowPassR = lpR;
        std::array<float, maxChunkLength> writtenL, writtenR;
        for (int n = 0; n < count; ++n)
        {
            const auto [echoL, echoR] = echoes[(size_t) n];
            const float feedbackL = dsp::bandLimit (echoL, highPassL, lowPassL, cHighPass, cLowPass) * feedback;
            const float feedbackR = dsp::bandLimit (echoR, highPassR, lowPassR, cHighPass, cLowPass) * feedback;

            const float xL = chunkL[n], xR = chunkR[n];
            if (pingPong)
            {
                // A mono sum enters on the left and each repeat crosses to the other side.
                writtenL[(size_t) n] = dsp::zeroIfTiny (0.5f * (xL + xR) + feedbackR);
                writtenR[(size_t) n] = dsp::zeroIfTiny (feedbackL);
            }
            else
            {
                writtenL[(size_t) n] = dsp::zeroIfTiny (xL + feedbackL);
                writtenR[(size_t) n] = dsp::zeroIfTiny (xR + feedbackR);
            }

            chunkL[n] = xL + mix * echoL;
            chunkR[n] = xR + mix * echoR;
        }
        hpL = highPassL, hpR = highPassR, lpL = lowPassL, lpR = lowPassR;
        lineL.writeBlock (writtenL.data(), count);
        lineR.writeBlock (writtenR.data(), count);
        silentWrites.wrote (count, std::max (lastSound (writtenL.data(), count), lastSound (writtenR.data(), count)));
    }
}

bool Delay::holdsSilence (const EffectContext&) const
{
    return silentWrites.cover (lineL.size()) && hpL == 0.0f && hpR == 0.0f && lpL == 0.0f && lpR == 0.0f;
}

void Delay::passSilence (int numSamples, const EffectContext& context)
{
    const auto [targetL, targetR] = startGlides (context);
    const double glide = glideStep (sampleRate);
    for (int n = 0; n < numSamples && (timeL != targetL || timeR != targetR); ++n)
    {
        glideTowards (timeL, targetL, glide);
        glideTowards (timeR, targetR, glide);
    }
}
} // namespace fx
