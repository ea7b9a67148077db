#include "results/plot/plot_display.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A host that keeps the picture it was given, as the process's host does, and a terminal whose
// kind and size a test changes while the page waits.
struct FakeHost {
  std::function<std::string()> draw, remove;
  int shows = 0, hides = 0;
  std::string term = "TERM=xterm-kitty";
  int columns = 100, rows = 30;

  TerminalPictureHost host() {
    TerminalPictureHost h;
    h.show = [this](std::function<std::string()> d, std::function<std::string()> r) {
      ++shows;
      draw = std::move(d);
      remove = std::move(r);
    };
    h.hide = [this] { ++hides; };
    h.setup = [this] {
      TermPictureSetup s = term_picture_detect({term});
      s.columns = columns;
      s.rows = rows;
      return s;
    };
    return h;
  }
};

GraphicsState small_page() {
  GraphicsState g;
  gfx_open(g, MODE_448);
  gfx_point(g, 10, 10);
  return g;
}

}  // namespace

TEST(PlotDisplay, HandsTheHostAPictureAndTheBytesThatTakeItDown) {
  FakeHost fake;
  PlotDisplay d = terminal_plot_display(fake.host());
  GraphicsState g = small_page();
  d.show(g);
  ASSERT_EQ(fake.shows, 1);
  std::string picture = fake.draw();
  EXPECT_NE(picture.find("\x1b_G"), std::string::npos);  // the kitty image
  EXPECT_EQ(fake.remove().find("\x1b_Ga=d"), 0u);        // its deletion, before the text screen
  d.hide();
  EXPECT_EQ(fake.hides, 1);
}

TEST(PlotDisplay, DrawnAgainAfterAChangeTheRemovalMatchesTheLastPicture) {
  FakeHost fake;
  PlotDisplay d = terminal_plot_display(fake.host());
  GraphicsState g = small_page();
  d.show(g);
  ASSERT_EQ(fake.shows, 1);
  std::string kitty = fake.draw();
  // The same page asked for again on what is now a symbol terminal of another size.
  fake.term = "TERM=xterm-256color";
  fake.columns = 120;
  fake.rows = 40;
  std::string symbols = fake.draw();
  EXPECT_EQ(symbols.find("\x1b_G"), std::string::npos);
  EXPECT_EQ(symbols, term_picture_render(page_image(g), [&] {
              TermPictureSetup s = term_picture_detect({"TERM=xterm-256color"});
              s.columns = 120;
              s.rows = 40;
              return s;
            }()));
  EXPECT_EQ(fake.remove().find("\x1b_G"), std::string::npos);  // no kitty image to delete now
}
