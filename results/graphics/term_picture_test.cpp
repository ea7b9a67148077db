#include "results/graphics/term_picture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A 448-line page with a blue frame and a red diagonal.
PageImage sample_page(int mode) {
  GraphicsState g;
  gfx_open(g, mode);
  gfx_set_colour(g, 1);
  gfx_point(g, 0, 0);
  gfx_line_to(g, 639, 0);
  gfx_line_to(g, 639, g.highest_y);
  gfx_line_to(g, 0, g.highest_y);
  gfx_line_to(g, 0, 0);
  gfx_set_colour(g, 2);
  gfx_line_to(g, 639, g.highest_y);
  return page_image(g);
}

int count(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

}  // namespace

TEST(TermPicture, DetectsTheProtocolFromTheEnvironment) {
  struct Case {
    std::vector<std::string> environment;
    PictureProtocol protocol;
  } cases[] = {
      {{"TERM=xterm-kitty"}, PictureProtocol::KITTY},
      {{"TERM=xterm-256color", "TERM_PROGRAM=iTerm.app"}, PictureProtocol::ITERM2},
      {{"TERM=foot"}, PictureProtocol::SIXEL},
      {{"TERM=xterm-256color"}, PictureProtocol::SYMBOLS},
      {{"TERM=vt100"}, PictureProtocol::SYMBOLS},
      // A multiplexer passes no graphics on: symbols, which it shows like any text.
      {{"TERM=tmux-256color", "TMUX=/tmp/tmux-0/default,1,0"}, PictureProtocol::SYMBOLS},
      {{"TERM=xterm-kitty", "TMUX=/tmp/tmux-0/default,1,0"}, PictureProtocol::SYMBOLS},
      {{"TERM=screen", "STY=1.pts-0.host"}, PictureProtocol::SYMBOLS},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.environment[0]);
    EXPECT_EQ(term_picture_detect(c.environment).protocol, c.protocol);
  }
  EXPECT_EQ(term_picture_detect({"TERM=xterm-256color"}).colours, 16777216);
  EXPECT_EQ(term_picture_detect({"TERM=linux"}).colours, 16);
}

TEST(TermPicture, SymbolsFillTheScreenInThePagesColours) {
  TermPictureSetup setup = term_picture_detect({"TERM=xterm-256color"});
  setup.columns = 120;
  setup.rows = 40;
  std::string out = term_picture_render(sample_page(MODE_448), setup);
  EXPECT_EQ(out.rfind("\x1b[0m\x1b[H\x1b[2J", 0), 0u);
  // 640 x 448 in cells twice as tall as wide: 40 rows hold 114 columns, centred.
  EXPECT_EQ(count(out, "\x1b[1;4H"), 1);
  EXPECT_EQ(count(out, "\x1b[40;4H"), 1);
  EXPECT_EQ(count(out, "\x1b[41;"), 0);
  EXPECT_EQ(out.find('\n'), std::string::npos);
  EXPECT_NE(out.find("255;0;0"), std::string::npos);  // the red curve
  EXPECT_NE(out.find("0;0;255"), std::string::npos);  // the blue frame
}

TEST(TermPicture, EarlierModeStandsAsTallAsTheOther) {
  TermPictureSetup setup;
  setup.columns = 200;
  setup.rows = 50;
  std::string wide = term_picture_render(sample_page(MODE_225), setup);
  // 640 x 225 shown as 640 x 450: 50 rows hold 142 columns.
  EXPECT_EQ(count(wide, "\x1b[1;30H"), 1);
  EXPECT_EQ(count(wide, "\x1b[50;30H"), 1);
  EXPECT_EQ(count(wide, "\x1b[51;"), 0);
  // Where the width is short, it decides: 80 columns hold 28 rows of 640 x 448.
  setup.columns = 80;
  std::string narrow = term_picture_render(sample_page(MODE_448), setup);
  EXPECT_EQ(count(narrow, "\x1b[12;1H"), 1);
  EXPECT_EQ(count(narrow, "\x1b[39;1H"), 1);
  EXPECT_EQ(count(narrow, "\x1b[40;1H"), 0);
}

TEST(TermPicture, ImageProtocolsSendTheirImage) {
  struct Case {
    PictureProtocol protocol;
    std::string introducer;
  } cases[] = {
      {PictureProtocol::SIXEL, "\x1bP"},
      {PictureProtocol::KITTY, "\x1b_G"},
      {PictureProtocol::ITERM2, "\x1b]1337;File="},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.introducer.substr(1));
    TermPictureSetup setup;
    setup.protocol = c.protocol;
    std::string out = term_picture_render(sample_page(MODE_448), setup);
    EXPECT_NE(out.find(c.introducer), std::string::npos);
    std::string removal = term_picture_remove(setup);
    EXPECT_NE(removal.find("\x1b[2J"), std::string::npos);
    EXPECT_EQ(removal.find("\x1b_Ga=d") != std::string::npos, c.protocol == PictureProtocol::KITTY);
  }
}

// The picture's text with every escape sequence taken out: the symbols alone.
static std::string symbols_only(const std::string& out) {
  std::string text;
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (out[i] != '\x1b') {
      text += out[i];
      continue;
    }
    ++i;  // ESC [ parameters final
    while (i + 1 < out.size() && !(out[i + 1] >= 0x40 && out[i + 1] <= 0x7e)) ++i;
    ++i;
  }
  return text;
}

TEST(TermPicture, BrailleWrittenDirectlyHasTheLibrarysDotsInThePagesColours) {
  for (int colours : {16777216, 256, 16, 8}) {
    SCOPED_TRACE(colours);
    TermPictureSetup setup = term_picture_detect({"TERM=xterm-256color"});
    setup.colours = colours;
    setup.columns = 80;
    setup.rows = 22;
    PageImage page = sample_page(MODE_448);
    std::string library = term_picture_render(page, setup);
    setup.direct = true;
    std::string direct = term_picture_render(page, setup);
    EXPECT_EQ(symbols_only(direct), symbols_only(library));
    EXPECT_EQ(direct.rfind("\x1b[0m\x1b[H\x1b[2J", 0), 0u);
    const char* red = colours >= 16777216 ? "\x1b[38;2;255;0;0m"
                      : colours >= 256    ? "\x1b[38;5;196m"
                      : colours >= 16     ? "\x1b[91m"
                                          : "\x1b[31m";
    EXPECT_NE(direct.find(red), std::string::npos);
  }
}

TEST(TermPicture, TextRowsBelowThePictureWithTheirMarkedPart) {
  std::string out = term_picture_rows({{"  2 CAP  10.0000p", 9, 8}, {"plain", 0, 0}}, 25, 80);
  EXPECT_EQ(out, "\x1b[24;1H\x1b[0m\x1b[K  2 CAP  \x1b[7m10.0000p\x1b[27m"
                 "\x1b[25;1H\x1b[0m\x1b[Kplain");
  // Cut before the last column; a mark beyond the text is dropped.
  EXPECT_EQ(term_picture_rows({{"abcdef", 3, 10}}, 3, 5), "\x1b[3;1H\x1b[0m\x1b[Kabc\x1b[7md\x1b[27m");
  EXPECT_EQ(term_picture_rows({{"abc", 7, 2}}, 1, 80), "\x1b[1;1H\x1b[0m\x1b[Kabc");
}
