#pragma once

#include "PassThroughEffect.h"

namespace fx
{
class HyperDim : public PassThroughEffect
{
public:
    HyperDim() : PassThroughEffect ("hd_on") {}
};
} // namespace fx
