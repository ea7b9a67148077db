#include "results/graphics/term_picture.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>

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

namespace {

// A 448-line page holding only texts, in the text colour.
PageImage text_page(std::initializer_list<std::tuple<const char*, int, int>> texts) {
  GraphicsState g;
  gfx_open(g, MODE_448);
  gfx_set_colour(g, 5);
  for (auto [text, x, y] : texts) gfx_text(g, text, x, y);
  return page_image(g);
}

TermPictureSetup symbols_80x25() {
  TermPictureSetup setup = term_picture_detect({"TERM=tmux-256color", "TMUX=/tmp/t,1,0"});
  setup.columns = 80;
  setup.rows = 25;  // 640 x 448 in 71 x 25 cells from column 5
  return setup;
}

// The braille cells with a dot in them (U+2801 to U+28FF).
int dotted_cells(const std::string& out) {
  int n = 0;
  for (std::size_t at = out.find("\xe2"); at != std::string::npos && at + 2 < out.size();
       at = out.find("\xe2", at + 1)) {
    unsigned char b1 = static_cast<unsigned char>(out[at + 1]);
    unsigned char b2 = static_cast<unsigned char>(out[at + 2]);
    if ((b1 & 0xfc) == 0xa0 && !(b1 == 0xa0 && b2 == 0x80)) ++n;
  }
  return n;
}

}  // namespace

TEST(TermPicture, SymbolsWriteThePagesTextsAsCharactersAtTheNearestCell) {
  PageImage page = text_page({{"  Title 123  ", 100, 200}});
  std::string out = term_picture_render(page, symbols_80x25());
  // The first character begins at pixel 112: cell 12 of 71 across, column 17; the middle row
  // 247 of 448 is cell row 13 of 25, row 14. Cyan, on black, as the page has it.
  EXPECT_NE(out.find("\x1b[14;17H\x1b[48;5;16m\x1b[38;5;51mTitle 123"), std::string::npos) << out;
  // The picture itself goes without the text: not one dot is left of its glyphs.
  EXPECT_EQ(dotted_cells(out), 0);
  PageImage bare = page;
  bare.texts.clear();
  bare.ink.clear();
  EXPECT_GT(dotted_cells(term_picture_render(bare, symbols_80x25())), 5);
}

TEST(TermPicture, TextsReachTheTerminalAsPrintableAsciiOnly) {
  // A title from a file may hold any byte: a C1 control, its UTF-8 form, DEL, ESC. Each goes as
  // a blank, as the device font draws it; nothing of it reaches the terminal as a control.
  PageImage page =
      text_page({{"A\x9b"
                  "2J\xc2\x9b"
                  "3J\x7f\x1b"
                  "cZ",
                  100, 200}});
  std::string out = term_picture_render(page, symbols_80x25());
  EXPECT_NE(out.find("A 2J  3J  cZ"), std::string::npos) << out;
  // (0x9b alone may stand inside a braille cell's UTF-8; C2 and DEL never do.)
  for (char bad : {'\xc2', '\x7f'}) EXPECT_EQ(out.find(bad), std::string::npos);
  EXPECT_EQ(out.find("\x1b"
                     "c"),
            std::string::npos);
}

TEST(TermPicture, TextsNeverOverlapAndAreCutAtThePicturesEdges) {
  // Texts on one spot: the second, as high on the page, a row down; the third, a pixel higher
  // on the page, a row up; the fourth, a pixel lower, below both. A text running off the right
  // edge is cut there, one beginning left of it loses what lies outside.
  PageImage page = text_page({{"AAAA", 300, 200},
                              {"BBBB", 300, 200},
                              {"CCCC", 302, 201},
                              {"DDDD", 298, 199},
                              {"RIGHT EDGE", 610, 100},
                              {"LEFTSIDE", -12, 300}});
  std::string out = term_picture_render(page, symbols_80x25());
  EXPECT_NE(out.find("\x1b[14;38H\x1b[48;5;16m\x1b[38;5;51mAAAA"), std::string::npos) << out;
  EXPECT_NE(out.find("\x1b[15;38H\x1b[48;5;16m\x1b[38;5;51mBBBB"), std::string::npos) << out;
  EXPECT_NE(out.find("\x1b[13;38H\x1b[48;5;16m\x1b[38;5;51mCCCC"), std::string::npos) << out;
  EXPECT_NE(out.find("\x1b[16;38H\x1b[48;5;16m\x1b[38;5;51mDDDD"), std::string::npos) << out;
  // 610 is cell 67 of 71: four characters fit, "RIGH".
  EXPECT_NE(out.find("\x1b[38;5;51mRIGH\x1b"), std::string::npos) << out;
  EXPECT_EQ(out.find("RIGHT"), std::string::npos);
  // -12 is cell -2: the first two characters are off the picture.
  EXPECT_NE(out.find(";5H\x1b[48;5;16m\x1b[38;5;51mFTSIDE"), std::string::npos) << out;
}

// The digits at out[*at], taken; false when there are none.
static bool take_digits(const std::string& out, std::size_t* at, int* value = nullptr) {
  std::size_t start = *at;
  while (*at < out.size() && out[*at] >= '0' && out[*at] <= '9') ++*at;
  if (*at == start) return false;
  if (value != nullptr) *value = std::stoi(out.substr(start, *at - start));
  return true;
}

// Whether out holds `what` at *at, taken.
static bool take(const std::string& out, std::size_t* at, const std::string& what) {
  if (out.compare(*at, what.size(), what) != 0) return false;
  *at += what.size();
  return true;
}

// The terminal row each text was written on, as ESC [ row ; column H, the black background,
// a colour ESC [ 38;5;n m and the text (0 where it is missing).
static std::vector<int> rows_of(const std::string& out, const std::vector<std::string>& texts) {
  std::vector<int> rows;
  for (const std::string& text : texts) {
    int row = 0;
    for (std::size_t start = out.find("\x1b["); start != std::string::npos && row == 0;
         start = out.find("\x1b[", start + 1)) {
      std::size_t at = start + 2;
      int r = 0;
      if (take_digits(out, &at, &r) && take(out, &at, ";") && take_digits(out, &at) &&
          take(out, &at, "H\x1b[48;5;16m\x1b[38;5;") && take_digits(out, &at) &&
          take(out, &at, "m" + text))
        row = r;
    }
    rows.push_back(row);
  }
  return rows;
}

TEST(TermPicture, TextsOverOneAnotherKeepThePagesOrderAndMakeWay) {
  // Lines a glyph apart on the page, closer than a cell row: each later one lower on the page
  // goes below the one before it, and where the picture ends the earlier ones move up, the
  // line above them too. The first cases stand at the page's foot, as the lines under a
  // chart do (the third in a pane of 100 x 30); in the last, at the page's head, the later
  // text is the higher on the page, so it goes up.
  struct Case {
    const char* name;
    std::vector<std::tuple<const char*, int, int>> texts;  ///< in the order drawn
    int rows;                                              ///< the terminal's
    std::vector<int> want;                                 ///< their rows, as the texts
  } cases[] = {
      {"three at the foot",
       {{"FIRST", 200, 27}, {"SECOND", 200, 16}, {"THIRD", 200, 5}},
       25,
       {23, 24, 25}},
      {"a label above them",
       {{"LABEL", 230, 45}, {"FIRST", 200, 27}, {"SECOND", 200, 16}, {"THIRD", 200, 5}},
       25,
       {22, 23, 24, 25}},
      {"a taller terminal",
       {{"FIRST", 200, 27}, {"SECOND", 200, 16}, {"THIRD", 200, 5}},
       30,
       {28, 29, 30}},
      {"the head", {{"LOWER", 200, 420}, {"UPPER", 200, 431}}, 25, {2, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GraphicsState g;
    gfx_open(g, MODE_448);
    gfx_set_colour(g, 5);
    std::vector<std::string> names;
    for (auto [text, x, y] : c.texts) {
      gfx_text(g, text, x, y);
      names.push_back(text);
    }
    TermPictureSetup setup = symbols_80x25();
    setup.columns = c.rows == 30 ? 100 : 80;
    setup.rows = c.rows;
    std::string out = term_picture_render(page_image(g), setup);
    EXPECT_EQ(rows_of(out, names), c.want) << out;
  }
  // No room at all: a fourth line at the foot of a short picture is left out, the three
  // before it kept.
  PageImage crowded =
      text_page({{"ONE", 200, 16}, {"TWO", 200, 11}, {"SIX", 200, 8}, {"TEN", 200, 5}});
  TermPictureSetup setup = symbols_80x25();
  setup.rows = 3;
  setup.columns = 8;
  EXPECT_EQ(rows_of(term_picture_render(crowded, setup), {"ONE", "TWO", "SIX", "TEN"}),
            (std::vector<int>{1, 2, 3, 0}));
}

TEST(TermPicture, ImageProtocolsShowThePageWithItsTextsUnchanged) {
  PageImage page = text_page({{"Title 123", 100, 200}});
  PageImage bare = page;
  bare.texts.clear();
  bare.ink.clear();
  for (PictureProtocol protocol :
       {PictureProtocol::SIXEL, PictureProtocol::KITTY, PictureProtocol::ITERM2}) {
    TermPictureSetup setup;
    setup.protocol = protocol;
    std::string out = term_picture_render(page, setup);
    EXPECT_EQ(out, term_picture_render(bare, setup));
    EXPECT_EQ(out.find("Title"), std::string::npos);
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
  EXPECT_EQ(out,
            "\x1b[24;1H\x1b[0m\x1b[K  2 CAP  \x1b[7m10.0000p\x1b[27m"
            "\x1b[25;1H\x1b[0m\x1b[Kplain");
  // Cut before the last column; a mark beyond the text is dropped.
  EXPECT_EQ(term_picture_rows({{"abcdef", 3, 10}}, 3, 5),
            "\x1b[3;1H\x1b[0m\x1b[Kabc\x1b[7md\x1b[27m");
  EXPECT_EQ(term_picture_rows({{"abc", 7, 2}}, 1, 80), "\x1b[1;1H\x1b[0m\x1b[Kabc");
}
