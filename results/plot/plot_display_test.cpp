#include "results/plot/plot_display.h"

#include <gtest/gtest.h>

#include <string>

TEST(PlotDisplay, PutsThePageUpAndTheTextScreenBack) {
  std::string written;
  int repaints = 0;
  TerminalPictureHost host;
  host.write = [&](std::string_view b) { written.append(b); };
  host.repaint = [&] { ++repaints; };
  host.setup = [] {
    TermPictureSetup s = term_picture_detect({"TERM=xterm-kitty"});
    s.columns = 100;
    s.rows = 30;
    return s;
  };
  PlotDisplay d = terminal_plot_display(host);
  GraphicsState g;
  gfx_open(g, MODE_448);
  gfx_point(g, 10, 10);
  d.show(g);
  EXPECT_NE(written.find("\x1b_G"), std::string::npos);  // the kitty image
  EXPECT_EQ(repaints, 0);
  written.clear();
  d.hide();
  EXPECT_EQ(written.find("\x1b_Ga=d"), 0u);  // the image deleted, then the text screen
  EXPECT_EQ(repaints, 1);
}
