#include "VoiceFilter.h"

#include "fx/DspPrimitives.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float pi = 3.14159265f;
constexpr int delayMask = FilterState::delayLength - 1;

// Drive, fat path and mix around the type's core, fixed for one chunk.
struct Surround
{
    bool driven;
    float driveGain;
    float makeUp;
    float fatCoefficient;
    float fatGain;
    float mix;

    float drive (float x) const { return driven ? fx::softClip (x * driveGain) * makeUp : x; }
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
template <bool twelveDbTap>
struct LadderCore
{
    float G, k, inputScale, tapGain;
    float w1, w2, w3, w4;
    std::array<float, 4> s {};

    LadderCore (float g, float rho)
    {
        G = g / (1.0f + g);
        k = 3.95f * rho;
        inputScale = 1.0f / (1.0f + k * G * G * G * G);
        tapGain = 1.0f + 0.6f * rho;
        const float open = 1.0f - G;
        w1 = G * G * G * open;
        w2 = G * G * open;
        w3 = G * open;
        w4 = open;
    }

    void load (const FilterState& state, int ch) { s = state.ladder[(size_t) ch]; }
    void store (FilterState& state, int ch) const { state.ladder[(size_t) ch] = s; }

    float stage (float& state, float x) const
    {
        const float t = (x - state) * G;
        const float y = state + t;
        state = y + t;
        return y;
    }

    float operator() (float u, int)
    {
        const float feedback = w1 * s[0] + w2 * s[1] + w3 * s[2] + w4 * s[3];
        const float w = fx::softClip ((u - k * feedback) * inputScale);
        const float y1 = stage (s[0], w);
        const float y2 = stage (s[1], y1);
        const float y4 = stage (s[3], stage (s[2], y2));
        return twelveDbTap ? tapGain * y2 : y4;
    }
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
    for (auto& line : state.delay)
        line.fill (0.0f);
    state.writeIndex = 0;
    state.fat.fill (0.0f);
    state.phaserFeedback.fill (0.0f);
}

void process (FilterState& state, float* left, float* right, int n, const FilterSettings& settings)
{
    if (n <= 0)
        return;

    const float r = state.sampleRate;
    const float rho = std::clamp (settings.resonance, 0.0f, 1.0f);
    // The make-up restores unity gain for small signals until the drive gain passes 3, where the
    // clip's end is 1. The fat path is a one-pole low-pass at 140 Hz.
    const float driveGain = 7.0f * settings.drive + 1.0f;
    const Surround surround { settings.drive > 0.001f,
                              driveGain,
                              1.0f / fx::softClip (driveGain),
                              1.0f - std::exp (-879.646f / r),
                              0.9f * settings.fat,
                              settings.mix };
    // Modulation and key tracking may push the cutoff anywhere: keep it clear of Nyquist.
    const float fc = std::clamp (settings.cutoff, 16.0f, 0.46f * r);
    const float g = std::tan (pi * fc / r);

    switch (settings.type)
    {
        case FilterType::mgLow24:
            runCore (state, left, right, n, surround, LadderCore<false> (g, rho));
            break;
        case FilterType::mgLow12:
            runCore (state, left, right, n, surround, LadderCore<true> (g, rho));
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
