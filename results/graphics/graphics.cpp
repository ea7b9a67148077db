// The graphics device: the bit planes, pixels, lines and bitmap text.
#include "results/graphics/graphics.h"

#include <algorithm>

#include "results/graphics/fonts.h"

// The video hardware is stood in for by the planes: a hardware clear zeroes them, and the
// display record says which screen is shown. Register loads and the interrupt wait have no
// effect of their own here.
static void hardware_clear(GraphicsState& g) {
  for (auto& plane : g.planes) plane.assign(GFX_PLANE_BYTES, std::uint8_t{0});
  g.texts.clear();
  ++g.clears;
}

// The planes blank and in memory before the first pixel is written.
static void have_planes(GraphicsState& g) {
  for (auto& plane : g.planes)
    if (plane.empty()) plane.assign(GFX_PLANE_BYTES, std::uint8_t{0});
}

void gfx_open(GraphicsState& g, int mode) {
  g.mode = static_cast<std::uint8_t>(mode);
  if (g.mode == MODE_448) {
    g.display = GfxDisplay::GRAPHICS_448;
    hardware_clear(g);
    g.glyph_width = 5;
    g.glyph_height = 10;
    g.highest_x = 639;
    g.highest_y = 447;
  } else {
    g.glyph_width = 4;
    g.glyph_height = 7;
    g.highest_x = 639;
    g.highest_y = 224;
    if (g.status_line.on) g.status_line.on();
    g.display = GfxDisplay::GRAPHICS_225;
    hardware_clear(g);
  }
  g.colour = 7;
}

void gfx_close(GraphicsState& g) {
  if (g.mode != MODE_448 && g.status_line.off) g.status_line.off();
  hardware_clear(g);
  g.display = GfxDisplay::TEXT;
}

bool gfx_on_screen(const GraphicsState& g, int x, int y) {
  return static_cast<std::uint16_t>(x) <= g.highest_x &&
         static_cast<std::uint16_t>(y) <= g.highest_y && x == static_cast<std::int16_t>(x) &&
         y == static_cast<std::int16_t>(y);
}

GfxAddress gfx_address(int mode, int x, int y) {
  int line;
  if (static_cast<std::uint8_t>(mode) == MODE_448) {
    line = 447 - y;
  } else {
    int r = 224 - y;
    line = (r / 9) * 16 + r % 9;
  }
  return {line * GFX_LINE_BYTES + x / 8, static_cast<std::uint8_t>(0x80 >> (x % 8))};
}

int gfx_read_pixel(const GraphicsState& g, int x, int y) {
  if (!gfx_on_screen(g, x, y)) return 0;
  GfxAddress a = gfx_address(g.mode, x, y);
  int c = 0;
  for (int i = 0; i < GFX_PLANES; ++i)
    if (!g.planes[i].empty() && (g.planes[i][static_cast<std::size_t>(a.offset)] & a.mask))
      c |= 1 << i;
  return c;
}

// One pixel write: the pattern decides, colour 0 writes nothing, each plane takes its bit.
static void write_pixel(GraphicsState& g, int x, int y) {
  bool top = (g.running_pattern & 0x8000) != 0;
  g.running_pattern = static_cast<std::uint16_t>((g.running_pattern << 1) | (top ? 1 : 0));
  if (!top) return;
  int c = g.colour & 7;
  if (c == 0) return;
  have_planes(g);
  GfxAddress a = gfx_address(g.mode, x, y);
  for (int i = 0; i < GFX_PLANES; ++i) {
    std::uint8_t& byte = g.planes[i][static_cast<std::size_t>(a.offset)];
    if (c & (1 << i))
      byte = static_cast<std::uint8_t>(byte | a.mask);
    else
      byte = static_cast<std::uint8_t>(byte & ~a.mask);
  }
}

void gfx_point(GraphicsState& g, int x, int y) {
  if (!gfx_on_screen(g, x, y)) return;
  g.cx = static_cast<std::int16_t>(x);
  g.cy = static_cast<std::int16_t>(y);
  write_pixel(g, x, y);
}

void gfx_line_to(GraphicsState& g, int x, int y) {
  if (!gfx_on_screen(g, x, y)) return;
  int cx = g.cx, cy = g.cy;
  int dx = x > cx ? x - cx : cx - x;
  int sx = x > cx ? 1 : -1;
  int dy = y > cy ? y - cy : cy - y;
  int sy = y > cy ? 1 : -1;
  if (dx >= dy) {
    int e = 2 * dy - dx;
    while (cx != x) {
      cx += sx;
      if (e > 0) {
        cy += sy;
        e += 2 * dy - 2 * dx;
      } else {
        e += 2 * dy;
      }
      write_pixel(g, cx, cy);
    }
  } else {
    int e = 2 * dx - dy;
    while (cy != y) {
      cy += sy;
      if (e > 0) {
        cx += sx;
        e += 2 * dx - 2 * dy;
      } else {
        e += 2 * dx;
      }
      write_pixel(g, cx, cy);
    }
  }
  g.cx = static_cast<std::int16_t>(x);
  g.cy = static_cast<std::int16_t>(y);
}

// Bit `column` of glyph row `row` (both from 0) of a printable code in the mode's font.
static bool glyph_bit(int mode, int code, int row, int column) {
  int index = code - FONT_FIRST_CODE;
  if (static_cast<std::uint8_t>(mode) == MODE_448)
    return (FONT_5X10[index][row] & (0x80 >> column)) != 0;
  std::uint8_t byte = FONT_4X7[index][row / 2];
  int nibble = row % 2 == 0 ? byte >> 4 : byte & 0x0F;
  return (nibble & (0x08 >> column)) != 0;
}

bool gfx_glyph_bit(int mode, int code, int row, int column) {
  bool small = static_cast<std::uint8_t>(mode) != MODE_448;
  if (code < FONT_FIRST_CODE || code > FONT_LAST_CODE || row < 0 || row >= (small ? 7 : 10) ||
      column < 0 || column >= (small ? 4 : 5))
    return false;
  return glyph_bit(mode, code, row, column);
}

void gfx_text(GraphicsState& g, std::string_view text, int x, int y) {
  std::uint16_t kept = g.running_pattern;
  g.running_pattern = PATTERN_SOLID;
  g.texts.push_back({std::string(text.substr(0, text.find('\0'))), x, y,
                     static_cast<std::uint8_t>(g.colour & 7)});
  int top = y + g.glyph_height / 2;
  int cell = gfx_cell_width(g);
  for (char ch : text) {
    int code = static_cast<unsigned char>(ch);
    if (code == 0) break;
    if (code >= FONT_FIRST_CODE && code <= FONT_LAST_CODE) {
      for (int row = 0; row < g.glyph_height; ++row)
        for (int column = 0; column < g.glyph_width; ++column)
          if (glyph_bit(g.mode, code, row, column) && gfx_on_screen(g, x + column, top - row))
            write_pixel(g, x + column, top - row);
    }
    x += cell;
  }
  g.running_pattern = kept;
}

int gfx_char_height(const GraphicsState& g) { return g.glyph_height; }
int gfx_cell_width(const GraphicsState& g) { return g.glyph_width + 1; }

void gfx_set_pattern(GraphicsState& g, std::uint16_t pattern) {
  g.set_pattern = pattern;
  g.running_pattern = pattern;
}

void gfx_set_colour(GraphicsState& g, std::uint8_t colour) { g.colour = colour; }
