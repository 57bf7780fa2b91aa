#pragma once

#include "SwitchedEffect.h"

namespace fx
{
// An effect whose DSP is not in place yet: it passes audio through unchanged, so the chain, its
// order and its switch-off resets already behave as they will.
class PassThroughEffect : public SwitchedEffect
{
public:
    using SwitchedEffect::SwitchedEffect;
    void reset() override {}
    void process (float*, float*, int, const EffectContext&) override {}
};
} // namespace fx
