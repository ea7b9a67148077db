// Graphics device: three in-memory bit planes of 128-byte lines in the 448-line or the
// interleaved 225-line mode, pixels, error-term lines and bitmap text under a colour and pattern.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

constexpr int MODE_448 = 0;  // 640 x 448, 5 x 10 glyphs in 6-pixel cells
constexpr int MODE_225 = 1;  // 640 x 225 (any nonzero mode), 4 x 7 glyphs in 5-pixel cells

constexpr int GFX_LINE_BYTES = 128;     // one memory line; its first 80 bytes are displayed
constexpr int GFX_PLANE_BYTES = 65536;  // one plane (a 64 KiB segment)
constexpr int GFX_PLANES = 3;           // colour bit i lives in plane i

constexpr std::uint16_t PATTERN_SOLID = 0xFFFF;
constexpr std::uint16_t PATTERN_DASHED = 0xF0F0;  // four on, four off
constexpr std::uint16_t PATTERN_DOTTED = 0x1111;  // three off, one on

// What the display shows; the planes are only visible between gfx_open and gfx_close.
enum class GfxDisplay { TEXT, GRAPHICS_448, GRAPHICS_225 };

// The console's 25th-line switches, passed in by whoever owns the console, so the device needs
// no console include. An empty function does nothing.
struct GfxStatusLine {
  std::function<void()> on;
  std::function<void()> off;
};

// A text as gfx_text drew it: for the screens that write the page's texts as characters.
struct GfxText {
  std::string text;         ///< up to its end or a NUL
  int x = 0, y = 0;         ///< the left column and the middle row it was drawn at
  std::uint8_t colour = 0;  ///< the colour it was drawn in
};

// The device state: one for the whole run.
struct GraphicsState {
  std::uint8_t mode = MODE_448;     ///< set by gfx_open; nonzero is the 225-line mode
  std::uint16_t glyph_width = 5;    ///< 5 or 4
  std::uint16_t glyph_height = 10;  ///< 10 or 7
  std::uint16_t highest_x = 639;
  std::uint16_t highest_y = 447;  ///< 447 or 224
  std::uint8_t colour = 7;        ///< plane mask; only its low three bits count
  std::uint16_t set_pattern = PATTERN_SOLID;
  std::uint16_t running_pattern = PATTERN_SOLID;  ///< rotated left once per pixel write
  std::int16_t cx = 0;                            ///< the current position
  std::int16_t cy = 0;
  GfxDisplay display = GfxDisplay::TEXT;
  int clears = 0;  ///< hardware clears done (each open and close blanks)
  /// GFX_PLANE_BYTES each from the first clear or pixel write on; empty (all blank) before it,
  /// so that a run that draws no graph never touches their memory.
  std::vector<std::uint8_t> planes[GFX_PLANES];
  GfxStatusLine status_line;
  std::vector<GfxText> texts;  ///< every text drawn since the last clear, in order
};

// Enters graphics: the mode's metrics, colour 7, all planes blank. MODE_225 switches the
// status line on. Pattern and current position are kept.
void gfx_open(GraphicsState& g, int mode);
// Leaves graphics for the text display, blanking the planes; MODE_225 switches the status line
// off first.
void gfx_close(GraphicsState& g);
// Writes the pixel and makes it the current position; a point off screen does nothing.
void gfx_point(GraphicsState& g, int x, int y);
// Draws from the current position to (x, y), the old position not written again, and moves
// there; a target off screen does nothing.
void gfx_line_to(GraphicsState& g, int x, int y);
// Draws text (up to its end or a NUL) from left column x with its rows centred on y, always
// solid; pixels off screen are skipped one by one. Codes below 32 and above 126 leave an empty
// cell. The current position and the running pattern are left as they were.
void gfx_text(GraphicsState& g, std::string_view text, int x, int y);
int gfx_char_height(const GraphicsState& g);  // 10 or 7
// Whether the glyph of character code `code` has its pixel at row (from the top) and column
// in the font of the mode; false for codes without a glyph.
bool gfx_glyph_bit(int mode, int code, int row, int column);
int gfx_cell_width(const GraphicsState& g);  // 6 or 5
void gfx_set_pattern(GraphicsState& g, std::uint16_t pattern);
void gfx_set_colour(GraphicsState& g, std::uint8_t colour);

// True when (x, y) is on screen in the open mode (tested as unsigned 16-bit numbers).
bool gfx_on_screen(const GraphicsState& g, int x, int y);
// The byte offset within each plane and the bit mask of an on-screen pixel in a mode.
struct GfxAddress {
  int offset;
  std::uint8_t mask;
};
GfxAddress gfx_address(int mode, int x, int y);
// The colour 0..7 a pixel shows (its bits from the three planes); 0 for a point off screen.
int gfx_read_pixel(const GraphicsState& g, int x, int y);
