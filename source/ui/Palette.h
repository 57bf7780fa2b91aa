#pragma once

#include <cstdint>

// The editor's named colours, as opaque ARGB words.
namespace pal
{
constexpr uint32_t Ink = 0xFF07040F;
constexpr uint32_t Well = 0xFF0A0716;
constexpr uint32_t Panel = 0xFF120A26;
constexpr uint32_t Frame = 0xFF140C2B;
constexpr uint32_t Header = 0xFF1F1448;
constexpr uint32_t FrameLight = 0xFF2A1D58;
constexpr uint32_t Groove = 0xFF2A2056;
constexpr uint32_t Outline = 0xFF3B2B80;
constexpr uint32_t TextDim = 0xFF5A5088;
constexpr uint32_t Text = 0xFF9A91C8;
constexpr uint32_t TextBright = 0xFFE9E3FF;
constexpr uint32_t Select = 0xFF15575C;
constexpr uint32_t TealDark = 0xFF0F4A52;
constexpr uint32_t TealMid = 0xFF1A8C8F;
constexpr uint32_t Teal = 0xFF3DE0CF;
constexpr uint32_t TealLight = 0xFFB9FFF0;
constexpr uint32_t AmberDark = 0xFF5A3A0A;
constexpr uint32_t AmberMid = 0xFFB07A1C;
constexpr uint32_t Amber = 0xFFFFB52E;
constexpr uint32_t AmberLight = 0xFFFFF0B0;
constexpr uint32_t PinkMid = 0xFFC2457A;
constexpr uint32_t Pink = 0xFFFF7AA8;
constexpr uint32_t PinkLight = 0xFFFFD6E6;
constexpr uint32_t Star = 0xFFF4F0FF;
constexpr uint32_t Lilac = 0xFFB8AEDC;
constexpr uint32_t Green = 0xFF6AF08C;
constexpr uint32_t Yellow = 0xFFFFD34D;
constexpr uint32_t Red = 0xFFFF5A5A;
} // namespace pal

// The colour that marks a modulation source (a ModSource number) across the editor. None, Random
// and numbers outside the source range share a pale grey.
uint32_t sourceColour (int32_t source);
