#pragma once

#include "dsp/Biquad.h"

#include <cmath>

namespace fx
{
// Filter states that have decayed some 300 dB below full scale are set to zero once per block, so a
// tail fading out in silence never sinks into slow denormal arithmetic, even without flush-to-zero.
inline void flushInaudible (float& state)
{
    if (std::abs (state) < 1.0e-15f)
        state = 0.0f;
}

inline void flushInaudible (double& state)
{
    if (std::abs (state) < 1.0e-15)
        state = 0.0;
}

inline void flushInaudible (dsp::Biquad& filter)
{
    flushInaudible (filter.z1);
    flushInaudible (filter.z2);
}
} // namespace fx
