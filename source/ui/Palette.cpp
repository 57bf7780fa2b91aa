/*
 * Maps a modulation source number to its marker colour. The envelope, LFO and macro groups of four
 * each share one accent, and the other listed sources each have a fixed colour of their own.
 */
#include "ui/Palette.h"

#include "params/ModSource.h"

namespace
{
// Half-open range: first up to first + 3.
constexpr bool isInGroupOfFour (int32_t source, int32_t first) { return source >= first && source < first + 4; }
} // namespace

uint32_t sourceColour (int32_t source)
{
    if (isInGroupOfFour (source, ModSource::env1))
        return pal::Amber;
    if (isInGroupOfFour (source, ModSource::lfo1))
        return pal::Teal;
    if (isInGroupOfFour (source, ModSource::macro1))
        return pal::Pink;

    switch (source)
    {
        case ModSource::velocity: return 0xFFB99CFF;
        case ModSource::note: return 0xFF8CC8FF;
        case ModSource::modWheel: return 0xFF9CF0A0;
        case ModSource::aftertouch: return 0xFFF0E08A;
        case ModSource::pitchBend: return 0xFFFFA070;
        default: return 0xFFD0D0E8;
    }
}
