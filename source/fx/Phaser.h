#pragma once

#include "SwitchedEffect.h"

#include <array>

namespace fx
{
constexpr int maxPhaserStages = 12;

struct PhaserChannel
{
    // Stages beyond the current count keep their states until reset.
    std::array<float, maxPhaserStages> allpassStates {};
    float feedback = 0.0f;
};

// 2 to 12 first-order all-pass stages whose corner sweeps exponentially around "Freq", with
// saturated feedback; "Stereo" moves the right channel's LFO up to half a cycle from the left.
class Phaser : public SwitchedEffect
{
public:
    Phaser();

    void reset() override;
    void process (float* left, float* right, int numSamples, const EffectContext& context) override;
    bool holdsSilence (const EffectContext& context) const override;
    void passSilence (int numSamples, const EffectContext& context) override;

private:
    std::array<PhaserChannel, 2> channels {};
    float phase = 0.0f;
};
} // namespace fx
