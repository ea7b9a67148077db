// Tests of the plot coordinate layer: viewport, window, clipping, frame and grids.
#include "results/plot/view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <utility>

#include "results/graphics/graphics_test_support.h"

namespace {

// The columns or rows holding any lit pixel.
std::set<int> lit_columns(const GraphicsState& g) {
  std::set<int> columns;
  // A dashed or dotted vertical line lights only some of its rows, but its column enters the set
  // once, so grid tests can check where lines stand apart from their pattern.
  for (const Pixel& p : lit_pixels(g)) columns.insert(p.first);
  return columns;
}
std::set<int> lit_rows(const GraphicsState& g) {
  std::set<int> rows;
  for (const Pixel& p : lit_pixels(g)) rows.insert(p.second);
  return rows;
}

// A device in the 448-line mode with the viewport the whole screen and the given window.
struct View {
  GraphicsState g;
  ViewState v;
  View(double wx0, double wy0, double wx1, double wy1, int mode = MODE_448) {
    // view_set touches only v, while pixels are worked out from g at each call, so the mode must
    // be open before anything is converted or drawn. With the viewport 0 to 1, a normalized
    // coordinate is simply the fraction of the window.
    gfx_open(g, mode);
    view_set(v, 0, 0, 1, 1, wx0, wy0, wx1, wy1);
  }
};

}  // namespace

TEST(ViewConvert, NormalizedOneLandsOnTheLastPixel) {
  GraphicsState g;
  gfx_open(g, MODE_448);
  // The scale is the highest pixel number, not the pixel count: 639 * 1.0 + 0.5 truncates to 639,
  // where 640 would land one past the edge.
  EXPECT_EQ(view_pixel_nx(g, 1.0), 639);
  EXPECT_EQ(view_pixel_ny(g, 1.0), 447);
  EXPECT_EQ(view_pixel_nx(g, 0.0), 0);
  gfx_open(g, MODE_225);
  EXPECT_EQ(view_pixel_ny(g, 1.0), 224);
  EXPECT_EQ(view_pixel_ny(g, 0.5), 112);
}

TEST(ViewConvert, Trunc16GivesIntegerIndefiniteOutOfRange) {
  EXPECT_EQ(trunc16(2.9), 2);
  EXPECT_EQ(trunc16(-2.9), -2);
  EXPECT_EQ(trunc16(32767.9), 32767);
  // This value passes the range check, which admits anything above -32769, and reaches -32768 by
  // ordinary truncation; the values in the loop below fail the check instead. NaN fails it too,
  // because the comparison is written negated.
  EXPECT_EQ(trunc16(-32768.5), -32768);
  for (double v : {32768.0, -32769.0, 1e300, std::numeric_limits<double>::infinity(),
                   std::numeric_limits<double>::quiet_NaN()})
    EXPECT_EQ(trunc16(v), -32768) << v;
}

TEST(ViewMove, WritesThePixelOfTheWorldPoint) {
  View w(0, 0, 10, 10);
  view_move(w.v, w.g, 5, 5);
  // Half the window gives 639 * 0.5 + 0.5 = 320 and 447 * 0.5 + 0.5 = 224. A move leaves the last
  // point forgotten, since only view_draw records it.
  EXPECT_EQ(lit_pixels(w.g), (std::set<Pixel>{{320, 224}}));
  EXPECT_EQ(w.v.last_x, VIEW_NO_POINT);
  // A world point far outside maps to no pixel and writes nothing.
  view_move(w.v, w.g, 1e30, 5);
  EXPECT_EQ(lit_pixels(w.g).size(), 1u);
}

TEST(ViewMove, RestartsTheRunningPattern) {
  // This window makes one world unit one pixel, so pattern positions can be counted straight from
  // the coordinates.
  View w(0, 0, 639, 447);
  gfx_set_pattern(w.g, PATTERN_DASHED);
  view_line(w.v, w.g, 0, 0, 5, 0);    // six writes leave the pattern mid-dash
  view_line(w.v, w.g, 0, 10, 7, 10);  // starts afresh: 0..3 on, 4..7 off
  std::set<Pixel> row10;
  for (const Pixel& p : lit_pixels(w.g))
    if (p.second == 10) row10.insert(p);
  EXPECT_EQ(row10, (std::set<Pixel>{{0, 10}, {1, 10}, {2, 10}, {3, 10}}));
  EXPECT_EQ(w.v.last_x, 7);
  EXPECT_EQ(w.v.last_y, 10);
}

TEST(ViewSegment, ClipsToTheWindow) {
  struct Case {
    double x1, y1, x2, y2;      // the segment
    double cx1, cy1, cx2, cy2;  // what is drawn
  } cases[] = {
      {-5, 5, 5, 5, 0, 5, 5, 5},        {2, -10, 4, 10, 3, 0, 4, 10}, {5, 5, 15, 15, 5, 5, 10, 10},
      {12, 8, 8, 4, 10, 6, 8, 4},    // from the right, going back left
      {5, 20, 5, -20, 5, 10, 5, 0},  // vertical, through both edges
      {-10, -10, 20, 20, 0, 0, 10, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2);
    // A fresh view per case has no last point, so the segment has to begin with its own move, as
    // the reference does.
    View w(0, 0, 10, 10);
    view_segment(w.v, w.g, c.x1, c.y1, c.x2, c.y2);
    View reference(0, 0, 10, 10);
    view_move(reference.v, reference.g, c.cx1, c.cy1);
    view_draw(reference.v, reference.g, c.cx2, c.cy2);
    // Two blank screens would also compare equal, so something must have been drawn.
    EXPECT_FALSE(lit_pixels(w.g).empty());
    EXPECT_EQ(lit_pixels(w.g), lit_pixels(reference.g));
    // The recorded end is the clipped one. For (2,-10) to (4,10) the start moves to x = 2 + 10 /
    // 20 * 2 = 3, while (5,5) to (15,15) is recorded as ending at (10,10).
    EXPECT_EQ(w.v.last_x, c.cx2);
    EXPECT_EQ(w.v.last_y, c.cy2);
  }
}

TEST(ViewSegment, OutsideOrUndefinedDrawsNothingAndKeepsTheLastPoint) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double x1, y1, x2, y2;
  } cases[] = {
      {-5, 1, -1, 9}, {11, 1, 20, 9},  {1, -5, 9, -1},
      {1, 11, 9, 20}, {2, 5, 4, -inf},  // the clip of an infinity is undefined
      {2, nan, 4, 5}, {nan, 5, 4, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2);
    View w(0, 0, 10, 10);
    // This leaves both an image and a last point to preserve. The case starting at (2,5) begins
    // exactly there, so it would skip the move and go straight to the draw if the finite check did
    // not stop it: clipping -inf gives inf / -inf, a NaN x2.
    view_segment(w.v, w.g, 1, 1, 2, 5);
    std::set<Pixel> before = lit_pixels(w.g);
    view_segment(w.v, w.g, c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(lit_pixels(w.g), before);
    EXPECT_EQ(w.v.last_x, 2);
    EXPECT_EQ(w.v.last_y, 5);
  }
}

TEST(ViewSegment, HugeValuesRunToTheEdge) {
  View w(0, 0, 10, 10);
  view_segment(w.v, w.g, 2, 5, 4, 1e300);
  View reference(0, 0, 10, 10);
  // The clip ratio (10 - 1e300) / (1e300 - 5) rounds to exactly -1, so x2 = 4 - 2 = 2 and the
  // segment becomes a vertical line up to the top edge.
  view_line(reference.v, reference.g, 2, 5, 2, 10);
  EXPECT_EQ(lit_pixels(w.g), lit_pixels(reference.g));
}

TEST(ViewSegment, JoinsConsecutiveSegmentsWithOneRunningPattern) {
  // One move at a and two draws: the dashes run on through b. A move at b would restart them.
  View w(0, 0, 639, 447);
  gfx_set_pattern(w.g, PATTERN_DASHED);
  view_segment(w.v, w.g, 10, 10, 15, 10);
  view_segment(w.v, w.g, 15, 10, 15, 30);
  View reference(0, 0, 639, 447);
  gfx_set_pattern(reference.g, PATTERN_DASHED);
  // The device calls are used directly because view_move reloads the running pattern; here nothing
  // reloads it between the two draws.
  gfx_point(reference.g, 10, 10);
  gfx_line_to(reference.g, 15, 10);
  gfx_line_to(reference.g, 15, 30);
  EXPECT_EQ(lit_pixels(w.g), lit_pixels(reference.g));
  // A segment that re-enters the window starts with a move.
  view_segment(w.v, w.g, 15, 30, 15, 500);
  // The previous segment was cut at (15,447). This one enters the window at about x = 15 + 53 /
  // 460 * 85 = 24.8, which differs from that last point.
  view_segment(w.v, w.g, 15, 500, 100, 40);
  EXPECT_EQ(w.v.last_x, 100);
}

TEST(ViewFrame, DrawsTheBorderSolidAndKeepsThePattern) {
  GraphicsState g;
  gfx_open(g, MODE_448);
  ViewState v;
  // The frame is drawn from the window's corners, so this also checks the mapping: world x = 3
  // gives 6 / (6 / 0.8) + 0.1 = 0.9, the viewport's right edge.
  view_set(v, 0.1, 0.2, 0.9, 0.8, -3, 0, 3, 100);
  gfx_set_pattern(g, PATTERN_DOTTED);
  view_frame(v, g);
  int left = view_pixel_nx(g, 0.1), right = view_pixel_nx(g, 0.9);
  int bottom = view_pixel_ny(g, 0.2), top = view_pixel_ny(g, 0.8);
  std::set<Pixel> expected;
  for (int x = left; x <= right; ++x) expected.insert({x, bottom}), expected.insert({x, top});
  for (int y = bottom; y <= top; ++y) expected.insert({left, y}), expected.insert({right, y});
  // Exact equality means no gaps, so the border was solid although the dotted pattern was set.
  EXPECT_EQ(lit_pixels(g), expected);
  EXPECT_EQ(g.set_pattern, PATTERN_DOTTED);
  EXPECT_EQ(g.running_pattern, PATTERN_DOTTED);
  EXPECT_EQ(v.last_x, VIEW_NO_POINT);
}

TEST(ViewGrid, LogarithmicXHasDashedDecadesAndDottedSubdivisions) {
  View w(3, 0, 9, 10);
  view_grid_x(w.v, w.g, 1.0, true);
  std::set<int> dashed, dotted;
  for (int d = 3; d <= 9; ++d) dashed.insert(view_pixel_x(w.v, w.g, d));
  // The walk starts at 2, one multiple below the window, and also visits 9, but the subdivisions
  // of both fall outside 3 to 9. Six decades of eight lines remain.
  for (int d = 3; d <= 8; ++d)
    for (double p : LOG_MINOR_POSITIONS) dotted.insert(view_pixel_x(w.v, w.g, d + p));
  std::set<int> all = dashed;
  all.insert(dotted.begin(), dotted.end());
  EXPECT_EQ(lit_columns(w.g), all);
  // A decade is 106.5 pixels wide and the closest minor lines are over 4 pixels apart, so no two
  // share a column.
  EXPECT_EQ(dotted.size(), 48u);
  // Dashes from the bottom: four on, four off; dots: three off, then one on.
  int x3 = view_pixel_x(w.v, w.g, 3);
  // Each grid line restarts the pattern at the bottom edge, row 0, so the row number gives the
  // position within the pattern.
  for (int y = 0; y < 16; ++y) EXPECT_EQ(gfx_read_pixel(w.g, x3, y) != 0, y % 8 < 4) << y;
  int xm = view_pixel_x(w.v, w.g, 3 + LOG_MINOR_POSITIONS[0]);
  for (int y = 0; y < 16; ++y) EXPECT_EQ(gfx_read_pixel(w.g, xm, y) != 0, y % 4 == 3) << y;
  EXPECT_EQ(w.v.last_x, VIEW_NO_POINT);
  EXPECT_EQ(w.g.set_pattern, PATTERN_SOLID);
}

TEST(ViewGrid, YStartsBelowTheWindowAndDrawsTheMultiplesInside) {
  View w(0, -5, 10, 5);
  view_grid_y(w.v, w.g, 2);
  std::set<int> expected;
  // The first multiple is (trunc(-2.5) - 1) * 2 = -6, which lies below the edge and is skipped.
  for (int y : {-4, -2, 0, 2, 4}) expected.insert(view_pixel_y(w.v, w.g, y));
  EXPECT_EQ(lit_rows(w.g), expected);
  int row = view_pixel_y(w.v, w.g, 0);
  for (int x = 0; x < 16; ++x) EXPECT_EQ(gfx_read_pixel(w.g, x, row) != 0, x % 8 < 4) << x;
}

TEST(ViewGrid, LinearXOnTheLowerEdgeIsDrawn) {
  View w(2, 0, 10, 1);
  view_grid_x(w.v, w.g, 2, false);
  std::set<int> expected;
  // The walk starts at (1 - 1) * 2 = 0. Both edge comparisons are inclusive, so 2 and 10 are
  // drawn.
  for (int x : {2, 4, 6, 8, 10}) expected.insert(view_pixel_x(w.v, w.g, x));
  EXPECT_EQ(lit_columns(w.g), expected);
}

TEST(ViewGrid, EveryLoopEndsWhateverTheSpacing) {
  // Spacing below the spacing of doubles at the window: one line, then the walk stops.
  View tiny(0, 1e19, 1, 10000000000000002048.0);
  view_grid_y(tiny.v, tiny.g, 500);
  EXPECT_EQ(lit_rows(tiny.g), (std::set<int>{0}));
  // Far beyond the 16-bit index: the first multiple still starts just below the window.
  View far(1e9, 0, 1e9 + 10, 1);
  view_grid_x(far.v, far.g, 2, true);
  // Six dashed lines stand at 1e9 to 1e9 + 10, with eight subdivisions in each of the five gaps
  // between them.
  EXPECT_EQ(lit_columns(far.g).size(), 6u + 5u * 8u);
  // Spacings that are no spacing draw nothing.
  for (double s : {0.0, -1.0, std::numeric_limits<double>::infinity(),
                   std::numeric_limits<double>::quiet_NaN()}) {
    View w(0, 0, 10, 10);
    view_grid_x(w.v, w.g, s, true);
    view_grid_y(w.v, w.g, s);
    EXPECT_TRUE(lit_pixels(w.g).empty()) << s;
  }
  // A spacing far too small for the window stops at the line cap.
  View dense(0, 0, 1, 1);
  // The cap counts values walked, including the skipped one below the edge. The walk gets only to
  // about 4.1e-6, still in column 0, where covering the window would take a billion steps.
  view_grid_x(dense.v, dense.g, 1e-9, false);
  EXPECT_LE(lit_columns(dense.g).size(), static_cast<std::size_t>(VIEW_GRID_MAX_LINES));
}

TEST(ViewText, PlacesTextAtThePixelOfThePoint) {
  View w(0, 0, 10, 10);
  view_text_world(w.v, w.g, "A", 5, 5);
  GraphicsState reference;
  gfx_open(reference, MODE_448);
  gfx_text(reference, "A", 320, 224);
  EXPECT_EQ(lit_pixels(w.g), lit_pixels(reference));
  GraphicsState normalized;
  gfx_open(normalized, MODE_448);
  view_text(normalized, "A", 0.5, 0.5);
  EXPECT_EQ(lit_pixels(normalized), lit_pixels(reference));
}

TEST(ViewText, SizesDivideByThePixelCount) {
  View w(0, -50, 100, 10);
  double width, height;
  view_text_size(w.g, " ", &width, &height);
  // Sizes come from the character cell, so a blank has a width too. The divisor is the pixel count
  // 640, unlike positions, which scale by 639.
  EXPECT_EQ(width, 6.0 / 640);
  EXPECT_EQ(height, 10.0 / 448);
  view_text_size(w.g, "abcd", &width, &height);
  EXPECT_EQ(width, 4 * 6.0 / 640);
  view_text_size_world(w.v, w.g, "ab", &width, &height);
  // World sizes multiply by the units per normalized unit: 100 across and 60 up for this window.
  EXPECT_EQ(width, 2 * 100.0 * 6 / 640);
  EXPECT_EQ(height, 10 * 60.0 / 448);
  View small(0, 0, 1, 1, MODE_225);
  view_text_size(small.g, " ", &width, &height);
  EXPECT_EQ(width, 5.0 / 640);
  EXPECT_EQ(height, 7.0 / 225);
}

TEST(TextCentre, PutsHalfTheSlackInFront) {
  struct Case {
    std::string text;
    int field;
    std::string centred;
  } cases[] = {
      {"abcd", 10, "   abcd"},
      {"abcde", 10, "  abcde"},
      {"0123456789", 10, "0123456789"},
      {"01234567890", 10, "01234567890"},
      {"", 10, "     "},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    text_centre(&text, c.field);
    EXPECT_EQ(text, c.centred) << c.text;
  }
}
