#pragma once

#include "PassThroughEffect.h"

namespace fx
{
class Phaser : public PassThroughEffect
{
public:
    Phaser() : PassThroughEffect ("ph_on") {}
};
} // namespace fx
