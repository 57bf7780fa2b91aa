#pragma once

namespace fx
{
// What every effect receives per call: parameter values in table order after global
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
    // The caller may cut a run of samples with constant parameters into calls of any lengths, so
    // the output must not depend on where the calls end.
    virtual void process (float* left, float* right, int numSamples, const EffectContext& context) = 0;

    // Whether nothing of earlier input is left inside (filter states, feedback, delay lines all
    // hold zeros), so that process() would turn silent input into silent output.
    virtual bool holdsSilence (const EffectContext& context) const = 0;

    // Stands in for process() on silent input while the effect holds silence: the samples stay as
    // they are, and what moves on without sound (LFO phases, delay time glides, level detectors)
    // moves on exactly as process() would move it, so later output is the same to the bit.
    virtual void passSilence (int numSamples, const EffectContext& context) = 0;
};
} // namespace fx
