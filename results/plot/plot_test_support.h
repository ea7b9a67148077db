// Test support for graph pages: a small circuit, texts read back from the planes by matching
// the device's fonts, and pixel queries by colour.
#pragma once

#include <set>
#include <string>
#include <utility>

#include "circuit/circuit.h"
#include "results/graphics/fonts.h"
#include "results/graphics/graphics.h"

// A low-pass of 50 ohms in series and 1 nF across the 50-ohm load, fed from 50 ohms.
inline Circuit rc_circuit() {
  Circuit c;
  c.source = {1.0 / 50, 1};
  c.load = {1.0 / 50, 2};
  Element r;
  r.type = EL_RES;
  r.nodes[0] = 1;
  r.nodes[1] = 2;
  r.values[0] = 50;
  Element cap;
  cap.type = EL_CAP;
  cap.nodes[0] = 2;
  cap.nodes[1] = 0;
  cap.values[0] = 1e-9;
  cap.values[1] = NOT_GIVEN;
  cap.values[2] = NOT_GIVEN;
  c.elements = {r, cap};
  c.title = "RC LOWPASS";
  return c;
}

inline FreqSweep lin_entry(double start, double stop, double step) {
  FreqSweep s;
  s.kind = SWEEP_LIN;
  s.start = start;
  s.stop = stop;
  s.step = step;
  return s;
}

inline FreqSweep log_entry(double start, double stop, int steps) {
  FreqSweep s;
  s.kind = SWEEP_LOG;
  s.start = start;
  s.stop = stop;
  s.stepCount = steps;
  return s;
}

inline FreqSweep single_entry(double f) {
  FreqSweep s;
  s.kind = SWEEP_SINGLE;
  s.start = f;
  return s;
}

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

// The pixels of one colour, as (x, y).
inline std::set<std::pair<int, int>> pixels_of(const GraphicsState& g, int colour) {
  std::set<std::pair<int, int>> found;
  for (int y = 0; y <= g.highest_y; ++y)
    for (int x = 0; x <= g.highest_x; ++x)
      if (gfx_read_pixel(g, x, y) == colour) found.insert({x, y});
  return found;
}
