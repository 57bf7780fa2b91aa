#pragma once

#include <array>
#include <cstdint>

// The bold letters of the logo: 8 x 8 cells, strokes two pixels thick.
namespace logofont
{
constexpr int cellSize = 8;

// Row r is pixel row r of the cell; bit 7 is the leftmost column.
using LetterRows = std::array<uint8_t, cellSize>;

constexpr bool isLit (uint8_t row, int column) { return ((row >> (cellSize - 1 - column)) & 1) != 0; }

// The letter for a code point. Small letters share the capitals' shapes; code points outside
// 32..126 have no letter and give all-zero rows.
const LetterRows& letterRows (char32_t codePoint);
} // namespace logofont
