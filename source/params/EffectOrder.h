#pragma once

#include <array>

namespace fx
{
using EffectOrder = std::array<int, 12>;

constexpr EffectOrder defaultEffectOrder { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 };

// A usable order names each of the twelve effects exactly once.
inline bool isValidEffectOrder (const EffectOrder& order)
{
    unsigned seen = 0;
    for (int index : order)
    {
        if (index < 0 || index >= 12 || (seen & (1u << index)) != 0)
            return false;
        seen |= 1u << index;
    }
    return true;
}
} // namespace fx
