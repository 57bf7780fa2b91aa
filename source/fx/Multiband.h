#pragma once

#include "PassThroughEffect.h"

namespace fx
{
class Multiband : public PassThroughEffect
{
public:
    Multiband() : PassThroughEffect ("mb_on") {}
};
} // namespace fx
