// Tests of the plot page: frame, grids, labels, titles and the curve.
#include "results/plot/plot_page.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "console/output.h"
#include "results/graphics/page_image.h"
#include "results/plot/plot_test_support.h"
#include "tests/session.h"

namespace {

// A page begun directly, for drawing points by hand.
struct Page {
  TestSession t;
  Circuit circuit = rc_circuit();
  FreqSweep sweep;
  explicit Page(FreqSweep s, double low, double high, const Edition& e = EDITION_FERROLAN)
      : t(e), sweep(s) {
    t.shell.plot.settings.commandLower = low;
    t.shell.plot.settings.commandUpper = high;
  }
  int begin() { return plot_begin(t.shell.plot, t.shell.con, circuit, sweep); }
  Plot& p() { return t.shell.plot; }
  GraphicsState& g() { return t.shell.plot.device; }
  int px(double x) { return view_pixel_x(p().view, g(), x); }
  int py(double y) { return view_pixel_y(p().view, g(), y); }
};

// The text-colour pixels inside a rectangle.
std::set<Pixel> text_in(const GraphicsState& g, int x_from, int x_to, int y_from, int y_to) {
  std::set<Pixel> found;
  for (const Pixel& q : pixels_of(g, COLOUR_TEXT))
    if (q.first >= x_from && q.first <= x_to && q.second >= y_from && q.second <= y_to)
      found.insert(q);
  return found;
}

// "" when the two sets agree; otherwise the first pixels found in only one of them.
std::string pixel_difference(const std::set<Pixel>& got, const std::set<Pixel>& want) {
  std::string out;
  int shown = 0;
  for (const Pixel& q : got)
    if (!want.count(q) && shown++ < 8)
      out += " extra(" + std::to_string(q.first) + "," + std::to_string(q.second) + ")";
  for (const Pixel& q : want)
    if (!got.count(q) && shown++ < 16)
      out += " missing(" + std::to_string(q.first) + "," + std::to_string(q.second) + ")";
  return out;
}

struct Label {
  std::string text;
  int x, y;
};

// The pixels these labels make on a blank page of the same mode.
std::set<Pixel> label_pixels(const GraphicsState& like, const std::vector<Label>& labels) {
  GraphicsState g;
  gfx_open(g, like.mode);
  gfx_set_colour(g, COLOUR_TEXT);
  for (const Label& l : labels) gfx_text(g, l.text, l.x, l.y);
  return pixels_of(g, COLOUR_TEXT);
}

// The vertical-axis labels the page should carry at these values.
std::vector<Label> vertical_labels(Page& page,
                                   const std::vector<std::pair<double, std::string>>& at) {
  std::vector<Label> labels;
  for (const auto& [value, text] : at) {
    std::string t = text;
    right_justify(&t, 10);
    labels.push_back({t, page.px(page.p().page.x0 - 10.5 * page.p().page.cwx), page.py(value)});
  }
  return labels;
}

// Text left of the frame between the rows of labels at its bottom and top edges: the vertical
// axis labels. Below that row the horizontal axis labels begin.
std::set<Pixel> left_margin_text(Page& page) {
  return text_in(page.g(), -1, page.px(page.p().page.x0) - 1, page.py(page.p().page.y0) - 4,
                 page.py(page.p().page.y1) + 5);
}
std::set<Pixel> bottom_text(Page& page) {
  return text_in(page.g(), 0, 639, 12, page.py(page.p().page.y0) - 5);
}

}  // namespace

TEST(PlotNiceStep, SmallestOneTwoFiveDecadeStepCoveringTheRange) {
  struct Case {
    double low, high;
    int n;
    double step;
  } cases[] = {
      {3, 9, 7, 1},
      {0, 1, 7, 0.2},
      {-50, 10, 7, 10},
      {0, 70, 7, 10},
      {0, 20, 7, 5},
      {-0.7, 0.7, 7, 0.2},
      {1e6, 1e7, 7, 2e6},
      {0, 10, 7, 2},
      {1e19, 10000000000000002048.0, 7, 500},
      // No step fits: an empty, reversed or infinite range, or one whose 7th part underflows.
      {0, 5e-324, 7, 0},
      {5, 5, 7, 0},
      {9, 3, 7, 0},
      {-1.7e308, 1.7e308, 7, 0},
      {0, INFINITY, 7, 0},
      {0, NAN, 7, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.low << " .. " << c.high);
    EXPECT_EQ(plot_nice_step(c.low, c.high, c.n), c.step);
  }
  EXPECT_GT(plot_nice_step(0, 1e-300, 7), 0);
  EXPECT_GT(plot_nice_step(0, 1.7e308, 7), 0);
}

TEST(PlotPage, LayoutPutsTheFrameOnItsPixels) {
  struct Case {
    const Edition* edition;
    Pixel low, high;
    int highest_y;
  } cases[] = {{&EDITION_FERROLAN, {60, 30}, {609, 412}, 447},
               {&EDITION_FERROLAN88, {50, 21}, {614, 200}, 224}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.edition->program);
    Page page(lin_entry(1e6, 10e6, 1e6), -20, 0, *c.edition);
    ASSERT_EQ(page.begin(), 1);
    EXPECT_EQ(page.g().highest_y, c.highest_y);
    EXPECT_EQ(page.px(1e6), c.low.first);
    EXPECT_EQ(page.py(-20), c.low.second);
    EXPECT_EQ(page.px(10e6), c.high.first);
    EXPECT_EQ(page.py(0), c.high.second);
    for (Pixel corner :
         {c.low, c.high, Pixel{c.low.first, c.high.second}, Pixel{c.high.first, c.low.second}})
      EXPECT_EQ(gfx_read_pixel(page.g(), corner.first, corner.second), COLOUR_GRID);
    // The frame is solid all round.
    for (int x = c.low.first; x <= c.high.first; ++x) {
      ASSERT_EQ(gfx_read_pixel(page.g(), x, c.low.second), COLOUR_GRID) << x;
      ASSERT_EQ(gfx_read_pixel(page.g(), x, c.high.second), COLOUR_GRID) << x;
    }
    EXPECT_EQ(gfx_read_pixel(page.g(), c.low.first - 1, c.low.second), 0);
  }
}

TEST(PlotPage, TitleResponseAndFrequencyLines) {
  Page page(lin_entry(1e6, 10e6, 1e6), -20, 0);
  ASSERT_EQ(page.begin(), 1);
  GraphicsState& g = page.g();
  std::string title = "RC LOWPASS";
  title.resize(40, ' ');
  title += " 11/14/2023";
  int title_x = view_pixel_nx(g, 0.5 - 0.5 * 51 * 6.0 / 640);
  EXPECT_EQ(read_text(g, title_x, 442, 51, COLOUR_TEXT), title);
  EXPECT_EQ(read_text(g, 32, 427, 25, COLOUR_TEXT), "Transducer Gain Magnitude");
  std::string range = "Frequency Range:  1.000M to  10.000M";
  int range_x = view_pixel_nx(g, 0.5 - 0.5 * static_cast<double>(range.size()) * 6.0 / 640);
  EXPECT_EQ(read_text(g, range_x, 5, static_cast<int>(range.size()), COLOUR_TEXT), range);
}

TEST(PlotPage, ResponseLineNamesTheSelection) {
  struct Case {
    const Edition* edition;
    int response, part, input_kind, gain_kind;
    std::string line;
  } cases[] = {
      {&EDITION_FERROLAN, PLOT_INPUT, PART_ANGLE, 3, 1, "Input Reflection Coefficent Angle"},
      {&EDITION_FERROLAN, PLOT_OUTPUT, PART_REAL, 5, 1, "Output Mis-Match Loss Real Part"},
      {&EDITION_FERROLAN, PLOT_GAIN, PART_DELAY, 1, 5, "Trans-Conductance Delay"},
      {&EDITION_FERROLAN, PLOT_GAIN, PART_IMAGINARY, 1, 3, "Trans-Impedance Imaginary Part"},
      {&EDITION_FERROLAN88, PLOT_INPUT, PART_IMAGINARY, 4, 1, "Input VSWR Imaginary Part"},
      {&EDITION_FERROLAN88, PLOT_GAIN, PART_MAGNITUDE, 1, 4, "Current Gain Magnitude"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Page page(lin_entry(1e6, 10e6, 1e6), -20, 0, *c.edition);
    page.circuit.inputResponse = c.input_kind;
    page.circuit.gainResponse = c.gain_kind;
    page.p().settings.response = c.response;
    page.p().settings.part = c.part;
    ASSERT_EQ(page.begin(), 1);
    int x = view_pixel_nx(page.g(), 0.05);
    int y = view_pixel_ny(page.g(), 1 - 2 * page.p().page.ch);
    EXPECT_EQ(read_text(page.g(), x, y, static_cast<int>(c.line.size()) + 2, COLOUR_TEXT),
              c.line + "  ");
  }
}

TEST(PlotPage, LinearAxesHaveGridLinesAndLabelsAtNiceSteps) {
  Page page(lin_entry(1e6, 10e6, 1e6), 0, 20);
  ASSERT_EQ(page.begin(), 1);
  GraphicsState& g = page.g();
  // Horizontal grid lines, dashed from the left frame edge, at 5, 10 and 15 (0 and 20 are
  // the frame itself).
  for (double v : {5.0, 10.0, 15.0}) {
    int row = page.py(v);
    for (int x = 61; x < 92; ++x)
      EXPECT_EQ(gfx_read_pixel(g, x, row), (x - 60) % 8 < 4 ? COLOUR_GRID : 0) << v << " " << x;
  }
  EXPECT_EQ(pixel_difference(left_margin_text(page),
                             label_pixels(g, vertical_labels(page, {{0, " 0.000 "},
                                                                    {5, " 5.000 "},
                                                                    {10, " 10.000 "},
                                                                    {15, " 15.000 "},
                                                                    {20, " 20.000 "}}))),
            "");
  EXPECT_EQ(read_text(g, page.px(1e6 - 10.5 * page.p().page.cwx), page.py(15), 10, COLOUR_TEXT),
            "   15.000 ");
  // Vertical grid lines at 2, 4, 6, 8 (and 10, the frame) MHz, none at the odd ones.
  for (double f : {2e6, 4e6, 6e6, 8e6}) {
    int column = page.px(f);
    for (int y = 31; y < 60; ++y)
      EXPECT_EQ(gfx_read_pixel(g, column, y), (y - 30) % 8 < 4 ? COLOUR_GRID : 0) << f << " " << y;
  }
  for (double f : {3e6, 5e6, 7e6, 9e6}) EXPECT_EQ(gfx_read_pixel(g, page.px(f), 31), 0) << f;
  std::vector<Label> bottom;
  for (double f : {2e6, 4e6, 6e6, 8e6, 10e6}) {
    std::string t = format_si(3, f);
    text_centre(&t, 10);
    bottom.push_back({t, page.px(f - 5 * page.p().page.cwx), page.py(0 - page.p().page.chy)});
  }
  EXPECT_EQ(pixel_difference(bottom_text(page), label_pixels(g, bottom)), "");
  EXPECT_EQ(read_text(g, bottom[0].x, bottom[0].y, 10, COLOUR_TEXT), "  2.000M  ");
}

TEST(PlotPage, TinyLabelAtZeroIsShownAsZero) {
  Page page(lin_entry(1e6, 10e6, 1e6), -0.7, 0.7);
  ASSERT_EQ(page.begin(), 1);
  EXPECT_EQ(page.p().page.step, 2e6);  // the last step computed is the horizontal one
  std::vector<std::pair<double, std::string>> at;
  double v = -3 * 0.2;
  for (const char* text :
       {"-600.000m", "-400.000m", "-200.000m", " 0.000 ", " 200.000m", " 400.000m", " 600.000m"}) {
    at.push_back({std::fabs(v) < 0.2 / 1e10 ? 0 : v, text});
    v = v + 0.2;
  }
  EXPECT_NE(at[3].first, -3 * 0.2 + 0.2 + 0.2 + 0.2);  // the sum really is not 0
  EXPECT_EQ(
      pixel_difference(left_margin_text(page), label_pixels(page.g(), vertical_labels(page, at))),
      "");
}

TEST(PlotPage, LogarithmicAxesHaveDecadesSubdivisionsAndDecadeLabels) {
  struct Case {
    double start, stop;
    std::vector<double> label_decades;
  } cases[] = {
      {1e3, 1e6, {3, 4, 5, 6}},
      {1, 1e10, {0, 2, 4, 6, 8, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stop);
    Page page(log_entry(c.start, c.stop, 10), -20, 0);
    ASSERT_EQ(page.begin(), 1);
    GraphicsState& g = page.g();
    double x0 = std::log10(c.start), x1 = std::log10(c.stop);
    for (double d = x0 + 1; d < x1; d += 1) {
      int column = page.px(d);
      EXPECT_EQ(gfx_read_pixel(g, column, 31), COLOUR_GRID) << d;
      EXPECT_EQ(gfx_read_pixel(g, column, 34), 0) << d;
    }
    int minor = page.px(x0 + LOG_MINOR_POSITIONS[0]);  // 2 x the first decade, dotted
    for (int y = 31; y < 39; ++y)
      EXPECT_EQ(gfx_read_pixel(g, minor, y), (y - 30) % 4 == 3 ? COLOUR_GRID : 0) << y;
    std::vector<Label> bottom;
    for (double u : c.label_decades) {
      std::string t = format_si(3, std::pow(10.0, u));
      text_centre(&t, 10);
      bottom.push_back({t, page.px(u - 5 * page.p().page.cwx), page.py(-20 - page.p().page.chy)});
    }
    EXPECT_EQ(pixel_difference(bottom_text(page), label_pixels(g, bottom)), "");
  }
}

TEST(PlotPage, CurveIsClippedAtTheFrameAndResumesThere) {
  Page page(lin_entry(0, 10, 1), 0, 10);
  ASSERT_EQ(page.begin(), 1);
  Plot& p = page.p();
  p.settings.response = PLOT_GAIN;
  p.settings.part = PART_ANGLE;
  // Angles 5, 15 (above the frame), 5: up to the top edge, then back down from it.
  double ys[] = {5, 15, 5, 5};
  for (int i = 0; i < 4; ++i)
    plot_point(p, page.t.shell.con, page.circuit, {2.0 + 2 * i, {}, {1, ys[i]}, {}, {}}, SWEEP_LIN);
  std::set<Pixel> curve = pixels_of(page.g(), COLOUR_CURVE);
  GraphicsState expected;
  gfx_open(expected, MODE_448);
  ViewState v = p.view;
  view_line(v, expected, 2, 5, 3, 10);
  view_line(v, expected, 5, 10, 6, 5);
  view_draw(v, expected, 8, 5);
  EXPECT_EQ(curve, pixels_of(expected, 7));
  EXPECT_TRUE(curve.count({page.px(3), page.py(10)}));  // on the top edge of the frame
}

TEST(PlotPage, FirstFrequencyDrawsNothingAndDelayStartsOnePointLater) {
  for (bool delay : {false, true}) {
    SCOPED_TRACE(delay);
    Page page(lin_entry(1e6, 4e6, 1e6), delay ? -1e-6 : -200, delay ? 1e-6 : 200);
    Plot& p = page.p();
    p.settings.part = delay ? PART_DELAY : PART_ANGLE;
    ASSERT_EQ(page.begin(), 1);
    EXPECT_EQ(p.page.points, delay ? 0 : 1);
    // 36 degrees less per MHz: a delay of 100 ns.
    double angles[] = {0, -36, -72, -108};
    std::vector<std::size_t> curve_sizes;
    for (int i = 0; i < 4; ++i) {
      plot_point(p, page.t.shell.con, page.circuit, {1e6 * (i + 1), {}, {1, angles[i]}, {}, {}},
                 SWEEP_LIN);
      curve_sizes.push_back(pixels_of(page.g(), COLOUR_CURVE).size());
    }
    EXPECT_EQ(curve_sizes[0], 0u);
    if (delay) {
      EXPECT_EQ(curve_sizes[1], 0u);
      EXPECT_GT(curve_sizes[2], 0u);
      // The points sit at the middles of their intervals.
      EXPECT_EQ(p.page.previousX, 3.5e6);
      EXPECT_EQ(p.page.previousY, 36 / (1e6 * 360));
      EXPECT_EQ(gfx_read_pixel(page.g(), page.px(2.5e6), page.py(1e-7)), COLOUR_CURVE);
    } else {
      EXPECT_GT(curve_sizes[1], 0u);
      EXPECT_EQ(gfx_read_pixel(page.g(), page.px(1e6), page.py(0)), COLOUR_CURVE);
    }
  }
}

TEST(PlotPage, EveryLoopEndsAndEveryTextFitsWhateverTheLimits) {
  struct Case {
    const char* name;
    FreqSweep sweep;
    double low, high;
    int vertical_labels;  // how many labels the vertical axis gets; -1: not checked
  } cases[] = {
      // The step of a range whose seventh part underflows is 0: no grid lines, no labels.
      {"limits 0 and 5e-324", lin_entry(1e6, 10e6, 1e6), 0, 5e-324, 0},
      // A step of 500 below the spacing of doubles (2048) at 1e19: one label, then the walk
      // stops instead of adding 500 for ever.
      {"limits at 1e19", lin_entry(1e6, 10e6, 1e6), 1e19, 10000000000000002048.0, 1},
      // Label indices beyond 16 bits: 1e6 / 2 is 500000.
      {"index beyond 16 bits", lin_entry(1e6, 10e6, 1e6), 1e6, 1e6 + 10, 6},
      {"widest limits", lin_entry(1e6, 10e6, 1e6), -1e20, 1e20, 5},
      {"horizontal index beyond 16 bits", lin_entry(1e12, 1e12 + 10, 1), -20, 0, 5},
      {"huge frequencies", lin_entry(1e300, 1.5e300, 1e299), -20, 0, 5},
      {"log to the largest decades", log_entry(1, 1e300, 10), -20, 0, 5},
      {"log from zero", log_entry(0, 1e6, 10), -20, 0, 5},
      {"start equals stop", lin_entry(5e6, 5e6, 1e6), -20, 0, 5},
      {"stop below start", lin_entry(10e6, 1e6, 1e6), -20, 0, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Page page(c.sweep, c.low, c.high);
    page.circuit.title = std::string(300, 'T');  // a title from a hand-edited file
    ASSERT_EQ(page.begin(), 1);
    const PlotPage& pg = page.p().page;
    EXPECT_LE(pg.text.size(), static_cast<std::size_t>(PLOT_TEXT_MAX));
    EXPECT_LT(pg.x0, pg.x1);
    // The frame is there, whatever else fits.
    EXPECT_EQ(gfx_read_pixel(page.g(), 60, 30), COLOUR_GRID);
    EXPECT_EQ(gfx_read_pixel(page.g(), 609, 412), COLOUR_GRID);
    // No text runs past the 99 cells of the buffer: the title line is cut there.
    int title_left = view_pixel_nx(page.g(), 0.5 - 0.5 * PLOT_TEXT_MAX * pg.cw);
    for (const Pixel& q : text_in(page.g(), 0, 639, 437, 447)) EXPECT_GE(q.first, title_left);
    if (c.vertical_labels >= 0) {
      std::set<int> label_rows;
      for (const Pixel& q : left_margin_text(page)) label_rows.insert(q.second);
      // Each label covers a band of rows; count the bands.
      int bands = 0, last = -100;
      for (int row : label_rows) {
        if (row > last + 1) ++bands;
        last = row;
      }
      EXPECT_EQ(bands, c.vertical_labels);
    }
    // The horizontal labels stand below the frame, not on its bottom edge.
    EXPECT_TRUE(text_in(page.g(), 100, 600, 26, 35).empty());
    // The curve of such a page can be drawn too.
    for (int i = 0; i < 5; ++i)
      plot_point(page.p(), page.t.shell.con, page.circuit,
                 {c.sweep.start + i * c.sweep.step, {}, {1, 0}, {}, {}}, c.sweep.kind);
  }
}

TEST(PlotPage, LabelsBeyondSixteenBitIndicesStandAtTheirValues) {
  Page page(lin_entry(1e6, 10e6, 1e6), 1e6, 1e6 + 10);
  ASSERT_EQ(page.begin(), 1);
  EXPECT_EQ(
      pixel_difference(left_margin_text(page),
                       label_pixels(page.g(), vertical_labels(page, {{1e6, " 1.000M"},
                                                                     {1e6 + 2, " 1.000M"},
                                                                     {1e6 + 4, " 1.000M"},
                                                                     {1e6 + 6, " 1.000M"},
                                                                     {1e6 + 8, " 1.000M"},
                                                                     {1e6 + 10, " 1.000M"}}))),
      "");
}

TEST(PlotPage, CurveGoesOnPastAnySixteenBitCountOfPoints) {
  Page page(lin_entry(0, 70000, 1), 0, 10);
  page.p().settings.part = PART_ANGLE;
  ASSERT_EQ(page.begin(), 1);
  for (int i = 0; i < 70000; ++i)
    plot_point(page.p(), page.t.shell.con, page.circuit,
               {static_cast<double>(i), {}, {1, i < 69990 ? 5.0 : 8.0}, {}, {}}, SWEEP_LIN);
  // The rise at the very end is drawn.
  EXPECT_EQ(gfx_read_pixel(page.g(), page.px(69999), page.py(8)), COLOUR_CURVE);
}

TEST(PlotPage, ZeroAndUndefinedDecibelsLieOffTheGraph) {
  Page page(lin_entry(1e6, 5e6, 1e6), -20, 0);
  page.circuit.inputResponse = 5;  // mismatch loss, in decibels
  page.p().settings.response = PLOT_INPUT;
  ASSERT_EQ(page.begin(), 1);
  // -6 dB, then a zero factor (minus infinity), an undefined one, and -6 dB twice.
  double values[] = {0.5, 0, NOT_GIVEN, 0.5, 0.5};
  for (int i = 0; i < 5; ++i)
    plot_point(page.p(), page.t.shell.con, page.circuit,
               {1e6 * (i + 1), {values[i], 0}, {}, {}, {}}, SWEEP_LIN);
  std::set<Pixel> curve = pixels_of(page.g(), COLOUR_CURVE);
  GraphicsState expected;
  gfx_open(expected, MODE_448);
  ViewState v = page.p().view;
  double db = 20 * std::log10(0.5);
  // Down to the bottom edge towards minus infinity; nothing to or from the undefined point.
  view_line(v, expected, 1e6, db, 1e6 + (2e6 - 1e6) * (db + 20) / (db + 1e300), -20);
  view_line(v, expected, 4e6, db, 5e6, db);
  EXPECT_EQ(pixel_difference(curve, pixels_of(expected, 7)), "");
}

TEST(PlotAutoLimits, RangeOutToTheLabelStepFlatCurvesGetAWindow) {
  const double NaN = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    std::vector<double> values;
    double low, high;
  } cases[] = {
      {"monotonic", {0.3, 2.5, 6.1, 9.7}, 0, 10},
      {"falling decibels", {-3.71, -5.2, -8.9, -10.83}, -12, -2},
      {"one decade of ohms", {12, 45, 130}, 0, 140},
      {"to the fourth digit", {1.2341, 1.2359}, 1.234, 1.236},
      {"flat", {-3, -3, -3}, -3.3, -2.7},
      {"flat at zero", {0, 0}, -1, 1},
      {"flat and large", {50e6, 50e6}, 44e6, 56e6},
      {"with undefined points", {NaN, -20, NaN, -7, NaN}, -20, -6},
      {"all undefined", {NaN, NaN}, -1, 1},
      {"none", {}, -1, 1},
      // 20 log10 of a zero magnitude lies below every limit; an infinite VSWR above them.
      {"decibels of zero", {-1e300, -40, -1e300, -31}, -40, -30},
      {"infinite VSWR", {1.2, 1e300, 3.4}, 1, 3.5},
      {"beyond the limits", {-1e25, 0}, -1e20, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    double low = 0, high = 0;
    plot_auto_limits(c.values.data(), c.values.size(), &low, &high);
    EXPECT_NEAR(low, c.low, 1e-9 * std::max(1.0, std::fabs(c.low)));
    EXPECT_NEAR(high, c.high, 1e-9 * std::max(1.0, std::fabs(c.high)));
    // The labels of the window start and end on its limits.
    double step = plot_nice_step(low, high, 7);
    EXPECT_NEAR(std::remainder(low, step), 0, step * 1e-9);
    EXPECT_NEAR(std::remainder(high, step), 0, step * 1e-9);
  }
}
