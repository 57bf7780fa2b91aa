#include "WavetableOscillator.h"

#include "dsp/DspPrimitives.h"
#include "dsp/LaneMath.h"
#include "wavetables/Wavetable.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

// The unison copies are rendered side by side: every per-sample step is a loop over the copies
// (the "lanes") that the compiler turns into vector instructions, and each step of the chunk
// (phase advance, each warp, the table read, the sums) is its own pass over a block of
// 32 samples × lanes held in the cache. A single copy is one lane, and its passes vectorise
// across the samples instead. The warp modes are chosen once per chunk, so no loop branches on
// a mode. Every lane computes exactly the formula of the single-copy algorithm; only the order
// in which the copies are summed differs.

namespace
{
constexpr int maxChunk = 32;
constexpr float quarterPi = 0.7853981633974483f;

// Wraps by one subtraction as long as a copy moves less than a cycle per sample; beyond that (a
// pitch far above the sample rate) it drops whole cycles so the phase never runs away.
inline float wrapPhase (float phase)
{
    return lane::choose (phase >= 1.0f, phase - (float) (int32_t) phase, phase);
}

inline float bend (float t, float x) { return t + x * (t * t * t - t); }

// The warp formulas, one instantiation per mode. Both sides of every choice are computed and
// then selected, which gives the same value as branching and lets the lane loops vectorise.
template <int32_t mode>
inline float warpPhaseOf (float t, float x, float v)
{
    if constexpr (mode == WarpMode::sync)
    {
        const float y = (15.0f * x + 1.0f) * t;
        return y - lane::floorOf (y);
    }
    else if constexpr (mode == WarpMode::bendUp)
        return bend (t, x);
    else if constexpr (mode == WarpMode::bendDown)
        return 1.0f - bend (1.0f - t, x);
    else if constexpr (mode == WarpMode::bendBoth)
    {
        const float rising = bend (2.0f * t, x) * 0.5f;
        const float falling = 1.0f - bend (2.0f * (1.0f - t), x) * 0.5f;
        return lane::choose (t < 0.5f, rising, falling);
    }
    else if constexpr (mode == WarpMode::pwm)
    {
        const float w = (1.0f - 0.9f * x) * 0.5f;
        const float first = 0.5f * t / w;
        const float second = 0.5f + 0.5f * (t - w) / (1.0f - w);
        return lane::choose (t < w, first, second);
    }
    else if constexpr (mode == WarpMode::mirror)
    {
        const float rising = t + x * t;
        const float falling = t + x * (2.0f - 3.0f * t);
        return lane::choose (t < 0.5f, rising, falling);
    }
    else if constexpr (mode == WarpMode::fm)
    {
        const float y = t + 3.0f * x * v;
        return y - lane::floorOf (y);
    }
    else
        return t;
}

template <int32_t mode>
inline float warpAmplitudeOf (float s, float x, float t, float v)
{
    if constexpr (mode == WarpMode::asymUp)
    {
        const float raised = (1.0f + x) * s;
        const float lowered = (1.0f - 0.7f * x) * s;
        return lane::choose (s > 0.0f, raised, lowered);
    }
    else if constexpr (mode == WarpMode::asymDown)
    {
        const float raised = (1.0f + x) * s;
        const float lowered = (1.0f - 0.7f * x) * s;
        return lane::choose (s < 0.0f, raised, lowered);
    }
    else if constexpr (mode == WarpMode::flip)
    {
        const float flipped = (1.0f - 2.0f * x) * s;
        return lane::choose (t > 0.5f, flipped, s);
    }
    else if constexpr (mode == WarpMode::quantize)
    {
        const float q = (1.0f - x) * (1.0f - x) * 254.0f + 2.0f;
        return lane::roundHalfAway (s * q * 0.5f) * 2.0f / q;
    }
    else if constexpr (mode == WarpMode::fold)
    {
        float y = (5.0f * x + 1.0f) * s;
        y -= 4.0f * lane::floorOf (y * 0.25f);
        const float upper = lane::choose (y <= 3.0f, 2.0f - y, y - 4.0f);
        return lane::choose (y <= 1.0f, y, upper);
    }
    else if constexpr (mode == WarpMode::am)
        return s * ((0.5f * v + 0.5f) * x + 1.0f - x);
    else if constexpr (mode == WarpMode::rm)
        return s * (1.0f + x * (v - 1.0f));
    else
        return s;
}

// One block of values per lane: row j holds sample j of every copy.
template <int lanes>
using LaneRows = float[maxChunk][lanes];

// What each lane needs for one chunk. Lanes past the unison count play silently (gain 0, no
// advance) so that the lane count can be a multiple of the vector width.
template <int lanes>
struct CopyLanes
{
    float phase[lanes];
    float increment[lanes];
    float leftGain[lanes];
    float rightGain[lanes];
    float size[lanes];
    int32_t offset[lanes];
    int32_t mask[lanes];
};

// What every copy shares at each sample of the chunk.
struct SampleRamps
{
    int32_t frameOffset[maxChunk];
    float frameFraction[maxChunk];
    float amount1[maxChunk];
    float amount2[maxChunk];
    float modulator[maxChunk];
    float level[maxChunk];
};

template <int lanes, bool belowOneCycle>
void advancePhases (CopyLanes<lanes>& copies, LaneRows<lanes>& phase, int n)
{
    if constexpr (lanes == 1)
    {
        // One copy: a predictable branch keeps the chain from one phase to the next to one add.
        float p = copies.phase[0];
        const float increment = copies.increment[0];
        for (int j = 0; j < n; ++j)
        {
            phase[j][0] = p;
            p += increment;
            if (p >= 1.0f)
                p = belowOneCycle ? p - 1.0f : wrapPhase (p);
        }
        copies.phase[0] = p;
    }
    else
    {
        float p[lanes], increment[lanes];
        std::copy_n (copies.phase, lanes, p);
        std::copy_n (copies.increment, lanes, increment);
        for (int j = 0; j < n; ++j)
            for (int l = 0; l < lanes; ++l)
            {
                phase[j][l] = p[l];
                const float next = p[l] + increment[l];
                // Below one cycle per sample, a phase under 1 plus the increment stays under 2.
                p[l] = belowOneCycle ? lane::choose (next >= 1.0f, next - 1.0f, next) : wrapPhase (next);
            }
        std::copy_n (p, lanes, copies.phase);
    }
}

template <int32_t mode, int lanes>
void warpPhases (LaneRows<lanes>& phase, const float* amount, const float* modulator, int n)
{
    for (int j = 0; j < n; ++j)
    {
        const float x = amount[j];
        const float v = WarpMode::usesModulator (mode) ? modulator[j] : 0.0f;
        for (int l = 0; l < lanes; ++l)
            phase[j][l] = warpPhaseOf<mode> (phase[j][l], x, v);
    }
}

template <int lanes>
void keepFraction (LaneRows<lanes>& phase, int n)
{
    for (int j = 0; j < n; ++j)
        for (int l = 0; l < lanes; ++l)
            phase[j][l] -= lane::floorOf (phase[j][l]);
}

template <int lanes>
void warpPhases (int32_t mode, LaneRows<lanes>& phase, const float* amount, const float* modulator, int n)
{
    switch (mode)
    {
        case WarpMode::sync: warpPhases<WarpMode::sync> (phase, amount, modulator, n); break;
        case WarpMode::bendUp: warpPhases<WarpMode::bendUp> (phase, amount, modulator, n); break;
        case WarpMode::bendDown: warpPhases<WarpMode::bendDown> (phase, amount, modulator, n); break;
        case WarpMode::bendBoth: warpPhases<WarpMode::bendBoth> (phase, amount, modulator, n); break;
        case WarpMode::pwm: warpPhases<WarpMode::pwm> (phase, amount, modulator, n); break;
        case WarpMode::mirror: warpPhases<WarpMode::mirror> (phase, amount, modulator, n); break;
        case WarpMode::fm: warpPhases<WarpMode::fm> (phase, amount, modulator, n); break;
        default: break;
    }
}

template <int32_t mode, int lanes>
void warpAmplitudes (LaneRows<lanes>& value, const LaneRows<lanes>& phase, const float* amount, const float* modulator,
                     int n)
{
    for (int j = 0; j < n; ++j)
    {
        const float x = amount[j];
        const float v = WarpMode::usesModulator (mode) ? modulator[j] : 0.0f;
        for (int l = 0; l < lanes; ++l)
            value[j][l] = warpAmplitudeOf<mode> (value[j][l], x, phase[j][l], v);
    }
}

template <int lanes>
void warpAmplitudes (int32_t mode, LaneRows<lanes>& value, const LaneRows<lanes>& phase, const float* amount,
                     const float* modulator, int n)
{
    switch (mode)
    {
        case WarpMode::asymUp: warpAmplitudes<WarpMode::asymUp> (value, phase, amount, modulator, n); break;
        case WarpMode::asymDown: warpAmplitudes<WarpMode::asymDown> (value, phase, amount, modulator, n); break;
        case WarpMode::flip: warpAmplitudes<WarpMode::flip> (value, phase, amount, modulator, n); break;
        case WarpMode::quantize: warpAmplitudes<WarpMode::quantize> (value, phase, amount, modulator, n); break;
        case WarpMode::fold: warpAmplitudes<WarpMode::fold> (value, phase, amount, modulator, n); break;
        case WarpMode::am: warpAmplitudes<WarpMode::am> (value, phase, amount, modulator, n); break;
        case WarpMode::rm: warpAmplitudes<WarpMode::rm> (value, phase, amount, modulator, n); break;
        default: break;
    }
}

// The read rule: linear between two samples of each copy's level, then (when the morph position
// lies between frames) linear between the same read of two neighbouring frames.
template <int lanes, bool twoFrames>
void readTable (const Wavetable& table, const CopyLanes<lanes>& copies, const SampleRamps& ramps,
                const LaneRows<lanes>& phase, LaneRows<lanes>& value, int n)
{
    const float* samples = table.samples.data();
    const int stride = table.frameStride;
    for (int j = 0; j < n; ++j)
    {
        const int32_t frame = ramps.frameOffset[j];
        const float frameFraction = ramps.frameFraction[j];
        for (int l = 0; l < lanes; ++l)
        {
            const float x = phase[j][l] * copies.size[l];
            const int32_t i = (int32_t) x;
            const float fraction = x - (float) i;
            const int32_t first = frame + copies.offset[l] + (i & copies.mask[l]);
            const int32_t second = frame + copies.offset[l] + ((i + 1) & copies.mask[l]);
            const float near = samples[first] + (samples[second] - samples[first]) * fraction;
            if constexpr (twoFrames)
            {
                const float a = samples[first + stride];
                const float far = a + (samples[second + stride] - a) * fraction;
                value[j][l] = near + (far - near) * frameFraction;
            }
            else
                value[j][l] = near;
        }
    }
}

// Per-sample sums over the copies, in four running partial sums that map onto one vector.
template <int lanes>
void sumCopies (const CopyLanes<lanes>& copies, const LaneRows<lanes>& value, float* sumLeft, float* sumRight, int n)
{
    if constexpr (lanes == 1)
    {
        for (int j = 0; j < n; ++j)
        {
            sumLeft[j] = value[j][0] * copies.leftGain[0];
            sumRight[j] = value[j][0] * copies.rightGain[0];
        }
    }
    else
    {
        for (int j = 0; j < n; ++j)
        {
            float left[4] = {}, right[4] = {};
            for (int g = 0; g < lanes; g += 4)
                for (int k = 0; k < 4; ++k)
                {
                    left[k] += value[j][g + k] * copies.leftGain[g + k];
                    right[k] += value[j][g + k] * copies.rightGain[g + k];
                }
            sumLeft[j] = (left[0] + left[1]) + (left[2] + left[3]);
            sumRight[j] = (right[0] + right[1]) + (right[2] + right[3]);
        }
    }
}

template <int lanes>
void renderCopies (CopyLanes<lanes>& copies, const Wavetable& table, const SampleRamps& ramps, bool twoFrames,
                   bool belowOneCycle, int32_t warp1, int32_t warp2, float* sumLeft, float* sumRight, int n)
{
    alignas (16) LaneRows<lanes> phase;
    alignas (16) LaneRows<lanes> value;

    if (belowOneCycle)
        advancePhases<lanes, true> (copies, phase, n);
    else
        advancePhases<lanes, false> (copies, phase, n);

    const bool warped = warp1 != WarpMode::off || warp2 != WarpMode::off;
    if (warped)
    {
        warpPhases<lanes> (warp1, phase, ramps.amount1, ramps.modulator, n);
        warpPhases<lanes> (warp2, phase, ramps.amount2, ramps.modulator, n);
        keepFraction<lanes> (phase, n);
    }

    if (twoFrames)
        readTable<lanes, true> (table, copies, ramps, phase, value, n);
    else
        readTable<lanes, false> (table, copies, ramps, phase, value, n);

    if (warped)
    {
        warpAmplitudes<lanes> (warp1, value, phase, ramps.amount1, ramps.modulator, n);
        warpAmplitudes<lanes> (warp2, value, phase, ramps.amount2, ramps.modulator, n);
    }

    sumCopies<lanes> (copies, value, sumLeft, sumRight, n);
}

template <int lanes>
LANE_WIDE_KERNEL void renderCopiesWide (CopyLanes<lanes>& copies, const Wavetable& table, const SampleRamps& ramps,
                                        bool twoFrames, bool belowOneCycle, int32_t warp1, int32_t warp2, float* sumLeft,
                                        float* sumRight, int n)
{
    renderCopies<lanes> (copies, table, ramps, twoFrames, belowOneCycle, warp1, warp2, sumLeft, sumRight, n);
}

// Where a morph position falls: the first frame read and the fraction towards the next one (0
// when the position lies on a frame, which is then read alone).
struct FramePoint
{
    int frame;
    float fraction;
};

inline FramePoint framePointOf (const Wavetable& table, float position)
{
    const float p = (float) (table.frameCount - 1) * std::clamp (position, 0.0f, 1.0f);
    // The last frame is read as the end of the last pair (fraction 1), so a chunk that also reads
    // two frames elsewhere never looks one frame past the table.
    const int f = std::clamp ((int) p, 0, std::max (table.frameCount - 2, 0));
    return { f, p - (float) f };
}

// One chunk of a single copy without warps at a steady morph position, the plainest and most
// common oscillator.
struct PlainCopyChunk
{
    const float* levelSamples;
    int size, frameStride;
    float frameFraction, leftGain, rightGain, levelFrom, levelTo, norm;
    float* left;
    float* right;
    float* monoOut;
    int n;
    StepSpan span;
};

// After the phase chain, each sample's read, gains, level and outputs take one pass across the
// samples; every value is the general path's, step by step.
template <bool twoFrames, bool rampedLevel, bool withMono>
void renderPlainCopy (const PlainCopyChunk& c, float& phaseState, float increment, bool belowOneCycle)
{
    float phase[maxChunk];
    CopyLanes<1> copy;
    copy.phase[0] = phaseState;
    copy.increment[0] = increment;
    if (belowOneCycle)
        advancePhases<1, true> (copy, reinterpret_cast<LaneRows<1>&> (phase), c.n);
    else
        advancePhases<1, false> (copy, reinterpret_cast<LaneRows<1>&> (phase), c.n);
    phaseState = copy.phase[0];

    const float* samples = c.levelSamples;
    const float size = (float) c.size;
    const int32_t mask = c.size - 1;
    float value[maxChunk];
    for (int j = 0; j < c.n; ++j)
    {
        const float x = phase[j] * size;
        const int32_t i = (int32_t) x;
        const float fraction = x - (float) i;
        const int32_t first = i & mask;
        const int32_t second = (i + 1) & mask;
        const float near = samples[first] + (samples[second] - samples[first]) * fraction;
        if constexpr (twoFrames)
        {
            const float a = samples[first + c.frameStride];
            const float far = a + (samples[second + c.frameStride] - a) * fraction;
            value[j] = near + (far - near) * c.frameFraction;
        }
        else
            value[j] = near;
    }

    const float steadyLevel = c.levelFrom * c.norm;
    for (int j = 0; j < c.n; ++j)
    {
        const float sumLeft = value[j] * c.leftGain;
        const float sumRight = value[j] * c.rightGain;
        const float level = rampedLevel ? (c.levelFrom + (c.levelTo - c.levelFrom) * c.span.rampAt (j)) * c.norm
                                        : steadyLevel;
        c.left[j] += sumLeft * level;
        c.right[j] += sumRight * level;
        if constexpr (withMono)
            c.monoOut[j] = c.norm * (0.5f * (sumLeft + sumRight));
    }
}

// The frame, increment and level of a single copy change only with its table, position and
// pitch, so they are kept from one chunk to the next.
const PlainReading& plainReadingFor (WavetableOscState& state, const Wavetable& table, const WavetableOscSettings& s)
{
    auto& r = state.plainReading;
    const float pitchRatio = state.spread.pitchRatio[0];
    if (r.table == &table && r.position == s.position && r.frequency == s.frequency && r.sampleRate == state.sampleRate
        && r.pitchRatio == pitchRatio)
        return r;

    const auto point = framePointOf (table, s.position);
    const int lastFrame = point.fraction > 0.0f ? point.frame + 1 : point.frame;
    r = { &table, s.position, s.frequency, state.sampleRate, pitchRatio, point.frame, point.fraction,
          pitchRatio * s.frequency / state.sampleRate, 0 };
    r.level = oscillatorMipLevel (r.increment, table.topHarmonicOf (point.frame, lastFrame));
    return r;
}

void renderPlainCopy (WavetableOscState& state, const Wavetable& table, const WavetableOscSettings& s, float previousLevel,
                      float* left, float* right, float* monoOut, int n, StepSpan span)
{
    const auto& spread = state.spread;
    const auto& reading = plainReadingFor (state, table, s);
    const PlainCopyChunk chunk { table.level (reading.frame, reading.level), table.levelSize[(size_t) reading.level],
                                 table.frameStride, reading.frameFraction, spread.leftGain[0], spread.rightGain[0],
                                 previousLevel, s.level, spread.norm, left, right, monoOut, n, span };
    float& phase = state.phases[0];
    const bool belowOneCycle = reading.increment < 1.0f && phase >= 0.0f && phase < 1.0f;

    const auto run = [&] (auto twoFrames, auto rampedLevel, auto withMono)
    {
        renderPlainCopy<decltype (twoFrames)::value, decltype (rampedLevel)::value, decltype (withMono)::value> (
            chunk, phase, reading.increment, belowOneCycle);
    };
    const auto withMono = [&] (auto twoFrames, auto rampedLevel)
    {
        if (monoOut != nullptr)
            run (twoFrames, rampedLevel, std::true_type {});
        else
            run (twoFrames, rampedLevel, std::false_type {});
    };
    const auto rampedLevel = [&] (auto twoFrames)
    {
        if (previousLevel != s.level)
            withMono (twoFrames, std::true_type {});
        else
            withMono (twoFrames, std::false_type {});
    };
    if (reading.frameFraction > 0.0f)
        rampedLevel (std::true_type {});
    else
        rampedLevel (std::false_type {});
}

// y[i] = x[i] - x[i-1] + r y[i-1] with its corner at 5 Hz: below 20 Hz it takes off less than
// 0.3 dB, and a DC step dies away within about 0.1 s.
void removeDc (DcBlocker& blocker, int channel, float* samples, int n, float sampleRate)
{
    const float r = 1.0f - 31.415927f / sampleRate;
    float x1 = blocker.lastInput[(size_t) channel];
    float y1 = blocker.lastOutput[(size_t) channel];
    for (int i = 0; i < n; ++i)
    {
        const float x = samples[i];
        y1 = x - x1 + r * y1;
        x1 = x;
        samples[i] = y1;
    }
    blocker.lastInput[(size_t) channel] = x1;
    blocker.lastOutput[(size_t) channel] = dsp::zeroIfTiny (y1);
}

// Spread position, gain and pan of every copy, and the normalisation, for new unison settings.
void updateSpread (UnisonSpread& spread, const WavetableOscSettings& s, int unison)
{
    if (spread.unison == unison && spread.detune == s.detune && spread.blend == s.blend && spread.width == s.width
        && spread.pan == s.pan)
        return;

    spread.unison = unison;
    spread.detune = s.detune;
    spread.blend = s.blend;
    spread.width = s.width;
    spread.pan = s.pan;

    const float detuneSpan = 1.2f * std::pow (std::max (s.detune, 0.0f), 1.6f);
    float gainSquares = 0.0f;
    for (int i = 0; i < unison; ++i)
    {
        const float position = unison == 1 ? 0.0f : 2.0f * (float) i / (float) (unison - 1) - 1.0f;
        spread.pitchRatio[(size_t) i] = std::exp2 (position * detuneSpan / 12.0f);

        const bool middle = (unison % 2 == 1) ? i == unison / 2 : (i == unison / 2 - 1 || i == unison / 2);
        const float gain = (unison == 1 || middle) ? 1.0f : s.blend;
        gainSquares += gain * gain;

        const float theta = (std::clamp (position * s.width + s.pan, -1.0f, 1.0f) + 1.0f) * quarterPi;
        spread.leftGain[(size_t) i] = gain * std::cos (theta);
        spread.rightGain[(size_t) i] = gain * std::sin (theta);
    }
    spread.norm = 1.0f / std::sqrt (std::max (gainSquares, 0.000001f));
}

template <int lanes>
void render (WavetableOscState& state, const Wavetable& table, const SampleRamps& ramps, bool twoFrames,
             int topHarmonic, const WavetableOscSettings& s, int unison, float* sumLeft, float* sumRight, int n)
{
    const float bandwidth = std::clamp (warpBandwidth (s.warp1Mode, s.warp1Amount) * warpBandwidth (s.warp2Mode, s.warp2Amount), 1.0f, 32.0f);
    const auto& spread = state.spread;

    CopyLanes<lanes> copies;
    bool belowOneCycle = true;
    int silentLevel = 0;
    for (int i = 0; i < lanes; ++i)
    {
        const bool plays = i < unison;
        const float increment = plays ? spread.pitchRatio[(size_t) i] * s.frequency / state.sampleRate : 0.0f;
        const int level = plays ? oscillatorMipLevel (increment * bandwidth, topHarmonic) : silentLevel;
        silentLevel = level;

        copies.phase[i] = state.phases[(size_t) i];
        copies.increment[i] = increment;
        copies.leftGain[i] = plays ? spread.leftGain[(size_t) i] : 0.0f;
        copies.rightGain[i] = plays ? spread.rightGain[(size_t) i] : 0.0f;
        copies.size[i] = (float) table.levelSize[(size_t) level];
        copies.offset[i] = table.levelOffset[(size_t) level];
        copies.mask[i] = table.levelSize[(size_t) level] - 1;
        belowOneCycle = belowOneCycle && increment < 1.0f && copies.phase[i] >= 0.0f && copies.phase[i] < 1.0f;
    }

    // One copy is vectorised across the samples, where the plain instructions do as well.
    if (lanes > 1 && lane::wideVectorsAvailable())
        renderCopiesWide<lanes> (copies, table, ramps, twoFrames, belowOneCycle, s.warp1Mode, s.warp2Mode, sumLeft, sumRight, n);
    else
        renderCopies<lanes> (copies, table, ramps, twoFrames, belowOneCycle, s.warp1Mode, s.warp2Mode, sumLeft, sumRight, n);

    std::copy_n (copies.phase, unison, state.phases.begin());
}
} // namespace

void resetOscillator (WavetableOscState& state)
{
    state.dcBlocker = {};
    state.phases.fill (0.0f);
    state.randomDraws.fill (0.0f);
    state.started = false;
    state.plainReading = {};
}

void drawPhases (WavetableOscState& state, float startPhase, float randomness, juce::Random& random)
{
    for (size_t i = 0; i < state.phases.size(); ++i)
    {
        const float u = random.nextFloat();
        state.randomDraws[i] = u;
        const float phase = (i == 0 && randomness < 0.001f) ? startPhase : startPhase + randomness * u;
        state.phases[i] = phase - std::floor (phase);
    }
    state.started = false;
    state.plainReading = {};
}

float warpBandwidth (int32_t mode, float x)
{
    switch (mode)
    {
        case WarpMode::sync: return 15.0f * x + 1.0f;
        case WarpMode::bendUp:
        case WarpMode::bendDown:
        case WarpMode::bendBoth: return 2.0f * x + 1.0f;
        case WarpMode::pwm: return 1.0f / (1.0f - 0.9f * x);
        case WarpMode::asymUp:
        case WarpMode::asymDown:
        case WarpMode::flip:
        case WarpMode::quantize: return x + 1.0f;
        case WarpMode::fold: return 4.0f * x + 1.0f;
        case WarpMode::fm: return 3.0f * x + 1.0f;
        default: return 1.0f;
    }
}

float phaseWarp (int32_t mode, float t, float x, float v)
{
    switch (mode)
    {
        case WarpMode::sync: return warpPhaseOf<WarpMode::sync> (t, x, v);
        case WarpMode::bendUp: return warpPhaseOf<WarpMode::bendUp> (t, x, v);
        case WarpMode::bendDown: return warpPhaseOf<WarpMode::bendDown> (t, x, v);
        case WarpMode::bendBoth: return warpPhaseOf<WarpMode::bendBoth> (t, x, v);
        case WarpMode::pwm: return warpPhaseOf<WarpMode::pwm> (t, x, v);
        case WarpMode::mirror: return warpPhaseOf<WarpMode::mirror> (t, x, v);
        case WarpMode::fm: return warpPhaseOf<WarpMode::fm> (t, x, v);
        default: return t;
    }
}

float amplitudeWarp (int32_t mode, float s, float x, float t, float v)
{
    switch (mode)
    {
        case WarpMode::asymUp: return warpAmplitudeOf<WarpMode::asymUp> (s, x, t, v);
        case WarpMode::asymDown: return warpAmplitudeOf<WarpMode::asymDown> (s, x, t, v);
        case WarpMode::flip: return warpAmplitudeOf<WarpMode::flip> (s, x, t, v);
        case WarpMode::quantize: return warpAmplitudeOf<WarpMode::quantize> (s, x, t, v);
        case WarpMode::fold: return warpAmplitudeOf<WarpMode::fold> (s, x, t, v);
        case WarpMode::am: return warpAmplitudeOf<WarpMode::am> (s, x, t, v);
        case WarpMode::rm: return warpAmplitudeOf<WarpMode::rm> (s, x, t, v);
        default: return s;
    }
}

int oscillatorMipLevel (float cyclesPerSample, int topHarmonic)
{
    // Level L keeps min(512 >> L, topHarmonic) harmonics: level 0 when the frames' own top
    // harmonic stays at or below 0.45 of the rate, otherwise the first level whose top harmonic
    // does, i.e. the smallest L with 512 · rate / 0.45 <= 2^L.
    const double rate = std::clamp ((double) cyclesPerSample, 0.00001, 0.49);
    if (std::clamp (topHarmonic, 1, Wavetable::allHarmonics) * rate <= 0.45)
        return 0;
    const double widest = 512.0 * rate / 0.45;
    int level = 0;
    while (level < MipLayout::numLevels - 1 && widest > (double) (1 << level))
        ++level;
    return level;
}

namespace
{
// Where a step that a note event cut short left the ramped settings.
WavetableOscSettings reachedSettings (const WavetableOscState& state)
{
    auto reached = state.target;
    const auto& from = state.previous;
    reached.position = reachedValue (from.position, reached.position, state.stepRendered, state.stepLength);
    reached.warp1Amount = reachedValue (from.warp1Amount, reached.warp1Amount, state.stepRendered, state.stepLength);
    reached.warp2Amount = reachedValue (from.warp2Amount, reached.warp2Amount, state.stepRendered, state.stepLength);
    reached.level = reachedValue (from.level, reached.level, state.stepRendered, state.stepLength);
    return reached;
}
} // namespace

void renderWavetableOscillator (WavetableOscState& state, const Wavetable& table, float* left, float* right, int n,
                                const WavetableOscSettings& s, const float* modulator, float* monoOut, StepSpan span)
{
    n = std::clamp (n, 0, maxChunk);
    span = span.forCall (n);
    if (span.startsStep())
    {
        state.previous = state.started ? reachedSettings (state) : s;
        state.target = s;
        state.stepLength = span.length;
        state.started = true;
    }
    state.stepRendered = span.done + n;
    const auto& prev = state.previous;

    const int unison = std::clamp ((int) s.unison, 1, WavetableOscState::maxUnison);
    updateSpread (state.spread, s, unison);
    if (unison == 1 && s.warp1Mode == WarpMode::off && s.warp2Mode == WarpMode::off && prev.position == s.position)
    {
        renderPlainCopy (state, table, s, prev.level, left, right, monoOut, n, span);
        return;
    }
    const float norm = state.spread.norm;
    const bool modulated = modulator != nullptr && (WarpMode::usesModulator (s.warp1Mode) || WarpMode::usesModulator (s.warp2Mode));

    // Ramps from the previous settings, shared by every copy. The frame choice depends only on
    // the ramped position; a position exactly on a frame reads that frame alone.
    SampleRamps ramps;
    float ramp[maxChunk];
    for (int j = 0; j < n; ++j)
        ramp[j] = span.rampAt (j);
    if (prev.level == s.level && prev.warp1Amount == s.warp1Amount && prev.warp2Amount == s.warp2Amount)
    {
        // Steady settings: every ramp holds its value (the formula adds zero).
        const float level = prev.level * norm;
        for (int j = 0; j < maxChunk; ++j)
        {
            ramps.amount1[j] = prev.warp1Amount;
            ramps.amount2[j] = prev.warp2Amount;
            ramps.level[j] = level;
        }
    }
    else
        for (int j = 0; j < n; ++j)
        {
            ramps.amount1[j] = prev.warp1Amount + (s.warp1Amount - prev.warp1Amount) * ramp[j];
            ramps.amount2[j] = prev.warp2Amount + (s.warp2Amount - prev.warp2Amount) * ramp[j];
            ramps.level[j] = (prev.level + (s.level - prev.level) * ramp[j]) * norm;
        }
    // Only FM, AM and RM read the modulator; without one they hear silence.
    if (modulated)
        std::copy_n (modulator, n, ramps.modulator);
    else if (WarpMode::usesModulator (s.warp1Mode) || WarpMode::usesModulator (s.warp2Mode))
        for (float& v : ramps.modulator)
            v = 0.0f;

    // The frames read over the chunk, whose richest one decides how fine a level may be played.
    bool twoFrames = false;
    int firstFrame = table.frameCount, lastFrame = 0;
    const auto noteFrame = [&] (const auto& point)
    {
        twoFrames = twoFrames || point.fraction > 0.0f;
        firstFrame = std::min (firstFrame, point.frame);
        lastFrame = std::max (lastFrame, point.fraction > 0.0f ? point.frame + 1 : point.frame);
    };
    if (prev.position == s.position && n > 0)
    {
        const auto point = framePointOf (table, s.position);
        noteFrame (point);
        for (int j = 0; j < maxChunk; ++j)
        {
            ramps.frameOffset[j] = point.frame * table.frameStride;
            ramps.frameFraction[j] = point.fraction;
        }
    }
    else
        // The mip level follows the frames of the whole step, so every call of a step reads the
        // same level.
        for (int stepSample = 0; stepSample < span.length; ++stepSample)
        {
            const int j = stepSample - span.done;
            const auto point = framePointOf (table, prev.position + (s.position - prev.position) * span.rampAt (j));
            noteFrame (point);
            if (j >= 0 && j < n)
            {
                ramps.frameOffset[j] = point.frame * table.frameStride;
                ramps.frameFraction[j] = point.fraction;
            }
        }

    const int topHarmonic = table.topHarmonicOf (firstFrame, lastFrame);

    float sumLeft[maxChunk], sumRight[maxChunk];
    switch (unison == 1 ? 0 : (unison + 3) / 4)
    {
        case 0: render<1> (state, table, ramps, twoFrames, topHarmonic, s, unison, sumLeft, sumRight, n); break;
        case 1: render<4> (state, table, ramps, twoFrames, topHarmonic, s, unison, sumLeft, sumRight, n); break;
        case 2: render<8> (state, table, ramps, twoFrames, topHarmonic, s, unison, sumLeft, sumRight, n); break;
        case 3: render<12> (state, table, ramps, twoFrames, topHarmonic, s, unison, sumLeft, sumRight, n); break;
        default: render<16> (state, table, ramps, twoFrames, topHarmonic, s, unison, sumLeft, sumRight, n); break;
    }

    // The mono output carries no level, so a silent oscillator still modulates the other one.
    if (monoOut != nullptr)
        for (int j = 0; j < n; ++j)
            monoOut[j] = norm * (0.5f * (sumLeft[j] + sumRight[j]));
    if (s.warp1Mode != WarpMode::off || s.warp2Mode != WarpMode::off)
    {
        removeDc (state.dcBlocker, 0, sumLeft, n, state.sampleRate);
        removeDc (state.dcBlocker, 1, sumRight, n, state.sampleRate);
    }
    for (int j = 0; j < n; ++j)
    {
        left[j] += sumLeft[j] * ramps.level[j];
        right[j] += sumRight[j] * ramps.level[j];
    }
}
