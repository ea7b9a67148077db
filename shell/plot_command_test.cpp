// Tests of the Plot command, whole pages drawn in a session.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "analysis/driver.h"
#include "results/graphics/page_image.h"
#include "shell/plot_run_test_support.h"
#include "tests/fixtures.h"

namespace {

// The points the analysis hands over for a circuit, from a run of its own.
std::vector<PointResult> analysed_points(const Circuit& circuit) {
  TestSession other;
  other.shell.circuit = circuit;
  std::vector<PointResult> points;
  SweepConsumer record;
  record.begin = [](const FreqSweep&) { return 1; };
  record.row = [&](const PointResult& r, int) { points.push_back(r); };
  record.end = [] {};
  record.abort = [] {};
  analyze(other.shell.con, other.shell.circuit, 0, record);
  return points;
}

}  // namespace

TEST(PlotCommandRun, DrawsTheWholePageOfASmallCircuit) {
  PlotRun run({lin_entry(1e6, 10e6, 1e6)});
  EXPECT_EQ(run.t.run("plot g m -20 0\n\nquit\n"), 0);
  ASSERT_EQ(run.pages.size(), 1u);
  const GraphicsState& g = run.pages[0];
  const ViewState& v = run.plot().view;
  EXPECT_EQ(g.display, GfxDisplay::GRAPHICS_448);
  for (auto [x, y] : {std::pair{60, 30}, {609, 412}, {60, 412}, {609, 30}})
    EXPECT_EQ(gfx_read_pixel(g, x, y), COLOUR_GRID) << x << "," << y;
  int row = view_pixel_y(v, g, -5);
  EXPECT_EQ(gfx_read_pixel(g, 61, row), COLOUR_GRID);  // dashed: on, ...
  EXPECT_EQ(gfx_read_pixel(g, 64, row), 0);            // ... then off
  EXPECT_EQ(
      read_text(g, view_pixel_x(v, g, 1e6 - 10.5 * run.plot().page.cwx), row, 10, COLOUR_TEXT),
      "   -5.000 ");
  EXPECT_EQ(read_text(g, view_pixel_x(v, g, 4e6 - 5 * run.plot().page.cwx), 20, 10, COLOUR_TEXT),
            "  4.000M  ");
  EXPECT_EQ(read_text(g, 32, 427, 26, COLOUR_TEXT), "Transducer Gain Magnitude ");
  // Every analysed point within the entry lies on the curve.
  std::vector<PointResult> points = analysed_points(run.t.shell.circuit);
  ASSERT_EQ(points.size(), 11u);
  for (const PointResult& r : points) {
    if (r.frequency > 10e6) continue;
    double db = 20 * std::log10(r.gain.value);
    EXPECT_EQ(gfx_read_pixel(g, view_pixel_x(v, g, r.frequency), view_pixel_y(v, g, db)),
              COLOUR_CURVE)
        << r.frequency;
  }
  // Status line off for the graph, on again after it; the planes blank once it is over.
  EXPECT_EQ(run.count("\x1by1"), 1 + 1);  // the page, and QUIT's screen_close
  EXPECT_EQ(run.plot().device.display, GfxDisplay::TEXT);
  EXPECT_TRUE(pixels_of(run.plot().device, COLOUR_CURVE).empty());
}

TEST(PlotCommandRun, EarlierEditionDrawsInTheSmallMode) {
  PlotRun run({lin_entry(1e6, 10e6, 1e6)}, EDITION_FERROLAN88);
  run.t.run("plot g m -20 0\n\n");
  ASSERT_EQ(run.pages.size(), 1u);
  const GraphicsState& g = run.pages[0];
  EXPECT_EQ(g.display, GfxDisplay::GRAPHICS_225);
  EXPECT_EQ(g.highest_y, 224);
  for (auto [x, y] : {std::pair{50, 21}, {614, 200}}) EXPECT_EQ(gfx_read_pixel(g, x, y), 1);
  // Off before opening; the 225-line mode switches it on and off again itself; on at the end.
  std::string bytes = run.t.bytes;
  std::size_t banner = bytes.find("8/15/88");
  std::string after = bytes.substr(banner);
  std::string switches;
  for (std::size_t at = 0; (at = after.find("\x1b", at)) != std::string::npos; ++at)
    if (after.compare(at, 3, "\x1by1") == 0 || after.compare(at, 3, "\x1bx1") == 0)
      switches += after.substr(at + 1, 2) + " ";
  EXPECT_EQ(switches, "y1 x1 y1 x1 y1 ");  // the last one is the end of the session
}

TEST(PlotCommandRun, EveryMessageShowsInTheMessageArea) {
  struct Case {
    const Edition* edition;
    std::string script, message;
  } cases[] = {
      {&EDITION_FERROLAN, "plot g\n", "Illegal Option"},
      {&EDITION_FERROLAN, "plot 5 m\n", "Illegal Option"},
      {&EDITION_FERROLAN, "plot g q\n", "Illegal Option"},
      {&EDITION_FERROLAN, "plot g m x\n", "Illegal Lower Limit"},
      {&EDITION_FERROLAN, "plot g m 0\n", "Illegal Upper Limit"},
      {&EDITION_FERROLAN, "plot g m 20 0\n", "Illegal Upper Limit"},
      {&EDITION_FERROLAN, "plot g m 5 5\n", "Limit Values must Differ"},
      {&EDITION_FERROLAN, "plot g m 0 20 x\n", "Illegal Format"},
      {&EDITION_FERROLAN, "plot\n\n", "Plot Aborted"},
      {&EDITION_FERROLAN, "plot\nx\n", "Illegal Lower Limit"},
      {&EDITION_FERROLAN, "plot\n5 1\n", "Illegal Upper Limit"},
      {&EDITION_FERROLAN, "plot\n5 5\n", "Limit Values must Differ"},
      {&EDITION_FERROLAN, "plot\n1 2 3\n", "Illegal Limits Format"},
      {&EDITION_FERROLAN88, "plot g d 0 1\n", "Illegal Option"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    PlotRun run({lin_entry(1e6, 10e6, 1e6)}, *c.edition);
    run.t.run(c.script);
    EXPECT_EQ(run.t.message(), c.message);
    EXPECT_TRUE(run.t.message_is_reverse());
    EXPECT_TRUE(run.pages.empty());
    EXPECT_EQ(run.plot().pagesEnded, 0);
  }
}

TEST(PlotCommandRun, LimitsAreAskedRememberedAndAskedAgain) {
  PlotRun run({lin_entry(1e6, 10e6, 1e6), log_entry(1e3, 1e6, 10)});
  // Right after start-up: the gain magnitude, the limits of every entry asked.
  run.t.run("plot\n-20 0\n\n-30 0\n\nplot\n\n\n");
  EXPECT_EQ(run.pages.size(), 4u);
  EXPECT_EQ(run.count("Limits: "), 2);
  const std::vector<FreqSweep>& sweeps = run.t.shell.circuit.sweeps;
  EXPECT_EQ(sweeps[0].plotLow, -20);
  EXPECT_EQ(sweeps[1].plotLow, -30);
  EXPECT_EQ(sweeps[1].plotHigh, 0);
  EXPECT_EQ(run.plot().page.y0, -30);  // the second page of the plain Plot

  // A response and a part without limits: asked for every entry, although they have some.
  run.t.run("plot i a\n-180 180\n\n-90 90\n\nplot\n\n\n");
  EXPECT_EQ(run.count("Limits: "), 4);
  EXPECT_EQ(sweeps[0].plotLow, -180);
  EXPECT_EQ(sweeps[1].plotHigh, 90);
  EXPECT_EQ(run.plot().page.y1, 90);

  // Limits on the command line serve every entry and every later plain Plot.
  run.t.run("plot g m 0 20\n\n\nplot\n\n\n");
  EXPECT_EQ(run.count("Limits: "), 4);
  EXPECT_EQ(run.pages.size(), 12u);
  EXPECT_EQ(run.plot().page.y0, 0);
  EXPECT_EQ(run.plot().page.y1, 20);
}

TEST(PlotCommandRun, StopsAtASingleEntry) {
  PlotRun run({lin_entry(1e6, 10e6, 1e6), single_entry(5e6), log_entry(1e3, 1e6, 10)});
  run.t.run("plot g m -20 0\n\n\n\n");
  EXPECT_EQ(run.pages.size(), 1u);
  EXPECT_EQ(run.plot().pagesEnded, 1);
}

TEST(PlotCommandRun, WaitTakesOnlyReturnAndCtrlBreakEndsTheAnalysis) {
  // Other keys are dropped; Return ends the page and the next line is a command again.
  PlotRun keys({lin_entry(1e6, 10e6, 1e6)});
  keys.t.run("plot g m -20 0\nabc\nplot g\n");
  EXPECT_EQ(keys.pages.size(), 1u);
  EXPECT_EQ(keys.count("Illegal Command"), 0);
  EXPECT_EQ(keys.t.message(), "Illegal Option");

  // A carriage return ends the wait as well; the LF of a CR LF line end goes with it.
  PlotRun crlf({lin_entry(1e6, 10e6, 1e6), lin_entry(1e6, 5e6, 1e6)});
  crlf.t.run("plot g m -20 0\r\n\r\n\r\nplot g\r\n");
  EXPECT_EQ(crlf.pages.size(), 2u);
  EXPECT_EQ(crlf.count("Illegal Command"), 0);
  EXPECT_EQ(crlf.t.message(), "Illegal Option");
  PlotRun dialog({lin_entry(1e6, 10e6, 1e6), lin_entry(1e6, 5e6, 1e6)});
  dialog.t.run("plot\r\n-20 0\r\n\r\n-10 0\r\n\r\nplot g\r\n");
  EXPECT_EQ(dialog.pages.size(), 2u);
  EXPECT_EQ(dialog.t.shell.circuit.sweeps[1].plotLow, -10);
  EXPECT_EQ(dialog.t.message(), "Illegal Option");
  PlotRun cr({lin_entry(1e6, 10e6, 1e6), lin_entry(1e6, 5e6, 1e6)});
  cr.t.run("plot g m -20 0\nxy\rz\r");
  EXPECT_EQ(cr.pages.size(), 2u);
  // A CR on its own ends the wait and nothing more: what follows it is read as typed.
  PlotRun bare({lin_entry(1e6, 10e6, 1e6)});
  bare.t.run("plot g m -20 0\n\rplot g\n");
  EXPECT_EQ(bare.pages.size(), 1u);
  EXPECT_EQ(bare.t.message(), "Illegal Option");
  PlotRun bare_dialog({lin_entry(1e6, 10e6, 1e6), lin_entry(1e6, 5e6, 1e6)});
  bare_dialog.t.run("plot\n-20 0\n\r-10 0\n\r\nplot g\n");
  EXPECT_EQ(bare_dialog.pages.size(), 2u);
  EXPECT_EQ(bare_dialog.t.shell.circuit.sweeps[1].plotLow, -10);
  EXPECT_EQ(bare_dialog.t.message(), "Illegal Option");

  // Ctrl-Break during the wait: the page ends and so does the analysis.
  PlotRun waiting({lin_entry(1e6, 10e6, 1e6), lin_entry(1e6, 5e6, 1e6)});
  waiting.t.run(std::string("plot g m -20 0\n") + CTRL_BREAK + "plot g\n");
  EXPECT_EQ(waiting.pages.size(), 1u);
  EXPECT_EQ(waiting.plot().pagesEnded, 1);
  EXPECT_EQ(waiting.t.message(), "Illegal Option");
  // The next Plot runs again.
  waiting.t.run("plot\n\n\n");
  EXPECT_EQ(waiting.pages.size(), 3u);
}

TEST(PlotCommandRun, CtrlBreakWhileDrawingLeavesAtOnce) {
  PlotRun run({lin_entry(1e6, 10e6, 1e6), lin_entry(1e6, 5e6, 1e6)});
  bool fired = false;
  run.t.break_hook = [&] {
    if (fired || run.plot().device.display == GfxDisplay::TEXT) return false;
    fired = true;
    return true;
  };
  run.t.run("plot g m -20 0\nplot g\n");
  EXPECT_TRUE(fired);
  EXPECT_TRUE(run.pages.empty());  // no wait for Return
  EXPECT_EQ(run.plot().pagesEnded, 1);
  EXPECT_EQ(run.plot().device.display, GfxDisplay::TEXT);
  EXPECT_EQ(run.t.message(), "Illegal Option");
}

TEST(PlotCommandRun, EndOfInputDuringTheWaitEndsThePageAndTheRun) {
  TempDir tmp("plot");
  const std::string& dir = tmp.path;
  ASSERT_FALSE(dir.empty());
  PlotRun run({lin_entry(1e6, 10e6, 1e6)});
  run.t.env["FERROLAN_PLOT_DIR"] = dir;
  EXPECT_EQ(run.t.run("plot g m -20 0\n"), 0);
  EXPECT_EQ(run.pages.size(), 1u);
  EXPECT_EQ(run.plot().device.display, GfxDisplay::TEXT);
  EXPECT_TRUE(std::filesystem::exists(dir + "/plot001.png"));
}

TEST(PlotCommandRun, SavesEveryPageAsItsImage) {
  TempDir tmp("plot");
  ASSERT_FALSE(tmp.path.empty());
  std::string dir = tmp.path + "/made/by/plot";
  PlotRun run({lin_entry(1e6, 10e6, 1e6), log_entry(1e3, 1e6, 10)});
  run.t.env["FERROLAN_PLOT_DIR"] = dir;
  run.t.run("plot g m -20 0\n\n\nplot g a -180 180\n\n\n");
  ASSERT_EQ(run.pages.size(), 4u);
  for (int n = 1; n <= 4; ++n) {
    SCOPED_TRACE(n);
    PageImage saved;
    std::string error;
    ASSERT_TRUE(read_png(dir + "/plot00" + std::to_string(n) + ".png", &saved, &error)) << error;
    PageImage shown = page_image(run.pages[n - 1]);
    EXPECT_EQ(saved.width, 640);
    EXPECT_EQ(saved.height, 448);
    EXPECT_TRUE(saved.rgb == shown.rgb);
  }
  EXPECT_FALSE(std::filesystem::exists(dir + "/plot005.png"));
  EXPECT_TRUE(run.plot().saveError.empty());
}

TEST(PlotCommandRun, ASecondRunInTheSameDirectoryKeepsTheImagesOfTheFirst) {
  TempDir tmp("plot");
  const std::string& dir = tmp.path;
  ASSERT_FALSE(dir.empty());
  std::vector<PageImage> shown;
  for (const char* script : {"plot g m -20 0\n\n\n", "plot g a -180 180\n\n\n"}) {
    PlotRun run({lin_entry(1e6, 10e6, 1e6), log_entry(1e3, 1e6, 10)});
    run.t.env["FERROLAN_PLOT_DIR"] = dir;
    run.t.run(script);
    ASSERT_EQ(run.pages.size(), 2u);
    for (const GraphicsState& page : run.pages) shown.push_back(page_image(page));
  }
  for (int n = 1; n <= 4; ++n) {
    SCOPED_TRACE(n);
    PageImage saved;
    std::string error;
    ASSERT_TRUE(read_png(dir + "/plot00" + std::to_string(n) + ".png", &saved, &error)) << error;
    EXPECT_TRUE(saved.rgb == shown[n - 1].rgb);
  }
  EXPECT_NE(shown[0].rgb, shown[2].rgb);  // the second run's pages are other pictures
  EXPECT_FALSE(std::filesystem::exists(dir + "/plot005.png"));
}

TEST(PlotCommandRun, ImagesNumberOnFromTheHighestInTheDirectoryAndWidenPastThreeDigits) {
  struct Case {
    std::vector<std::string> present;  // files already in the directory
    const char* first;                 // the name the first page gets
  };
  const Case cases[] = {
      {{}, "plot001.png"},
      {{"plot007.png", "plot003.png"}, "plot008.png"},
      {{"plot999.png"}, "plot1000.png"},
      {{"plot1234.png", "plot050.png"}, "plot1235.png"},
      // not images of the program: no three digits, other words or another extension
      {{"plot12.png", "plotabc.png", "plot500.PNG", "xplot600.png", "plot700.png.new"},
       "plot001.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first);
    TempDir tmp("plot");
    const std::string& dir = tmp.path;
    ASSERT_FALSE(dir.empty());
    for (const std::string& name : c.present)
      std::fclose(std::fopen((dir + "/" + name).c_str(), "w"));
    PlotRun run({lin_entry(1e6, 10e6, 1e6)});
    run.t.env["FERROLAN_PLOT_DIR"] = dir;
    run.t.run("plot g m -20 0\n\n");
    EXPECT_TRUE(std::filesystem::is_regular_file(dir + "/" + c.first));
    for (const std::string& name : c.present)
      EXPECT_EQ(std::filesystem::file_size(dir + "/" + name), 0u) << name;  // left as it was
  }
}

TEST(PlotCommandRun, AnImageThatCannotBeSavedLeavesThePlotGoing) {
  PlotRun run({lin_entry(1e6, 10e6, 1e6), lin_entry(1e6, 5e6, 1e6)});
  run.t.env["FERROLAN_PLOT_DIR"] = "/proc/ferrolan/cannot";
  EXPECT_EQ(run.t.run("plot g m -20 0\n\n\nquit\n"), 0);
  EXPECT_EQ(run.pages.size(), 2u);
  EXPECT_NE(run.plot().saveError.find("plot002.png"), std::string::npos);
}

// Whole pages kept as images: a change that moves one pixel shows here. To take the current
// pages as the new reference, run with FERROLAN_UPDATE_FIXTURES=1 and review the images.
TEST(PlotCommandRun, PagesMatchTheirReferenceImages) {
  struct Case {
    const Edition* edition;
    std::string script, fixture;
    FreqSweep sweep;
  } cases[] = {
      {&EDITION_FERROLAN, "plot g m -60 0\n\n", "rc_gain_log_448.png", log_entry(1e5, 1e9, 60)},
      {&EDITION_FERROLAN, "plot g d 0 40n\n\n", "rc_delay_lin_448.png", lin_entry(1e6, 20e6, 5e5)},
      {&EDITION_FERROLAN88, "plot i i -30 30\n\n", "rc_input_lin_225.png",
       lin_entry(1e6, 50e6, 1e6)},
      {&EDITION_FERROLAN, "plot i s\n\n", "rc_smith_input_448.png", log_entry(1e5, 1e9, 60)},
      {&EDITION_FERROLAN88, "plot o s\n\n", "rc_smith_output_225.png", log_entry(1e5, 1e9, 60)},
      {&EDITION_FERROLAN, "plot g m auto\n\n", "rc_gain_auto_448.png", log_entry(1e5, 1e9, 60)},
  };
  const std::string fixtures = std::string(FERROLAN_SOURCE_DIR) + "/results/plot/testdata/";
  bool update = std::getenv("FERROLAN_UPDATE_FIXTURES") != nullptr;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    TempDir tmp("plot");
    const std::string& dir = tmp.path;
    ASSERT_FALSE(dir.empty());
    PlotRun run({c.sweep}, *c.edition);
    run.t.env["FERROLAN_PLOT_DIR"] = dir;
    run.t.run(c.script);
    std::string saved = dir + "/plot001.png";
    ASSERT_TRUE(std::filesystem::exists(saved));
    if (update)
      std::filesystem::copy_file(saved, fixtures + c.fixture,
                                 std::filesystem::copy_options::overwrite_existing);
    PageImage want, got;
    std::string error;
    ASSERT_TRUE(read_png(fixtures + c.fixture, &want, &error)) << error;
    ASSERT_TRUE(read_png(saved, &got, &error)) << error;
    ASSERT_EQ(got.width, want.width);
    ASSERT_EQ(got.height, want.height);
    int moved = 0;
    for (std::size_t i = 0; i < got.rgb.size(); i += 3)
      moved += got.rgb[i] != want.rgb[i] || got.rgb[i + 1] != want.rgb[i + 1] ||
               got.rgb[i + 2] != want.rgb[i + 2];
    EXPECT_EQ(moved, 0);
  }
}
