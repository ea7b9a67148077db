// Test support for graph pages: a small circuit, frequency entries, and texts read back from
// the planes by matching the device's fonts (pixel queries come with graphics_test_support.h).
#pragma once

#include <string>

#include "circuit/circuit.h"
#include "results/graphics/fonts.h"
#include "results/graphics/graphics.h"
#include "results/graphics/graphics_test_support.h"
#include "tests/engine_circuits.h"

// A low-pass of 50 ohms in series and 1 nF across the 50-ohm load, fed from 50 ohms.
inline Circuit rc_circuit() {
  Circuit c = ported_circuit(1, 50, 2, 50);
  c.elements = {res(1, 2, 50), cap(2, 0, 1e-9)};
  c.title = "RC LOWPASS";
  return c;
}

// The frequency entries of the graph tests.
inline FreqSweep lin_entry(double start, double stop, double step) {
  return lin_sweep(start, stop, step);
}
inline FreqSweep log_entry(double start, double stop, int steps) {
  return log_sweep(start, stop, steps);
}
inline FreqSweep single_entry(double f) { return single_sweep(f); }

// The characters that gfx_text drew in `colour` at (x, y) over `cells` cells: every cell is
// matched against the mode's font; a cell that is no glyph reads as '?'.
inline std::string read_text(const GraphicsState& g, int x, int y, int cells, int colour) {
  std::string text;
  int top = y + g.glyph_height / 2;
  int cell = g.glyph_width + 1;
  for (int n = 0; n < cells; ++n, x += cell) {
    char found = '?';
    for (int code = FONT_FIRST_CODE; code <= FONT_LAST_CODE && found == '?'; ++code) {
      bool same = true;
      for (int row = 0; row < g.glyph_height && same; ++row)
        for (int column = 0; column < g.glyph_width && same; ++column) {
          bool bit;
          if (g.mode == MODE_448) {
            bit = (FONT_5X10[code - 32][row] & (0x80 >> column)) != 0;
          } else {
            int byte = FONT_4X7[code - 32][row / 2];
            int nibble = row % 2 ? byte & 15 : byte >> 4;
            bit = (nibble & (8 >> column)) != 0;
          }
          same = bit == (gfx_read_pixel(g, x + column, top - row) == colour);
        }
      if (same) found = static_cast<char>(code);
    }
    text += found;
  }
  return text;
}
