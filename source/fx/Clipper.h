#pragma once

#include "PassThroughEffect.h"

namespace fx
{
class Clipper : public PassThroughEffect
{
public:
    Clipper() : PassThroughEffect ("cl_on") {}
};
} // namespace fx
