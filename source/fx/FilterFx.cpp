#include "FilterFx.h"

#include "StateFlush.h"
#include "params/ParamIds.h"

#include <algorithm>

namespace fx
{
namespace
{
constexpr int typeRow = pid::ff_type;
constexpr int cutoffRow = pid::ff_cutoff;
constexpr int resonanceRow = pid::ff_res;
constexpr int gainRow = pid::ff_gain;
constexpr int mixRow = pid::ff_mix;
} // namespace

FilterFx::FilterFx() : SwitchedEffect (pid::ff_on) {}

void FilterFx::reset()
{
    for (auto& filter : filters)
        filter.reset();
}

void FilterFx::process (float* left, float* right, int numSamples, const EffectContext& context)
{
    const float* p = context.params;
    // The "ff_type" choices are the first seven biquad designs, in the same order.
    const int type = std::clamp ((int) p[typeRow], (int) dsp::BiquadType::lowPass, (int) dsp::BiquadType::highShelf);
    const float resonance = p[resonanceRow];
    const float q = 14.0f * resonance * resonance + 0.5f;
    const auto coefficients = dsp::designBiquad (type, p[cutoffRow], q, p[gainRow], sampleRate);
    const float mix = p[mixRow];

    auto& [filterL, filterR] = filters;
    filterL.c = filterR.c = coefficients;
    // Both channels in one loop: their filter recursions are independent and overlap in the CPU.
    for (int i = 0; i < numSamples; ++i)
    {
        const float xL = left[i];
        const float xR = right[i];
        left[i] = xL + (filterL.process (xL) - xL) * mix;
        right[i] = xR + (filterR.process (xR) - xR) * mix;
    }
    flushInaudible (filterL);
    flushInaudible (filterR);
}

bool FilterFx::holdsSilence (const EffectContext&) const
{
    return isSilentFilter (filters[0]) && isSilentFilter (filters[1]);
}

// Nothing moves on without sound.
void FilterFx::passSilence (int, const EffectContext&) {}
} // namespace fx
