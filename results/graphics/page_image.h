// Page images: the planes as an RGB picture, one image pixel per device pixel with the top row
// first, written to and read from PNG files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "results/graphics/graphics.h"

// A text of the page where the device drew it, in image coordinates.
struct PageText {
  std::string text;
  int left = 0;    ///< the image column of its first character's left edge
  int middle = 0;  ///< the image row of the middle of its rows
  int colour = 0;  ///< the colour code it was drawn in
};

struct PageImage {
  int width = 0;                  ///< 640
  int height = 0;                 ///< 448 or 225: the open mode's highest y + 1
  std::vector<std::uint8_t> rgb;  ///< width * height * 3 bytes, rows from the top
  std::vector<PageText> texts;    ///< the page's texts, in the order they were drawn
  int cell_width = 6;             ///< the device font's cell, pixels: 6 or 5
  /// width * height bytes, 1 where a text's glyph lit the pixel (empty when there are no
  /// texts): a screen that writes the texts as characters leaves these pixels black.
  std::vector<std::uint8_t> ink;
};

// Colour code c as red = bit 1, green = bit 2, blue = bit 0, each 0 or 255.
void colour_rgb(int colour, std::uint8_t out[3]);
// The picture of the planes in the device's current mode: device pixel (x, y) is column x of
// row highest_y - y.
PageImage page_image(const GraphicsState& g);
// Writes the image as an 8-bit RGB PNG beside the target and renames it into place, so a
// failure leaves any old file as it was. With replace false an existing file at the path is
// never replaced: that is a failure too. False (with *error set) when it cannot be written.
bool write_png(const PageImage& image, const std::string& path, std::string* error,
               bool replace = true);
// Reads an image written by write_png (any PNG, converted to 8-bit RGB); false when the file
// cannot be read as a PNG.
bool read_png(const std::string& path, PageImage* image, std::string* error);
