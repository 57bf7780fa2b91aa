/*
 * Runs the three-band equaliser. Each block designs the low shelf, peak and high shelf from the
 * parameters and gives the same coefficients to both channels, then filters every sample through
 * the three in series. Silence is held only while every biquad state of both channels is silent,
 * and nothing else carries across samples, so passSilence has nothing to advance.
 */
#include "Eq.h"

#include "StateFlush.h"
#include "params/ParamIds.h"

#include <algorithm>

namespace fx
{
namespace
{
constexpr int lowFrequencyRow = pid::eq_lo_freq;
constexpr int lowGainRow = pid::eq_lo_gain;
constexpr int midFrequencyRow = pid::eq_mid_freq;
constexpr int midGainRow = pid::eq_mid_gain;
constexpr int midQRow = pid::eq_mid_q;
constexpr int highFrequencyRow = pid::eq_hi_freq;
constexpr int highGainRow = pid::eq_hi_gain;

// Q 1/√2 gives the cookbook shelves a slope of 1: α = sin(w0) / √2.
constexpr float shelfQ = 0.70710678f;
} // namespace

Eq::Eq() : SwitchedEffect (pid::eq_on) {}

void Eq::reset()
{
    for (auto& channel : channels)
    {
        channel.lowShelf.reset();
        channel.mid.reset();
        channel.highShelf.reset();
    }
}

void Eq::process (float* left, float* right, int numSamples, const EffectContext& context)
{
    const float* p = context.params;
    // The shelves use the fixed shelfQ; only the mid band takes its Q from a parameter.
    const auto low = dsp::designBiquad (dsp::BiquadType::lowShelf, p[lowFrequencyRow], shelfQ, p[lowGainRow], sampleRate);
    const auto mid = dsp::designBiquad (dsp::BiquadType::peak, p[midFrequencyRow], p[midQRow], p[midGainRow], sampleRate);
    const auto high = dsp::designBiquad (dsp::BiquadType::highShelf, p[highFrequencyRow], shelfQ, p[highGainRow], sampleRate);

    // Coefficients are designed once per block and shared, so both channels filter identically.
    for (auto& channel : channels)
    {
        channel.lowShelf.c = low;
        channel.mid.c = mid;
        channel.highShelf.c = high;
    }

    auto& [channelL, channelR] = channels;
    // Both channels in one loop: their filter recursions are independent and overlap in the CPU.
    for (int i = 0; i < numSamples; ++i)
    {
        left[i] = channelL.process (left[i]);
        right[i] = channelR.process (right[i]);
    }

    for (auto& channel : channels)
    {
        flushInaudible (channel.lowShelf);
        flushInaudible (channel.mid);
        flushInaudible (channel.highShelf);
    }
}

bool Eq::holdsSilence (const EffectContext&) const
{
    // The parameters do not matter here: a biquad with no stored state turns zero input into zero
    // output.
    return std::all_of (channels.begin(), channels.end(), [] (const Channel& channel)
                        { return isSilentFilter (channel.lowShelf) && isSilentFilter (channel.mid) && isSilentFilter (channel.highShelf); });
}

// Nothing moves on without sound.
void Eq::passSilence (int, const EffectContext&) {}
} // namespace fx
