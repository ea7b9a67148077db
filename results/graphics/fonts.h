// The device's two bitmap fonts, one glyph per printable character from space (32) to tilde
// (126) in code order.
#pragma once

#include <cstdint>

constexpr int FONT_FIRST_CODE = 32;  // space
constexpr int FONT_LAST_CODE = 126;  // tilde
constexpr int FONT_GLYPHS = 95;

// 10 bytes per glyph, one per pixel row from the top; bits 7 (leftmost) to 3 are the five
// columns. Rows 1 to 8 carry the body (row 8 is the baseline), rows 9 and 10 the descenders of
// g j p q y and the tails of , and ;.
extern const std::uint8_t FONT_5X10[FONT_GLYPHS][10];
// 4 bytes per glyph holding seven 4-pixel rows as nibbles, high nibble first; the low nibble
// of the last byte is not drawn. Rows 1 to 6 carry the body, row 7 the descenders.
extern const std::uint8_t FONT_4X7[FONT_GLYPHS][4];
