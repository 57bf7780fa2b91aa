#pragma once

#include "SwitchedEffect.h"

#include <array>
#include <memory>

namespace fx
{
// The twelve effects in storage order. Until an effect's DSP is in place it passes audio through
// unchanged, so the chain, its order and its switch-off resets already behave as they will.
class PassThroughEffect : public SwitchedEffect
{
public:
    using SwitchedEffect::SwitchedEffect;
    void reset() override {}
    void process (float*, float*, int, const EffectContext&) override {}
};

struct HyperDim : PassThroughEffect { HyperDim() : PassThroughEffect ("hd_on") {} };
struct Distortion : PassThroughEffect { Distortion() : PassThroughEffect ("dist_on") {} };
struct Flanger : PassThroughEffect { Flanger() : PassThroughEffect ("fl_on") {} };
struct Phaser : PassThroughEffect { Phaser() : PassThroughEffect ("ph_on") {} };
struct Chorus : PassThroughEffect { Chorus() : PassThroughEffect ("ch_on") {} };
struct Delay : PassThroughEffect { Delay() : PassThroughEffect ("dl_on") {} };
struct Compressor : PassThroughEffect { Compressor() : PassThroughEffect ("cp_on") {} };
struct Eq : PassThroughEffect { Eq() : PassThroughEffect ("eq_on") {} };
struct FilterFx : PassThroughEffect { FilterFx() : PassThroughEffect ("ff_on") {} };
struct Reverb : PassThroughEffect { Reverb() : PassThroughEffect ("rv_on") {} };
struct Multiband : PassThroughEffect { Multiband() : PassThroughEffect ("mb_on") {} };
struct Clipper : PassThroughEffect { Clipper() : PassThroughEffect ("cl_on") {} };

constexpr int numEffects = 12;

using EffectSet = std::array<std::unique_ptr<Effect>, numEffects>;

EffectSet createEffects();
} // namespace fx
