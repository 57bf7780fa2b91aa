/*
 * Sizes and clears the ring that write() and tap() index through the mask.
 */
#include "DelayLine.h"

#include <algorithm>

namespace fx
{
void DelayLine::allocate (int requestedLength)
{
    int length = 4;
    while (length < requestedLength)
        length <<= 1;
    buffer.assign ((size_t) length, 0.0f);
    // A length of 128 gives mask 127, so `& mask` wraps every index.
    mask = length - 1;
    writeIndex = 0;
}

void DelayLine::clear()
{
    std::fill (buffer.begin(), buffer.end(), 0.0f);
    writeIndex = 0;
}
} // namespace fx
