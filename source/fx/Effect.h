#pragma once

namespace fx
{
// What every effect receives per block: parameter values in table order after global
// modulation, and the host tempo for synced times.
struct EffectContext
{
    const float* params = nullptr;
    double tempo = 120.0;
};

class Effect
{
public:
    virtual ~Effect() = default;
    virtual void prepare (double sampleRate) = 0;
    virtual void reset() = 0;
    virtual bool isEnabled (const EffectContext& context) const = 0;
    virtual void process (float* left, float* right, int numSamples, const EffectContext& context) = 0;
};
} // namespace fx
