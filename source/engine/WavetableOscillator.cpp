#include "WavetableOscillator.h"

#include "wavetables/Wavetable.h"
#include "wavetables/WavetableRead.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int maxChunk = 32;
constexpr float quarterPi = 0.7853981633974483f;

// The read rule with the frame already chosen: one level of a frame and, when the position lies
// between frames, the same level of the next frame.
float readFrames (const float* frameLevel, int stride, float frameFraction, int size, float phase)
{
    const float first = readLevel (frameLevel, size, phase);
    if (frameFraction <= 0.0f)
        return first;
    return first + (readLevel (frameLevel + stride, size, phase) - first) * frameFraction;
}

// Wraps by one subtraction as long as a copy moves less than a cycle per sample; beyond that (a
// pitch far above the sample rate) it drops whole cycles so the phase never runs away.
float wrapPhase (float phase)
{
    return phase >= 1.0f ? phase - (float) (int) phase : phase;
}

float bend (float t, float x) { return t + x * (t * t * t - t); }
} // namespace

void resetOscillator (WavetableOscState& state)
{
    state.phases.fill (0.0f);
    state.randomDraws.fill (0.0f);
    state.started = false;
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
        case WarpMode::sync:
        {
            const float y = (15.0f * x + 1.0f) * t;
            return y - std::floor (y);
        }
        case WarpMode::bendUp: return bend (t, x);
        case WarpMode::bendDown: return 1.0f - bend (1.0f - t, x);
        case WarpMode::bendBoth:
            return t < 0.5f ? bend (2.0f * t, x) * 0.5f : 1.0f - bend (2.0f * (1.0f - t), x) * 0.5f;
        case WarpMode::pwm:
        {
            const float w = (1.0f - 0.9f * x) * 0.5f;
            return t < w ? 0.5f * t / w : 0.5f + 0.5f * (t - w) / (1.0f - w);
        }
        case WarpMode::mirror: return t < 0.5f ? t + x * t : t + x * (2.0f - 3.0f * t);
        case WarpMode::fm:
        {
            const float y = t + 3.0f * x * v;
            return y - std::floor (y);
        }
        default: return t;
    }
}

float amplitudeWarp (int32_t mode, float s, float x, float t, float v)
{
    switch (mode)
    {
        case WarpMode::asymUp: return s > 0.0f ? (1.0f + x) * s : (1.0f - 0.7f * x) * s;
        case WarpMode::asymDown: return s < 0.0f ? (1.0f + x) * s : (1.0f - 0.7f * x) * s;
        case WarpMode::flip: return t > 0.5f ? (1.0f - 2.0f * x) * s : s;
        case WarpMode::quantize:
        {
            const float q = (1.0f - x) * (1.0f - x) * 254.0f + 2.0f;
            return std::round (s * q * 0.5f) * 2.0f / q;
        }
        case WarpMode::fold:
        {
            float y = (5.0f * x + 1.0f) * s;
            y -= 4.0f * std::floor (y * 0.25f);
            return y <= 1.0f ? y : (y <= 3.0f ? 2.0f - y : y - 4.0f);
        }
        case WarpMode::am: return s * ((0.5f * v + 0.5f) * x + 1.0f - x);
        case WarpMode::rm: return s * (1.0f + x * (v - 1.0f));
        default: return s;
    }
}

void renderWavetableOscillator (WavetableOscState& state, const Wavetable& table, float* left, float* right, int n,
                                const WavetableOscSettings& s, const float* modulator, float* monoOut)
{
    n = std::clamp (n, 0, maxChunk);
    if (! state.started)
    {
        state.previous = s;
        state.started = true;
    }
    const auto& prev = state.previous;

    const int unison = std::clamp ((int) s.unison, 1, WavetableOscState::maxUnison);
    const float detuneSpan = 1.2f * std::pow (std::max (s.detune, 0.0f), 1.6f);
    const float bandwidth = std::clamp (warpBandwidth (s.warp1Mode, s.warp1Amount) * warpBandwidth (s.warp2Mode, s.warp2Amount), 1.0f, 32.0f);
    const bool warped = s.warp1Mode != WarpMode::off || s.warp2Mode != WarpMode::off;
    const bool modulated = modulator != nullptr && (WarpMode::usesModulator (s.warp1Mode) || WarpMode::usesModulator (s.warp2Mode));

    std::array<float, WavetableOscState::maxUnison> increment {}, gain {}, leftWeight {}, rightWeight {};
    std::array<int, WavetableOscState::maxUnison> level {};
    float gainSquares = 0.0f;
    for (int i = 0; i < unison; ++i)
    {
        const float spread = unison == 1 ? 0.0f : 2.0f * (float) i / (float) (unison - 1) - 1.0f;
        increment[(size_t) i] = std::exp2 (spread * detuneSpan / 12.0f) * s.frequency / state.sampleRate;
        level[(size_t) i] = mipLevelFor (increment[(size_t) i] * bandwidth);

        const bool middle = (unison % 2 == 1) ? i == unison / 2 : (i == unison / 2 - 1 || i == unison / 2);
        gain[(size_t) i] = (unison == 1 || middle) ? 1.0f : s.blend;
        gainSquares += gain[(size_t) i] * gain[(size_t) i];

        const float theta = (std::clamp (spread * s.width + s.pan, -1.0f, 1.0f) + 1.0f) * quarterPi;
        leftWeight[(size_t) i] = std::cos (theta);
        rightWeight[(size_t) i] = std::sin (theta);
    }
    const float norm = 1.0f / std::sqrt (std::max (gainSquares, 0.000001f));

    // The frame choice depends only on the ramped position, so it is shared by every copy.
    std::array<int, maxChunk> frameOffset {};
    std::array<float, maxChunk> frameFraction {}, amount1 {}, amount2 {}, levelRamp {};
    for (int j = 0; j < n; ++j)
    {
        const float r = (float) (j + 1) / (float) n;
        const float position = std::clamp (prev.position + (s.position - prev.position) * r, 0.0f, 1.0f);
        const float p = (float) (table.frameCount - 1) * position;
        const int f = std::clamp ((int) p, 0, table.frameCount - 2);
        frameOffset[(size_t) j] = f * table.frameStride;
        frameFraction[(size_t) j] = p - (float) f;
        amount1[(size_t) j] = prev.warp1Amount + (s.warp1Amount - prev.warp1Amount) * r;
        amount2[(size_t) j] = prev.warp2Amount + (s.warp2Amount - prev.warp2Amount) * r;
        levelRamp[(size_t) j] = (prev.level + (s.level - prev.level) * r) * norm;
    }

    std::array<float, maxChunk> accLeft {}, accRight {}, accMono {};
    const float* samples = table.samples.data();
    const int stride = table.frameStride;
    for (int i = 0; i < unison; ++i)
    {
        const int lvl = level[(size_t) i];
        const float* levelStart = samples + table.levelOffset[(size_t) lvl];
        const int size = table.levelSize[(size_t) lvl];
        const float inc = increment[(size_t) i];
        const float g = gain[(size_t) i];
        const float gl = g * leftWeight[(size_t) i];
        const float gr = g * rightWeight[(size_t) i];
        const float gm = 0.5f * g * (leftWeight[(size_t) i] + rightWeight[(size_t) i]);
        float phase = state.phases[(size_t) i];

        if (! warped)
        {
            for (int j = 0; j < n; ++j)
            {
                const float sample = readFrames (levelStart + frameOffset[(size_t) j], stride, frameFraction[(size_t) j], size, phase);
                accLeft[(size_t) j] += sample * levelRamp[(size_t) j] * gl;
                accRight[(size_t) j] += sample * levelRamp[(size_t) j] * gr;
                accMono[(size_t) j] += sample * gm;
                phase = wrapPhase (phase + inc);
            }
        }
        else
        {
            for (int j = 0; j < n; ++j)
            {
                const float v = modulated ? modulator[j] : 0.0f;
                float warpedPhase = phaseWarp (s.warp1Mode, phase, amount1[(size_t) j], v);
                warpedPhase = phaseWarp (s.warp2Mode, warpedPhase, amount2[(size_t) j], v);
                warpedPhase -= std::floor (warpedPhase);
                float sample = readFrames (levelStart + frameOffset[(size_t) j], stride, frameFraction[(size_t) j], size, warpedPhase);
                sample = amplitudeWarp (s.warp1Mode, sample, amount1[(size_t) j], warpedPhase, v);
                sample = amplitudeWarp (s.warp2Mode, sample, amount2[(size_t) j], warpedPhase, v);
                accLeft[(size_t) j] += sample * levelRamp[(size_t) j] * gl;
                accRight[(size_t) j] += sample * levelRamp[(size_t) j] * gr;
                accMono[(size_t) j] += sample * gm;
                phase = wrapPhase (phase + inc);
            }
        }
        state.phases[(size_t) i] = phase;
    }

    for (int j = 0; j < n; ++j)
    {
        left[j] += accLeft[(size_t) j];
        right[j] += accRight[(size_t) j];
    }
    if (monoOut != nullptr)
        for (int j = 0; j < n; ++j)
            monoOut[j] = norm * accMono[(size_t) j];

    state.previous = s;
}
