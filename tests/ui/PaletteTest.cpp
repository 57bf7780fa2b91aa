/*
 * Checks that every named palette colour is fully opaque, and that `sourceColour` maps each
 * modulation source number to its colour, with one fallback for sources that have no colour of
 * their own.
 */
#include "ui/Palette.h"

#include <gtest/gtest.h>

#include <cstdint>

TEST (Palette, EveryNamedColourIsOpaque)
{
    const uint32_t colours[] = { pal::Ink,       pal::Well,      pal::Panel,     pal::Frame,      pal::Header,
                                 pal::FrameLight, pal::Groove,   pal::Outline,   pal::TextDim,    pal::Text,
                                 pal::TextBright, pal::Select,   pal::TealDark,  pal::TealMid,    pal::Teal,
                                 pal::TealLight, pal::AmberDark, pal::AmberMid,  pal::Amber,      pal::AmberLight,
                                 pal::PinkMid,   pal::Pink,      pal::PinkLight, pal::Star,       pal::Lilac,
                                 pal::Green,     pal::Yellow,    pal::Red };

    // Colours are 0xAARRGGBB values, so the top byte is alpha and must be 0xFF.
    for (const uint32_t colour : colours)
        EXPECT_EQ (colour >> 24, 0xFFu) << std::hex << colour;
}

TEST (SourceColour, EachSourceHasItsColour)
{
    struct Case
    {
        int32_t source;
        uint32_t colour;
    };
    // Sources 1 to 4, 5 to 8 and 9 to 12 share one colour per group of four. Source 0, source 18
    // and numbers outside 0 to 18 all get the same fallback.
    const Case cases[] = {
        { 1, 0xFFFFB52E },  { 2, 0xFFFFB52E },  { 3, 0xFFFFB52E },  { 4, 0xFFFFB52E },   // Env 1-4
        { 5, 0xFF3DE0CF },  { 6, 0xFF3DE0CF },  { 7, 0xFF3DE0CF },  { 8, 0xFF3DE0CF },   // LFO 1-4
        { 9, 0xFFFF7AA8 },  { 10, 0xFFFF7AA8 }, { 11, 0xFFFF7AA8 }, { 12, 0xFFFF7AA8 },  // Macro 1-4
        { 13, 0xFFB99CFF }, // velocity
        { 14, 0xFF8CC8FF }, // note
        { 15, 0xFF9CF0A0 }, // mod wheel
        { 16, 0xFFF0E08A }, // aftertouch
        { 17, 0xFFFFA070 }, // pitch bend
        { 0, 0xFFD0D0E8 },  // none
        { 18, 0xFFD0D0E8 }, // random
        { 19, 0xFFD0D0E8 },  { -1, 0xFFD0D0E8 }, { 1000, 0xFFD0D0E8 }, // out of range
    };

    for (const auto& c : cases)
        EXPECT_EQ (sourceColour (c.source), c.colour) << "source " << c.source;
}
