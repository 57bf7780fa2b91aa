#pragma once

#include "params/EffectOrder.h"
#include "Effects.h"

namespace fx
{
// One effect on one run of samples. On silent input an effect that holds silence is passed over,
// which leaves the same samples and the same state as processing would, at a fraction of the cost.
// Returns whether the effect ran.
bool processOrPass (Effect& effect, float* left, float* right, int numSamples, const EffectContext& context, bool inputSilent);

// Runs the effects in the requested order. An order that is not a permutation is replaced by
// storage order for the block; an effect switched off gets exactly one reset so that switching it
// on again starts from silence.
class EffectChain
{
public:
    explicit EffectChain (EffectSet effectsInStorageOrder) : effects (std::move (effectsInStorageOrder)) {}

    void prepare (double sampleRate);

    // Returns whether the output is silent (see Silence.h), so what follows can pass it over too.
    bool run (float* left, float* right, int numSamples, const EffectContext& context, const EffectOrder& requested);

    const EffectOrder& getOrderInUse() const { return orderInUse; }
    Effect& getEffect (int index) { return *effects[(size_t) index]; }

private:
    EffectSet effects;
    EffectOrder orderInUse = defaultEffectOrder;
    std::array<bool, numEffects> wasActive {};
};
} // namespace fx
