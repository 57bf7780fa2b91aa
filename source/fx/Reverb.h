#pragma once

#include "PassThroughEffect.h"

namespace fx
{
class Reverb : public PassThroughEffect
{
public:
    Reverb() : PassThroughEffect ("rv_on") {}
};
} // namespace fx
