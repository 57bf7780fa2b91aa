/*
 * Runs the effects each block in the order in use and tracks whether the signal is silent, so an
 * effect that holds silence can be passed over. An effect that has just been switched off is reset
 * once.
 */
#include "EffectChain.h"

#include "Silence.h"

namespace fx
{
bool processOrPass (Effect& effect, float* left, float* right, int numSamples, const EffectContext& context, bool inputSilent)
{
    // Silent input alone is not enough, since feedback or filter state could still make sound.
    if (inputSilent && effect.holdsSilence (context))
    {
        effect.passSilence (numSamples, context);
        return false;
    }
    effect.process (left, right, numSamples, context);
    return true;
}

void EffectChain::prepare (double sampleRate)
{
    for (auto& effect : effects)
        effect->prepare (sampleRate);
    wasActive.fill (false);
}

bool EffectChain::run (float* left, float* right, int numSamples, const EffectContext& context,
                       const EffectOrder& requested)
{
    orderInUse = isValidEffectOrder (requested) ? requested : defaultEffectOrder;

    bool silent = isSilence (left, right, numSamples);
    for (const int index : orderInUse)
    {
        auto& effect = *effects[(size_t) index];
        const bool on = effect.isEnabled (context);
        // Silence is measured again only after an effect really ran; a passed effect left the
        // samples unchanged.
        if (on && processOrPass (effect, left, right, numSamples, context, silent))
            silent = isSilence (left, right, numSamples);
        else if (! on && wasActive[(size_t) index])
            effect.reset();
        // Stored every block, so the reset happens only on the block where the effect turns off.
        wasActive[(size_t) index] = on;
    }
    return silent;
}
} // namespace fx
