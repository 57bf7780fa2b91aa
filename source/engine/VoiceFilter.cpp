#include "VoiceFilter.h"

#include "dsp/LaneMath.h"
#include "dsp/DspPrimitives.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdint>

namespace
{
constexpr float pi = 3.14159265f;
constexpr int delayMask = FilterState::delayLength - 1;
constexpr int maxChunk = 32;

// Drive, fat path and mix around the type's core, fixed for one chunk.
struct Surround
{
    bool driven;
    float driveGain;
    float makeUp;
    float fatCoefficient;
    float fatGain;
    float mix;

    float drive (float x) const { return driven ? dsp::softClip (x * driveGain) * makeUp : x; }
};

// Trapezoidal state-variable section.
struct SvfCoefficients
{
    float k, a1, a2, a3;
};

SvfCoefficients svfCoefficients (float g, float k)
{
    const float a1 = 1.0f / (1.0f + g * (g + k));
    const float a2 = g * a1;
    return { k, a1, a2, g * a2 };
}

struct SvfOutput
{
    float low, band, high;
};

inline SvfOutput svfStep (FilterState::Integrators& s, const SvfCoefficients& c, float z)
{
    const float v3 = z - s[1];
    const float band = c.a1 * s[0] + c.a2 * v3;
    const float low = s[1] + c.a2 * s[0] + c.a3 * v3;
    s[0] = 2.0f * band - s[0];
    s[1] = 2.0f * low - s[1];
    return { low, band, z - c.k * band - low };
}

// Each type's core works on a copy of one channel's states, loaded before the chunk and stored
// after it, so the states stay in registers while the samples are written. Both channels run in
// the same sample loop: they are independent, and interleaving them hides the latency of each
// channel's feedback chain.
template <typename Core>
void runCore (FilterState& state, float* left, float* right, int n, const Surround& s, const Core& core)
{
    Core coreLeft = core, coreRight = core;
    coreLeft.load (state, 0);
    coreRight.load (state, 1);
    float fatLeft = state.fat[0], fatRight = state.fat[1];

    for (int i = 0; i < n; ++i)
    {
        // The dry signal is the undriven input.
        const float dryLeft = left[i], dryRight = right[i];
        const float uLeft = s.drive (dryLeft), uRight = s.drive (dryRight);
        const float yLeft = coreLeft (uLeft, i), yRight = coreRight (uRight, i);
        fatLeft += (uLeft - fatLeft) * s.fatCoefficient;
        fatRight += (uRight - fatRight) * s.fatCoefficient;
        left[i] = dryLeft + (yLeft + s.fatGain * fatLeft - dryLeft) * s.mix;
        right[i] = dryRight + (yRight + s.fatGain * fatRight - dryRight) * s.mix;
    }

    coreLeft.store (state, 0);
    coreRight.store (state, 1);
    state.fat = { fatLeft, fatRight };
}

// Zero-delay-feedback transistor ladder: the feedback equation is solved for the stage input,
// which is then saturated so that self-oscillation stays bounded.
LadderCoefficients ladderCoefficients (float g, float rho)
{
    LadderCoefficients c;
    const float G = g / (1.0f + g);
    c.G = G;
    c.k = 3.95f * rho;
    c.inputScale = 1.0f / (1.0f + c.k * G * G * G * G);
    c.feedbackScale = c.k * c.inputScale;
    c.tapGain = 1.0f + 0.6f * rho;
    const float open = 1.0f - G;
    c.w1 = G * G * G * open;
    c.w2 = G * G * open;
    c.w3 = G * open;
    c.w4 = open;
    // Stage i maps its state to (1 - 2G) s_i + 2G y_(i-1), with y_i = G^i w + (1 - G) sum_m G^(i-m) s_m.
    c.alpha = 8.0f * G * G * G * G * open;
    c.gamma1 = c.w1 * (7.0f - 8.0f * G);
    c.gamma2 = c.w2 * (5.0f - 6.0f * G);
    c.gamma3 = c.w3 * (3.0f - 4.0f * G);
    c.gamma4 = c.w4 * (1.0f - 2.0f * G);
    return c;
}

inline float ladderStage (float& state, float x, float G)
{
    const float t = (x - state) * G;
    const float y = state + t;
    state = y + t;
    return y;
}

// The feedback sum for the first sample of a chunk: the one carried from the previous chunk
// when the cutoff is the same (so the chunk size never changes the result), otherwise the sum
// over the states as they are with this chunk's weights.
inline float ladderFeedback (const FilterState& state, int ch, const LadderCoefficients& c)
{
    if (state.ladderFeedbackG == c.G)
        return state.ladderFeedback[(size_t) ch];
    const auto& s = state.ladder[(size_t) ch];
    return c.w1 * s[0] + c.w2 * s[1] + c.w3 * s[2] + c.w4 * s[3];
}

// One sample through the ladder; feedback holds this sample's sum on entry and the next one's on
// return.
template <bool twelveDbTap>
inline float ladderStep (const LadderCoefficients& c, float& s1, float& s2, float& s3, float& s4, float& feedback, float u)
{
    const float w = lane::softClip (u * c.inputScale - c.feedbackScale * feedback);
    const float carried = c.gamma1 * s1 + c.gamma2 * s2 + c.gamma3 * s3 + c.gamma4 * s4;
    const float y1 = ladderStage (s1, w, c.G);
    const float y2 = ladderStage (s2, y1, c.G);
    const float y4 = ladderStage (s4, ladderStage (s3, y2, c.G), c.G);
    feedback = c.alpha * w + carried;
    return twelveDbTap ? c.tapGain * y2 : y4;
}

template <bool twelveDbTap>
struct LadderCore
{
    LadderCoefficients c;
    std::array<float, 4> s {};
    float feedback = 0.0f;

    explicit LadderCore (const LadderCoefficients& coefficients) : c (coefficients) {}

    void load (const FilterState& state, int ch)
    {
        s = state.ladder[(size_t) ch];
        feedback = ladderFeedback (state, ch, c);
    }

    void store (FilterState& state, int ch) const
    {
        state.ladder[(size_t) ch] = s;
        state.ladderFeedback[(size_t) ch] = feedback;
        state.ladderFeedbackG = c.G;
    }

    float operator() (float u, int) { return ladderStep<twelveDbTap> (c, s[0], s[1], s[2], s[3], feedback, u); }
};

template <int32_t type>
struct StateVariableCore
{
    SvfCoefficients c;
    FilterState::Integrators first {}, second {};

    void load (const FilterState& state, int ch)
    {
        first = state.stateVariable[0][(size_t) ch];
        second = state.stateVariable[1][(size_t) ch];
    }

    void store (FilterState& state, int ch) const
    {
        state.stateVariable[0][(size_t) ch] = first;
        state.stateVariable[1][(size_t) ch] = second;
    }

    float operator() (float u, int)
    {
        const auto a = svfStep (first, c, u);
        if constexpr (type == FilterType::low12)
            return a.low;
        else if constexpr (type == FilterType::low24)
            return svfStep (second, c, a.low).low;
        else if constexpr (type == FilterType::high12)
            return a.high;
        else if constexpr (type == FilterType::high24)
            return svfStep (second, c, a.high).high;
        else if constexpr (type == FilterType::band12)
            return c.k * a.band;
        else if constexpr (type == FilterType::band24)
            return c.k * svfStep (second, c, c.k * a.band).band;
        else if constexpr (type == FilterType::notch)
            return u - c.k * a.band;
        else
            return a.low - a.high;
    }
};

// Linear interpolation at delay samples behind position, in a line of delayLength.
inline float readDelay (const float* line, int position, float delay)
{
    float q = (float) position - delay;
    if (q < 0.0f)
        q += (float) FilterState::delayLength;
    const int j = (int) q;
    const float phi = q - (float) j;
    return (1.0f - phi) * line[j & delayMask] + phi * line[(j + 1) & delayMask];
}

template <bool flanger>
struct DelayCore
{
    int start;
    float delay, feedback, combGain;
    float* line = nullptr;

    void load (FilterState& state, int ch) { line = state.delay[(size_t) ch].data(); }
    void store (FilterState&, int) const {}

    float operator() (float u, int i)
    {
        const int p = (start + i) & delayMask;
        const float d = readDelay (line, p, delay);
        const float fed = u + feedback * d;
        line[p] = fed;
        return flanger ? 0.5f * (d + u) : combGain * fed;
    }
};

struct PhaserCore
{
    float a, feedbackGain;
    std::array<float, FilterState::phaserStages> z {};
    float fb = 0.0f;

    void load (const FilterState& state, int ch)
    {
        z = state.phaser[(size_t) ch];
        fb = state.phaserFeedback[(size_t) ch];
    }

    void store (FilterState& state, int ch) const
    {
        state.phaser[(size_t) ch] = z;
        state.phaserFeedback[(size_t) ch] = fb;
    }

    float operator() (float u, int)
    {
        float x = u + feedbackGain * fb;
        for (auto& stage : z)
        {
            const float y = a * x + stage;
            stage = x - a * y;
            x = y;
        }
        fb = x;
        return 0.5f * (x + u);
    }
};

// Formant centres in Hz for the vowels A, E, I, O, U.
constexpr float formantTable[5][3] = {
    { 730.0f, 1090.0f, 2440.0f },
    { 530.0f, 1840.0f, 2480.0f },
    { 270.0f, 2290.0f, 3010.0f },
    { 570.0f, 840.0f, 2410.0f },
    { 300.0f, 870.0f, 2240.0f },
};

struct FormantCore
{
    std::array<SvfCoefficients, 3> c {};
    std::array<float, 3> weight {};
    std::array<FilterState::Integrators, 3> s {};

    FormantCore (float fc, float rho, float r)
    {
        // The cutoff sweeps the vowels A, E, I, O, U evenly over three decades from 20 Hz.
        const float v = std::clamp (std::log (fc / 20.0f) / std::log (1000.0f), 0.0f, 1.0f) * 4.0f;
        const int row = std::min ((int) v, 3);
        const float blend = v - (float) row;
        constexpr float sectionWeights[3] = { 1.2f, 1.2f * 0.7f, 1.2f * 0.4f };
        for (size_t j = 0; j < 3; ++j)
        {
            const float low = formantTable[row][j];
            const float centre = std::min (low + (formantTable[row + 1][j] - low) * blend, 0.46f * r);
            const float k = 1.0f / ((1.0f + 0.3f * (float) j) * (18.0f * rho + 3.0f));
            c[j] = svfCoefficients (std::tan (pi * centre / r), k);
            weight[j] = sectionWeights[j] * k;
        }
    }

    void load (const FilterState& state, int ch)
    {
        for (size_t j = 0; j < 3; ++j)
            s[j] = state.stateVariable[j][(size_t) ch];
    }

    void store (FilterState& state, int ch) const
    {
        for (size_t j = 0; j < 3; ++j)
            state.stateVariable[j][(size_t) ch] = s[j];
    }

    float operator() (float u, int)
    {
        return weight[0] * svfStep (s[0], c[0], u).band + weight[1] * svfStep (s[1], c[1], u).band
               + weight[2] * svfStep (s[2], c[2], u).band;
    }
};

struct PassCore
{
    void load (const FilterState&, int) {}
    void store (FilterState&, int) const {}
    float operator() (float u, int) const { return u; }
};

void runStateVariable (FilterState& state, float* left, float* right, int n, const Surround& s, int32_t type,
                       float g, float rho)
{
    using namespace FilterType;
    const bool fourPole = type == low24 || type == high24 || type == band24;
    const auto c = svfCoefficients (g, fourPole ? 1.0f / (9.0f * rho * rho + 0.6f) : 1.0f / (24.0f * rho * rho + 0.55f));
    switch (type)
    {
        case low12: runCore (state, left, right, n, s, StateVariableCore<low12> { c }); break;
        case low24: runCore (state, left, right, n, s, StateVariableCore<low24> { c }); break;
        case high12: runCore (state, left, right, n, s, StateVariableCore<high12> { c }); break;
        case high24: runCore (state, left, right, n, s, StateVariableCore<high24> { c }); break;
        case band12: runCore (state, left, right, n, s, StateVariableCore<band12> { c }); break;
        case band24: runCore (state, left, right, n, s, StateVariableCore<band24> { c }); break;
        case notch: runCore (state, left, right, n, s, StateVariableCore<notch> { c }); break;
        default: runCore (state, left, right, n, s, StateVariableCore<peak> { c }); break;
    }
}

void runDelay (FilterState& state, float* left, float* right, int n, const Surround& s, int32_t type, float fc,
               float rho)
{
    const float delay = std::clamp (state.sampleRate / fc, 2.0f, 4092.0f);
    const float feedback = type == FilterType::combMinus ? -0.96f * rho : 0.96f * rho;
    const int start = state.writeIndex;
    if (type == FilterType::flanger)
        runCore (state, left, right, n, s, DelayCore<true> { start, delay, feedback, 1.0f });
    else
        runCore (state, left, right, n, s, DelayCore<false> { start, delay, feedback, 1.0f - 0.45f * std::abs (feedback) });
    state.writeIndex = (start + n) & delayMask;
}

void applyBalance (float* left, float* right, int n, float pan)
{
    if (pan > 0.001f)
        for (int i = 0; i < n; ++i)
            left[i] *= 1.0f - pan;
    else if (pan < -0.001f)
        for (int i = 0; i < n; ++i)
            right[i] *= 1.0f + pan;
}

// The make-up restores unity gain for small signals until the drive gain passes 3, where the
// clip's end is 1. The fat path is a one-pole low-pass at 140 Hz.
Surround surroundFor (FilterState& state, const FilterSettings& settings)
{
    if (state.cachedRate != state.sampleRate)
    {
        state.cachedRate = state.sampleRate;
        state.fatCoefficient = 1.0f - std::exp (-879.646f / state.sampleRate);
        state.lastCutoff = 0.0f;
        state.ladderCutoff = 0.0f;
    }
    const bool driven = settings.drive > 0.001f;
    const float driveGain = 7.0f * settings.drive + 1.0f;
    return { driven, driveGain, driven ? 1.0f / dsp::softClip (driveGain) : 1.0f, state.fatCoefficient, 0.9f * settings.fat,
             settings.mix };
}

// Modulation and key tracking may push the cutoff anywhere: keep it clear of Nyquist.
float clampedCutoff (float cutoff, float sampleRate) { return std::clamp (cutoff, 16.0f, 0.46f * sampleRate); }

// tan(pi fc / r), the prewarped cutoff shared by the ladder, the state-variable sections and the
// phaser; called after surroundFor, which drops the kept value when the rate changes.
float warpedCutoff (FilterState& state, float fc)
{
    if (fc != state.lastCutoff)
    {
        state.lastCutoff = fc;
        state.lastWarpedCutoff = std::tan (pi * fc / state.sampleRate);
    }
    return state.lastWarpedCutoff;
}

// The ladder's coefficients for a clamped cutoff and resonance, computed again only when either
// changes; called after surroundFor, which drops the kept ones when the rate changes.
const LadderCoefficients& ladderCoefficientsFor (FilterState& state, float fc, float rho)
{
    if (fc != state.ladderCutoff || rho != state.ladderResonance)
    {
        state.ladderCutoff = fc;
        state.ladderResonance = rho;
        state.ladderCoefficients = ladderCoefficients (warpedCutoff (state, fc), rho);
    }
    return state.ladderCoefficients;
}

// Ladders of several voices, both channels of each in neighbouring lanes. Each lane runs exactly
// the steps of runCore with LadderCore; lanes past the voices are silent.
constexpr int maxLadderVoices = 8;
constexpr int ladderKinds = 4;

// 0..3 for the ladder types with and without drive, -1 for every other type.
int ladderKindOf (const FilterSettings& s)
{
    if (s.type != FilterType::mgLow24 && s.type != FilterType::mgLow12)
        return -1;
    return (s.type == FilterType::mgLow12 ? 2 : 0) + (s.drive > 0.001f ? 1 : 0);
}

template <int lanes>
struct LadderLanes
{
    float G[lanes], inputScale[lanes], feedbackScale[lanes], tapGain[lanes];
    float alpha[lanes], gamma1[lanes], gamma2[lanes], gamma3[lanes], gamma4[lanes];
    float driveGain[lanes], makeUp[lanes], fatCoefficient[lanes], fatGain[lanes], mix[lanes];
    float s1[lanes], s2[lanes], s3[lanes], s4[lanes], feedback[lanes], fat[lanes];
    // The channels each pair of lanes filters in place: the left one, and the right one a chunk
    // after it. Lanes past the voices work on silence of their own.
    float* channels[lanes / 2];
};

// The running values of a group of lanes, kept apart from the block so that they can stay in
// registers across the samples.
template <int width>
struct LadderRunning
{
    float s1[width], s2[width], s3[width], s4[width], feedback[width], fat[width];
};

template <int width, int lanes>
inline void loadRunning (LadderRunning<width>& r, const LadderLanes<lanes>& L, int first)
{
    for (int l = 0; l < width; ++l)
    {
        r.s1[l] = L.s1[first + l];
        r.s2[l] = L.s2[first + l];
        r.s3[l] = L.s3[first + l];
        r.s4[l] = L.s4[first + l];
        r.feedback[l] = L.feedback[first + l];
        r.fat[l] = L.fat[first + l];
    }
}

template <int width, int lanes>
inline void storeRunning (const LadderRunning<width>& r, LadderLanes<lanes>& L, int first)
{
    for (int l = 0; l < width; ++l)
    {
        L.s1[first + l] = r.s1[l];
        L.s2[first + l] = r.s2[l];
        L.s3[first + l] = r.s3[l];
        L.s4[first + l] = r.s4[l];
        L.feedback[first + l] = r.feedback[l];
        L.fat[first + l] = r.fat[l];
    }
}

// runCore with LadderCore for one sample of a group of lanes.
template <bool twelveDbTap, bool driven, int width, int lanes>
inline void ladderLanesStep (const LadderLanes<lanes>& L, LadderRunning<width>& r, int first, float* signal)
{
    for (int i = 0; i < width; ++i)
    {
        const int l = first + i;
        LadderCoefficients c {};
        c.G = L.G[l];
        c.inputScale = L.inputScale[l];
        c.feedbackScale = L.feedbackScale[l];
        c.tapGain = L.tapGain[l];
        c.alpha = L.alpha[l];
        c.gamma1 = L.gamma1[l];
        c.gamma2 = L.gamma2[l];
        c.gamma3 = L.gamma3[l];
        c.gamma4 = L.gamma4[l];
        const float dry = signal[l];
        const float u = driven ? lane::softClip (dry * L.driveGain[l]) * L.makeUp[l] : dry;
        const float y = ladderStep<twelveDbTap> (c, r.s1[i], r.s2[i], r.s3[i], r.s4[i], r.feedback[i], u);
        r.fat[i] += (u - r.fat[i]) * L.fatCoefficient[l];
        signal[l] = dry + (y + L.fatGain[l] * r.fat[i] - dry) * L.mix[l];
    }
}

// Each sample gathers one value of every channel into a row, filters the row and puts it back.
// The filter's recursion waits on its own results, so the gathering fills otherwise idle cycles.
template <bool twelveDbTap, bool driven, int lanes>
void runLadderLanes (LadderLanes<lanes>& L, int n)
{
    constexpr int width = lanes % 8 == 0 ? 8 : 4;
    constexpr int groups = lanes / width;
    LadderRunning<width> running[groups];
    for (int g = 0; g < groups; ++g)
        loadRunning (running[g], L, g * width);
    for (int j = 0; j < n; ++j)
    {
        float signal[lanes];
        for (int l = 0; l < lanes; ++l)
            signal[l] = L.channels[l / 2][(l % 2) * maxChunk + j];
        for (int g = 0; g < groups; ++g)
            ladderLanesStep<twelveDbTap, driven> (L, running[g], g * width, signal);
        for (int l = 0; l < lanes; ++l)
            L.channels[l / 2][(l % 2) * maxChunk + j] = signal[l];
    }
    for (int g = 0; g < groups; ++g)
        storeRunning (running[g], L, g * width);
}

template <bool twelveDbTap, bool driven, int lanes>
LANE_WIDE_KERNEL void runLadderLanesWide (LadderLanes<lanes>& L, int n)
{
    runLadderLanes<twelveDbTap, driven, lanes> (L, n);
}

template <bool twelveDbTap, bool driven, int lanes>
void runLadderLanesOnBest (LadderLanes<lanes>& L, int n)
{
    if (lane::wideVectorsAvailable())
        runLadderLanesWide<twelveDbTap, driven, lanes> (L, n);
    else
        runLadderLanes<twelveDbTap, driven, lanes> (L, n);
}

// Whether the job's right channel starts a chunk after its left one, as in a voice's buses.
bool rightFollowsLeft (const FilterJob& job)
{
    const auto left = reinterpret_cast<std::uintptr_t> (job.left);
    return reinterpret_cast<std::uintptr_t> (job.right) == left + maxChunk * sizeof (float);
}

template <int lanes>
void runLadderGroup (int kind, FilterJob* const* jobs, int voices, int n)
{
    // Groups are sized to the voices, so at most one voice's pair of lanes is left over.
    LadderLanes<lanes> L;
    float silence[2 * maxChunk];
    if (2 * voices < lanes)
    {
        std::fill_n (silence, n, 0.0f);
        std::fill_n (silence + maxChunk, n, 0.0f);
        L.channels[voices] = silence;
    }
    for (int l = 2 * voices; l < lanes; ++l)
    {
        L.G[l] = L.inputScale[l] = L.feedbackScale[l] = L.tapGain[l] = 0.0f;
        L.alpha[l] = L.gamma1[l] = L.gamma2[l] = L.gamma3[l] = L.gamma4[l] = 0.0f;
        L.driveGain[l] = L.makeUp[l] = L.fatCoefficient[l] = L.fatGain[l] = L.mix[l] = 0.0f;
        L.s1[l] = L.s2[l] = L.s3[l] = L.s4[l] = L.feedback[l] = L.fat[l] = 0.0f;
    }

    // A voice whose right channel does not follow its left one is filtered in a copy that does.
    float copies[maxLadderVoices][2 * maxChunk];

    for (int v = 0; v < voices; ++v)
    {
        auto& job = *jobs[v];
        auto& state = *job.state;
        const float rho = std::clamp (job.settings.resonance, 0.0f, 1.0f);
        const Surround surround = surroundFor (state, job.settings);
        const auto& c = ladderCoefficientsFor (state, clampedCutoff (job.settings.cutoff, state.sampleRate), rho);
        for (int ch = 0; ch < FilterState::channels; ++ch)
        {
            const int l = 2 * v + ch;
            L.G[l] = c.G;
            L.inputScale[l] = c.inputScale;
            L.feedbackScale[l] = c.feedbackScale;
            L.tapGain[l] = c.tapGain;
            L.alpha[l] = c.alpha;
            L.gamma1[l] = c.gamma1;
            L.gamma2[l] = c.gamma2;
            L.gamma3[l] = c.gamma3;
            L.gamma4[l] = c.gamma4;
            L.driveGain[l] = surround.driveGain;
            L.makeUp[l] = surround.makeUp;
            L.fatCoefficient[l] = surround.fatCoefficient;
            L.fatGain[l] = surround.fatGain;
            L.mix[l] = surround.mix;
            const auto& s = state.ladder[(size_t) ch];
            L.s1[l] = s[0];
            L.s2[l] = s[1];
            L.s3[l] = s[2];
            L.s4[l] = s[3];
            L.feedback[l] = ladderFeedback (state, ch, c);
            L.fat[l] = state.fat[(size_t) ch];
        }
        L.channels[v] = job.left;
        if (! rightFollowsLeft (job))
        {
            std::copy_n (job.left, n, copies[v]);
            std::copy_n (job.right, n, copies[v] + maxChunk);
            L.channels[v] = copies[v];
        }
    }

    switch (kind)
    {
        case 0: runLadderLanesOnBest<false, false> (L, n); break;
        case 1: runLadderLanesOnBest<false, true> (L, n); break;
        case 2: runLadderLanesOnBest<true, false> (L, n); break;
        default: runLadderLanesOnBest<true, true> (L, n); break;
    }

    for (int v = 0; v < voices; ++v)
    {
        auto& job = *jobs[v];
        auto& state = *job.state;
        for (int ch = 0; ch < FilterState::channels; ++ch)
        {
            const int l = 2 * v + ch;
            state.ladder[(size_t) ch] = { L.s1[l], L.s2[l], L.s3[l], L.s4[l] };
            state.ladderFeedback[(size_t) ch] = L.feedback[l];
            state.ladderFeedbackG = L.G[l];
            state.fat[(size_t) ch] = L.fat[l];
        }
        if (L.channels[v] != job.left)
        {
            std::copy_n (L.channels[v], n, job.left);
            std::copy_n (L.channels[v] + maxChunk, n, job.right);
        }
        applyBalance (job.left, job.right, n, job.settings.pan);
    }
}

void runLadders (int kind, FilterJob* const* jobs, int voices, int n)
{
    switch ((voices + 1) / 2)
    {
        case 1: runLadderGroup<4> (kind, jobs, voices, n); break;
        case 2: runLadderGroup<8> (kind, jobs, voices, n); break;
        case 3: runLadderGroup<12> (kind, jobs, voices, n); break;
        default: runLadderGroup<16> (kind, jobs, voices, n); break;
    }
}
} // namespace

void prepare (FilterState& state, float sampleRate)
{
    state.sampleRate = sampleRate;
    reset (state);
}

void reset (FilterState& state)
{
    for (auto& section : state.stateVariable)
        for (auto& integrators : section)
            integrators.fill (0.0f);
    for (auto& stages : state.ladder)
        stages.fill (0.0f);
    for (auto& stages : state.phaser)
        stages.fill (0.0f);
    // Two lines of 4096 samples per voice: memset, which costs far less than a fill loop in the
    // instrumented test builds.
    std::memset (state.delay.data(), 0, sizeof (state.delay));
    state.writeIndex = 0;
    state.fat.fill (0.0f);
    state.ladderFeedback.fill (0.0f);
    state.ladderFeedbackG = -1.0f;
    state.phaserFeedback.fill (0.0f);
}

void process (FilterState& state, float* left, float* right, int n, const FilterSettings& settings)
{
    if (n <= 0)
        return;

    const float r = state.sampleRate;
    const float rho = std::clamp (settings.resonance, 0.0f, 1.0f);
    const Surround surround = surroundFor (state, settings);
    const float fc = clampedCutoff (settings.cutoff, r);
    const float g = warpedCutoff (state, fc);

    switch (settings.type)
    {
        case FilterType::mgLow24:
            runCore (state, left, right, n, surround, LadderCore<false> (ladderCoefficientsFor (state, fc, rho)));
            break;
        case FilterType::mgLow12:
            runCore (state, left, right, n, surround, LadderCore<true> (ladderCoefficientsFor (state, fc, rho)));
            break;
        case FilterType::low12:
        case FilterType::low24:
        case FilterType::high12:
        case FilterType::high24:
        case FilterType::band12:
        case FilterType::band24:
        case FilterType::notch:
        case FilterType::peak:
            runStateVariable (state, left, right, n, surround, settings.type, g, rho);
            break;
        case FilterType::combPlus:
        case FilterType::combMinus:
        case FilterType::flanger:
            runDelay (state, left, right, n, surround, settings.type, fc, rho);
            break;
        case FilterType::phaser:
            runCore (state, left, right, n, surround, PhaserCore { (g - 1.0f) / (g + 1.0f), 0.9f * rho });
            break;
        case FilterType::formant:
            runCore (state, left, right, n, surround, FormantCore (fc, rho, r));
            break;
        default:
            runCore (state, left, right, n, surround, PassCore {});
            break;
    }

    applyBalance (left, right, n, settings.pan);
}

void processAll (FilterJob* jobs, int count, int n)
{
    if (n <= 0)
        return;

    // Ladder voices are gathered into groups of one kind and filtered together; the rest go
    // through process() one by one.
    FilterJob* groups[ladderKinds][maxLadderVoices];
    int sizes[ladderKinds] = {};
    for (int i = 0; i < count; ++i)
    {
        auto& job = jobs[i];
        const int kind = ladderKindOf (job.settings);
        if (kind < 0)
        {
            process (*job.state, job.left, job.right, n, job.settings);
            continue;
        }
        groups[kind][sizes[kind]++] = &job;
        if (sizes[kind] == maxLadderVoices)
        {
            runLadders (kind, groups[kind], sizes[kind], n);
            sizes[kind] = 0;
        }
    }
    for (int kind = 0; kind < ladderKinds; ++kind)
        if (sizes[kind] > 0)
            runLadders (kind, groups[kind], sizes[kind], n);
}
