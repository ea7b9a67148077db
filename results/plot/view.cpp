// The plot coordinate layer: viewport, world window, clipped lines, frame, grids and text.
#include "results/plot/view.h"

#include <cmath>
#include <limits>

const double LOG_MINOR_POSITIONS[8] = {0.30103, 0.47712, 0.60206, 0.69897,
                                       0.77815, 0.8451,  0.90309, 0.95424};

int trunc16(double value) {
  if (!(value > -32769.0 && value < 32768.0)) return -32768;
  return static_cast<int>(value);
}

int view_pixel_nx(const GraphicsState& g, double nx) {
  return trunc16(static_cast<double>(g.highest_x) * nx + 0.5);
}

int view_pixel_ny(const GraphicsState& g, double ny) {
  return trunc16(static_cast<double>(g.highest_y) * ny + 0.5);
}

// World to normalized: (w - w0) / s + v0. A window so narrow that its scale s is subnormal
// has lost the digits that this division needs (a window from 0 to 5e-324 would put its top
// edge far above the screen); there the offset is taken as a fraction of the window instead.
static double normalized(double w, double w0, double w1, double s, double v0, double v1) {
  if (s != 0 && std::fabs(s) < std::numeric_limits<double>::min())
    return (w - w0) / (w1 - w0) * (v1 - v0) + v0;
  return (w - w0) / s + v0;
}

double view_normalized_x(const ViewState& v, double x) {
  return normalized(x, v.wx0, v.wx1, v.sx, v.vx0, v.vx1);
}

double view_normalized_y(const ViewState& v, double y) {
  return normalized(y, v.wy0, v.wy1, v.sy, v.vy0, v.vy1);
}

int view_pixel_x(const ViewState& v, const GraphicsState& g, double x) {
  return view_pixel_nx(g, view_normalized_x(v, x));
}

int view_pixel_y(const ViewState& v, const GraphicsState& g, double y) {
  return view_pixel_ny(g, view_normalized_y(v, y));
}

static void forget_last_point(ViewState& v) {
  v.last_x = VIEW_NO_POINT;
  v.last_y = VIEW_NO_POINT;
}

void view_set(ViewState& v, double vx0, double vy0, double vx1, double vy1, double wx0, double wy0,
              double wx1, double wy1) {
  v.vx0 = vx0;
  v.vy0 = vy0;
  v.vx1 = vx1;
  v.vy1 = vy1;
  v.wx0 = wx0;
  v.wy0 = wy0;
  v.wx1 = wx1;
  v.wy1 = wy1;
  v.sx = (wx1 - wx0) / (vx1 - vx0);
  v.sy = (wy1 - wy0) / (vy1 - vy0);
  forget_last_point(v);
}

void view_move(ViewState& v, GraphicsState& g, double x, double y) {
  g.running_pattern = g.set_pattern;
  gfx_point(g, view_pixel_x(v, g, x), view_pixel_y(v, g, y));
}

void view_draw(ViewState& v, GraphicsState& g, double x, double y) {
  v.last_x = x;
  v.last_y = y;
  gfx_line_to(g, view_pixel_x(v, g, x), view_pixel_y(v, g, y));
}

void view_line(ViewState& v, GraphicsState& g, double x1, double y1, double x2, double y2) {
  view_move(v, g, x1, y1);
  view_draw(v, g, x2, y2);
}

void view_frame(ViewState& v, GraphicsState& g) {
  v.saved_pattern = g.set_pattern;
  gfx_set_pattern(g, PATTERN_SOLID);
  view_move(v, g, v.wx0, v.wy0);
  view_draw(v, g, v.wx1, v.wy0);
  view_draw(v, g, v.wx1, v.wy1);
  view_draw(v, g, v.wx0, v.wy1);
  view_draw(v, g, v.wx0, v.wy0);
  forget_last_point(v);
  gfx_set_pattern(g, v.saved_pattern);
}

void view_segment(ViewState& v, GraphicsState& g, double x1, double y1, double x2, double y2) {
  if ((x1 < v.wx0 && x2 < v.wx0) || (x1 > v.wx1 && x2 > v.wx1)) return;
  if (x1 < v.wx0) {
    y1 = y1 + (v.wx0 - x1) / (x2 - x1) * (y2 - y1);
    x1 = v.wx0;
  }
  if (x2 < v.wx0) {
    y2 = y2 + (v.wx0 - x2) / (x2 - x1) * (y2 - y1);
    x2 = v.wx0;
  }
  if (x1 > v.wx1) {
    y1 = y1 + (v.wx1 - x1) / (x2 - x1) * (y2 - y1);
    x1 = v.wx1;
  }
  if (x2 > v.wx1) {
    y2 = y2 + (v.wx1 - x2) / (x2 - x1) * (y2 - y1);
    x2 = v.wx1;
  }
  if ((y1 < v.wy0 && y2 < v.wy0) || (y1 > v.wy1 && y2 > v.wy1)) return;
  if (y1 < v.wy0) {
    x1 = x1 + (v.wy0 - y1) / (y2 - y1) * (x2 - x1);
    y1 = v.wy0;
  }
  if (y2 < v.wy0) {
    x2 = x2 + (v.wy0 - y2) / (y2 - y1) * (x2 - x1);
    y2 = v.wy0;
  }
  if (y1 > v.wy1) {
    x1 = x1 + (v.wy1 - y1) / (y2 - y1) * (x2 - x1);
    y1 = v.wy1;
  }
  if (y2 > v.wy1) {
    x2 = x2 + (v.wy1 - y2) / (y2 - y1) * (x2 - x1);
    y2 = v.wy1;
  }
  // An endpoint at an infinity or an undefined value (or a clip that produced one) has no
  // place on the graph: a move there would be ignored and the draw would start from wherever
  // the pen last stood.
  if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2)) return;
  if (x1 != v.last_x || y1 != v.last_y) view_move(v, g, x1, y1);
  view_draw(v, g, x2, y2);
}

// The multiple of s just below the window's lower edge `low`: (trunc(low / s) - 1) * s. The
// quotient is truncated as a double, which equals the 16-bit index wherever that fits and,
// beyond it, keeps the first line just below the edge instead of thousands of steps away.
static double first_multiple(double low, double s) { return (std::trunc(low / s) - 1) * s; }

// Walks first, first + s, ... while the value is at most `high`, calling draw for each. Ends
// when a step no longer changes the value (s below the spacing of doubles there) or after
// VIEW_GRID_MAX_LINES values.
template <typename Draw>
static void walk_multiples(double first, double s, double high, Draw draw) {
  double x = first;
  for (int n = 0; n < VIEW_GRID_MAX_LINES && x <= high; ++n) {
    draw(x);
    double next = x + s;
    if (next == x) break;
    x = next;
  }
}

static bool usable_spacing(double s) { return s > 0 && std::isfinite(s); }

void view_grid_x(ViewState& v, GraphicsState& g, double spacing, bool logarithmic) {
  v.saved_pattern = g.set_pattern;
  if (usable_spacing(spacing) && std::isfinite(v.wx0) && std::isfinite(v.wx1)) {
    double first = first_multiple(v.wx0, spacing);
    gfx_set_pattern(g, PATTERN_DASHED);
    walk_multiples(first, spacing, v.wx1, [&](double x) {
      if (x >= v.wx0) view_line(v, g, x, v.wy0, x, v.wy1);
    });
    if (logarithmic) {
      gfx_set_pattern(g, PATTERN_DOTTED);
      walk_multiples(first, spacing, v.wx1, [&](double d) {
        for (double p : LOG_MINOR_POSITIONS) {
          double x = d + spacing * p;
          if (v.wx0 <= x && x <= v.wx1) view_line(v, g, x, v.wy0, x, v.wy1);
        }
      });
    }
  }
  forget_last_point(v);
  gfx_set_pattern(g, v.saved_pattern);
}

void view_grid_y(ViewState& v, GraphicsState& g, double spacing) {
  v.saved_pattern = g.set_pattern;
  if (usable_spacing(spacing) && std::isfinite(v.wy0) && std::isfinite(v.wy1)) {
    double first = first_multiple(v.wy0, spacing);
    gfx_set_pattern(g, PATTERN_DASHED);
    walk_multiples(first, spacing, v.wy1, [&](double y) {
      if (y >= v.wy0) view_line(v, g, v.wx0, y, v.wx1, y);
    });
  }
  forget_last_point(v);
  gfx_set_pattern(g, v.saved_pattern);
}

void view_text(GraphicsState& g, std::string_view text, double nx, double ny) {
  gfx_text(g, text, view_pixel_nx(g, nx), view_pixel_ny(g, ny));
}

void view_text_world(const ViewState& v, GraphicsState& g, std::string_view text, double x,
                     double y) {
  gfx_text(g, text, view_pixel_x(v, g, x), view_pixel_y(v, g, y));
}

// The length of a text that ends at its first NUL.
static double text_length(std::string_view text) {
  std::size_t end = text.find('\0');
  return static_cast<double>(end == std::string_view::npos ? text.size() : end);
}

void view_text_size(const GraphicsState& g, std::string_view text, double* width, double* height) {
  double n = text_length(text);
  *width = n * gfx_cell_width(g) / (static_cast<double>(g.highest_x) + 1);
  *height = gfx_char_height(g) / (static_cast<double>(g.highest_y) + 1);
}

void view_text_size_world(const ViewState& v, const GraphicsState& g, std::string_view text,
                          double* width, double* height) {
  double n = text_length(text);
  *width = n * v.sx * gfx_cell_width(g) / (static_cast<double>(g.highest_x) + 1);
  *height = gfx_char_height(g) * v.sy / (static_cast<double>(g.highest_y) + 1);
}

void text_centre(std::string* text, int field) {
  int n = static_cast<int>(text->size());
  if (n >= field) return;
  text->insert(0, static_cast<std::size_t>((field - n) / 2), ' ');
}
