#pragma once

#include "PassThroughEffect.h"

namespace fx
{
class Flanger : public PassThroughEffect
{
public:
    Flanger() : PassThroughEffect ("fl_on") {}
};
} // namespace fx
