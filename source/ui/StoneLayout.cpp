#include "ui/StoneLayout.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace ui
{
namespace
{
// A pentatonic run from A2 to C5, so that any sequence of stones sounds consonant.
constexpr std::array<int, numStones> notes { 45, 48, 50, 52, 55, 57, 60, 62, 64, 67, 69, 72 };

constexpr int pitch = 26; // from one stone to the next
constexpr int bodyLeft = 14, bodyTop = 104, bodyWidth = 17, bodyHeight = 11;
constexpr int areaLeft = 11, areaTop = 100, areaWidth = 23, areaHeight = 19;
} // namespace

int stoneNote (int stone)
{
    return notes[(size_t) std::clamp (stone, 0, numStones - 1)];
}

int nearestStone (int note)
{
    int nearest = 0;
    for (int k = 1; k < numStones; ++k)
        if (std::abs (notes[(size_t) k] - note) < std::abs (notes[(size_t) nearest] - note))
            nearest = k;
    return nearest;
}

juce::Rectangle<int> stoneBody (int stone)
{
    return { bodyLeft + pitch * stone, bodyTop, bodyWidth, bodyHeight };
}

juce::Rectangle<int> stoneArea (int stone)
{
    return { areaLeft + pitch * stone, areaTop, areaWidth, areaHeight };
}

int stoneAt (int lx, int ly)
{
    for (int k = 0; k < numStones; ++k)
        if (stoneArea (k).contains (lx, ly))
            return k;
    return -1;
}
} // namespace ui
