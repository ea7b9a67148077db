// The program's screen on any terminal: translates the H19 console stream into the terminal's
// own terminfo capabilities, with row 25 on the terminal's bottom row outside the scroll region.
#pragma once

#include <string>
#include <string_view>

#include "console/h19_stream.h"
#include "console/screen_model.h"
#include "host/term_caps.h"

constexpr int TTY_MIN_COLUMNS = SCREEN_COLUMNS;
constexpr int TTY_MIN_LINES = SCREEN_ROWS;
constexpr int TTY_MESSAGE_COLUMN = 45;  // the message area of the bottom row starts here

// The translator. Program rows 1 to 24 are the 24 terminal rows just above the bottom row and
// scroll in a region of their own; row 25 is the bottom row; columns start at the left. On a
// larger terminal the rows above are left blank.
struct TtyScreen {
  TermCaps caps;
  const char* program = "ferrolan";  ///< named in the notice of a terminal that is too small
  ScreenModel model;                 ///< what the program has drawn (and the terminal shows)
  H19Parser parser;
  int lines = SCREEN_ROWS;
  int columns = SCREEN_COLUMNS;
  int top = 0;                 ///< terminal row (from 0) of program row 1
  bool too_small = false;      ///< nothing is drawn; a notice asks for a larger terminal
  bool hidden = false;         ///< nothing is drawn: a picture covers the terminal
  bool no_wrap = false;        ///< rmam was sent: writing the last column never moves on
  bool second_screen = false;  ///< the terminal's second screen is up (only under a picture)
  // What the terminal is in now, as far as known.
  int at_row = -1;  ///< terminal cursor, from 0; -1 not known
  int at_column = -1;
  bool reverse = false;     ///< characters are drawn in reverse video
  int cursor_visible = -1;  ///< 0 or 1 as last sent; -1 nothing sent
  // The line being typed, drawn over the screen at the reading position.
  int edit_row = 0;  ///< 0: no line is being drawn
  int edit_column = 0;
  int edit_cells = 0;      ///< cells the drawn line covers
  size_t edit_offset = 0;  ///< first character shown when the line is wider than the row
};

// Takes the terminal over at its size: what it showed scrolled up into its scrollback, the
// scroll region, a blank screen. The program draws on the terminal's first screen, so the rows
// it scrolls away (or clears) stay in the scrollback where the terminal keeps one.
void tty_start(TtyScreen& s, int lines, int columns, std::string& out);
// Translates a chunk of the console stream.
void tty_feed(TtyScreen& s, std::string_view bytes, std::string& out);
// Puts the terminal cursor where the program's cursor is (before output goes out to be seen).
void tty_sync(TtyScreen& s, std::string& out);
// The terminal has a new size: lays the screen out again and draws it all from the model.
void tty_resize(TtyScreen& s, int lines, int columns, std::string& out);
// Draws everything again (after the screen was disturbed; nothing while hidden).
void tty_repaint(TtyScreen& s, std::string& out);
// What gives the terminal back as it was: the first screen, scroll region, video, cursor below
// what is shown.
std::string tty_restore_sequence(const TtyScreen& s);
// A picture covers the terminal on its second screen, where there is one, so nothing of it
// reaches the scrollback; leaving it shows the first screen as it was.
void tty_enter_second_screen(TtyScreen& s, std::string& out);
void tty_leave_second_screen(TtyScreen& s, std::string& out);

// Shows the line being typed from the program's cursor onwards: text with the cursor before
// text[cursor]. A line wider than the rest of the row scrolls sideways to keep the cursor seen.
// Once a line typed on the bottom row reaches the message area, the message there is erased.
void tty_edit_draw(TtyScreen& s, std::string_view text, size_t cursor, std::string& out);
// Takes the drawn line away again: the cells show what the program drew there.
void tty_edit_clear(TtyScreen& s, std::string& out);
