// The terminal picture of a page: the planes shown full-screen on the user's terminal as an
// image (sixel, kitty or iTerm2 graphics) or in Unicode symbols in the page's colours.
#pragma once

#include <string>
#include <vector>

#include "console/terminal.h"
#include "results/graphics/page_image.h"

enum class PictureProtocol { SYMBOLS, SIXEL, KITTY, ITERM2 };

// What the terminal can show and how much room it has.
struct TermPictureSetup {
  PictureProtocol protocol = PictureProtocol::SYMBOLS;
  int colours = 256;    ///< 16777216 (direct colour), 256, 16 or 8, for symbols
  bool braille = true;  ///< symbols in braille dots; false: block elements
  bool direct = false;  ///< braille dots written directly, not by the picture library (faster)
  // The terminal's size in cells; until it is known, the console's width and its text rows.
  int columns = SCREEN_COLUMNS;
  int rows = SCREEN_TEXT_ROWS;
  int cell_width = 10;  ///< pixels per cell, as the terminal reports them (or a usual guess)
  int cell_height = 20;
  std::vector<std::string> environment;  ///< the entries it was detected from
};

// A row of text on the terminal below a picture, part of it marked (in reverse video).
struct PictureRow {
  std::string text;    ///< printable characters only
  int markFrom = 0;    ///< the first marked column, from 0
  int markLength = 0;  ///< 0: nothing marked
};

// What the terminal named by the environment ("NAME=value" entries: TERM, TERM_PROGRAM,
// KITTY_WINDOW_ID, TMUX, ...) can show, from the terminal database of the picture library.
// Inside tmux or screen, which pass no graphics on by themselves, the picture is in symbols.
TermPictureSetup term_picture_detect(const std::vector<std::string>& environment);
// The bytes that clear the terminal and show the page as large as fits, centred, in the
// proportions of the original screen (the 225-line mode's pixels twice as tall as wide).
std::string term_picture_render(const PageImage& image, const TermPictureSetup& setup);
// The bytes that take the picture away again; the text screen is to be drawn after them.
std::string term_picture_remove(const TermPictureSetup& setup);
// The bytes that write the text rows on the bottom rows of a terminal of `rows` x `columns`
// cells, each row erased first and cut before the last column, its marked part in reverse video.
std::string term_picture_rows(const std::vector<PictureRow>& text, int rows, int columns);
