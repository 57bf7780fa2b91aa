#pragma once

#include "Effect.h"

namespace fx
{
// The part every effect shares: it is switched by its own on/off row and knows its sample rate.
class SwitchedEffect : public Effect
{
public:
    explicit SwitchedEffect (int switchParam);

    void prepare (double sampleRate) override;
    bool isEnabled (const EffectContext& context) const override;

protected:
    float sampleRate = 48000.0f;

private:
    int switchRow;
};
} // namespace fx
