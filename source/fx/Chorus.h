#pragma once

#include "PassThroughEffect.h"

namespace fx
{
class Chorus : public PassThroughEffect
{
public:
    Chorus() : PassThroughEffect ("ch_on") {}
};
} // namespace fx
