#pragma once

#include "PassThroughEffect.h"

namespace fx
{
class Eq : public PassThroughEffect
{
public:
    Eq() : PassThroughEffect ("eq_on") {}
};
} // namespace fx
