// Tests of page images: colours, rows and the PNG files.
#include "results/graphics/page_image.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/fixtures.h"

// Checks the colour mapping against a literal table, then sends drawn pages through write_png and
// read_png and compares the result with the planes. The remaining tests cover failed writes: a
// missing directory, and a name already taken when replace is false. Files go into a TempDir, and
// the tests also look for a leftover ".new" file, since write_png builds its output under that
// name.
TEST(PageImage, ColourBitsAreBlueRedGreen) {
  struct Case {
    int colour, r, g, b;
  } cases[] = {{0, 0, 0, 0},   {1, 0, 0, 255},   {2, 255, 0, 0},   {3, 255, 0, 255},
               {4, 0, 255, 0}, {5, 0, 255, 255}, {6, 255, 255, 0}, {7, 255, 255, 255}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.colour);
    std::uint8_t rgb[3];
    colour_rgb(c.colour, rgb);
    EXPECT_EQ(rgb[0], c.r);
    EXPECT_EQ(rgb[1], c.g);
    EXPECT_EQ(rgb[2], c.b);
  }
}

TEST(PageImage, SavedPngDecodesToThePlanes) {
  TempDir dir("png");
  ASSERT_FALSE(dir.path.empty());
  for (int mode : {MODE_448, MODE_225}) {
    SCOPED_TRACE(mode);
    GraphicsState g;
    gfx_open(g, mode);
    // Seven slanting lines, one for each nonzero colour: colour 1 runs from (10, 3) to (590,
    // highest_y - 3), colour 7 from (70, 21) to (530, highest_y - 21).
    for (int c = 1; c <= 7; ++c) {
      gfx_set_colour(g, static_cast<std::uint8_t>(c));
      gfx_point(g, 10 * c, 3 * c);
      gfx_line_to(g, 600 - 10 * c, g.highest_y - 3 * c);
    }
    gfx_set_colour(g, 5);
    gfx_text(g, "Frequency", 300, 100);
    PageImage image = page_image(g);
    std::string path = dir.path + "/page" + std::to_string(mode) + ".png";
    std::string error;
    ASSERT_TRUE(write_png(image, path, &error)) << error;
    EXPECT_FALSE(std::filesystem::exists(path + ".new"));
    PageImage back;
    ASSERT_TRUE(read_png(path, &back, &error)) << error;
    ASSERT_EQ(back.width, 640);
    ASSERT_EQ(back.height, mode == MODE_448 ? 448 : 225);
    int differences = 0, lit = 0;
    for (int y = 0; y <= g.highest_y; ++y)
      for (int x = 0; x < 640; ++x) {
        std::uint8_t want[3];
        int c = gfx_read_pixel(g, x, y);
        // Counted so that the comparison cannot pass on blank planes, where nothing would differ
        // either.
        lit += c != 0;
        colour_rgb(c, want);
        const std::uint8_t* got = &back.rgb[(static_cast<std::size_t>(g.highest_y - y) * 640 +
                                             static_cast<std::size_t>(x)) *
                                            3];
        // Adds one for a pixel however many of its channels differ.
        differences += got[0] != want[0] || got[1] != want[1] || got[2] != want[2];
      }
    EXPECT_GT(lit, 1000);
    EXPECT_EQ(differences, 0);
    // Device (0, 0) is the bottom-left image pixel: the first line starts at (10, 3), blue.
    const std::uint8_t* start =
        &back.rgb[(static_cast<std::size_t>(g.highest_y - 3) * 640 + 10) * 3];
    // This check does not go through colour_rgb, which supplied the expected values above, so an
    // error there cannot hide itself. In the 448-row mode the pixel lies in image row 444.
    EXPECT_EQ(start[2], 255);
    EXPECT_EQ(start[0], 0);
  }
}

TEST(PageImage, UnwritablePathFailsAndLeavesNoFile) {
  GraphicsState g;
  std::string error;
  // With no parent directory the temporary file cannot be created, so the rename is never reached.
  EXPECT_FALSE(write_png(page_image(g), "/nonexistent-dir/x/plot001.png", &error));
  EXPECT_FALSE(error.empty());
  PageImage back;
  EXPECT_FALSE(read_png("/nonexistent-dir/x/plot001.png", &back, &error));
}

TEST(PageImage, WithoutReplaceAnExistingFileStaysAsItWas) {
  GraphicsState g;
  gfx_open(g, MODE_225);
  TempDir dir("page-image");
  ASSERT_FALSE(dir.path.empty());
  std::string path = dir.path + "/page_image_kept.png";
  std::FILE* f = std::fopen(path.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fputs("older", f);
  std::fclose(f);
  std::string error;
  // The name is taken, so link() fails and write_png removes its temporary file.
  EXPECT_FALSE(write_png(page_image(g), path, &error, false));
  EXPECT_FALSE(error.empty());
  // "older" is five bytes, so this size shows the file was neither truncated nor replaced by a
  // PNG.
  EXPECT_EQ(std::filesystem::file_size(path), 5u);
  EXPECT_FALSE(std::filesystem::exists(path + ".new"));
  // Frees the name, so that the same call with replace false can now succeed.
  std::remove(path.c_str());
  EXPECT_TRUE(write_png(page_image(g), path, &error, false));  // a free name is written
  PageImage back;
  EXPECT_TRUE(read_png(path, &back, &error)) << error;
  EXPECT_EQ(back.height, 225);
  EXPECT_FALSE(std::filesystem::exists(path + ".new"));
}
