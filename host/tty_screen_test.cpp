#include "host/tty_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/host_stdio.h"
#include "tests/session.h"

// A translator for a terminfo entry, started on a terminal of the given size; the start-up
// bytes are dropped so that each check sees only its own operation.
static TtyScreen started(const char* term, int lines = 25, int columns = 80) {
  TtyScreen s;
  EXPECT_TRUE(load_term_caps(term, s.caps)) << term;
  std::string ignored;
  tty_start(s, lines, columns, ignored);
  return s;
}

static std::string feed(TtyScreen& s, std::string_view bytes) {
  std::string out;
  tty_feed(s, bytes, out);
  return out;
}

TEST(ConsoleOutput, ChosenByTermAndWhetherOutputIsATerminal) {
  struct Case {
    const char* term;
    bool tty;
    bool can_draw;
    ConsoleOutput expected;
  };
  const Case cases[] = {
      {"h19", true, false, ConsoleOutput::H19},
      {"z100", false, false, ConsoleOutput::H19},
      {"xterm-256color", true, true, ConsoleOutput::SCREEN},
      {"xterm-256color", false, true, ConsoleOutput::TRANSCRIPT},
      {"dumb", true, false, ConsoleOutput::TRANSCRIPT},
      {nullptr, true, false, ConsoleOutput::TRANSCRIPT},
      {"H19", true, true, ConsoleOutput::SCREEN},  // the type names are exact
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.term ? k.term : "(unset)");
    EXPECT_EQ(choose_console_output(k.term, k.tty, k.can_draw), k.expected);
  }
}

// Each console operation and the bytes it becomes on each terminal. "setup" puts something on
// the screen first where the operation needs it (an erase of a blank row sends nothing).
TEST(TtyScreen, EachOperationBecomesTheTerminalsOwnSequence) {
  struct Case {
    const char* term;
    const char* what;
    std::string setup;
    std::string op;
    std::string expected;
  };
  const std::string text_on_row_2 = "\x1bY!!AB";  // "AB" at column 2 of row 2
  const Case cases[] = {
      // cursor_to is lazy: the move goes out with the next character.
      {"xterm-256color", "cursor_to(2,25)", "", "\x1bY8!X", "\x1b[25;2HX"},
      {"screen", "cursor_to(2,25)", "", "\x1bY8!X", "\x1b[25;2HX"},
      {"vt100", "cursor_to(2,25)", "", "\x1bY8!X", "\x1b[25;2HX"},
      {"xterm-256color", "text runs on", "", "\x1bY\"\"ab", "\x1b[3;3Hab"},
      // clear_screen scrolls the rows away down to the last one written (into the scrollback)
      {"xterm-256color", "clear_screen", text_on_row_2,
       "\x1bY  \x1b"
       "E",
       "\x1b[24;1H\n\x1b[24;1H\n"},
      {"vt100", "clear_screen", text_on_row_2,
       "\x1bY  \x1b"
       "E",
       "\x1b[24;1H\n\x1b[24;1H\n"},
      {"xterm-256color", "clear_screen of a blank screen", "",
       "\x1bY  \x1b"
       "E",
       ""},
      {"xterm-256color", "erase_line", text_on_row_2, "\x1bl", "\x1b[2;1H\x1b[K"},
      {"xterm-256color", "erase_to_end_of_line", text_on_row_2, "\x1bY!\"\x1bK", "\x1b[2;3H\x1b[K"},
      {"xterm-256color", "erase_to_cursor", text_on_row_2, "\x1bY!\"\x1bo", "\x1b[2;3H\x1b[1K"},
      {"screen", "erase_to_cursor", text_on_row_2, "\x1bY!\"\x1bo", "\x1b[2;3H\x1b[1K"},
      {"vt100", "erase_to_cursor", text_on_row_2, "\x1bY!\"\x1bo", "\x1b[2;3H\x1b[1K"},
      {"xterm-256color", "erase of blank cells", "", "\x1bY8L\x1bK", ""},
      {"xterm-256color", "show_reverse", "", "\x1bY8L\x1bpMsg\x1bqx",
       "\x1b[25;45H\x1b[7mMsg\x1b(B\x1b[mx"},
      {"screen", "show_reverse", "", "\x1bY8L\x1bpMsg\x1bqx", "\x1b[25;45H\x1b[7mMsg\x1b[m\x0fx"},
      {"vt100", "show_reverse", "", "\x1bY8L\x1bpMsg\x1bqx", "\x1b[25;45H\x1b[7mMsg\x1b[m\x0fx"},
      {"xterm-256color", "cursor_off, cursor_on", "", "\x1bx5\x1by5",
       "\x1b[?25l\x1b[?12l\x1b[?25h"},
      {"screen", "cursor_off, cursor_on", "", "\x1bx5\x1by5", "\x1b[?25l\x1b[34h\x1b[?25h"},
      {"vt100", "cursor_off, cursor_on", "", "\x1bx5\x1by5", ""},
      {"xterm-256color", "block_cursor, underline_cursor", "", "\x1bx4\x1by4", "\x1b[2 q\x1b[4 q"},
      {"screen", "block_cursor, underline_cursor", "", "\x1bx4\x1by4", ""},
      {"xterm-256color", "line feed on row 24 scrolls the region", "", "\x1bY7 \n", "\x1b[24;1H\n"},
      {"vt100", "line feed on row 24 scrolls the region", "", "\x1bY7 \n", "\x1b[24;1H\n"},
      {"xterm-256color", "line feed on row 25 stays", "", "\x1bY8 \n", ""},
      {"xterm-256color", "status_line_off erases row 25", "\x1bY8!P", "\x1by1", "\x1b[25;1H\x1b[K"},
      {"xterm-256color", "save_cursor, restore_cursor", "", "\x1bY%%\x1bj\x1bY8 \x1bkZ",
       "\x1b[6;6HZ"},
      {"xterm-256color", "cursor_up", "",
       "\x1bY%%\x1b"
       "AZ",
       "\x1b[5;6HZ"},
      {"xterm-256color", "bare line feed keeps the column", "", "\x1bY%%\nZ", "\x1b[7;6HZ"},
      {"xterm-256color", "column 80 is overwritten", "",
       "\x1bY o"
       "ab",
       "\x1b[1;80Ha\x1b[1;80Hb"},
      {"xterm-256color", "no command can be smuggled", "",
       "\x1bY $\x9b"
       "1\x7f",
       "\x1b[1;5H?1"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.term) + ": " + k.what);
    TtyScreen s = started(k.term);
    feed(s, k.setup);
    EXPECT_EQ(feed(s, k.op), k.expected);
  }
}

// Every row of a terminal of 25 erased, top to bottom.
static std::string rows_erased(const std::string& el = "\x1b[K") {
  std::string out;
  for (int r = 1; r <= 25; ++r) out += "\x1b[" + std::to_string(r) + ";1H" + el;
  return out;
}

TEST(TtyScreen, StartScrollsWhatWasShownAwayAndRestoreLeavesTheCursorBelow) {
  struct Case {
    const char* term;
    std::string start;
    std::string restore;
  };
  const std::string pushed = "\x1b[1;25r\x1b[25;1H" + std::string(25, '\n');
  const Case cases[] = {
      {"xterm-256color",
       pushed + "\x1b[?7l\x1b[1;24r\x1b(B\x1b[m" + rows_erased() + "\x1b[?12l\x1b[?25h",
       "\x1b(B\x1b[m\x1b[1;25r\x1b[25;1H\r\n\x1b[2 q\x1b[?12l\x1b[?25h\x1b[?7h"},
      {"screen", pushed + "\x1b[1;24r\x1b[m\x0f" + rows_erased() + "\x1b[34h\x1b[?25h",
       "\x1b[m\x0f\x1b[1;25r\x1b[25;1H\r\n\x1b[34h\x1b[?25h"},
      {"vt100", pushed + "\x1b[?7l\x1b[1;24r\x1b[m\x0f" + rows_erased(),
       "\x1b[m\x0f\x1b[1;25r\x1b[25;1H\r\n\x1b[?7h"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.term);
    TtyScreen s;
    ASSERT_TRUE(load_term_caps(k.term, s.caps));
    std::string out;
    tty_start(s, 25, 80, out);
    EXPECT_EQ(out, k.start);
    EXPECT_EQ(out.find(s.caps.smcup.empty() ? "\x1b[?1049h" : s.caps.smcup), std::string::npos);
    EXPECT_EQ(tty_restore_sequence(s), k.restore);
  }
}

// A picture goes up on the second screen; a signal then leaves it first.
TEST(TtyScreen, OnlyAPictureTakesTheSecondScreen) {
  TtyScreen s = started("xterm-256color");
  std::string out;
  tty_enter_second_screen(s, out);
  EXPECT_EQ(out, "\x1b[?1049h\x1b[22;0;0t");
  tty_enter_second_screen(s, out);
  EXPECT_EQ(out, "\x1b[?1049h\x1b[22;0;0t");  // once
  EXPECT_EQ(tty_restore_sequence(s).rfind("\x1b(B\x1b[m\x1b[?1049l\x1b[23;0;0t\x1b[1;25r", 0), 0u);
  out.clear();
  tty_leave_second_screen(s, out);
  EXPECT_EQ(out, "\x1b[?1049l\x1b[23;0;0t");
  EXPECT_EQ(tty_restore_sequence(s).find("\x1b[?1049l"), std::string::npos);
  TtyScreen plain = started("vt100");  // no second screen: the picture covers the first
  out.clear();
  tty_enter_second_screen(plain, out);
  EXPECT_EQ(out, "");
}

TEST(TtyScreen, LargerTerminalKeepsTheRowsJustAboveTheBottomRow) {
  TtyScreen s;
  ASSERT_TRUE(load_term_caps("xterm-256color", s.caps));
  std::string out;
  tty_start(s, 40, 100, out);
  EXPECT_NE(out.find("\x1b[16;39r"), std::string::npos);  // rows 1..24 are terminal rows 16..39
  EXPECT_EQ(feed(s, "\x1bY  A\x1bY8!B"), "\x1b[16;1HA\x1b[40;2HB");
  // The row that scrolls off goes up to the top row first, where the region then starts for
  // this one scroll, so that it reaches the scrollback; the rows above the program's stay blank.
  EXPECT_EQ(feed(s, "\x1bY7 \n"), "\x1b[1;1HA\x1b[1;39r\x1b[39;1H\n\x1b[15;1H\x1b[K\x1b[16;39r");
}

// A small terminal emulator for the sequences the xterm entry uses, to check that what the
// terminal ends up showing is what the program drew.
struct FakeTerminal {
  int lines, columns;
  std::vector<std::string> text;
  std::vector<std::string> rev;  // 'r' where a cell is in reverse video
  int row = 0, col = 0, top = 0, bottom;
  bool reverse = false;

  FakeTerminal(int l, int c)
      : lines(l),
        columns(c),
        text(l, std::string(c, ' ')),
        rev(l, std::string(c, ' ')),
        bottom(l - 1) {}

  void erase(int r, int from, int to) {
    for (int c = from; c <= to && c < columns; ++c) text[r][c] = ' ', rev[r][c] = ' ';
  }
  std::vector<std::string> history;  // rows scrolled off a region that starts at the top row
  void scroll() {
    if (top == 0) history.push_back(text[0]);
    for (int r = top; r < bottom; ++r) text[r] = text[r + 1], rev[r] = rev[r + 1];
    erase(bottom, 0, columns - 1);
  }
  void feed(std::string_view b) {
    for (size_t i = 0; i < b.size(); ++i) {
      char ch = b[i];
      if (ch == '\x1b') {
        if (b[i + 1] == '(') {
          i += 2;
          continue;
        }
        ASSERT_EQ(b[i + 1], '[');
        size_t j = i + 2;
        std::string params;
        while (j < b.size() &&
               ((b[j] >= '0' && b[j] <= '9') || b[j] == ';' || b[j] == '?' || b[j] == ' ')) {
          params.push_back(b[j++]);
        }
        char op = b[j];
        i = j;
        std::vector<int> p;
        int v = 0;
        bool any = false;
        for (char pc : params) {
          if (pc == ';') {
            p.push_back(any ? v : 0);
            v = 0;
            any = false;
          } else if (pc >= '0' && pc <= '9') {
            v = v * 10 + (pc - '0');
            any = true;
          }
        }
        p.push_back(any ? v : 0);
        if (params.find('?') != std::string::npos || params.find(' ') != std::string::npos) {
          continue;  // modes and cursor shapes leave the cells alone
        }
        switch (op) {
          case 'H':
            row = (p[0] ? p[0] : 1) - 1;
            col = (p.size() > 1 && p[1] ? p[1] : 1) - 1;
            break;
          case 'K':
            if (p[0] == 0)
              erase(row, col, columns - 1);
            else if (p[0] == 1)
              erase(row, 0, col);
            else
              erase(row, 0, columns - 1);
            break;
          case 'X': erase(row, col, col + (p[0] ? p[0] : 1) - 1); break;
          case 'J':
            for (int r = 0; r < lines; ++r) erase(r, 0, columns - 1);
            break;
          case 'r':
            top = p[0] - 1;
            bottom = p[1] - 1;
            row = col = 0;
            break;
          case 'm': reverse = p.back() == 7; break;
          case 't': break;
          default: FAIL() << "unexpected sequence " << op;
        }
      } else if (ch == '\n') {
        if (row == bottom)
          scroll();
        else if (row < lines - 1)
          ++row;
      } else if (ch == '\r') {
        col = 0;
      } else if (ch == '\x0f') {
      } else {
        text[row][col] = ch;
        rev[row][col] = reverse ? 'r' : ' ';
        if (col < columns - 1) ++col;  // no automatic margins: rmam was sent
      }
    }
  }
};

// Compares the terminal's picture of the program's rows with the model.
static void expect_terminal_shows_model(const FakeTerminal& t, const TtyScreen& s) {
  for (int r = 1; r <= 25; ++r) {
    int tr = r == 25 ? t.lines - 1 : s.top + r - 1;
    std::string want_text, want_rev;
    for (const ScreenCell& cell : s.model.cells[r - 1]) {
      want_text.push_back(h19_printable(cell.ch));
      want_rev.push_back(cell.reverse ? 'r' : ' ');
    }
    EXPECT_EQ(t.text[tr].substr(0, 80), want_text) << "row " << r;
    EXPECT_EQ(t.rev[tr].substr(0, 80), want_rev) << "row " << r;
  }
}

// A session that draws a listing longer than the screen, entry lines with a message, values on
// the status line and the prompt, sent to the translator in small pieces.
TEST(TtyScreen, TerminalShowsWhatTheProgramDrewThroughAWholeSession) {
  TestSession session;
  std::string script = "append elem\n";
  for (int i = 1; i <= 30; ++i) {
    script += "res r" + std::to_string(i) + " " + std::to_string(i) + " 0 " +
              std::to_string(i * 10) + "\n";
  }
  script += "res bad x\n\nlist\n1/3\nbogus\n";
  session.run(script);
  // Everything up to the screen_close at the end of the input.
  std::string bytes = session.bytes.substr(0, session.bytes.rfind("\x1bY  \x1b"
                                                                  "E\x1by1"));
  ScreenModel drawn;
  screen_feed(drawn, bytes);
  ASSERT_GT(drawn.scrolls, 0);
  ASSERT_TRUE(screen_reverse_at(drawn, 45, 25, 15));

  struct Layout {
    int lines, columns;
  };
  for (Layout size : {Layout{25, 80}, Layout{40, 100}}) {
    SCOPED_TRACE(std::to_string(size.columns) + " x " + std::to_string(size.lines));
    TtyScreen s;
    ASSERT_TRUE(load_term_caps("xterm-256color", s.caps));
    FakeTerminal term(size.lines, size.columns);
    std::string out;
    tty_start(s, size.lines, size.columns, out);
    for (size_t i = 0; i < bytes.size(); i += 7) {
      tty_feed(s, std::string_view(bytes).substr(i, 7), out);
    }
    tty_sync(s, out);
    term.feed(out);
    expect_terminal_shows_model(term, s);
    EXPECT_EQ(term.row, s.model.row == 25 ? size.lines - 1 : s.top + s.model.row - 1);
    EXPECT_EQ(term.col, s.model.column - 1);
    EXPECT_EQ(screen_dump(s.model), screen_dump(drawn));
  }
}

static std::string trimmed_right(std::string s) {
  size_t end = s.find_last_not_of(' ');
  return end == std::string::npos ? "" : s.substr(0, end + 1);
}

// A table of 100 rows and more, then a listing that clears the screen: every row of the table
// is in the terminal's scrollback or on its screen, in order, on a terminal of the screen's size
// and on a larger one, with or without a scroll region; the rows above the program's stay blank.
TEST(TtyScreen, RowsScrolledOrClearedAwayStayInTheScrollbackInOrder) {
  TestSession session;
  session.run(
      "rs 50 1\nrl 50 2\nnew elem\nres r1 1 2 50\ncap c1 2 0 1n\n\nnew freq\n"
      "lin 1M 100M 1M\n\nanal\nlist\n");
  std::string bytes = session.bytes.substr(0, session.bytes.rfind("\x1bY  \x1b"
                                                                  "E\x1by1"));
  struct Layout {
    int lines, columns;
    bool region;
  };
  for (Layout size : {Layout{25, 80, true}, Layout{40, 100, true}, Layout{25, 80, false},
                      Layout{40, 100, false}}) {
    SCOPED_TRACE(std::to_string(size.columns) + " x " + std::to_string(size.lines) +
                 (size.region ? "" : " without a scroll region"));
    TtyScreen s;
    ASSERT_TRUE(load_term_caps("xterm-256color", s.caps));
    if (!size.region) s.caps.csr.clear();
    FakeTerminal term(size.lines, size.columns);
    std::string out;
    tty_start(s, size.lines, size.columns, out);
    term.feed(out);
    term.history.clear();  // what the terminal showed before the program
    out.clear();
    for (size_t i = 0; i < bytes.size(); i += 7)
      tty_feed(s, std::string_view(bytes).substr(i, 7), out);
    term.feed(out);
    expect_terminal_shows_model(term, s);
    std::vector<std::string> kept = term.history;
    for (int r = 0; r < s.top; ++r) EXPECT_EQ(trimmed_right(term.text[r]), "") << "row " << r;
    kept.insert(kept.end(), term.text.begin() + s.top, term.text.end() - 1);
    size_t at = 0;
    for (int mhz = 1; mhz <= 101; ++mhz) {
      char start[16];
      std::snprintf(start, sizeof start, "%10.4fM ", static_cast<double>(mhz));
      std::string want = start;
      while (at < kept.size() && kept[at].rfind(want, 0) != 0) ++at;
      ASSERT_LT(at, kept.size()) << "row of " << mhz << " MHz";
    }
    for (const std::string& row : kept) EXPECT_EQ(row.find(" Command?"), std::string::npos);
  }
}

// Without a scroll region, without erase-to-start: the same picture by other means.
TEST(TtyScreen, TerminalWithoutScrollRegionOrEraseToStartShowsTheSameScreen) {
  TestSession session;
  std::string script;
  for (int i = 1; i <= 40; ++i) script += std::to_string(i) + ".5\n";  // values on row 25
  session.run(script + "bogus\n");
  std::string lines_out;
  for (int i = 1; i <= 30; ++i) lines_out += "line " + std::to_string(i) + "\r\n";
  std::string bytes = session.bytes.substr(0, session.bytes.rfind("\x1bY  \x1b"
                                                                  "E\x1by1")) +
                      "\x1bY  " + lines_out + "\x1bY8L\x1bo";

  TtyScreen s;
  ASSERT_TRUE(load_term_caps("xterm-256color", s.caps));
  s.caps.csr.clear();
  s.caps.el1.clear();
  FakeTerminal term(25, 80);
  std::string out;
  tty_start(s, 25, 80, out);
  tty_feed(s, bytes, out);
  tty_sync(s, out);
  term.feed(out);
  expect_terminal_shows_model(term, s);
  EXPECT_EQ(screen_row(s.model, 23), "line 30");
  EXPECT_EQ(out.find("\x1b[1K"), std::string::npos);
  EXPECT_NE(out.find("\x1b[45X"), std::string::npos);  // erase_to_cursor by erasing characters
}

TEST(TtyScreen, TooSmallTerminalShowsANoticeAndDrawsAllAgainWhenLargeEnough) {
  TtyScreen s = started("xterm-256color");
  feed(s, "\x1bY!8Banner");
  std::string out;
  tty_resize(s, 20, 60, out);
  EXPECT_TRUE(s.too_small);
  FakeTerminal small(20, 60);
  small.feed(out);
  EXPECT_EQ(small.text[0], "ferrolan needs a terminal of at least 80 x 25; this one is  ");
  EXPECT_EQ(small.text[1].substr(0, 9), "60 x 20. ");
  EXPECT_EQ(feed(s, "\x1bY8!Command? "), "");  // nothing is drawn while it is too small
  out.clear();
  tty_resize(s, 25, 80, out);
  FakeTerminal big(25, 80);
  big.feed(out);
  expect_terminal_shows_model(big, s);
  EXPECT_EQ(big.text[24].substr(0, 10), " Command? ");
}

TEST(TtyScreen, TypedLineIsDrawnAtTheCursorAndTakenAwayCleanly) {
  TtyScreen s = started("xterm-256color");
  FakeTerminal term(25, 80);
  std::string out;
  tty_feed(s, "\x1bY8J<\x1bY8!Command? ", out);  // a marker at column 43, the prompt at 2
  tty_sync(s, out);
  tty_edit_draw(s, "list elem", 9, out);
  term.feed(out);
  auto with_marker = [](std::string row) { return row.append(42 - row.size(), ' ') + "<"; };
  EXPECT_EQ(term.text[24].substr(0, 43), with_marker(" Command? list elem"));
  EXPECT_EQ(term.col, 19);
  // A shorter line shows what the program drew in the cells it no longer covers.
  out.clear();
  tty_edit_draw(s, "li", 1, out);
  term.feed(out);
  EXPECT_EQ(term.text[24].substr(0, 43), with_marker(" Command? li"));
  EXPECT_EQ(term.col, 11);
  // A line longer than the row shows the part around the cursor.
  std::string long_line(100, 'a');
  long_line[99] = 'z';
  out.clear();
  tty_edit_draw(s, long_line, 100, out);
  term.feed(out);
  EXPECT_EQ(term.text[24].substr(10, 70), std::string(68, 'a') + "z ");
  EXPECT_EQ(term.col, 79);
  out.clear();
  tty_edit_clear(s, out);
  term.feed(out);
  expect_terminal_shows_model(term, s);
}

// A message stands in the message area; a typed line that reaches it takes it away, a shorter
// one leaves it. The console stream is not changed for this: only the terminal and its model.
TEST(TtyScreen, ALongTypedLineClearsTheMessageAreaOnceItReachesIt) {
  struct Case {
    size_t typed;  // characters typed after "Command? "
    bool message_kept;
  };
  for (Case k : {Case{34, true}, Case{35, false}, Case{60, false}, Case{75, false}}) {
    SCOPED_TRACE(k.typed);
    TtyScreen s = started("xterm-256color");
    FakeTerminal term(25, 80);
    std::string out;
    tty_feed(s, "\x1bY8L\x1bpIllegal Command\x1bq\x1bY8!Command? ", out);
    tty_sync(s, out);
    std::string typed(k.typed, 'x');
    tty_edit_draw(s, typed, typed.size(), out);
    term.feed(out);
    std::string row = term.text[24];
    EXPECT_EQ(row.find("Command") != std::string::npos && row.find("Illegal") != std::string::npos,
              k.message_kept)
        << row;
    if (!k.message_kept) {
      size_t end = std::min<size_t>(10 + k.typed, 80);
      EXPECT_EQ(row.substr(end), std::string(80 - end, ' ')) << row;  // no tail behind the text
      EXPECT_EQ(term.rev[24].find('r'), std::string::npos);
      // Deleting back to a short line does not bring the message back.
      out.clear();
      tty_edit_draw(s, "xx", 2, out);
      term.feed(out);
      EXPECT_EQ(term.text[24].substr(0, 14), " Command? xx  ");
      EXPECT_EQ(term.text[24].find("egal"), std::string::npos);
    }
    out.clear();
    tty_edit_clear(s, out);
    term.feed(out);
    expect_terminal_shows_model(term, s);
  }
}

TEST(TtyScreen, PictureCoversTheScreenUntilItIsTakenAway) {
  TtyScreen s = started("xterm-256color");
  feed(s, "\x1bY!8Banner\x1bY8!Command? ");
  s.hidden = true;
  std::string out;
  tty_feed(s, "\x1bY8K\x1bo\x1bY8!Limits: ", out);
  tty_edit_draw(s, "typed", 5, out);
  tty_sync(s, out);
  EXPECT_EQ(out, "");  // the picture stays as it is
  s.hidden = false;
  tty_repaint(s, out);
  FakeTerminal term(25, 80);
  term.feed(out);
  expect_terminal_shows_model(term, s);
  EXPECT_EQ(term.text[24].substr(0, 10), " Limits:  ");
}
