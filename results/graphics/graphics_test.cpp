// Tests of the graphics device: planes, pixels, lines and text.
#include "results/graphics/graphics.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "results/graphics/fonts.h"
#include "results/graphics/graphics_test_support.h"

namespace {

struct Device {
  GraphicsState g;
  explicit Device(int mode = MODE_448) { gfx_open(g, mode); }
};

}  // namespace

TEST(GfxAddress, FollowsEachModesMemoryLines) {
  struct Case {
    int mode, x, y, offset, mask;
  } cases[] = {
      {MODE_448, 0, 447, 0, 0x80},              // top-left: memory line 0
      {MODE_448, 639, 0, 57295, 0x01},          // bottom-right: line 447, byte 79
      {MODE_448, 9, 446, 128 + 1, 0x40},        // one line down, second byte
      {MODE_225, 0, 0, 50176, 0x80},            // r = 224: character row 24, line 8
      {MODE_225, 0, 224, 0, 0x80},              // r = 0
      {MODE_225, 7, 216, 8 * 128, 0x01},        // r = 8: last displayed line of character row 0
      {MODE_225, 15, 215, 16 * 128 + 1, 0x01},  // r = 9: character row 1 starts 16 lines on
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " (" << c.x << ", " << c.y << ")");
    GfxAddress a = gfx_address(c.mode, c.x, c.y);
    EXPECT_EQ(a.offset, c.offset);
    EXPECT_EQ(a.mask, c.mask);
    Device d(c.mode);
    gfx_point(d.g, c.x, c.y);
    for (int i = 0; i < GFX_PLANES; ++i) EXPECT_EQ(d.g.planes[i][c.offset], c.mask);
  }
}

TEST(GfxOpen, SetsMetricsAndColourAndBlanksKeepingPatternAndPosition) {
  GraphicsState g;
  gfx_open(g, MODE_448);
  gfx_set_pattern(g, 0x1234);
  gfx_set_colour(g, 2);
  gfx_point(g, 3, 4);
  gfx_set_pattern(g, 0xF0F0);
  gfx_open(g, 1);
  EXPECT_EQ(g.highest_y, 224);
  EXPECT_EQ(gfx_char_height(g), 7);
  EXPECT_EQ(gfx_cell_width(g), 5);
  EXPECT_EQ(g.colour, 7);
  EXPECT_EQ(g.set_pattern, 0xF0F0);
  EXPECT_EQ(g.cx, 3);
  EXPECT_EQ(g.cy, 4);
  EXPECT_TRUE(lit_pixels(g).empty());
  EXPECT_EQ(g.display, GfxDisplay::GRAPHICS_225);
  gfx_open(g, MODE_448);
  EXPECT_EQ(g.highest_y, 447);
  EXPECT_EQ(gfx_char_height(g), 10);
  EXPECT_EQ(gfx_cell_width(g), 6);
  EXPECT_EQ(g.display, GfxDisplay::GRAPHICS_448);
}

// The planes take memory only once a graph is drawn; until then every pixel reads blank.
TEST(GfxOpen, NeverOpenedDeviceIsBlankAndTakesAPixel) {
  GraphicsState g;
  for (const auto& plane : g.planes) EXPECT_TRUE(plane.empty());
  EXPECT_TRUE(lit_pixels(g).empty());
  gfx_set_colour(g, 5);
  gfx_point(g, 17, 300);
  EXPECT_EQ(gfx_read_pixel(g, 17, 300), 5);
  EXPECT_EQ(lit_pixels(g), (std::set<Pixel>{{17, 300}}));
  for (const auto& plane : g.planes) EXPECT_EQ(plane.size(), static_cast<size_t>(GFX_PLANE_BYTES));
}

TEST(GfxOpen, CloseBlanksAndRestoresTextDisplay) {
  Device d;
  gfx_line_to(d.g, 100, 100);
  int before = d.g.clears;
  gfx_close(d.g);
  EXPECT_EQ(d.g.clears, before + 1);
  EXPECT_EQ(d.g.display, GfxDisplay::TEXT);
  for (const auto& plane : d.g.planes)
    for (std::uint8_t byte : plane) ASSERT_EQ(byte, 0);
}

TEST(GfxOpen, Mode225SwitchesStatusLineOnAtOpenAndOffAtClose) {
  for (int mode : {MODE_448, MODE_225}) {
    SCOPED_TRACE(mode);
    GraphicsState g;
    std::string calls;
    g.status_line.on = [&] { calls += "on "; };
    g.status_line.off = [&] { calls += "off "; };
    gfx_open(g, mode);
    gfx_close(g);
    EXPECT_EQ(calls, mode == MODE_225 ? "on off " : "");
  }
}

TEST(GfxLine, WritesTheErrorTermPixels) {
  struct Case {
    Pixel from, to;
    std::set<Pixel> written;
  } cases[] = {
      {{5, 5}, {5, 5}, {}},
      {{0, 0}, {2, 1}, {{1, 0}, {2, 1}}},
      {{10, 5},
       {20, 5},
       {{11, 5}, {12, 5}, {13, 5}, {14, 5}, {15, 5}, {16, 5}, {17, 5}, {18, 5}, {19, 5}, {20, 5}}},
      // An error term of exactly 0 does not step the minor axis.
      {{0, 0}, {4, 2}, {{1, 0}, {2, 1}, {3, 1}, {4, 2}}},
      {{0, 0}, {1, 3}, {{0, 1}, {1, 2}, {1, 3}}},          // y-major
      {{4, 2}, {0, 0}, {{3, 2}, {2, 1}, {1, 1}, {0, 0}}},  // backwards, both axes down
      {{0, 10}, {3, 7}, {{1, 9}, {2, 8}, {3, 7}}},         // diagonal
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "to (" << c.to.first << ", " << c.to.second << ")");
    Device d;
    d.g.cx = static_cast<std::int16_t>(c.from.first);
    d.g.cy = static_cast<std::int16_t>(c.from.second);
    gfx_line_to(d.g, c.to.first, c.to.second);
    EXPECT_EQ(lit_pixels(d.g), c.written);
    EXPECT_EQ(d.g.cx, c.to.first);
    EXPECT_EQ(d.g.cy, c.to.second);
  }
}

TEST(GfxLine, TargetOffScreenDrawsNothingAndKeepsPosition) {
  for (Pixel target :
       {Pixel{640, 10}, Pixel{-1, 10}, Pixel{10, 448}, Pixel{10, -1}, Pixel{65536 + 10, 10}}) {
    SCOPED_TRACE(target.first);
    Device d;
    gfx_point(d.g, 7, 8);
    gfx_line_to(d.g, target.first, target.second);
    EXPECT_EQ(lit_pixels(d.g), (std::set<Pixel>{{7, 8}}));
    EXPECT_EQ(d.g.cx, 7);
    EXPECT_EQ(d.g.cy, 8);
    gfx_point(d.g, target.first, target.second);
    EXPECT_EQ(d.g.cx, 7);
  }
}

TEST(GfxPattern, RunsFromPixelToPixelAndLineToLine) {
  Device d;
  gfx_set_pattern(d.g, PATTERN_DASHED);
  gfx_point(d.g, 0, 0);
  gfx_line_to(d.g, 15, 0);
  std::set<Pixel> expected;
  for (int x : {0, 1, 2, 3, 8, 9, 10, 11}) expected.insert({x, 0});
  EXPECT_EQ(lit_pixels(d.g), expected);
  // The next line goes on with the pattern where the last one left it: 16 writes so far.
  gfx_line_to(d.g, 15, 6);
  for (int y : {1, 2, 3, 4}) expected.insert({15, y});
  EXPECT_EQ(lit_pixels(d.g), expected);
}

TEST(GfxColour, EachPlaneTakesItsBitAndColourZeroWritesNothing) {
  Device d;
  gfx_set_colour(d.g, 2);
  gfx_point(d.g, 50, 60);
  EXPECT_EQ(gfx_read_pixel(d.g, 50, 60), 2);
  gfx_set_colour(d.g, 5);
  gfx_point(d.g, 50, 60);
  GfxAddress a = gfx_address(MODE_448, 50, 60);
  EXPECT_EQ(d.g.planes[0][a.offset] & a.mask, a.mask);
  EXPECT_EQ(d.g.planes[1][a.offset] & a.mask, 0);
  EXPECT_EQ(d.g.planes[2][a.offset] & a.mask, a.mask);
  gfx_set_colour(d.g, 0);
  gfx_point(d.g, 50, 60);
  EXPECT_EQ(gfx_read_pixel(d.g, 50, 60), 5);
  gfx_set_colour(d.g, 0x0A);  // only the low three bits count
  gfx_point(d.g, 51, 60);
  EXPECT_EQ(gfx_read_pixel(d.g, 51, 60), 2);
  // A neighbour in the same byte is untouched.
  EXPECT_EQ(gfx_read_pixel(d.g, 49, 60), 0);
}

TEST(GfxText, GlyphRowsAreCentredOnY) {
  Device d;
  gfx_text(d.g, "AA", 100, 200);
  std::set<Pixel> expected;
  for (int cell : {0, 1})
    for (int row = 0; row < 10; ++row)
      for (int column = 0; column < 5; ++column)
        if (FONT_5X10['A' - 32][row] & (0x80 >> column))
          expected.insert({100 + 6 * cell + column, 205 - row});
  EXPECT_EQ(lit_pixels(d.g), expected);
  EXPECT_EQ(expected.begin()->first, 100);
  EXPECT_EQ(expected.rbegin()->first, 110);
  EXPECT_TRUE(expected.count({102, 205}));  // the apex of A in row 1
  EXPECT_TRUE(expected.count({100, 198}));  // the baseline row 8
}

TEST(GfxText, Mode225UsesTheSmallFontThreeRowsAbove) {
  Device d(MODE_225);
  gfx_text(d.g, "g0", 10, 100);
  std::set<Pixel> expected;
  const char* text = "g0";
  for (int cell : {0, 1})
    for (int row = 0; row < 7; ++row) {
      std::uint8_t byte = FONT_4X7[text[cell] - 32][row / 2];
      int nibble = row % 2 ? byte & 15 : byte >> 4;
      for (int column = 0; column < 4; ++column)
        if (nibble & (8 >> column)) expected.insert({10 + 5 * cell + column, 103 - row});
    }
  EXPECT_EQ(lit_pixels(d.g), expected);
  EXPECT_TRUE(expected.count({11, 97}));  // the descender of g in row 7
}

TEST(GfxText, PixelsOffScreenAreSkippedOneByOne) {
  Device d;
  gfx_text(d.g, "A", 637, 445);  // rows 450..441 and columns 637..641
  std::set<Pixel> expected;
  for (int row = 0; row < 10; ++row)
    for (int column = 0; column < 5; ++column)
      if ((FONT_5X10['A' - 32][row] & (0x80 >> column)) && 450 - row <= 447 && 637 + column <= 639)
        expected.insert({637 + column, 450 - row});
  EXPECT_FALSE(expected.empty());
  EXPECT_EQ(lit_pixels(d.g), expected);
}

TEST(GfxText, ControlAndHighCodesLeaveAnEmptyCell) {
  Device reference;
  gfx_text(reference.g, "A", 100, 100);
  gfx_text(reference.g, "A", 112, 100);
  for (std::string text : {std::string("A\tA"),
                           std::string("A\x80"
                                       "A"),
                           std::string("A A")}) {
    Device d;
    gfx_text(d.g, text, 100, 100);
    EXPECT_EQ(lit_pixels(d.g), lit_pixels(reference.g));
  }
  Device stops;
  gfx_text(stops.g, std::string("A\0A", 3), 100, 100);
  EXPECT_EQ(lit_pixels(stops.g).size(), lit_pixels(reference.g).size() / 2);
}

TEST(GfxText, IsSolidAndKeepsPatternPhaseAndPosition) {
  Device d;
  gfx_set_pattern(d.g, PATTERN_DASHED);
  gfx_point(d.g, 0, 0);
  gfx_line_to(d.g, 5, 0);  // six writes: on on on on off off
  gfx_text(d.g, "-", 300, 300);
  EXPECT_EQ(d.g.cx, 5);
  EXPECT_EQ(d.g.set_pattern, PATTERN_DASHED);
  gfx_line_to(d.g, 15, 0);  // continues: off off, then on x4 at 8..11, off at 12..15
  std::set<Pixel> row0;
  for (const Pixel& p : lit_pixels(d.g))
    if (p.second == 0) row0.insert(p);
  std::set<Pixel> expected;
  for (int x : {0, 1, 2, 3, 8, 9, 10, 11}) expected.insert({x, 0});
  EXPECT_EQ(row0, expected);
  for (int x = 300; x < 305; ++x) EXPECT_EQ(gfx_read_pixel(d.g, x, 302), 7);  // row 4 of "-"
}

TEST(Fonts, SampleGlyphsAreByteForByte) {
  struct Case {
    char ch;
    std::vector<int> big, small;
  } cases[] = {
      {'0', {0x70, 0x88, 0x98, 0xA8, 0xA8, 0xC8, 0x88, 0x70, 0, 0}, {0x69, 0xBD, 0x96, 0}},
      {'A', {0x70, 0x88, 0x88, 0x88, 0xF8, 0x88, 0x88, 0x88, 0, 0}, {0x69, 0x9F, 0x99, 0}},
      {'M', {0x88, 0xD8, 0xD8, 0xA8, 0xA8, 0x88, 0x88, 0x88, 0, 0}, {0x9F, 0xF9, 0x99, 0}},
      {'g', {0, 0, 0, 0x78, 0x90, 0x90, 0xE0, 0x70, 0x88, 0x70}, {0x00, 0x79, 0x71, 0x60}},
      {'-', {0, 0, 0, 0xF8, 0, 0, 0, 0, 0, 0}, {0x00, 0x0E, 0x00, 0x00}},
      {'.', {0, 0, 0, 0, 0, 0, 0x60, 0x60, 0, 0}, {0x00, 0x00, 0x04, 0x00}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ch);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(FONT_5X10[c.ch - 32][i], c.big[i]) << "row " << i;
    for (int i = 0; i < 4; ++i) EXPECT_EQ(FONT_4X7[c.ch - 32][i], c.small[i]) << "byte " << i;
  }
}

TEST(Fonts, EveryGlyphKeepsItsLayout) {
  const std::string descending = "gjpqy,;_";
  for (int code = 32; code <= 126; ++code) {
    SCOPED_TRACE(static_cast<char>(code));
    const std::uint8_t* big = FONT_5X10[code - 32];
    const std::uint8_t* small = FONT_4X7[code - 32];
    bool big_ink = false, small_ink = false;
    for (int row = 0; row < 10; ++row) {
      EXPECT_EQ(big[row] & 0x07, 0) << "undrawn bits in row " << row + 1;
      big_ink = big_ink || big[row] != 0;
    }
    for (int i = 0; i < 4; ++i) small_ink = small_ink || small[i] != 0;
    EXPECT_EQ(small[3] & 0x0F, 0);
    bool big_descends = (big[8] | big[9]) != 0;
    bool small_descends = (small[3] & 0xF0) != 0;
    bool may_descend = descending.find(static_cast<char>(code)) != std::string::npos;
    if (!may_descend) {
      EXPECT_FALSE(big_descends);
      EXPECT_FALSE(small_descends);
    }
    if (code != ' ') {
      EXPECT_TRUE(big_ink);
      EXPECT_TRUE(small_ink);
    }
  }
  for (char ch : std::string("gjpqy,;")) {
    EXPECT_NE(FONT_5X10[ch - 32][8] | FONT_5X10[ch - 32][9], 0) << ch;
    EXPECT_NE(FONT_4X7[ch - 32][3] & 0xF0, 0) << ch;
  }
  // Distinct characters have distinct shapes.
  std::set<std::vector<std::uint8_t>> big_shapes, small_shapes;
  for (int i = 0; i < FONT_GLYPHS; ++i) {
    big_shapes.insert(std::vector<std::uint8_t>(FONT_5X10[i], FONT_5X10[i] + 10));
    small_shapes.insert(std::vector<std::uint8_t>(FONT_4X7[i], FONT_4X7[i] + 4));
  }
  EXPECT_EQ(big_shapes.size(), 95u);
  EXPECT_EQ(small_shapes.size(), 95u);
}
