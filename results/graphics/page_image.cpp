// Page images: the planes turned into an RGB picture and PNG files written and read.
#include "results/graphics/page_image.h"

#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

// Copies the device's planes pixel by pixel into a packed RGB buffer, marks which pixels the
// page's texts lit, and moves such buffers to and from disk through libpng's simplified API.
// page_image gets its channels from colour_rgb, which tests one bit for each, so code 6 (bits 1
// and 2) gives 255, 255, 0. write_png and read_png handle only width, height and rgb: texts,
// cell_width and ink do not survive a round trip.
void colour_rgb(int colour, std::uint8_t out[3]) {
  out[0] = (colour & 2) ? 255 : 0;
  out[1] = (colour & 4) ? 255 : 0;
  out[2] = (colour & 1) ? 255 : 0;
}

PageImage page_image(const GraphicsState& g) {
  PageImage image;
  image.width = g.highest_x + 1;
  image.height = g.highest_y + 1;
  image.rgb.resize(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) *
                   3);
  std::size_t at = 0;
  for (int row = 0; row < image.height; ++row) {
    // Device y grows upward, so with highest_y 447 image row 0 reads y = 447 and row 447 reads y =
    // 0.
    int y = g.highest_y - row;
    for (int x = 0; x < image.width; ++x) {
      colour_rgb(gfx_read_pixel(g, x, y), &image.rgb[at]);
      at += 3;
    }
  }
  image.cell_width = gfx_cell_width(g);
  if (g.texts.empty()) return image;
  image.ink.assign(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height),
                   0);
  for (const GfxText& t : g.texts) {
    image.texts.push_back({t.text, t.x, g.highest_y - t.y, t.colour});
    // The glyphs' pixels, as gfx_text lays them: row 1 at y + height / 2, downward.
    int top = t.y + g.glyph_height / 2;
    for (std::size_t n = 0; n < t.text.size(); ++n) {
      // Going through unsigned char keeps bytes above 127 from becoming negative codes where char
      // is signed.
      int code = static_cast<unsigned char>(t.text[n]);
      int left = t.x + static_cast<int>(n) * image.cell_width;
      for (int row = 0; row < g.glyph_height; ++row)
        for (int column = 0; column < g.glyph_width; ++column) {
          int x = left + column, y = top - row;
          // The screen test must come before the index: an x past the right edge would otherwise
          // mark a pixel of the next row.
          if (!gfx_glyph_bit(g.mode, code, row, column) || !gfx_on_screen(g, x, y)) continue;
          image.ink[static_cast<std::size_t>(g.highest_y - y) *
                        static_cast<std::size_t>(image.width) +
                    static_cast<std::size_t>(x)] = 1;
        }
    }
  }
  return image;
}

bool write_png(const PageImage& image, const std::string& path, std::string* error, bool replace) {
  png_image info;
  std::memset(&info, 0, sizeof info);
  info.version = PNG_IMAGE_VERSION;
  info.width = static_cast<png_uint_32>(image.width);
  info.height = static_cast<png_uint_32>(image.height);
  info.format = PNG_FORMAT_RGB;
  // A name beside the target keeps both on one file system, which rename and link require.
  std::string temporary = path + ".new";
  if (!png_image_write_to_file(&info, temporary.c_str(), 0, image.rgb.data(), image.width * 3,
                               nullptr)) {
    *error = info.message;
    std::remove(temporary.c_str());
    return false;
  }
  // link() puts the new file in place only where no file of that name is.
  if (replace ? std::rename(temporary.c_str(), path.c_str()) != 0
              : link(temporary.c_str(), path.c_str()) != 0) {
    *error = std::strerror(errno);
    // errno is turned into text before this call, which could overwrite it.
    std::remove(temporary.c_str());
    return false;
  }
  // After link() the file has two names and the temporary one must go; rename has already used it
  // up.
  if (!replace) std::remove(temporary.c_str());
  return true;
}

bool read_png(const std::string& path, PageImage* image, std::string* error) {
  png_image info;
  std::memset(&info, 0, sizeof info);
  info.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&info, path.c_str())) {
    *error = info.message;
    return false;
  }
  // Set after the header is read, which fills in the file's own format, and before PNG_IMAGE_SIZE,
  // which depends on it: 640 x 448 in RGB takes 860160 bytes.
  info.format = PNG_FORMAT_RGB;
  image->width = static_cast<int>(info.width);
  image->height = static_cast<int>(info.height);
  image->rgb.resize(PNG_IMAGE_SIZE(info));
  if (!png_image_finish_read(&info, nullptr, image->rgb.data(), 0, nullptr)) {
    *error = info.message;
    png_image_free(&info);
    return false;
  }
  return true;
}
