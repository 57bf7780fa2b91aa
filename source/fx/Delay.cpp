#include "Delay.h"

#include "DspPrimitives.h"
#include "engine/Lfo.h"
#include "processor/ParamSpec.h"

#include <algorithm>
#include <cmath>

namespace fx
{
namespace
{
const int modeRow = paramIndexOf ("dl_mode");
const int syncRow = paramIndexOf ("dl_sync");
const int timeLRow = paramIndexOf ("dl_time_l");
const int timeRRow = paramIndexOf ("dl_time_r");
const int divLRow = paramIndexOf ("dl_div_l");
const int divRRow = paramIndexOf ("dl_div_r");
const int feedbackRow = paramIndexOf ("dl_fb");
const int highPassRow = paramIndexOf ("dl_hp");
const int lowPassRow = paramIndexOf ("dl_lp");
const int mixRow = paramIndexOf ("dl_mix");

constexpr int pingPongMode = 1;
constexpr double maxDelaySeconds = 3.1;



// Delay in samples for a time in ms: at least one sample, at most 3.1 s. In double, so a time
// that is a whole number of samples gives exactly that number.
inline double delaySamples (float ms, float sampleRate)
{
    return std::clamp ((double) ms * sampleRate / 1000.0, 1.0, maxDelaySeconds * (double) sampleRate);
}
} // namespace

// Sized for the starting rate of 48 kHz, so the effect works even before the host prepares it.
Delay::Delay() : SwitchedEffect ("dl_on")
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
    hpL = hpR = lpL = lpR = 0.0f;
    timeL = timeR = -1.0;
}

void Delay::process (float* left, float* right, int numSamples, const EffectContext& context)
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

    const double glide = -std::expm1 (-1.0 / (0.05 * (double) sampleRate));
    const float cHighPass = onePoleCoefficient (p[highPassRow], sampleRate);
    const float cLowPass = onePoleCoefficient (p[lowPassRow], sampleRate);
    const float feedback = p[feedbackRow];
    const float mix = p[mixRow];
    const bool pingPong = (int) p[modeRow] == pingPongMode;

    for (int n = 0; n < numSamples; ++n)
    {
        timeL += (targetL - timeL) * glide;
        timeR += (targetR - timeR) * glide;

        // Read before the write: the echo is one sample longer than the set time.
        const float echoL = lineL.tap (std::max ((float) timeL, 1.0f));
        const float echoR = lineR.tap (std::max ((float) timeR, 1.0f));
        const float feedbackL = bandLimit (echoL, hpL, lpL, cHighPass, cLowPass) * feedback;
        const float feedbackR = bandLimit (echoR, hpR, lpR, cHighPass, cLowPass) * feedback;

        const float xL = left[n], xR = right[n];
        if (pingPong)
        {
            // A mono sum enters on the left and each repeat crosses to the other side.
            lineL.write (zeroIfTiny (0.5f * (xL + xR) + feedbackR));
            lineR.write (zeroIfTiny (feedbackL));
        }
        else
        {
            lineL.write (zeroIfTiny (xL + feedbackL));
            lineR.write (zeroIfTiny (xR + feedbackR));
        }

        left[n] = xL + mix * echoL;
        right[n] = xR + mix * echoR;
    }
}
} // namespace fx
