#pragma once

#include "PassThroughEffect.h"

namespace fx
{
class FilterFx : public PassThroughEffect
{
public:
    FilterFx() : PassThroughEffect ("ff_on") {}
};
} // namespace fx
