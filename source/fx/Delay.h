#pragma once

#include "PassThroughEffect.h"

namespace fx
{
class Delay : public PassThroughEffect
{
public:
    Delay() : PassThroughEffect ("dl_on") {}
};
} // namespace fx
