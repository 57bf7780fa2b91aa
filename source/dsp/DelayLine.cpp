#include "DelayLine.h"

#include <algorithm>
#include <cstring>

namespace dsp
{
void DelayLine::allocate (int requestedLength)
{
    int length = 4;
    while (length < requestedLength)
        length <<= 1;
    // A host that prepares again at the same rate gets the same line, cleared.
    if (buffer.size() != (size_t) (length + guardLength))
        buffer.assign ((size_t) (length + guardLength), 0.0f);
    else
        clear();
    mask = length - 1;
    writeIndex = 0;
}

void DelayLine::clear()
{
    // memset rather than a loop: lines hold seconds of audio, and a fill loop is what the
    // instrumented test builds spend their time on.
    std::memset (buffer.data(), 0, buffer.size() * sizeof (float));
    writeIndex = 0;
}

void DelayLine::copyWritten (int ago, float* destination, int count) const
{
    const int start = (writeIndex - ago) & mask;
    const int first = std::min (count, size() - start);
    std::copy_n (buffer.begin() + start, first, destination);
    std::copy_n (buffer.begin(), count - first, destination + first);
}

void DelayLine::writeBlock (const float* x, int count)
{
    while (count > 0)
    {
        const int run = std::min (count, size() - writeIndex);
        std::copy_n (x, run, buffer.begin() + writeIndex);
        for (int i = writeIndex; i < std::min (writeIndex + run, guardLength); ++i)
            buffer[(size_t) (i + size())] = buffer[(size_t) i];
        writeIndex = (writeIndex + run) & mask;
        x += run;
        count -= run;
    }
}
} // namespace dsp
