#pragma once

#include "PassThroughEffect.h"

namespace fx
{
class Distortion : public PassThroughEffect
{
public:
    Distortion() : PassThroughEffect ("dist_on") {}
};
} // namespace fx
