// The plain transcript: rows of the screen model written out as lines when they are finished.
#include "host/transcript.h"

#include <algorithm>

// The row's text (columns from..to) as the transcript shows it; trailing blanks dropped if trim.
static std::string row_text(const Transcript& t, int row, int from = 1, int to = SCREEN_COLUMNS,
                            bool trim = true) {
  const auto& cells = t.model.cells[row - 1];
  char text[SCREEN_COLUMNS];
  size_t n = 0;
  for (int c = from; c <= to; ++c) text[n++] = h19_printable(cells[c - 1].ch);
  if (trim) {
    while (n > 0 && text[n - 1] == ' ') --n;
  }
  return std::string(text, n);
}

// Whether the row shows nothing but blanks (its text is empty).
static bool row_blank(const Transcript& t, int row) {
  for (const ScreenCell& cell : t.model.cells[row - 1]) {
    if (cell.ch != ' ') return false;
  }
  return true;
}

// One line of the transcript; a prompt shown without its line end is ended first.
static void emit(Transcript& t, std::string_view text, std::string& out) {
  if (t.open_line) {
    out.push_back('\n');
    t.open_line = false;
  }
  out.append(text);
  out.push_back('\n');
}

// Writes out the finished rows up to limit: rows written again since they went out, then the
// rows not yet out down to the last one with text (or down to limit with blanks_too).
static void flush_rows(Transcript& t, int limit, std::string& out, bool blanks_too = false) {
  for (int r = 1; r < t.next_row && r <= limit; ++r) {
    if (!t.written[r]) continue;
    t.written[r] = false;
    std::string text = row_text(t, r);
    if (!text.empty() && text != t.sent[r]) emit(t, text, out);
    t.sent[r] = text;
  }
  int last = blanks_too ? limit : 0;
  if (!blanks_too) {
    for (int r = limit; r >= t.next_row; --r) {
      if (!row_blank(t, r)) {
        last = r;
        break;
      }
    }
  }
  if (last < t.next_row) return;
  for (; t.scrolled_blanks > 0; --t.scrolled_blanks) emit(t, "", out);
  for (int r = t.next_row; r <= last; ++r) {
    std::string text = row_text(t, r);
    emit(t, text, out);
    t.sent[r] = text;
    t.written[r] = false;
  }
  t.next_row = last + 1;
}

static void new_page(Transcript& t) {
  t.next_row = 1;
  t.scrolled_blanks = 0;
  t.written.fill(false);
  t.sent.fill(std::string());
}

// Rows 1 to 24 move up one row (the model does the same when it is fed the line feed).
static void scroll_up(Transcript& t) {
  if (t.next_row > 1) {
    --t.next_row;
  } else {
    ++t.scrolled_blanks;  // a blank row left before anything below it went out
  }
  for (int r = 1; r < SCREEN_TEXT_ROWS; ++r) {
    t.written[r] = t.written[r + 1];
    t.sent[r].swap(t.sent[r + 1]);
  }
  t.written[SCREEN_TEXT_ROWS] = false;
  t.sent[SCREEN_TEXT_ROWS].clear();
}

// The cells of row 25 written since its last line, from the first of them to the last.
static bool status_range(const Transcript& t, int& first, int& last) {
  first = 0;
  last = 0;
  for (int c = 1; c <= SCREEN_COLUMNS; ++c) {
    if (t.status_new[c - 1]) {
      if (first == 0) first = c;
      last = c;
    }
  }
  return first != 0;
}

static void unmark_status(Transcript& t, int from, int to) {
  for (int c = from; c <= to; ++c) t.status_new[c - 1] = false;
}

static void flush_message(Transcript& t, std::string& out) {
  if (t.message.empty()) return;
  size_t end = t.message.find_last_not_of(' ');
  std::string text = t.message.substr(0, end == std::string::npos ? 0 : end + 1);
  t.message.clear();
  flush_rows(t, SCREEN_TEXT_ROWS, out);
  emit(t, std::string(TRANSCRIPT_MESSAGE_MARK) + text, out);
}

// Text left standing in the message area without a line end is a message in normal video
// ("Illegal Termination(s)"): it gets a line of its own, before what row 25 shows next.
static void flush_standing_message(Transcript& t, std::string& out) {
  int first, last;
  if (!status_range(t, first, last) || last < TRANSCRIPT_MESSAGE_COLUMN) return;
  flush_rows(t, SCREEN_TEXT_ROWS, out);
  int from = first > TRANSCRIPT_MESSAGE_COLUMN ? first : TRANSCRIPT_MESSAGE_COLUMN;
  std::string text = row_text(t, SCREEN_STATUS_ROW, from, last);
  unmark_status(t, TRANSCRIPT_MESSAGE_COLUMN, SCREEN_COLUMNS);
  if (!text.empty()) emit(t, std::string(TRANSCRIPT_MESSAGE_MARK) + text, out);
}

static void apply(Transcript& t, const H19Event& e, bool quiet, std::string& out) {
  ScreenModel& m = t.model;
  switch (e.code) {
    case H19Code::TEXT:
      if (quiet) break;
      if (m.row <= SCREEN_TEXT_ROWS) {
        t.written[m.row] = true;
      } else if (m.reverse) {
        t.message.push_back(h19_printable(e.ch));
      } else {
        t.status_new[m.column - 1] = true;
      }
      break;
    case H19Code::LINE_FEED:
      if (m.row <= SCREEN_TEXT_ROWS) {
        flush_rows(t, m.row, out);
        if (m.row == SCREEN_TEXT_ROWS) scroll_up(t);
      } else {
        int first, last;
        if (status_range(t, first, last)) {
          std::string text = row_text(t, SCREEN_STATUS_ROW, first, last);
          unmark_status(t, 1, SCREEN_COLUMNS);
          flush_rows(t, SCREEN_TEXT_ROWS, out);
          emit(t, text, out);
        }
      }
      break;
    case H19Code::CLEAR:
      flush_rows(t, SCREEN_TEXT_ROWS, out);
      new_page(t);
      break;
    case H19Code::REVERSE_OFF: flush_message(t, out); break;
    case H19Code::ERASE_LINE:
      if (m.row == SCREEN_STATUS_ROW) unmark_status(t, 1, SCREEN_COLUMNS);
      break;
    case H19Code::ERASE_TO_END:
      if (m.row == SCREEN_STATUS_ROW) unmark_status(t, m.column, SCREEN_COLUMNS);
      break;
    case H19Code::ERASE_TO_CURSOR:
      if (m.row == SCREEN_STATUS_ROW) unmark_status(t, 1, m.column);
      break;
    case H19Code::MODE_RESET:
      // The status line goes off (a graph page, or the end of the run): what stands in its
      // message area goes out first.
      if (e.ch == '1' && !quiet) flush_standing_message(t, out);
      if (e.ch == '1') unmark_status(t, 1, SCREEN_COLUMNS);
      break;
    default: break;
  }
  screen_apply(m, e);
}

// A run of printable characters, as apply takes them one TEXT event at a time.
static void apply_text(Transcript& t, std::string_view text, bool quiet) {
  ScreenModel& m = t.model;
  if (!quiet && !text.empty()) {
    if (m.row <= SCREEN_TEXT_ROWS) {
      t.written[m.row] = true;
    } else if (m.reverse) {
      t.message.append(text);  // printable already
    } else {
      // The columns the characters land in: the last one takes every character past it.
      const int last = std::min<int>(SCREEN_COLUMNS, m.column + static_cast<int>(text.size()) - 1);
      for (int c = m.column; c <= last; ++c) t.status_new[c - 1] = true;
    }
  }
  screen_put_text(m, text);
}

void transcript_feed(Transcript& t, std::string_view bytes, std::string& out) {
  h19_each_run(
      t.parser, bytes, [&](std::string_view text) { apply_text(t, text, false); },
      [&](const H19Event& e) { apply(t, e, false, out); });
}

void transcript_wait(Transcript& t, std::string& out) {
  if (!t.interactive) {
    if (t.model.row == SCREEN_STATUS_ROW) flush_standing_message(t, out);
    return;
  }
  if (t.open_line) {
    // The last prompt got no line (Ctrl-C): it keeps its own line.
    out.push_back('\n');
    t.open_line = false;
  }
  const ScreenModel& m = t.model;
  std::string prompt;
  if (m.row == SCREEN_STATUS_ROW) {
    flush_rows(t, SCREEN_TEXT_ROWS, out);
    flush_standing_message(t, out);
    int first, last;
    if (status_range(t, first, last) && first < m.column) {
      prompt = row_text(t, SCREEN_STATUS_ROW, first, m.column - 1, false);
    }
    unmark_status(t, 1, SCREEN_COLUMNS);
  } else {
    flush_rows(t, m.row - 1, out, true);
    prompt = row_text(t, m.row, 1, m.column - 1, false);
    t.written[m.row] = false;
    t.next_row = m.row + 1;
  }
  out += prompt;
  t.open_line = true;
}

void transcript_echo(Transcript& t, std::string_view line, std::string& out) {
  std::string shown;
  for (char ch : line) shown.push_back(ch == '\t' ? ' ' : h19_printable(ch));
  if (!t.open_line) {
    transcript_feed(t, shown + "\r\n", out);
    return;
  }
  // The prompt is out already; the typed line completes it (or the terminal has shown it).
  t.open_line = false;
  if (!t.terminal_echo) {
    out += shown;
    out.push_back('\n');
  }
  auto quietly = [&](const H19Event& e) { apply(t, e, true, out); };
  auto quiet_text = [&](std::string_view text) { apply_text(t, text, true); };
  h19_each_run(t.parser, shown, quiet_text, quietly);
  if (t.model.row <= SCREEN_TEXT_ROWS) t.sent[t.model.row] = row_text(t, t.model.row);
  h19_each_run(t.parser, "\r\n", quiet_text, quietly);
}

void transcript_finish(Transcript& t, std::string& out) {
  flush_message(t, out);
  flush_standing_message(t, out);
  flush_rows(t, SCREEN_TEXT_ROWS, out);
  if (t.open_line) {
    out.push_back('\n');
    t.open_line = false;
  }
}
