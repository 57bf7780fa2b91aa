#pragma once

#include <cstdint>

namespace ui
{
// The colours of a knob: four body shades from darkest to lightest, the pointer, the scale dots
// at or below the value and those above it, and whether the scale dots are drawn.
struct KnobStyle
{
    uint32_t shade0, shade1, shade2, shade3, pointer, litTick, unlitTick;
    bool ticks = true;
};

// One style per section of the editor.
namespace knobStyles
{
constexpr KnobStyle neutral { 0xFF1A2024, 0xFF4A5A6A, 0xFF9AB0C4, 0xFFF0F8FF, 0xFF0A1014, 0xFFD8F0FF, 0xFF2F3D4A };
constexpr KnobStyle macro { 0xFF1A0820, 0xFF6A1A68, 0xFFC0489C, 0xFFFFB0E8, 0xFFFFFFFF, 0xFFFF7AD0, 0xFF4A1A48 };
constexpr KnobStyle teal { 0xFF061C20, 0xFF14565C, 0xFF2FB0AA, 0xFFB9FFF0, 0xFFFFFFFF, 0xFF3DE0CF, 0xFF15474C };
constexpr KnobStyle filter { 0xFF200A1A, 0xFF6A1F4C, 0xFFC2457A, 0xFFFFD6E6, 0xFFFFFFFF, 0xFFFF7AA8, 0xFF4A1A38 };
constexpr KnobStyle envelope { 0xFF2A1604, 0xFF7A4E0E, 0xFFD69A2A, 0xFFFFF0B0, 0xFF1A1004, 0xFFFFB52E, 0xFF4A3510 };
constexpr KnobStyle lfo { 0xFF0D0820, 0xFF2F1D6E, 0xFF5A3CC0, 0xFFB9A0FF, 0xFFFFFFFF, 0xFFB98CFF, 0xFF2A1C55 };
constexpr KnobStyle effect { 0xFF2A1408, 0xFF7A4220, 0xFFC47C40, 0xFFF2C698, 0xFF06302C, 0xFFFFD0A0, 0xFF4A3020 };
} // namespace knobStyles
} // namespace ui
