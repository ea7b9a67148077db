// The program's screen on any terminal through terminfo.
//
// The translator keeps the program's 80 x 25 screen (the same model the tests read) and the
// terminal's cursor and video as far as it knows them. Cursor movements only change the model;
// the terminal cursor is moved when something is drawn there, or by tty_sync. Save and restore
// of the cursor are therefore the model's own and need nothing of the terminal.
#include "host/tty_screen.h"

#include <algorithm>
#include <cstdio>

// Terminal row (from 0) of a program row.
static int term_row(const TtyScreen& s, int row) {
  return row >= SCREEN_STATUS_ROW ? s.lines - 1 : s.top + row - 1;
}

// Whether the terminal shows the program's screen now (not a notice, not a picture).
static bool drawing(const TtyScreen& s) { return !s.too_small && !s.hidden; }

static bool cell_blank(const ScreenCell& cell) { return cell.ch == ' ' && !cell.reverse; }

static bool range_blank(const TtyScreen& s, int row, int from, int to) {
  for (int c = from; c <= to; ++c) {
    if (!cell_blank(s.model.cells[row - 1][c - 1])) return false;
  }
  return true;
}

static void move_to(TtyScreen& s, int trow, int tcol, std::string& out) {
  if (s.at_row == trow && s.at_column == tcol) return;
  out += term_param(s.caps.cup, trow, tcol);
  s.at_row = trow;
  s.at_column = tcol;
}

static void set_reverse(TtyScreen& s, bool on, std::string& out) {
  if (s.reverse == on) return;
  const TermCaps& k = s.caps;
  if (on) {
    out += !k.rev.empty() ? k.rev : k.smso;
  } else if (!k.rev.empty() || k.rmso.empty()) {
    out += k.sgr0;
  } else {
    out += k.rmso;
  }
  s.reverse = on;
}

// Writing the bottom right cell of a terminal that wraps at once would scroll the whole screen.
static bool cell_unsafe(const TtyScreen& s, int trow, int tcol) {
  return s.caps.auto_margins && !s.caps.wrap_glitch && !s.no_wrap && trow == s.lines - 1 &&
         tcol == s.columns - 1;
}

static void put_cell(TtyScreen& s, int trow, int tcol, const ScreenCell& cell, std::string& out) {
  if (tcol >= s.columns || cell_unsafe(s, trow, tcol)) return;
  move_to(s, trow, tcol, out);
  set_reverse(s, cell.reverse, out);
  out.push_back(h19_printable(cell.ch));
  ++s.at_column;
  if (s.at_column >= s.columns) s.at_row = s.at_column = -1;  // wrapped, or waiting to wrap
}

// Program row, columns from..to (from 1) shown as the model holds them.
static void draw_cells(TtyScreen& s, int row, int from, int to, std::string& out) {
  for (int c = from; c <= to; ++c) {
    put_cell(s, term_row(s, row), c - 1, s.model.cells[row - 1][c - 1], out);
  }
}

static void erase_to_end(TtyScreen& s, int row, int column, std::string& out) {
  set_reverse(s, false, out);
  move_to(s, term_row(s, row), column - 1, out);
  out += s.caps.el;
}

// Erases columns 1..column of a program row; el1 where the terminal has it.
static void erase_to(TtyScreen& s, int row, int column, std::string& out) {
  set_reverse(s, false, out);
  int trow = term_row(s, row);
  if (!s.caps.el1.empty()) {
    move_to(s, trow, column - 1, out);
    out += s.caps.el1;
  } else if (!s.caps.ech.empty()) {
    move_to(s, trow, 0, out);
    out += term_param(s.caps.ech, column);
  } else {
    for (int c = 0; c < column; ++c) put_cell(s, trow, c, ScreenCell{}, out);
  }
}

// The program's rows 1 to 24 move up one row; the bottom one comes in blank. The row that
// leaves the top goes into the terminal's scrollback, where it keeps one: a terminal keeps the
// rows that scroll off a region which starts at its top row. On a terminal taller than the
// screen the program's rows start lower: the leaving row is copied to the top row first and the
// region reaches up to it for this one scroll; the rows above the program's stay blank. The
// model row `shown` (from 1) is the one the terminal shows as the program's row 1 now.
static void scroll_rows(TtyScreen& s, std::string& out, int shown = 1) {
  const std::string& down = s.caps.ind.empty() ? std::string("\n") : s.caps.ind;
  if (s.top > 0 && shown <= SCREEN_TEXT_ROWS) {
    for (int c = 1; c <= SCREEN_COLUMNS; ++c) {
      const ScreenCell& cell = s.model.cells[shown - 1][c - 1];
      if (!cell_blank(cell)) put_cell(s, 0, c - 1, cell, out);
    }
  }
  set_reverse(s, false, out);
  if (!s.caps.csr.empty() && s.top > 0) {
    out += term_param(s.caps.csr, 0, term_row(s, SCREEN_TEXT_ROWS));
    s.at_row = s.at_column = -1;
    move_to(s, term_row(s, SCREEN_TEXT_ROWS), 0, out);
    out += down;
    s.at_row = s.at_column = -1;
    move_to(s, s.top - 1, 0, out);  // the copy of the leaving row, one row up now
    out += s.caps.el;
    out += term_param(s.caps.csr, s.top, term_row(s, SCREEN_TEXT_ROWS));
  } else if (!s.caps.csr.empty()) {
    move_to(s, term_row(s, SCREEN_TEXT_ROWS), 0, out);
    out += down;
  } else {
    // No scroll region: the whole screen scrolls; then the status row is put back in its place.
    move_to(s, s.lines - 1, 0, out);
    out += down;
    s.at_row = s.at_column = -1;
    if (s.top > 0) erase_to_end(s, 0, 1, out);  // the row that left the top of the program
    erase_to_end(s, SCREEN_TEXT_ROWS, 1, out);  // the status row's old place
    // The model has not scrolled yet: the status row is the same.
    draw_cells(s, SCREEN_STATUS_ROW, 1, SCREEN_COLUMNS, out);
  }
  s.at_row = s.at_column = -1;  // some terminals return to the first column on a line feed
}

static void set_cursor_visible(TtyScreen& s, bool visible, std::string& out) {
  int v = visible ? 1 : 0;
  if (s.cursor_visible == v) return;
  out += visible ? s.caps.cnorm : s.caps.civis;
  s.cursor_visible = v;
}

static void set_cursor_block(TtyScreen& s, bool block, std::string& out) {
  out += term_param(s.caps.cursor_style, block ? 2 : 4);  // steady block, steady underline
}

static void apply(TtyScreen& s, const H19Event& e, std::string& out) {
  ScreenModel& m = s.model;
  if (!drawing(s)) {
    screen_apply(m, e);
    return;
  }
  switch (e.code) {
    case H19Code::TEXT:
      put_cell(s, term_row(s, m.row), m.column - 1, ScreenCell{e.ch, m.reverse}, out);
      break;
    case H19Code::LINE_FEED:
      if (m.row == SCREEN_TEXT_ROWS) scroll_rows(s, out);
      break;
    case H19Code::CLEAR: {
      // The rows scroll away down to the last one with something on it, so that what the
      // screen showed stays in the terminal's scrollback.
      int last = 0;
      for (int r = 1; r <= SCREEN_TEXT_ROWS; ++r)
        if (!range_blank(s, r, 1, SCREEN_COLUMNS)) last = r;
      for (int r = 1; r <= last; ++r) scroll_rows(s, out, r);
      break;
    }
    case H19Code::MODE_SET:
    case H19Code::MODE_RESET: {
      bool set = e.code == H19Code::MODE_SET;
      if (e.ch == '1' && !set && !range_blank(s, SCREEN_STATUS_ROW, 1, SCREEN_COLUMNS))
        erase_to_end(s, SCREEN_STATUS_ROW, 1, out);
      if (e.ch == '4') set_cursor_block(s, set, out);
      if (e.ch == '5') set_cursor_visible(s, !set, out);
      break;
    }
    case H19Code::ERASE_LINE:
      if (!range_blank(s, m.row, 1, SCREEN_COLUMNS)) erase_to_end(s, m.row, 1, out);
      break;
    case H19Code::ERASE_TO_END:
      if (!range_blank(s, m.row, m.column, SCREEN_COLUMNS)) erase_to_end(s, m.row, m.column, out);
      break;
    case H19Code::ERASE_TO_CURSOR:
      if (!range_blank(s, m.row, 1, m.column)) erase_to(s, m.row, m.column, out);
      break;
    case H19Code::BELL: out += s.caps.bel.empty() ? std::string("\a") : s.caps.bel; break;
    default: break;  // cursor movements and video only change the model
  }
  screen_apply(m, e);
}

void tty_feed(TtyScreen& s, std::string_view bytes, std::string& out) {
  h19_each_event(s.parser, bytes, [&](const H19Event& e) { apply(s, e, out); });
}

void tty_sync(TtyScreen& s, std::string& out) {
  if (!drawing(s)) return;
  move_to(s, term_row(s, s.model.row), s.model.column - 1, out);
}

// Sets the layout for the size; false when the terminal is too small to hold the screen.
static bool lay_out(TtyScreen& s, int lines, int columns) {
  s.lines = lines;
  s.columns = columns;
  s.too_small = lines < TTY_MIN_LINES || columns < TTY_MIN_COLUMNS;
  s.top = s.too_small ? 0 : lines - SCREEN_ROWS;
  return !s.too_small;
}

// Every row erased, one by one: a clear of the whole screen would put the rows shown into
// the scrollback a second time on the terminals that keep cleared screens there.
static void clear_terminal(TtyScreen& s, std::string& out) {
  out += s.caps.sgr0;
  s.reverse = false;
  for (int r = 0; r < s.lines; ++r) {
    move_to(s, r, 0, out);
    out += s.caps.el;
  }
}

static void show_too_small(TtyScreen& s, std::string& out) {
  out += term_param(s.caps.csr, 0, s.lines - 1);
  s.at_row = s.at_column = -1;
  clear_terminal(s, out);
  char text[160];
  std::snprintf(text, sizeof text, "%s needs a terminal of at least %d x %d; this one is %d x %d.",
                s.program, TTY_MIN_COLUMNS, TTY_MIN_LINES, s.columns, s.lines);
  // The notice in words, over as many rows as the width needs.
  int width = s.columns > 1 ? s.columns - 1 : 1;
  std::string notice(text), row;
  int trow = 0;
  size_t pos = 0;
  while (pos < notice.size() && trow < s.lines) {
    size_t end = notice.find(' ', pos);
    if (end == std::string::npos) end = notice.size();
    std::string word = notice.substr(pos, end - pos);
    pos = end + 1;
    if (!row.empty() && row.size() + 1 + word.size() > static_cast<size_t>(width)) {
      move_to(s, trow++, 0, out);
      out += row;
      s.at_row = s.at_column = -1;
      row.clear();
    }
    if (!row.empty()) row.push_back(' ');
    row += word.substr(0, static_cast<size_t>(width));
  }
  if (!row.empty() && trow < s.lines) {
    move_to(s, trow, 0, out);
    out += row;
  }
  s.at_row = s.at_column = -1;
}

void tty_repaint(TtyScreen& s, std::string& out) {
  if (s.hidden) return;
  s.at_row = s.at_column = -1;
  if (s.too_small) {
    show_too_small(s, out);
    return;
  }
  out += term_param(s.caps.csr, s.top, s.top + SCREEN_TEXT_ROWS - 1);
  s.at_row = s.at_column = -1;  // setting the region moves the cursor home on most terminals
  clear_terminal(s, out);
  for (int r = 1; r <= SCREEN_ROWS; ++r) {
    for (int c = 1; c <= SCREEN_COLUMNS; ++c) {
      if (!cell_blank(s.model.cells[r - 1][c - 1])) draw_cells(s, r, c, c, out);
    }
  }
  set_reverse(s, false, out);
  s.cursor_visible = -1;
  set_cursor_visible(s, s.model.cursor_visible, out);
  s.edit_row = 0;
}

void tty_start(TtyScreen& s, int lines, int columns, std::string& out) {
  lay_out(s, lines, columns);
  // What the terminal showed scrolls up into its scrollback: the program draws on the first
  // screen, so that the rows it scrolls away stay there too.
  out += term_param(s.caps.csr, 0, lines - 1);
  out += term_param(s.caps.cup, lines - 1, 0);
  const std::string& down = s.caps.ind.empty() ? std::string("\n") : s.caps.ind;
  for (int r = 0; r < lines; ++r) out += down;
  s.at_row = s.at_column = -1;
  if (!s.caps.rmam.empty()) {
    out += s.caps.rmam;
    s.no_wrap = true;
  }
  tty_repaint(s, out);
}

void tty_resize(TtyScreen& s, int lines, int columns, std::string& out) {
  lay_out(s, lines, columns);
  tty_repaint(s, out);
}

std::string tty_restore_sequence(const TtyScreen& s) {
  const TermCaps& k = s.caps;
  std::string out = k.sgr0;
  if (s.second_screen) out += k.rmcup;  // a picture was up
  out += term_param(k.csr, 0, s.lines - 1);
  // The cursor below everything that is shown.
  out += term_param(k.cup, s.lines - 1, 0);
  out += "\r\n";
  out += k.cursor_style_reset;
  out += k.cnorm;
  if (s.no_wrap) out += k.smam;
  return out;
}

void tty_enter_second_screen(TtyScreen& s, std::string& out) {
  if (s.second_screen || s.caps.smcup.empty()) return;
  out += s.caps.smcup;
  s.second_screen = true;
  s.at_row = s.at_column = -1;
}

void tty_leave_second_screen(TtyScreen& s, std::string& out) {
  if (!s.second_screen) return;
  out += s.caps.rmcup;
  s.second_screen = false;
  s.at_row = s.at_column = -1;
}

void tty_edit_draw(TtyScreen& s, std::string_view text, size_t cursor, std::string& out) {
  if (!drawing(s)) return;
  if (s.edit_row == 0) {
    s.edit_row = s.model.row;
    s.edit_column = s.model.column;
    s.edit_cells = 0;
    s.edit_offset = 0;
  }
  size_t width = static_cast<size_t>(SCREEN_COLUMNS - s.edit_column + 1);
  // A line wider than the rest of the row shows the part around the cursor.
  if (text.size() < width) {
    s.edit_offset = 0;
  } else {
    if (cursor < s.edit_offset) s.edit_offset = cursor;
    if (cursor >= s.edit_offset + width) s.edit_offset = cursor - width + 1;
  }
  std::string_view shown = text.substr(std::min(s.edit_offset, text.size()));
  if (shown.size() > width) shown = shown.substr(0, width);
  int trow = term_row(s, s.edit_row);
  for (size_t i = 0; i < shown.size(); ++i) {
    char ch = shown[i] == '\t' ? ' ' : shown[i];
    put_cell(s, trow, s.edit_column - 1 + static_cast<int>(i), ScreenCell{ch, false}, out);
  }
  int cells = static_cast<int>(shown.size());
  // A line typed on the bottom row that reaches the message area takes the message away, so
  // that no tail of it stands behind the typed text.
  int last = s.edit_column + cells - 1;
  if (s.edit_row == SCREEN_STATUS_ROW && last >= TTY_MESSAGE_COLUMN &&
      !range_blank(s, SCREEN_STATUS_ROW, TTY_MESSAGE_COLUMN, SCREEN_COLUMNS)) {
    for (int c = TTY_MESSAGE_COLUMN; c <= SCREEN_COLUMNS; ++c)
      s.model.cells[SCREEN_STATUS_ROW - 1][c - 1] = ScreenCell{};
    if (last < SCREEN_COLUMNS) erase_to_end(s, SCREEN_STATUS_ROW, last + 1, out);
  }
  if (s.edit_cells > cells) {
    draw_cells(s, s.edit_row, s.edit_column + cells, s.edit_column + s.edit_cells - 1, out);
  }
  s.edit_cells = cells;
  set_reverse(s, false, out);
  int at = s.edit_column - 1 + static_cast<int>(cursor - s.edit_offset);
  move_to(s, trow, std::min(at, SCREEN_COLUMNS - 1), out);
}

void tty_edit_clear(TtyScreen& s, std::string& out) {
  if (s.edit_row == 0) return;
  if (drawing(s) && s.edit_cells > 0) {
    draw_cells(s, s.edit_row, s.edit_column, s.edit_column + s.edit_cells - 1, out);
  }
  s.edit_row = 0;
  s.edit_cells = 0;
  s.edit_offset = 0;
}
