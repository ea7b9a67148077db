// The screen model: the console stream's events applied to 80 x 25 cells.
#include "console/screen_model.h"

// Rows and columns count from 1 and both ends are included; the range is not checked here, so
// callers must pass positions on the screen.
static void clear_row_range(ScreenModel& s, int row, int from_col, int to_col) {
  for (int col = from_col; col <= to_col; ++col) s.cells[row - 1][col - 1] = ScreenCell{};
}

// The copy runs from the top down, so each row is read before it is overwritten. The status row
// and the cursor stay as they are.
static void scroll_up(ScreenModel& s) {
  for (int r = 1; r < SCREEN_TEXT_ROWS; ++r) s.cells[r - 1] = s.cells[r];
  clear_row_range(s, SCREEN_TEXT_ROWS, 1, SCREEN_COLUMNS);
  ++s.scrolls;
}

// The column is kept: only a carriage return goes back to column 1. On the last text row the text
// moves up instead of the cursor.
static void line_feed(ScreenModel& s) {
  if (s.row == SCREEN_STATUS_ROW) return;  // the status line never scrolls
  if (s.row == SCREEN_TEXT_ROWS) {
    scroll_up(s);
  } else {
    ++s.row;
  }
}

static void put_char(ScreenModel& s, char ch) {
  s.cells[s.row - 1][s.column - 1] = ScreenCell{ch, s.reverse};
  if (s.column < SCREEN_COLUMNS) ++s.column;  // no wrap: the last column is overwritten
}

void screen_apply(ScreenModel& s, const H19Event& e) {
  switch (e.code) {
    case H19Code::TEXT: put_char(s, e.ch); break;
    case H19Code::CARRIAGE_RETURN: s.column = 1; break;
    case H19Code::LINE_FEED: line_feed(s); break;
    case H19Code::BACKSPACE:
      if (s.column > 1) --s.column;
      break;
    case H19Code::TAB: {
      // Tab stops are at 1, 9, 17 and so on: columns 1 to 8 go to 9, and 9 goes to 17. From column
      // 73 on the next stop would be 81, so the cursor stops at 80.
      int next = ((s.column - 1) / 8 + 1) * 8 + 1;
      s.column = next > SCREEN_COLUMNS ? SCREEN_COLUMNS : next;
      break;
    }
    case H19Code::CURSOR_TO:
      // Row and column are checked separately, so a bad row still lets a good column take effect.
      if (e.row >= 1 && e.row <= SCREEN_ROWS) s.row = e.row;
      if (e.column >= 1 && e.column <= SCREEN_COLUMNS) s.column = e.column;
      break;
    case H19Code::MODE_SET:
    case H19Code::MODE_RESET: {
      bool set = e.code == H19Code::MODE_SET;
      switch (e.ch) {
        case '1':
          s.status_line = set;
          if (!set) clear_row_range(s, SCREEN_STATUS_ROW, 1, SCREEN_COLUMNS);
          break;
        case '4': s.block_cursor = set; break;
        case '5': s.cursor_visible = !set; break;
        default: break;
      }
      break;
    }
    case H19Code::CLEAR:
      // The status row keeps its text, but the cursor goes home even from there.
      for (int r = 1; r <= SCREEN_TEXT_ROWS; ++r) clear_row_range(s, r, 1, SCREEN_COLUMNS);
      s.row = 1;
      s.column = 1;
      break;
    case H19Code::ERASE_LINE: clear_row_range(s, s.row, 1, SCREEN_COLUMNS); break;
    // This erase and the next both include the cursor's own cell, and neither moves the cursor.
    case H19Code::ERASE_TO_END: clear_row_range(s, s.row, s.column, SCREEN_COLUMNS); break;
    case H19Code::ERASE_TO_CURSOR: clear_row_range(s, s.row, 1, s.column); break;
    case H19Code::CURSOR_UP:
      if (s.row > 1 && s.row != SCREEN_STATUS_ROW) --s.row;
      break;
    case H19Code::SAVE_CURSOR:
      // There is one saved position, so a second save replaces the first; the reverse setting is
      // not part of it.
      s.saved_row = s.row;
      s.saved_column = s.column;
      break;
    case H19Code::RESTORE_CURSOR:
      s.row = s.saved_row;
      s.column = s.saved_column;
      break;
    case H19Code::REVERSE_ON: s.reverse = true; break;
    case H19Code::REVERSE_OFF: s.reverse = false; break;
    case H19Code::BELL:
    case H19Code::IGNORED:         // other control bytes (a form feed among them)
    case H19Code::UNKNOWN_ESCAPE:  // and unknown sequences leave the screen alone
      break;
  }
}

// Has the same effect as one TEXT event per character. The row is looked up once because text
// never changes it.
void screen_put_text(ScreenModel& s, std::string_view text) {
  auto& cells = s.cells[s.row - 1];
  for (char ch : text) {
    cells[s.column - 1] = ScreenCell{ch, s.reverse};
    if (s.column < SCREEN_COLUMNS) ++s.column;  // no wrap: the last column is overwritten
  }
}

// The parser is kept in the model, so its state carries over between calls. Both callbacks change
// the same cursor and cells, so they must run in stream order.
void screen_feed(ScreenModel& s, std::string_view bytes) {
  h19_each_run(
      s.parser, bytes, [&s](std::string_view text) { screen_put_text(s, text); },
      [&s](const H19Event& e) { screen_apply(s, e); });
}

std::string screen_row(const ScreenModel& s, int row, bool trim) {
  std::string text;
  for (const ScreenCell& cell : s.cells[row - 1]) text.push_back(cell.ch);
  if (trim) {
    size_t end = text.find_last_not_of(' ');
    // A row of blanks only has no last character to find and becomes empty.
    text.resize(end == std::string::npos ? 0 : end + 1);
  }
  return text;
}

std::string screen_text_at(const ScreenModel& s, int column, int row, int length) {
  // The row is taken untrimmed so that columns keep their offsets; a length past the right edge is
  // cut short.
  return screen_row(s, row, false)
      .substr(static_cast<size_t>(column - 1), static_cast<size_t>(length));
}

// Blanks are skipped whatever their setting, so a stretch of blanks only gives false.
bool screen_reverse_at(const ScreenModel& s, int column, int row, int length) {
  bool any = false;
  for (int col = column; col < column + length && col <= SCREEN_COLUMNS; ++col) {
    const ScreenCell& cell = s.cells[row - 1][col - 1];
    if (cell.ch != ' ') {
      if (!cell.reverse) return false;
      any = true;
    }
  }
  return any;
}

std::string screen_dump(const ScreenModel& s) {
  std::string out;
  for (int r = 1; r <= SCREEN_ROWS; ++r) {
    out += screen_row(s, r);
    out += '\n';
  }
  return out;
}
