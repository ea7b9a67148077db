// Plot coordinate layer: a viewport in normalized coordinates and a world window mapped onto
// it, with lines, clipped segments, the frame, grids and placed text drawn on the device.
#pragma once

#include <bit>
#include <cstdint>
#include <string>
#include <string_view>

#include "results/graphics/graphics.h"

// Marks that no line has ended yet (the last point is forgotten).
inline constexpr double VIEW_NO_POINT = std::bit_cast<double>(0x7FEFFFFFD7B960A0ULL);
// log10 of 2 to 9, rounded to five significant digits: the minor lines within a decade.
extern const double LOG_MINOR_POSITIONS[8];
// A grid draws at most this many lines of each kind, so every grid loop ends however small
// its spacing is against the window (more lines than pixel columns would show nothing more).
constexpr int VIEW_GRID_MAX_LINES = 4096;

// The view state: one for the program.
struct ViewState {
  double vx0 = 0, vy0 = 0, vx1 = 1, vy1 = 1;  ///< viewport, normalized: left, bottom, right, top
  double wx0 = 0, wy0 = 0, wx1 = 1, wy1 = 1;  ///< window, world units
  double sx = 1, sy = 1;                      ///< world units per normalized unit
  double last_x = VIEW_NO_POINT;              ///< where the last drawn line ended
  double last_y = VIEW_NO_POINT;
  std::uint16_t saved_pattern = PATTERN_SOLID;  ///< kept while the frame or a grid is drawn
};

// A double truncated toward zero to a 16-bit integer; a value outside -32768..32767 (or NaN)
// gives -32768, the integer-indefinite value, which is off every screen.
int trunc16(double value);
// The pixel of a normalized or a world coordinate in the open mode.
int view_pixel_nx(const GraphicsState& g, double nx);
int view_pixel_ny(const GraphicsState& g, double ny);
// The normalized coordinate of a world coordinate.
double view_normalized_x(const ViewState& v, double x);
double view_normalized_y(const ViewState& v, double y);
int view_pixel_x(const ViewState& v, const GraphicsState& g, double x);
int view_pixel_y(const ViewState& v, const GraphicsState& g, double y);

// Stores viewport and window and forgets the last point; the caller keeps both sizes nonzero.
void view_set(ViewState& v, double vx0, double vy0, double vx1, double vy1, double wx0, double wy0,
              double wx1, double wy1);
// The window's border in a solid line; the set pattern is kept.
void view_frame(ViewState& v, GraphicsState& g);
// Restarts the pattern and writes the pixel of the world point (ignored off screen).
void view_move(ViewState& v, GraphicsState& g, double x, double y);
// Records the world point as the last point and draws a line to its pixel.
void view_draw(ViewState& v, GraphicsState& g, double x, double y);
void view_line(ViewState& v, GraphicsState& g, double x1, double y1, double x2, double y2);
// The part of the segment inside the window, joined to the previous one when it starts where
// that one ended. A segment with a coordinate that is not finite draws nothing.
void view_segment(ViewState& v, GraphicsState& g, double x1, double y1, double x2, double y2);
// Dashed vertical lines at the multiples of spacing inside the window, with dotted decade
// subdivisions when logarithmic. A spacing that is not a positive finite number draws nothing.
void view_grid_x(ViewState& v, GraphicsState& g, double spacing, bool logarithmic);
// Dashed horizontal lines at the multiples of spacing inside the window.
void view_grid_y(ViewState& v, GraphicsState& g, double spacing);
// Text whose left end and vertical middle are at a normalized or a world point.
void view_text(GraphicsState& g, std::string_view text, double nx, double ny);
void view_text_world(const ViewState& v, GraphicsState& g, std::string_view text, double x,
                     double y);
// The size of the text's characters, normalized or in world units.
void view_text_size(const GraphicsState& g, std::string_view text, double* width, double* height);
void view_text_size_world(const ViewState& v, const GraphicsState& g, std::string_view text,
                          double* width, double* height);
// Puts (field - length) div 2 blanks in front of the text; a text as long as the field or
// longer is left as it is.
void text_centre(std::string* text, int field);
