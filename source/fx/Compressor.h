#pragma once

#include "PassThroughEffect.h"

namespace fx
{
class Compressor : public PassThroughEffect
{
public:
    Compressor() : PassThroughEffect ("cp_on") {}
};
} // namespace fx
