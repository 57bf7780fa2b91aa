#pragma once

#include "params/EffectOrder.h"
#include "Effects.h"

namespace fx
{
// Runs the effects in the requested order. An order that is not a permutation is replaced by
// storage order for the block; an effect switched off gets exactly one reset so that switching it
// on again starts from silence.
class EffectChain
{
public:
    explicit EffectChain (EffectSet effectsInStorageOrder) : effects (std::move (effectsInStorageOrder)) {}

    void prepare (double sampleRate);
    void run (float* left, float* right, int numSamples, const EffectContext& context, const EffectOrder& requested);

    const EffectOrder& getOrderInUse() const { return orderInUse; }
    Effect& getEffect (int index) { return *effects[(size_t) index]; }

private:
    EffectSet effects;
    EffectOrder orderInUse = defaultEffectOrder;
    std::array<bool, numEffects> wasActive {};
};
} // namespace fx
