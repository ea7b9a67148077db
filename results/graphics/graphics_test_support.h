// Test support for the device: the pixels of its planes read back, every lit one or those of
// one colour.
#pragma once

#include <set>
#include <utility>

#include "results/graphics/graphics.h"

using Pixel = std::pair<int, int>;  ///< (x, y) in device coordinates

// The pixels of the open mode whose colour keep(colour) accepts.
template <typename Keep>
std::set<Pixel> pixels_where(const GraphicsState& g, Keep keep) {
  std::set<Pixel> found;
  for (int y = 0; y <= g.highest_y; ++y)
    for (int x = 0; x <= g.highest_x; ++x)
      if (keep(gfx_read_pixel(g, x, y))) found.insert({x, y});
  return found;
}

// Every lit pixel of the open mode.
inline std::set<Pixel> lit_pixels(const GraphicsState& g) {
  return pixels_where(g, [](int colour) { return colour != 0; });
}

// The pixels of one colour.
inline std::set<Pixel> pixels_of(const GraphicsState& g, int colour) {
  return pixels_where(g, [colour](int c) { return c == colour; });
}
