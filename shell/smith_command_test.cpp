// Whole sessions of Plot Input Smith, Plot Output Smith and Auto limits.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "results/graphics/page_image.h"
#include "shell/plot_run_test_support.h"
#include "tests/fixtures.h"

namespace {

// Source node 1 and load node 2, 50 ohms each; the elements given, and 50 ohms from the load
// node to ground so that the other port is terminated too.
Circuit ports_with(std::vector<Element> elements) {
  Circuit c = ported_circuit(1, 50, 2, 50);
  c.title = "CHART";
  c.elements = std::move(elements);
  c.elements.push_back(res(2, 0, 50));
  c.sweeps = {lin_entry(1e6, 10e6, 1e6)};
  return c;
}

const Edition* const EDITIONS[] = {&EDITION_FERROLAN, &EDITION_FERROLAN88};

}  // namespace

TEST(SmithCommand, LoadsSitWhereTheirReflectionIs) {
  struct Case {
    const char* name;
    Element load;
    double re;  ///< the reflection against RS = 50
  } cases[] = {
      {"matched", res(1, 0, 50), 0},
      {"100 ohms", res(1, 0, 100), 1.0 / 3},
      {"a micro-ohm", res(1, 0, 1e-6), -1},
      {"a gigohm", res(1, 0, 1e9), 1},
      // A wire to ground and nothing at all, as entry allows them: stubs of no length, the
      // shorted one a short at the port, the open one an open.
      {"short", line(EL_SSTUB, 1, 0, 50, 0, 1e6), -1},
      {"open", line(EL_OSTUB, 1, 0, 50, 0, 1e6), 1},
  };
  for (const Edition* e : EDITIONS) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(e->program) + " " + c.name);
      PlotRun run(ports_with({c.load}), *e);
      EXPECT_EQ(run.t.run("plot i s\n\nquit\n"), 0);
      ASSERT_EQ(run.pages.size(), 1u);
      const GraphicsState& g = run.pages[0];
      // Every point of the entry is the same impedance: the filled marker of the last point
      // stands on it, centred on the pixel of its reflection.
      int x = view_pixel_x(run.view(), g, c.re), y = view_pixel_y(run.view(), g, 0);
      EXPECT_EQ(gfx_read_pixel(g, x, y), COLOUR_TEXT) << x << "," << y;
      EXPECT_EQ(gfx_read_pixel(g, x + 1, y + 1), COLOUR_TEXT);
      EXPECT_EQ(gfx_read_pixel(g, x - 1, y - 1), COLOUR_TEXT);
      EXPECT_EQ(y, e->graph_mode == MODE_448 ? 224 : 112);
      if (c.re == 0) {
        EXPECT_EQ(x, 320);
      }
    }
  }
}

TEST(SmithCommand, PortReachingOnlyAnOpenNodeHasNoImpedanceToDraw) {
  // Nothing at the source port but a capacitor to a node that goes nowhere: the analysis
  // has no impedance there (its table says UNDEF), so the chart draws no point of it.
  PlotRun run(ports_with({cap(1, 3, 1e-12)}));
  run.t.run("plot i s\n\n");
  ASSERT_EQ(run.pages.size(), 1u);
  const GraphicsState& g = run.pages[0];
  EXPECT_TRUE(pixels_of(g, COLOUR_CURVE).empty());
  for (double re : {-1.0, 0.0, 1.0})
    EXPECT_NE(
        gfx_read_pixel(g, view_pixel_x(run.view(), g, re) + 1, view_pixel_y(run.view(), g, 0) + 1),
        COLOUR_TEXT)
        << re;
  for (auto [line, row] : {std::pair{"1.0000M  UNDEF", 2.7}, {"10.0000M  UNDEF", 1.6}}) {
    std::string text = line;
    int cells = static_cast<int>(text.size());
    int left = view_pixel_nx(g, 0.5 - 0.5 * cells * 6.0 / 640);
    EXPECT_EQ(read_text(g, left, view_pixel_ny(g, row * 10 / 448), cells, COLOUR_TEXT), text);
  }
}

TEST(SmithCommand, SeriesInductorAboveTheAxisCapacitorBelow) {
  for (const Edition* e : EDITIONS) {
    for (bool inductor : {true, false}) {
      SCOPED_TRACE(std::string(e->program) + (inductor ? " inductor" : " capacitor"));
      Element series = inductor ? ind(1, 3, 1e-6) : cap(1, 3, 1e-9);
      PlotRun run(ports_with({series, res(3, 0, 50)}), *e);
      run.t.run("plot i s\n\n");
      ASSERT_EQ(run.pages.size(), 1u);
      std::set<Pixel> curve = pixels_of(run.pages[0], COLOUR_CURVE);
      ASSERT_GT(curve.size(), 10u);
      int axis = view_pixel_y(run.view(), run.pages[0], 0);
      for (auto [x, y] : curve) EXPECT_EQ(y > axis, inductor) << x << "," << y;
      // On the r = 1 circle: right of the centre, inside the unit circle.
      for (auto [x, y] : curve) EXPECT_GE(x, 320);
    }
  }
}

TEST(SmithCommand, OutputChartIsAgainstTheLoadResistance) {
  Circuit c = ported_circuit(1, 50, 2, 25);
  c.elements = {res(1, 0, 50), res(2, 0, 100)};
  c.sweeps = {lin_entry(1e6, 10e6, 1e6)};
  PlotRun run(c);
  run.t.run("plot o s\n\n");
  ASSERT_EQ(run.pages.size(), 1u);
  // 100 ohms against 25: a reflection of 0.6.
  int x = view_pixel_x(run.view(), run.pages[0], 0.6),
      y = view_pixel_y(run.view(), run.pages[0], 0);
  EXPECT_EQ(gfx_read_pixel(run.pages[0], x, y), COLOUR_TEXT);
  EXPECT_EQ(read_text(run.pages[0], 32, 427, 36, COLOUR_TEXT),
            "Output Smith Chart (RL = 25.000 ohms");
}

TEST(SmithCommand, EveryMessageAndNothingDrawn) {
  struct Case {
    const Edition* edition;
    const char* script;
    const char* message;
    unsigned pages;  ///< drawn before the message
  } cases[] = {
      {&EDITION_FERROLAN, "plot g s\n", "Illegal Option", 0},
      {&EDITION_FERROLAN88, "plot g s\n", "Illegal Option", 0},
      {&EDITION_FERROLAN, "plot i s 0 1\n", "Illegal Format", 0},
      {&EDITION_FERROLAN88, "plot o smith auto\n", "Illegal Format", 0},
      {&EDITION_FERROLAN, "rs inf\nplot i s\n", "RS must be Finite", 0},
      {&EDITION_FERROLAN88, "rl inf\nplot o s\n", "RL must be Finite", 0},
      // A plain Plot after a chart looks at the termination again.
      {&EDITION_FERROLAN, "plot i s\n\nrs inf\nplot\n", "RS must be Finite", 1},
      {&EDITION_FERROLAN, "plot g m auto 5\n", "Illegal Format", 0},
      {&EDITION_FERROLAN88, "plot i m a 1\n", "Illegal Format", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    PlotRun run(ports_with({res(1, 0, 100)}), *c.edition);
    run.t.run(c.script);
    EXPECT_EQ(run.t.message(), c.message);
    EXPECT_TRUE(run.t.message_is_reverse());
    EXPECT_EQ(run.pages.size(), c.pages);
  }
  // An Auto followed by more in the limits dialog is its format error, and the dialog asks again.
  PlotRun dialog(ports_with({res(1, 0, 100)}));
  dialog.t.run("plot\nauto 5\n");
  EXPECT_EQ(dialog.t.message(), "Illegal Limits Format");
  EXPECT_EQ(dialog.count("Limits: "), 2);
}

TEST(SmithCommand, TheAnalysisChecksComeBeforeTheTerminations) {
  // Each circuit lacks what the analysis checks in turn; the terminations are infinite as well.
  Circuit empty = ported_circuit(1, 0, 2, 0);
  Circuit no_entries = ports_with({res(1, 0, 100)});
  no_entries.sweeps.clear();
  Circuit no_ports = ports_with({res(1, 0, 100)});
  no_ports.source.node = 0;
  Circuit ready = ports_with({res(1, 0, 100)});
  struct Case {
    const char* name;
    const Circuit* circuit;
    const char* input;   ///< the message of Plot Input Smith
    const char* output;  ///< the message of Plot Output Smith
  } cases[] = {
      {"no elements", &empty, "Element List Empty", "Element List Empty"},
      {"no entries", &no_entries, "Frequency List Empty", "Frequency List Empty"},
      {"no source node", &no_ports, "Illegal Termination(s)", "Illegal Termination(s)"},
      {"everything but the terminations", &ready, "RS must be Finite", "RL must be Finite"},
  };
  struct Command {
    const char* script;
    bool smith, output;
  } commands[] = {
      {"plot i s\n", true, false}, {"plot o s\n", true, true}, {"plot i m 0 1\n", false, false}};
  for (const Case& c : cases) {
    for (const Command& plot : commands) {
      SCOPED_TRACE(std::string(c.name) + ": " + plot.script);
      PlotRun run(*c.circuit);
      run.t.run(std::string("rs inf\nrl inf\n") + plot.script);
      // A graph of magnitudes has no use for the terminations' values: it is drawn.
      if (!plot.smith && c.circuit == &ready) {
        EXPECT_EQ(run.pages.size(), 1u);
        continue;
      }
      EXPECT_EQ(run.t.message(), plot.output ? c.output : c.input);
      EXPECT_TRUE(run.pages.empty());
    }
  }
}

TEST(SmithCommand, PlainPlotDrawsTheChartAgainWithoutAskingForLimits) {
  for (const Edition* e : EDITIONS) {
    SCOPED_TRACE(e->program);
    Circuit c = ports_with({ind(1, 3, 1e-6), res(3, 0, 50)});
    c.sweeps.push_back(log_entry(1e6, 100e6, 20));
    PlotRun run(c, *e);
    run.t.run("plot i s\n\n\nplot\n\n\n");
    ASSERT_EQ(run.pages.size(), 4u);
    EXPECT_EQ(run.count("Limits: "), 0);
    for (const GraphicsState& g : run.pages) {
      // The unit circle's left end and the locus above the axis on every page.
      EXPECT_EQ(gfx_read_pixel(g, view_pixel_x(run.view(), g, -1), view_pixel_y(run.view(), g, 0)),
                COLOUR_GRID);
      EXPECT_FALSE(pixels_of(g, COLOUR_CURVE).empty());
    }
    // The limits of the entries are untouched by the chart.
    EXPECT_EQ(run.t.shell.circuit.sweeps[0].plotLow, NOT_GIVEN);
  }
}

TEST(SmithCommand, CtrlBreakAtTheChartEndsTheAnalysis) {
  Circuit c = ports_with({ind(1, 3, 1e-6), res(3, 0, 50)});
  c.sweeps.push_back(lin_entry(1e6, 5e6, 1e6));
  // During the wait: the page ends and so does the analysis.
  PlotRun waiting(c);
  waiting.t.run(std::string("plot i s\n") + CTRL_BREAK + "plot g\n");
  EXPECT_EQ(waiting.pages.size(), 1u);
  EXPECT_EQ(waiting.plot().pagesEnded, 1);
  EXPECT_EQ(waiting.t.message(), "Illegal Option");

  // While the points come in: no wait, and the saved image holds the chart and what was reached.
  TempDir tmp("smith");
  const std::string& dir = tmp.path;
  ASSERT_FALSE(dir.empty());
  PlotRun drawing(c);
  drawing.t.env["FERROLAN_PLOT_DIR"] = dir;
  int polls = 0;
  drawing.t.break_hook = [&] {
    return drawing.plot().device.display != GfxDisplay::TEXT && ++polls == 4;
  };
  drawing.t.run("plot i s\nplot g\n");
  EXPECT_TRUE(drawing.pages.empty());
  EXPECT_EQ(drawing.plot().pagesEnded, 1);
  EXPECT_EQ(drawing.plot().device.display, GfxDisplay::TEXT);
  EXPECT_EQ(drawing.t.message(), "Illegal Option");
  PageImage saved;
  std::string error;
  ASSERT_TRUE(read_png(dir + "/plot001.png", &saved, &error)) << error;
  int red = 0;
  for (std::size_t i = 0; i < saved.rgb.size(); i += 3)
    red += saved.rgb[i] == 255 && saved.rgb[i + 1] == 0 && saved.rgb[i + 2] == 0;
  EXPECT_GT(red, 0);
}

TEST(AutoLimits, ChosenFromTheEntryAndStoredAsTheDialogWould) {
  Circuit c = rc_circuit();
  c.sweeps = {lin_entry(1e6, 10e6, 1e6), log_entry(1e5, 1e9, 40)};
  PlotRun run(c);
  run.plot().settings.commandLower = -100;  // as a Plot with limits before would leave it
  run.plot().settings.commandUpper = 100;
  run.t.run("plot g m auto\n\n\n");
  ASSERT_EQ(run.pages.size(), 2u);
  const std::vector<FreqSweep>& sweeps = run.t.shell.circuit.sweeps;
  // The low-pass falls from -3.71 dB to -10.83 dB over the first entry (labels every 2 dB; the
  // point the walk takes beyond the entry's stop is off the page and does not count), and
  // to some -44 dB over the second (labels every 10 dB).
  EXPECT_DOUBLE_EQ(sweeps[0].plotLow, -12);
  EXPECT_DOUBLE_EQ(sweeps[0].plotHigh, -2);
  EXPECT_DOUBLE_EQ(sweeps[1].plotLow, -50);
  EXPECT_DOUBLE_EQ(sweeps[1].plotHigh, 0);
  EXPECT_EQ(run.plot().settings.commandLower, NOT_GIVEN);
  EXPECT_EQ(run.count("Limits: "), 0);
  // The page is drawn in them, labels and all.
  const GraphicsState& g = run.pages[1];
  int left = view_pixel_x(run.view(), g, 5 - 10.5 * run.plot().page.cwx);
  EXPECT_EQ(read_text(g, left, view_pixel_y(run.view(), g, -50), 10, COLOUR_TEXT), "  -50.000 ");
  EXPECT_FALSE(pixels_of(g, COLOUR_CURVE).empty());
  // A plain Plot then draws in the stored limits without asking.
  run.t.run("plot\n\n\n");
  EXPECT_EQ(run.count("Limits: "), 0);
  EXPECT_DOUBLE_EQ(run.plot().page.y0, -50);

  // Auto typed in the limits dialog: the same limits, for that entry.
  PlotRun dialog(c);
  dialog.t.run("plot g m\nauto\n\n-20 0\n\n");
  EXPECT_EQ(dialog.pages.size(), 2u);
  EXPECT_DOUBLE_EQ(dialog.t.shell.circuit.sweeps[0].plotLow, -12);
  EXPECT_DOUBLE_EQ(dialog.t.shell.circuit.sweeps[1].plotLow, -20);
}
