/*
 * Builds one instance of each of the twelve effects; the position in this list is the effect's
 * index in orders and the rack.
 */
#include "Effects.h"

namespace fx
{
EffectSet createEffects()
{
    return { std::make_unique<HyperDim>(), std::make_unique<Distortion>(), std::make_unique<Flanger>(),
             std::make_unique<Phaser>(),   std::make_unique<Chorus>(),     std::make_unique<Delay>(),
             std::make_unique<Compressor>(), std::make_unique<Eq>(),       std::make_unique<FilterFx>(),
             std::make_unique<Reverb>(),   std::make_unique<Multiband>(),  std::make_unique<Clipper>() };
}
} // namespace fx
