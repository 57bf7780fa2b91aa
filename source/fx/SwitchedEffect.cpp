#include "SwitchedEffect.h"

#include "processor/ParamSpec.h"

namespace fx
{
SwitchedEffect::SwitchedEffect (const char* switchId) : switchRow (paramIndexOf (switchId))
{
    jassert (switchRow >= 0);
}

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
