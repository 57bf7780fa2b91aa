#include "FilterFx.h"

#include "StateFlush.h"
#include "processor/ParamSpec.h"

#include <algorithm>

namespace fx
{
namespace
{
const int typeRow = paramIndexOf ("ff_type");
const int cutoffRow = paramIndexOf ("ff_cutoff");
const int resonanceRow = paramIndexOf ("ff_res");
const int gainRow = paramIndexOf ("ff_gain");
const int mixRow = paramIndexOf ("ff_mix");
} // namespace

FilterFx::FilterFx() : SwitchedEffect ("ff_on") {}

void FilterFx::reset()
{
    for (auto& filter : filters)
        filter.reset();
}

void FilterFx::process (float* left, float* right, int numSamples, const EffectContext& context)
{
    const float* p = context.params;
    // The "ff_type" choices are the first seven biquad designs, in the same order.
    const int type = std::clamp ((int) p[typeRow], (int) BiquadType::lowPass, (int) BiquadType::highShelf);
    const float resonance = p[resonanceRow];
    const float q = 14.0f * resonance * resonance + 0.5f;
    const auto coefficients = designBiquad (type, p[cutoffRow], q, p[gainRow], sampleRate);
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
} // namespace fx
