#pragma once

#include <array>
#include <cstdint>

// The 5-column pixel font of all editor text. A line is 9 rows high: capitals and digits stand on
// rows 0-6, descenders reach row 8.
namespace pixelfont
{
constexpr int rowCount = 9;
constexpr int columnCount = 5;
constexpr int tableSize = 128;

// Row r is pixel row r of the cell; bit 4 is the leftmost column and only columns 0..width-1 are
// used. A width of 0 means the code has no glyph.
struct Glyph
{
    std::array<uint8_t, rowCount> rows {};
    int32_t width = 0;
};

constexpr bool isLit (uint8_t row, int column) { return ((row >> (columnCount - 1 - column)) & 1) != 0; }

// One record per character code 0..127.
const std::array<Glyph, tableSize>& glyphTable();

// The glyph drawn for a Unicode code point: its own when it has one, the nearest Latin letter for
// the Turkish dotted capital and dotless small i, and "?" for everything else.
const Glyph& glyphFor (char32_t codePoint);
} // namespace pixelfont
