#include "EffectChain.h"

namespace fx
{
void EffectChain::prepare (double sampleRate)
{
    for (auto& effect : effects)
        effect->prepare (sampleRate);
    wasActive.fill (false);
}

void EffectChain::run (float* left, float* right, int numSamples, const EffectContext& context,
                       const EffectOrder& requested)
{
    orderInUse = isValidEffectOrder (requested) ? requested : defaultEffectOrder;

    for (const int index : orderInUse)
    {
        auto& effect = *effects[(size_t) index];
        const bool on = effect.isEnabled (context);
        if (on)
            effect.process (left, right, numSamples, context);
        else if (wasActive[(size_t) index])
            effect.reset();
        wasActive[(size_t) index] = on;
    }
}
} // namespace fx
