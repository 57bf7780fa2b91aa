/*
 * Prepare stores the rate, then resets; the effect counts as on when its switch row reads 0.5 or
 * more.
 */
#include "SwitchedEffect.h"

namespace fx
{
SwitchedEffect::SwitchedEffect (int switchParam) : switchRow (switchParam) {}

void SwitchedEffect::prepare (double rate)
{
    sampleRate = (float) rate;
    reset();
}

bool SwitchedEffect::isEnabled (const EffectContext& context) const
{
    return context.params[switchRow] >= 0.5f;
}
} // namespace fx
