// Smith chart page: the chart's window, its circles, arcs and values, the locus with its
// markers and the page's text lines.
#include "results/plot/smith.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "console/output.h"
#include "results/plot/plot_colours.h"

namespace {

constexpr int TEXT_MAX = 99;          // as on the other pages: a 100-character text buffer
constexpr int CIRCLE_SEGMENTS = 128;  // chords of a whole circle (a fraction of a pixel off)
constexpr double TWO_PI = 2 * std::numbers::pi;

// A text's box on the screen, pixels inclusive.
struct Box {
  int left, bottom, right, top;
};

// The texts placed inside the chart so far, so that no value is written over another.
struct Placed {
  std::vector<Box> boxes;
};

std::string trimmed(const std::string& text) {
  std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  std::size_t last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

std::string si(double value) { return trimmed(format_si(3, value)); }

// A marker's frequency as the tables' frequency column has it ("1.0000M").
std::string frequency_text(double hertz) { return trimmed(format_si(4, hertz)); }

void fit(std::string* text) {
  if (text->size() > static_cast<std::size_t>(TEXT_MAX)) text->resize(TEXT_MAX);
}

// Draws the text with its left end at pixel column `left` and its rows centred on `middle`
// when its box lies on the screen and clear of every text placed before; false otherwise.
bool place(GraphicsState& g, Placed& placed, const std::string& text, int left, int middle) {
  int width = static_cast<int>(text.size()) * gfx_cell_width(g);
  Box b{left, middle - g.glyph_height / 2 - 1, left + width - 1, middle + g.glyph_height / 2};
  if (b.left < 0 || b.bottom < 0 || b.right > g.highest_x || b.top > g.highest_y) return false;
  for (const Box& o : placed.boxes)
    if (b.left <= o.right + 1 && o.left <= b.right + 1 && b.bottom <= o.top && o.bottom <= b.top)
      return false;
  gfx_text(g, text, left, middle);
  placed.boxes.push_back(b);
  return true;
}

// An arc of the circle about (cx, cy) of radius r from angle a0 to a1 (radians), as chords
// clipped to the window and joined into one line.
void arc(ViewState& v, GraphicsState& g, double cx, double cy, double r, double a0, double a1) {
  int n = std::max(8, static_cast<int>(std::ceil(std::fabs(a1 - a0) / TWO_PI * CIRCLE_SEGMENTS)));
  double px = cx + r * std::cos(a0), py = cy + r * std::sin(a0);
  for (int i = 1; i <= n; ++i) {
    double a = a0 + (a1 - a0) * i / n;
    double x = cx + r * std::cos(a), y = cy + r * std::sin(a);
    view_segment(v, g, px, py, x, y);
    px = x;
    py = y;
  }
}

// The reflection of a pure reactance jx: where the arc of x meets the unit circle.
Complex reactance_point(double x) { return smith_reflection({0, x}, 1); }

// The arc of constant reactance x inside the unit circle: from the open (1, 0), where it
// touches the real axis, to the unit circle. Its centre is (1, 1/x), its radius 1/|x|.
void reactance_arc(ViewState& v, GraphicsState& g, double x) {
  double r = 1 / std::fabs(x);
  Complex p = reactance_point(std::fabs(x));
  double end = std::atan2(p.im - r, p.re - 1);
  const double start = -std::numbers::pi / 2;
  if (end > start) end -= TWO_PI;
  if (x > 0) {
    arc(v, g, 1, r, r, start, end);
  } else {
    arc(v, g, 1, -r, r, -start, -end);  // the mirror image below the axis
  }
}

std::string value_text(double value) {
  char text[16];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

// The chart: unit circle, real axis, circles of constant resistance, arcs of constant
// reactance, the dotted VSWR circle, then the values where they find room.
void draw_chart(ViewState& v, GraphicsState& g) {
  gfx_set_colour(g, COLOUR_GRID);
  gfx_set_pattern(g, PATTERN_SOLID);
  arc(v, g, 0, 0, 1, 0, TWO_PI);
  view_segment(v, g, -1, 0, 1, 0);
  for (double r : SMITH_VALUES) {
    double centre = r / (r + 1), radius = 1 / (r + 1);
    arc(v, g, centre, 0, radius, std::numbers::pi, 3 * std::numbers::pi);
  }
  for (double x : SMITH_VALUES) {
    reactance_arc(v, g, x);
    reactance_arc(v, g, -x);
  }
  gfx_set_colour(g, COLOUR_TEXT);
  gfx_set_pattern(g, PATTERN_DOTTED);
  double rho = (SMITH_VSWR_CIRCLE - 1) / (SMITH_VSWR_CIRCLE + 1);
  arc(v, g, 0, 0, rho, 0, TWO_PI);
  gfx_set_pattern(g, PATTERN_SOLID);
  v.last_x = VIEW_NO_POINT;
  v.last_y = VIEW_NO_POINT;
}

// The values of the circles, just above the real axis to the right of where each circle
// crosses it, and of the arcs, just outside the unit circle where each arc meets it.
void draw_values(const ViewState& v, GraphicsState& g, Placed& placed) {
  gfx_set_colour(g, COLOUR_TEXT);
  int axis = view_pixel_y(v, g, 0);
  int above = axis + g.glyph_height / 2 + 2;
  for (double r : SMITH_VALUES)
    place(g, placed, value_text(r), view_pixel_x(v, g, (r - 1) / (r + 1)) + 2, above);
  for (double x : SMITH_VALUES) {
    for (double sign : {1.0, -1.0}) {
      Complex p = reactance_point(sign * x);
      std::string text = (sign < 0 ? "-j" : "j") + value_text(x);
      int width = static_cast<int>(text.size()) * gfx_cell_width(g);
      double angle = std::atan2(p.im, p.re);
      int px = view_pixel_x(v, g, p.re) + static_cast<int>(std::lround(3 * std::cos(angle)));
      int py = view_pixel_y(v, g, p.im) +
               static_cast<int>(std::lround((g.glyph_height / 2 + 2) * std::sin(angle)));
      int left = p.re < -0.1 ? px - width : p.re > 0.1 ? px : px - width / 2;
      place(g, placed, text, left, py);
    }
  }
}

bool inside(const ViewState& v, Complex p) {
  return p.re >= v.wx0 && p.re <= v.wx1 && p.im >= v.wy0 && p.im <= v.wy1;
}

// A marker: a hollow square at the first point, a filled one at the last, as square as seen.
void draw_marker(const ViewState& v, GraphicsState& g, Complex p, bool filled) {
  int x = view_pixel_x(v, g, p.re), y = view_pixel_y(v, g, p.im);
  int m = gfx_cell_width(g) / 2;
  int mh = std::max(1, static_cast<int>(std::lround(m / smith_pixel_aspect(g))));
  gfx_set_pattern(g, PATTERN_SOLID);
  for (int row = y - mh; row <= y + mh; ++row) {
    if (!filled && row != y - mh && row != y + mh) {
      gfx_point(g, x - m, row);
      gfx_point(g, x + m, row);
      continue;
    }
    gfx_point(g, x - m, row);
    gfx_line_to(g, x + m, row);
  }
}

// The marker's frequency beside it: to the right, or to the left where that has no room.
void marker_label(const ViewState& v, GraphicsState& g, Placed& placed, Complex p,
                  double frequency) {
  int x = view_pixel_x(v, g, p.re), y = view_pixel_y(v, g, p.im);
  int m = gfx_cell_width(g) / 2;
  std::string text = frequency_text(frequency);
  int width = static_cast<int>(text.size()) * gfx_cell_width(g);
  if (!place(g, placed, text, x + m + 3, y)) place(g, placed, text, x - m - 3 - width, y);
}

void centred(GraphicsState& g, std::string text, double cw, double ny) {
  fit(&text);
  view_text(g, text, 0.5 - 0.5 * static_cast<double>(text.size()) * cw, ny);
}

}  // namespace

double smith_pixel_aspect(const GraphicsState& g) {
  return 0.75 * (g.highest_x + 1) / (g.highest_y + 1);
}

Complex smith_reflection(Complex z, double resistance) {
  if (std::isnan(z.re) || std::isnan(z.im)) return {z.re + z.im, z.re + z.im};
  if (std::isinf(z.re) || std::isinf(z.im)) return {1, 0};
  return c_div({z.re - resistance, z.im}, {z.re + resistance, z.im});
}

std::string smith_response_line(bool input, double resistance) {
  return std::string(input ? "Input Smith Chart (RS = " : "Output Smith Chart (RL = ") +
         si(resistance) + " ohms)";
}

std::string smith_marker_line(const SmithPoint& point, double resistance) {
  std::string line = frequency_text(point.frequency) + "  ";
  Complex gamma = smith_reflection(point.z, resistance);
  if (!std::isfinite(point.z.re) || !std::isfinite(point.z.im) || !std::isfinite(gamma.re) ||
      !std::isfinite(gamma.im))
    return line + "UNDEF";
  line += "Z = " + si(point.z.re) + (point.z.im < 0 ? " - j" : " + j") + si(std::fabs(point.z.im)) +
          " ohms  VSWR ";
  double rho = c_abs(gamma);
  line += rho < 1 ? trimmed(format_fixed(2, (1 + rho) / (1 - rho))) : "INF";
  return line;
}

void smith_view(ViewState& v, const GraphicsState& g) {
  double cw = 0, ch = 0;
  view_text_size(g, " ", &cw, &ch);
  // Across the whole screen, so that the centre falls on the middle column exactly; between
  // the head's two lines and the three lines under the chart.
  double vx0 = 0, vx1 = 1, vy0 = 3.6 * ch, vy1 = 1 - 3.5 * ch;
  // Pixels per reflection unit: up, then across, so that a circle is round as seen.
  double ky = g.highest_y * (vy1 - vy0) / (2 * SMITH_REACH);
  double kx = smith_pixel_aspect(g) * ky;
  double reach_x = g.highest_x * (vx1 - vx0) / (2 * kx);
  view_set(v, vx0, vy0, vx1, vy1, -reach_x, -SMITH_REACH, reach_x, SMITH_REACH);
}

void smith_draw(GraphicsState& g, ViewState& v, const SmithPage& page) {
  smith_view(v, g);
  double cw = 0, ch = 0;
  view_text_size(g, " ", &cw, &ch);
  Placed placed;
  draw_chart(v, g);

  // The locus first, so that the markers and their frequencies stand on top of it.
  gfx_set_colour(g, COLOUR_CURVE);
  std::vector<Complex> gamma;
  gamma.reserve(page.points.size());
  for (const SmithPoint& p : page.points) gamma.push_back(smith_reflection(p.z, page.resistance));
  for (std::size_t i = 1; i < gamma.size(); ++i)
    view_segment(v, g, gamma[i - 1].re, gamma[i - 1].im, gamma[i].re, gamma[i].im);

  // The markers and their frequencies go before the chart's values, which give way to them.
  gfx_set_colour(g, COLOUR_TEXT);
  std::vector<std::size_t> marked;
  if (!gamma.empty()) marked.push_back(0);
  if (gamma.size() > 1) marked.push_back(gamma.size() - 1);
  for (std::size_t i : marked) {
    Complex p = gamma[i];
    if (!std::isfinite(p.re) || !std::isfinite(p.im) || !inside(v, p)) continue;
    draw_marker(v, g, p, i != 0);
    marker_label(v, g, placed, p, page.points[i].frequency);
  }
  draw_values(v, g, placed);

  gfx_set_colour(g, COLOUR_TEXT);
  std::string head = page.title;
  if (head.size() < 40) head.resize(40, ' ');
  centred(g, head + " " + page.date, cw, 1 - 0.5 * ch);
  std::string response = page.response;
  fit(&response);
  view_text(g, response, 0.05, 1 - 2 * ch);
  // The marker lines before the frequency line: where a screen has no room for all three (a
  // terminal's rows are coarser than the device font's), the impedances are kept.
  double rows[2] = {2.7 * ch, 1.6 * ch};
  for (std::size_t n = 0; n < marked.size(); ++n)
    centred(g, smith_marker_line(page.points[marked[n]], page.resistance), cw, rows[n]);
  centred(g, "Frequency Range: " + format_si(3, page.start) + " to " + format_si(3, page.stop), cw,
          0.5 * ch);
}
