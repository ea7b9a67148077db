// The terminal picture of a page: the page's terminal, the picture's size in cells, its pixels
// pooled to the cells, and the bytes that show it (with the texts as characters in symbols).
#include "results/graphics/term_picture.h"

#include <chafa.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "console/h19_stream.h"

// The static programs carry glib's constructor in this section instead of running it at every
// start (cmake/FerrolanStaticLink.cmake); elsewhere the section is absent and glib started
// itself.
extern "C" {
extern void (*const __start_ferrolan_glib_init[])() __attribute__((weak));
extern void (*const __stop_ferrolan_glib_init[])() __attribute__((weak));
}

// Runs the deferred constructor once, before the first call into the picture library.
static void start_picture_library() {
  static const bool started = [] {
    for (auto* f = __start_ferrolan_glib_init; f != __stop_ferrolan_glib_init; ++f) (*f)();
    return true;
  }();
  (void)started;
}

// chafa's sequences of the terminal the environment describes; the caller unrefs it.
static ChafaTermInfo* detect_term_info(const std::vector<std::string>& environment) {
  start_picture_library();
  std::vector<gchar*> envp;
  envp.reserve(environment.size() + 1);
  for (const std::string& entry : environment) envp.push_back(const_cast<gchar*>(entry.c_str()));
  envp.push_back(nullptr);
  return chafa_term_db_detect(chafa_term_db_get_default(), envp.data());
}

static bool has_variable(const std::vector<std::string>& environment, const std::string& name) {
  for (const std::string& entry : environment)
    if (entry.compare(0, name.size() + 1, name + "=") == 0) return true;
  return false;
}

TermPictureSetup term_picture_detect(const std::vector<std::string>& environment) {
  TermPictureSetup setup;
  setup.environment = environment;
  ChafaTermInfo* info = detect_term_info(environment);
  bool multiplexed = has_variable(environment, "TMUX") || has_variable(environment, "STY");
  if (!multiplexed) {
    if (chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_KITTY_IMMEDIATE_IMAGE_V1))
      setup.protocol = PictureProtocol::KITTY;
    else if (chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_ITERM2_IMAGE))
      setup.protocol = PictureProtocol::ITERM2;
    else if (chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_SIXELS))
      setup.protocol = PictureProtocol::SIXEL;
  }
  if (chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_SET_COLOR_FGBG_DIRECT))
    setup.colours = 16777216;
  else if (chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_SET_COLOR_FGBG_256))
    setup.colours = 256;
  else if (chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_SET_COLOR_FGBG_16))
    setup.colours = 16;
  else
    setup.colours = 8;
  chafa_term_info_unref(info);
  // The Linux console's font has no braille; its block elements serve there.
  for (const std::string& entry : environment)
    if (entry == "TERM=linux" || entry.rfind("TERM=linux-", 0) == 0) setup.braille = false;
  return setup;
}

// The picture's size in cells: as large as fits the terminal in the screen's proportions.
static void picture_cells(const PageImage& image, const TermPictureSetup& setup, int* width,
                          int* height) {
  // The original screen showed both modes on the same tube: 225 rows stood as tall as 450.
  double shown_height = image.height < 300 ? 2.0 * image.height : image.height;
  double aspect = image.width / shown_height;  // width over height
  double cw = std::max(setup.cell_width, 1), ch = std::max(setup.cell_height, 1);
  int columns = std::max(setup.columns, 1), rows = std::max(setup.rows, 1);
  // An image moves the cursor below itself: two rows are kept free, so that neither the
  // screen nor the program's scrolling region (rows 1 to 24, row 25 below it) scrolls.
  if (setup.protocol != PictureProtocol::SYMBOLS) rows = std::max(rows - 2, 1);
  if (columns * cw / (rows * ch) > aspect) {
    *height = rows;
    *width = static_cast<int>(std::lround(rows * ch * aspect / cw));
  } else {
    *width = columns;
    *height = static_cast<int>(std::lround(columns * cw / aspect / ch));
  }
  *width = std::clamp(*width, 1, columns);
  *height = std::clamp(*height, 1, rows);
}

// Which of two page colours a scaled pixel shows when both fall on it: the curve first, then
// the texts, the other colours, the grid, and black last, so that thin lines survive.
static int colour_rank(const std::uint8_t* rgb) {
  int code = (rgb[2] ? 1 : 0) | (rgb[0] ? 2 : 0) | (rgb[1] ? 4 : 0);
  static const int RANK[8] = {0, 1, 7, 2, 3, 6, 4, 5};
  return RANK[code];
}

// The page scaled to width x height RGBA pixels without blending: each pixel shows the
// highest-ranked colour of the page pixels it covers (or the nearest one when enlarging).
static std::vector<std::uint8_t> scaled_rgba(const PageImage& image, int width, int height) {
  std::vector<std::uint8_t> out(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) *
                                4);
  for (int ty = 0; ty < height; ++ty) {
    int y0 = static_cast<int>(static_cast<long long>(ty) * image.height / height);
    int y1 =
        std::max(y0 + 1, static_cast<int>(static_cast<long long>(ty + 1) * image.height / height));
    for (int tx = 0; tx < width; ++tx) {
      int x0 = static_cast<int>(static_cast<long long>(tx) * image.width / width);
      int x1 =
          std::max(x0 + 1, static_cast<int>(static_cast<long long>(tx + 1) * image.width / width));
      const std::uint8_t* best = nullptr;
      int best_rank = -1;
      for (int y = y0; y < y1 && y < image.height; ++y)
        for (int x = x0; x < x1 && x < image.width; ++x) {
          const std::uint8_t* px =
              &image.rgb[(static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) +
                          static_cast<std::size_t>(x)) *
                         3];
          int rank = colour_rank(px);
          if (rank > best_rank) {
            best_rank = rank;
            best = px;
          }
        }
      std::uint8_t* to = &out[(static_cast<std::size_t>(ty) * static_cast<std::size_t>(width) +
                               static_cast<std::size_t>(tx)) *
                              4];
      to[0] = best ? best[0] : 0;
      to[1] = best ? best[1] : 0;
      to[2] = best ? best[2] : 0;
      to[3] = 255;
    }
  }
  return out;
}

static std::string cursor_to(int row, int column) {
  return "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
}

// The library's configuration for a canvas of width x height cells in the setup's protocol and
// colours. The symbol map it holds for symbols is returned in *symbols (or nullptr) for the
// caller to unref with the configuration.
static ChafaCanvasConfig* canvas_config(const TermPictureSetup& setup, int width, int height,
                                        ChafaSymbolMap** symbols) {
  ChafaCanvasConfig* config = chafa_canvas_config_new();
  chafa_canvas_config_set_geometry(config, width, height);
  chafa_canvas_config_set_cell_geometry(config, std::max(setup.cell_width, 1),
                                        std::max(setup.cell_height, 1));
  *symbols = nullptr;
  switch (setup.protocol) {
    case PictureProtocol::SIXEL:
      chafa_canvas_config_set_pixel_mode(config, CHAFA_PIXEL_MODE_SIXELS);
      break;
    case PictureProtocol::KITTY:
      chafa_canvas_config_set_pixel_mode(config, CHAFA_PIXEL_MODE_KITTY);
      break;
    case PictureProtocol::ITERM2:
      chafa_canvas_config_set_pixel_mode(config, CHAFA_PIXEL_MODE_ITERM2);
      break;
    case PictureProtocol::SYMBOLS:
      chafa_canvas_config_set_pixel_mode(config, CHAFA_PIXEL_MODE_SYMBOLS);
      *symbols = chafa_symbol_map_new();
      if (setup.braille) {
        // Braille cells hold 2 x 4 dots, the finest grain a text screen has: thin grid lines,
        // the curve and the dotted subdivisions stay lines. Only the dots are coloured; every
        // row is laid on black below.
        chafa_symbol_map_add_by_tags(*symbols, CHAFA_SYMBOL_TAG_BRAILLE);
        chafa_canvas_config_set_fg_only_enabled(config, TRUE);
      } else {
        chafa_symbol_map_add_by_tags(
            *symbols, static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_SPACE | CHAFA_SYMBOL_TAG_BLOCK |
                                                   CHAFA_SYMBOL_TAG_HALF));
      }
      chafa_canvas_config_set_symbol_map(config, *symbols);
      break;
  }
  ChafaCanvasMode mode = setup.colours >= 16777216 ? CHAFA_CANVAS_MODE_TRUECOLOR
                         : setup.colours >= 256    ? CHAFA_CANVAS_MODE_INDEXED_256
                         : setup.colours >= 16     ? CHAFA_CANVAS_MODE_INDEXED_16
                                                   : CHAFA_CANVAS_MODE_INDEXED_8;
  chafa_canvas_config_set_canvas_mode(config, mode);
  chafa_canvas_config_set_dither_mode(config, CHAFA_DITHER_MODE_NONE);
  chafa_canvas_config_set_work_factor(config, 1.0f);
  chafa_canvas_config_set_color_extractor(config, CHAFA_COLOR_EXTRACTOR_MEDIAN);
  chafa_canvas_config_set_preprocessing_enabled(config, FALSE);
  return config;
}

// The canvas' pixels: the page at the exact pixel size the canvas works at (8 x 8 per symbol
// cell, the cell's own pixels for images), so the library scales nothing and no line is
// blended away. For braille the page is first brought to the dots, 2 x 4 per cell, each dot
// then filling its part of the cell whole.
static std::vector<std::uint8_t> canvas_pixels(const PageImage& image,
                                               const TermPictureSetup& setup, int width, int height,
                                               int* pixel_width, int* pixel_height) {
  bool images = setup.protocol != PictureProtocol::SYMBOLS;
  *pixel_width = width * (images ? std::max(setup.cell_width, 1) : 8);
  *pixel_height = height * (images ? std::max(setup.cell_height, 1) : 8);
  if (images || !setup.braille) return scaled_rgba(image, *pixel_width, *pixel_height);
  PageImage dots;
  dots.width = width * 2;
  dots.height = height * 4;
  std::vector<std::uint8_t> pooled = scaled_rgba(image, dots.width, dots.height);
  dots.rgb.reserve(pooled.size() / 4 * 3);
  for (std::size_t i = 0; i < pooled.size(); i += 4)
    dots.rgb.insert(dots.rgb.end(), {pooled[i], pooled[i + 1], pooled[i + 2]});
  return scaled_rgba(dots, *pixel_width, *pixel_height);
}

// The library's bytes for the page in width x height cells: symbol rows separated by line
// feeds, or one image.
static std::string printed_canvas(const PageImage& image, const TermPictureSetup& setup, int width,
                                  int height) {
  start_picture_library();
  ChafaSymbolMap* symbols = nullptr;
  ChafaCanvasConfig* config = canvas_config(setup, width, height, &symbols);
  int pixel_width = 0, pixel_height = 0;
  std::vector<std::uint8_t> rgba =
      canvas_pixels(image, setup, width, height, &pixel_width, &pixel_height);
  ChafaCanvas* canvas = chafa_canvas_new(config);
  chafa_canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGBA8_UNASSOCIATED, rgba.data(), pixel_width,
                               pixel_height, pixel_width * 4);
  // The sequences of the terminal detected, completed by the library's generic ones for
  // whatever it lacks (an image protocol chosen by the caller, say).
  ChafaTermInfo* info = detect_term_info(setup.environment);
  ChafaTermInfo* fallback = chafa_term_db_get_fallback_info(chafa_term_db_get_default());
  chafa_term_info_supplement(info, fallback);
  chafa_term_info_unref(fallback);
  GString* printed = chafa_canvas_print(canvas, info);
  std::string picture(printed->str, printed->len);
  g_string_free(printed, TRUE);
  chafa_term_info_unref(info);
  chafa_canvas_unref(canvas);
  chafa_canvas_config_unref(config);
  if (symbols != nullptr) chafa_symbol_map_unref(symbols);
  return picture;
}

// The screen's bytes: black all round, then the picture from its top-left cell (top, left);
// symbol rows each placed by cursor address, so no row end can scroll the screen.
static std::string placed_picture(const std::string& picture, const TermPictureSetup& setup,
                                  int top, int left) {
  std::string out = "\x1b[0m\x1b[H\x1b[2J";
  const char* black = setup.colours >= 16777216 ? "\x1b[48;2;0;0;0m"
                      : setup.colours >= 256    ? "\x1b[48;5;16m"
                                                : "\x1b[40m";
  if (setup.protocol == PictureProtocol::SYMBOLS) {
    int row = top;
    std::size_t start = 0;
    while (start <= picture.size()) {
      std::size_t end = picture.find('\n', start);
      if (end == std::string::npos) end = picture.size();
      out += cursor_to(row++, left);
      out += black;
      out.append(picture, start, end - start);
      start = end + 1;
    }
  } else {
    out += cursor_to(top, left);
    out += picture;
  }
  out += "\x1b[0m";
  return out;
}

// The foreground colour of a page colour in the terminal's colours: the colour itself, its
// place in the 6 x 6 x 6 cube of 256, or one of the bright (16) or plain (8) colours.
static std::string foreground(const std::uint8_t* rgb, int colours) {
  int r = rgb[0] ? 1 : 0, g = rgb[1] ? 1 : 0, b = rgb[2] ? 1 : 0;
  if (colours >= 16777216)
    return "\x1b[38;2;" + std::to_string(rgb[0]) + ";" + std::to_string(rgb[1]) + ";" +
           std::to_string(rgb[2]) + "m";
  if (colours >= 256) return "\x1b[38;5;" + std::to_string(16 + 5 * (36 * r + 6 * g + b)) + "m";
  int ansi = r + 2 * g + 4 * b;
  return "\x1b[" + std::to_string((colours >= 16 ? 90 : 30) + ansi) + "m";
}

// The page in braille cells written directly, without the picture library: each cell's 2 x 4
// dots are the page pooled to them (a dot is lit where its part of the page is not black), in
// the highest-ranked colour among them. The same rows as printed_canvas gives for braille, a
// hundred times faster: a live page is drawn again at every key.
static std::string braille_canvas(const PageImage& image, int width, int height, int colours) {
  static const std::uint8_t DOT[4][2] = {{0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}};
  int dots_wide = width * 2;
  std::vector<std::uint8_t> dots = scaled_rgba(image, dots_wide, height * 4);
  std::string out;
  for (int ty = 0; ty < height; ++ty) {
    if (ty > 0) out += '\n';
    std::string shown;  // the colour code in force on this row
    for (int tx = 0; tx < width; ++tx) {
      int bits = 0, best_rank = -1;
      const std::uint8_t* best = nullptr;
      for (int dy = 0; dy < 4; ++dy)
        for (int dx = 0; dx < 2; ++dx) {
          const std::uint8_t* px =
              &dots[(static_cast<std::size_t>(ty * 4 + dy) * static_cast<std::size_t>(dots_wide) +
                     static_cast<std::size_t>(tx * 2 + dx)) *
                    4];
          if (px[0] == 0 && px[1] == 0 && px[2] == 0) continue;
          bits |= DOT[dy][dx];
          int rank = colour_rank(px);
          if (rank > best_rank) {
            best_rank = rank;
            best = px;
          }
        }
      if (best != nullptr) {
        std::string code = foreground(best, colours);
        if (code != shown) out += code;
        shown = code;
      }
      int cp = 0x2800 + bits;
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

// The page without its texts: the pixels their glyphs lit are black.
static PageImage without_texts(const PageImage& image) {
  PageImage bare = image;
  for (std::size_t i = 0; i < bare.ink.size(); ++i)
    if (bare.ink[i]) std::fill_n(&bare.rgb[i * 3], 3, std::uint8_t{0});
  return bare;
}

// A page text on its way to the terminal: the part of it that falls inside the picture and
// the cells it takes there.
struct PlacedText {
  std::string shown;  ///< the characters written
  int colour = 0;     ///< the page colour
  int column = 0;     ///< the picture's cell column of the first character, from 0
  int row = 0;        ///< the cell row it is written in, from 0
  int wanted = 0;     ///< the cell row nearest to where the page has it
  int middle = 0;     ///< the page's image row of its middle: the order of the texts
};

// How far a text may move from its row to make room.
constexpr int TEXT_ROWS_MOVED = 2;

// True when the two texts share a column or stand side by side without a blank between them.
static bool side_by_side(const PlacedText& a, const PlacedText& b) {
  int a_end = a.column + static_cast<int>(a.shown.size());
  int b_end = b.column + static_cast<int>(b.shown.size());
  return a.column <= b_end && b.column <= a_end;
}

// True when the two texts cannot stand as they are: on one row, side by side, or in the
// other order than the page has them (one above the other on the page stays so).
static bool in_conflict(const PlacedText& a, const PlacedText& b) {
  if (!side_by_side(a, b)) return false;
  if (a.row == b.row) return true;
  return (a.middle < b.middle && a.row > b.row) || (a.middle > b.middle && a.row < b.row);
}

static bool in_bounds(const PlacedText& t, int height) {
  return t.row >= 0 && t.row < height && std::abs(t.row - t.wanted) <= TEXT_ROWS_MOVED;
}

// Makes room for text i where it stands by moving the texts in its way: one above it on the
// page goes up, one below it down, each as far as it needs and pushing others on in turn.
// False when some text would leave the picture or move too far (the texts are then in any
// state: the caller works on a copy); texts at the same height of the page are not moved.
static bool make_room(std::vector<PlacedText>& texts, std::size_t i, int height, int depth) {
  if (depth > static_cast<int>(texts.size())) return false;
  for (std::size_t j = 0; j < texts.size(); ++j) {
    if (j == i || !in_conflict(texts[i], texts[j])) continue;
    if (texts[j].middle == texts[i].middle) return false;
    texts[j].row = texts[j].middle < texts[i].middle ? texts[i].row - 1 : texts[i].row + 1;
    if (!in_bounds(texts[j], height) || !make_room(texts, j, height, depth + 1)) return false;
  }
  for (std::size_t j = 0; j < texts.size(); ++j)
    if (j != i && in_conflict(texts[i], texts[j])) return false;
  return true;
}

static bool none_in_conflict(const std::vector<PlacedText>& texts) {
  for (std::size_t i = 0; i < texts.size(); ++i)
    for (std::size_t j = i + 1; j < texts.size(); ++j)
      if (in_conflict(texts[i], texts[j])) return false;
  return true;
}

// Adds the text to those placed: at its row if that is free, else a row or two from it, else
// moving those in its way; the texts keep the page's order from top to bottom wherever they
// share columns. False (and nothing changed) when there is no room for it.
static bool place_text(std::vector<PlacedText>& placed, PlacedText text, int height) {
  static const int MOVES[] = {0, 1, -1, 2, -2};
  for (int move : MOVES) {
    text.row = text.wanted + move;
    if (!in_bounds(text, height)) continue;
    bool clear = true;
    for (const PlacedText& other : placed) clear = clear && !in_conflict(text, other);
    if (clear) {
      placed.push_back(text);
      return true;
    }
  }
  for (int move : MOVES) {
    text.row = text.wanted + move;
    if (!in_bounds(text, height)) continue;
    std::vector<PlacedText> trial = placed;
    trial.push_back(text);
    if (make_room(trial, trial.size() - 1, height, 0) && none_in_conflict(trial)) {
      placed = std::move(trial);
      return true;
    }
  }
  return false;
}

// The page's texts as characters, each at the cell of the picture (width x height cells from
// (top, left)) nearest to where the page has it: its first character in the cell where that
// character begins, its row the cell row holding its middle. A text is cut at the picture's
// edges; where texts would touch, the later one moves a row or two (down when it is lower on
// the page, up when higher) and the earlier ones make way, so that texts over one another
// keep their order; one that finds no room is left out.
static std::string placed_texts(const PageImage& image, const TermPictureSetup& setup, int top,
                                int left, int width, int height) {
  const char* black = setup.colours >= 16777216 ? "\x1b[48;2;0;0;0m"
                      : setup.colours >= 256    ? "\x1b[48;5;16m"
                                                : "\x1b[40m";
  std::vector<PlacedText> placed;
  for (const PageText& t : image.texts) {
    std::size_t first = t.text.find_first_not_of(' ');
    if (first == std::string::npos) continue;
    std::string text = t.text.substr(first, t.text.find_last_not_of(' ') - first + 1);
    // Only printable ASCII goes to the terminal as it is: the device font draws nothing for the
    // other codes, and bytes from a circuit file's title could otherwise reach the terminal as
    // its own controls (C1 codes, or a UTF-8 sequence of one).
    for (char& ch : text) {
      if (h19_printable(ch) != ch) ch = ' ';
    }
    long long x = t.left + static_cast<long long>(first) * image.cell_width;
    PlacedText p;
    p.colour = t.colour;
    p.middle = t.middle;
    p.column = static_cast<int>(std::floor(static_cast<double>(x) * width / image.width));
    p.wanted = static_cast<int>(std::floor(static_cast<double>(t.middle) * height / image.height));
    int from = 0;
    if (p.column < 0) {
      from = -p.column;
      p.column = 0;
    }
    int n = std::min(static_cast<int>(text.size()) - from, width - p.column);
    if (n <= 0) continue;
    p.shown = text.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(n));
    place_text(placed, std::move(p), height);
  }
  std::string out;
  for (const PlacedText& p : placed) {
    out += cursor_to(top + p.row, left + p.column);
    out += black;
    std::uint8_t rgb[3];
    colour_rgb(p.colour, rgb);
    out += foreground(rgb, setup.colours);
    out += p.shown;
  }
  if (!out.empty()) out += "\x1b[0m";
  return out;
}

std::string term_picture_render(const PageImage& image, const TermPictureSetup& setup) {
  int width = 0, height = 0;
  picture_cells(image, setup, &width, &height);
  int top = setup.protocol == PictureProtocol::SYMBOLS ? (setup.rows - height) / 2 + 1 : 1;
  int left = (setup.columns - width) / 2 + 1;
  // A symbol cell is far coarser than the device font: there the picture goes without its
  // texts, and they are written over it as the terminal's own characters.
  bool symbols = setup.protocol == PictureProtocol::SYMBOLS && !image.texts.empty();
  PageImage bare;
  if (symbols) bare = without_texts(image);
  const PageImage& shown = symbols ? bare : image;
  std::string texts = symbols ? placed_texts(image, setup, top, left, width, height) : "";
  if (setup.protocol == PictureProtocol::SYMBOLS && setup.braille && setup.direct)
    return placed_picture(braille_canvas(shown, width, height, setup.colours), setup, top, left) +
           texts;
  return placed_picture(printed_canvas(shown, setup, width, height), setup, top, left) + texts;
}

std::string term_picture_remove(const TermPictureSetup& setup) {
  std::string out;
  if (setup.protocol == PictureProtocol::KITTY) out += "\x1b_Ga=d\x1b\\";  // every placement
  out += "\x1b[0m\x1b[H\x1b[2J";
  return out;
}

std::string term_picture_rows(const std::vector<PictureRow>& text, int rows, int columns) {
  std::string out;
  int first = rows - static_cast<int>(text.size()) + 1;
  // The last column is left empty: writing it could scroll the screen on some terminals.
  std::size_t width = columns > 1 ? static_cast<std::size_t>(columns - 1) : 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const PictureRow& row = text[i];
    out += "\x1b[" + std::to_string(first + static_cast<int>(i)) + ";1H\x1b[0m\x1b[K";
    std::string shown = row.text.substr(0, std::min(row.text.size(), width));
    std::size_t from = static_cast<std::size_t>(std::max(row.markFrom, 0));
    if (row.markLength <= 0 || from >= shown.size()) {
      out += shown;
      continue;
    }
    std::size_t to = std::min(from + static_cast<std::size_t>(row.markLength), shown.size());
    out += shown.substr(0, from) + "\x1b[7m" + shown.substr(from, to - from) + "\x1b[27m" +
           shown.substr(to);
  }
  return out;
}
