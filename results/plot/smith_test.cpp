#include "results/plot/smith.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "results/graphics/graphics_test_support.h"
#include "results/plot/plot_colours.h"
#include "results/plot/plot_test_support.h"

namespace {

const double NaN = std::numeric_limits<double>::quiet_NaN();

// A page of the given points drawn on a freshly opened device.
struct Drawn {
  GraphicsState g;
  ViewState v;
  Drawn(int mode, std::vector<SmithPoint> points, double resistance = 50) {
    gfx_open(g, mode);
    SmithPage page;
    page.title = "SMITH";
    page.date = "11/14/2023";
    page.response = smith_response_line(true, resistance);
    page.start = 1e6;
    page.stop = 10e6;
    page.resistance = resistance;
    page.points = std::move(points);
    smith_draw(g, v, page);
  }
  int x(double re) const { return view_pixel_x(v, g, re); }
  int y(double im) const { return view_pixel_y(v, g, im); }
};

// The points of a straight run of impedances from a to b.
std::vector<SmithPoint> run_of(Complex a, Complex b, int n) {
  std::vector<SmithPoint> points;
  for (int i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / (n - 1);
    points.push_back({1e6 + 1e6 * i, {a.re + (b.re - a.re) * t, a.im + (b.im - a.im) * t}});
  }
  return points;
}

}  // namespace

TEST(SmithChart, IsRoundAsSeenAtFourToThreeInBothModes) {
  struct Case {
    int mode;
    double aspect;
    int centre_y;
  } cases[] = {{MODE_448, 480.0 / 448, 224}, {MODE_225, 480.0 / 225, 112}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    Drawn d(c.mode, {});
    EXPECT_NEAR(smith_pixel_aspect(d.g), c.aspect, 1e-12);
    EXPECT_EQ(d.x(0), 320);
    EXPECT_EQ(d.y(0), c.centre_y);
    // The unit circle's reach across and up, in pixels, stands as the pixels' shape.
    double across = d.x(1) - d.x(0), up = d.y(1) - d.y(0);
    EXPECT_NEAR(across / up / c.aspect, 1, 0.015);
    for (auto [x, y] :
         {std::pair{d.x(1), d.y(0)}, {d.x(-1), d.y(0)}, {d.x(0), d.y(1)}, {d.x(0), d.y(-1)}})
      EXPECT_EQ(gfx_read_pixel(d.g, x, y), COLOUR_GRID) << x << "," << y;
    // The r = 1 circle runs upright through the centre.
    for (int dy : {-2, 2}) EXPECT_EQ(gfx_read_pixel(d.g, d.x(0), c.centre_y + dy), COLOUR_GRID);
    // The texts in the device font: the head, and the r values above the axis.
    double ch = static_cast<double>(d.g.glyph_height) / (d.g.highest_y + 1);
    EXPECT_EQ(read_text(d.g, 32, view_pixel_ny(d.g, 1 - 2 * ch), 35, COLOUR_TEXT),
              "Input Smith Chart (RS = 50.000 ohms");
    EXPECT_EQ(read_text(d.g, d.x(1.0 / 3) + 2, d.y(0) + d.g.glyph_height / 2 + 2, 1, COLOUR_TEXT),
              "2");
  }
}

TEST(SmithChart, ReflectionOfTheImpedance) {
  struct Case {
    Complex z;
    double re, im;
  } cases[] = {
      {{50, 0}, 0, 0}, {{100, 0}, 1.0 / 3, 0},
      {{0, 0}, -1, 0}, {{std::numeric_limits<double>::infinity(), 0}, 1, 0},
      {{0, 50}, 0, 1}, {{0, -50}, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.z.re);
    Complex g = smith_reflection(c.z, 50);
    EXPECT_NEAR(g.re, c.re, 1e-15);
    EXPECT_NEAR(g.im, c.im, 1e-15);
  }
  EXPECT_TRUE(std::isnan(smith_reflection({NaN, 0}, 50).re));
}

// True when a pixel within one of (x, y) is of the colour (a line's pixels may fall either side
// of the exact place).
bool near_colour(const GraphicsState& g, int x, int y, int colour) {
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx)
      if (gfx_read_pixel(g, x + dx, y + dy) == colour) return true;
  return false;
}

// The pixels of the marker square about (x, y) that are of the colour.
int marker_pixels(const Drawn& d, int x, int y, int colour) {
  int n = 0;
  for (int dy = -4; dy <= 4; ++dy)
    for (int dx = -4; dx <= 4; ++dx) n += gfx_read_pixel(d.g, x + dx, y + dy) == colour;
  return n;
}

TEST(SmithChart, ActiveLocusIsClippedAtTheChartsEdge) {
  // From 10 + j30 ohms, inside the unit circle, to -30 + j5 ohms: a reflection of some
  // -3.71 + j1.18, far outside it and beyond the chart's area.
  const Complex end = smith_reflection({-30, 5}, 50);
  ASSERT_NEAR(end.re, -3.706, 1e-3);
  ASSERT_NEAR(end.im, 1.176, 1e-3);
  // Where the end would stand if it were pulled onto the unit circle, and the impedance (a
  // pure reactance) that truly has that reflection.
  const double rho = std::hypot(end.re, end.im);
  const Complex pulled{end.re / rho, end.im / rho};
  const Complex pulled_z =
      c_mul({50, 0}, c_div({1 + pulled.re, pulled.im}, {1 - pulled.re, -pulled.im}));
  for (int mode : {MODE_448, MODE_225}) {
    SCOPED_TRACE(mode);
    std::vector<SmithPoint> points = run_of({10, 30}, {-30, 5}, 50);
    Drawn d(mode, points);
    std::set<Pixel> curve = pixels_of(d.g, COLOUR_CURVE);
    ASSERT_FALSE(curve.empty());
    int left = d.x(d.v.wx0), right = d.x(d.v.wx1), bottom = d.y(d.v.wy0), top = d.y(d.v.wy1);
    for (auto [x, y] : curve)
      EXPECT_TRUE(x >= left && x <= right && y >= bottom && y <= top) << x << "," << y;

    // The line goes where the reflections are, outside the unit circle up to the edge of the
    // chart's area: every place of it there that no text covers is drawn.
    int probed = 0, edge = 0;
    for (std::size_t i = 1; i < points.size(); ++i) {
      Complex a = smith_reflection(points[i - 1].z, 50), b = smith_reflection(points[i].z, 50);
      for (double t = 0; t < 1; t += 0.125) {
        Complex p{a.re + (b.re - a.re) * t, a.im + (b.im - a.im) * t};
        int x = d.x(p.re), y = d.y(p.im);
        if (std::hypot(p.re, p.im) < 1.05 || x < left || x > right || y < bottom || y > top ||
            near_colour(d.g, x, y, COLOUR_TEXT))
          continue;
        ++probed;
        EXPECT_TRUE(near_colour(d.g, x, y, COLOUR_CURVE)) << p.re << "," << p.im;
        edge += x == left || y == top;
      }
    }
    EXPECT_GT(probed, 10);
    EXPECT_GT(edge, 0);  // the line is there at the area's very edge
    // Nothing at the pulled place: no marker, no end of the locus.
    int px = d.x(pulled.re), py = d.y(pulled.im);
    EXPECT_EQ(marker_pixels(d, px, py, COLOUR_TEXT), 0);
    EXPECT_EQ(marker_pixels(d, px, py, COLOUR_CURVE), 0);

    // The same run ending at the impedance that truly reflects there: its marker stands on
    // that place, as a pulled end's would.
    Drawn on(mode, run_of({10, 30}, pulled_z, 50));
    EXPECT_GT(marker_pixels(on, px, py, COLOUR_TEXT), 8);
  }
}

TEST(SmithChart, UndefinedPointsBreakTheLocus) {
  // Inductive impedances along r = 1 (x from 0.4 to 2), the middle ones undefined.
  std::vector<SmithPoint> points = run_of({50, 20}, {50, 100}, 9);
  Drawn whole(MODE_448, points);
  points[3].z = {NaN, NaN};
  points[4].z = {NaN, 0};
  points[5].z = {NaN, NaN};
  Drawn broken(MODE_448, points);
  Complex before = smith_reflection(points[2].z, 50), after = smith_reflection(points[6].z, 50);
  Complex middle{(before.re + after.re) / 2, (before.im + after.im) / 2};
  Complex on = smith_reflection({50, 30}, 50);  // between points 0 and 1
  EXPECT_EQ(gfx_read_pixel(whole.g, whole.x(on.re), whole.y(on.im)), COLOUR_CURVE);
  EXPECT_EQ(gfx_read_pixel(broken.g, broken.x(on.re), broken.y(on.im)), COLOUR_CURVE);
  // The locus is an arc: the chord between the points around the gap is off it, so look at
  // the locus itself in the gap.
  Complex gap = smith_reflection({50, 60}, 50);
  EXPECT_EQ(gfx_read_pixel(whole.g, whole.x(gap.re), whole.y(gap.im)), COLOUR_CURVE);
  EXPECT_NE(gfx_read_pixel(broken.g, broken.x(gap.re), broken.y(gap.im)), COLOUR_CURVE);
  EXPECT_NE(gfx_read_pixel(broken.g, broken.x(middle.re), broken.y(middle.im)), COLOUR_CURVE);
}

TEST(SmithChart, MarkersAndTheImpedancesUnderTheChart) {
  Drawn d(MODE_448, run_of({100, 0}, {50, 50}, 10));
  // The hollow square at the first point, the filled one at the last.
  Complex first = smith_reflection({100, 0}, 50), last = smith_reflection({50, 50}, 50);
  int fx = d.x(first.re), fy = d.y(first.im), lx = d.x(last.re), ly = d.y(last.im);
  EXPECT_EQ(gfx_read_pixel(d.g, fx - 3, fy - 3), COLOUR_TEXT);
  EXPECT_EQ(gfx_read_pixel(d.g, fx + 3, fy + 3), COLOUR_TEXT);
  EXPECT_NE(gfx_read_pixel(d.g, fx + 1, fy + 1), COLOUR_TEXT);
  EXPECT_EQ(gfx_read_pixel(d.g, lx + 1, ly + 1), COLOUR_TEXT);
  EXPECT_EQ(read_text(d.g, fx + 6, fy, 7, COLOUR_TEXT), "1.0000M");
  EXPECT_EQ(read_text(d.g, lx + 6, ly, 8, COLOUR_TEXT), "10.0000M");
  // Under the chart, centred as the frequency line is: the first marker, then the last.
  std::string line = smith_marker_line({1e6, {100, 0}}, 50);
  EXPECT_EQ(line, "1.0000M  Z = 100.000 + j0.000 ohms  VSWR 2.00");
  int left = view_pixel_nx(d.g, 0.5 - 0.5 * static_cast<double>(line.size()) * 6 / 640);
  EXPECT_EQ(read_text(d.g, left, view_pixel_ny(d.g, 2.7 * 10 / 448), static_cast<int>(line.size()),
                      COLOUR_TEXT),
            line);
}

TEST(SmithChart, MarkerLines) {
  struct Case {
    SmithPoint point;
    std::string line;
  } cases[] = {
      {{1e6, {50, 0}}, "1.0000M  Z = 50.000 + j0.000 ohms  VSWR 1.00"},
      {{2.5e9, {12.5, -33.25}}, "2.5000G  Z = 12.500 - j33.250 ohms  VSWR 5.85"},
      {{10e3, {1500, 2e3}}, "10.0000k  Z = 1.500k + j2.000k ohms  VSWR 83.35"},
      {{1e6, {-25, 0}}, "1.0000M  Z = -25.000 + j0.000 ohms  VSWR INF"},
      {{1e6, {NaN, 0}}, "1.0000M  UNDEF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(smith_marker_line(c.point, 50), c.line);
  }
}
