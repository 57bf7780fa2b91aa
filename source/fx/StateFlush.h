#pragma once

#include "dsp/Biquad.h"

#include <cmath>

namespace fx
{
// Filter states that have decayed some 300 dB below full scale are set to zero at the end of each
// call, so a tail fading out in silence never sinks into slow denormal arithmetic, even without
// flush-to-zero. Zeroing a state this small moves the output far less than rounding an audible
// signal does, even through the most resonant filter here, so where the calls end cannot be heard.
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

// Whether a filter's states have decayed to zero, so silent input gives silent output.
inline bool isSilentFilter (const dsp::Biquad& filter)
{
    return filter.z1 == 0.0f && filter.z2 == 0.0f;
}
} // namespace fx
