#pragma once

#include "HyperDim.h"
#include "Distortion.h"
#include "Flanger.h"
#include "Phaser.h"
#include "Chorus.h"
#include "Delay.h"
#include "Compressor.h"
#include "Eq.h"
#include "FilterFx.h"
#include "Reverb.h"
#include "Multiband.h"
#include "Clipper.h"

#include <array>
#include <memory>

namespace fx
{
constexpr int numEffects = 12;

// The twelve effects in storage order: the index is the effect's number in the order and the rack.
using EffectSet = std::array<std::unique_ptr<Effect>, numEffects>;

EffectSet createEffects();
} // namespace fx
