// The screen model: an interpreter of the console's escape sequences over 80 x 25 cells.
#include "console/screen_model.h"

static void clear_row_range(ScreenModel& s, int row, int from_col, int to_col) {
  for (int col = from_col; col <= to_col; ++col) s.cells[row - 1][col - 1] = ScreenCell{};
}

static void scroll_up(ScreenModel& s) {
  for (int r = 1; r < 24; ++r) s.cells[r - 1] = s.cells[r];
  clear_row_range(s, 24, 1, SCREEN_COLUMNS);
  ++s.scrolls;
}

static void line_feed(ScreenModel& s) {
  if (s.row == 25) return;  // the status line never scrolls
  if (s.row == 24) {
    scroll_up(s);
  } else {
    ++s.row;
  }
}

static void put_char(ScreenModel& s, char ch) {
  s.cells[s.row - 1][s.column - 1] = ScreenCell{ch, s.reverse};
  if (s.column < SCREEN_COLUMNS) ++s.column;  // no wrap: the last column is overwritten
}

// Applies one complete escape sequence (without the ESC); false when more bytes are needed.
static bool apply_escape(ScreenModel& s, std::string_view seq) {
  if (seq.empty()) return false;
  char op = seq[0];
  switch (op) {
    case 'Y': {
      if (seq.size() < 3) return false;
      int row = static_cast<unsigned char>(seq[1]) - 31;
      int col = static_cast<unsigned char>(seq[2]) - 31;
      if (row >= 1 && row <= SCREEN_ROWS) s.row = row;
      if (col >= 1 && col <= SCREEN_COLUMNS) s.column = col;
      return true;
    }
    case 'x':
    case 'y': {
      if (seq.size() < 2) return false;
      bool set = op == 'x';
      switch (seq[1]) {
        case '1':
          s.status_line = set;
          if (!set) clear_row_range(s, 25, 1, SCREEN_COLUMNS);
          break;
        case '4': s.block_cursor = set; break;
        case '5': s.cursor_visible = !set; break;
        default: break;
      }
      return true;
    }
    case 'E':
      for (int r = 1; r <= 24; ++r) clear_row_range(s, r, 1, SCREEN_COLUMNS);
      s.row = 1;
      s.column = 1;
      return true;
    case 'l': clear_row_range(s, s.row, 1, SCREEN_COLUMNS); return true;
    case 'K': clear_row_range(s, s.row, s.column, SCREEN_COLUMNS); return true;
    case 'o': clear_row_range(s, s.row, 1, s.column); return true;
    case 'A': if (s.row > 1 && s.row != 25) --s.row; return true;
    case 'j': s.saved_row = s.row; s.saved_column = s.column; return true;
    case 'k': s.row = s.saved_row; s.column = s.saved_column; return true;
    case 'p': s.reverse = true; return true;
    case 'q': s.reverse = false; return true;
    default: return true;  // unknown sequences are ignored
  }
}

void screen_feed(ScreenModel& s, std::string_view bytes) {
  for (char ch : bytes) {
    if (!s.pending.empty()) {
      s.pending.push_back(ch);
      if (apply_escape(s, std::string_view(s.pending).substr(1))) s.pending.clear();
      continue;
    }
    unsigned char u = static_cast<unsigned char>(ch);
    switch (u) {
      case 27: s.pending.assign(1, ch); break;
      case '\r': s.column = 1; break;
      case '\n': line_feed(s); break;
      case '\b': if (s.column > 1) --s.column; break;
      case '\t': {
        int next = ((s.column - 1) / 8 + 1) * 8 + 1;
        s.column = next > SCREEN_COLUMNS ? SCREEN_COLUMNS : next;
        break;
      }
      default:
        if (u >= 32 && u != 127) put_char(s, ch);
        break;  // other control bytes (a form feed among them) leave the screen alone
    }
  }
}

std::string screen_row(const ScreenModel& s, int row, bool trim) {
  std::string text;
  for (const ScreenCell& cell : s.cells[row - 1]) text.push_back(cell.ch);
  if (trim) {
    size_t end = text.find_last_not_of(' ');
    text.resize(end == std::string::npos ? 0 : end + 1);
  }
  return text;
}

std::string screen_text_at(const ScreenModel& s, int column, int row, int length) {
  return screen_row(s, row, false).substr(static_cast<size_t>(column - 1),
                                          static_cast<size_t>(length));
}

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
