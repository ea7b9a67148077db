// Tests of terminal control: the bytes of every screen operation.
#include "console/terminal.h"

#include <gtest/gtest.h>

#include "tests/session.h"

// Checks terminal operations first as raw bytes, then by their effect on the session's live screen
// model, and last through a bare Console whose host supplies its own stream buffer. The first test
// walks a table of operations, while the others run one scenario each.
TEST(Terminal, SendsTheExactSequences) {
  struct Case {
    const char* name;
    // A plain function pointer takes both the terminal functions themselves and lambdas without
    // captures, which supply fixed arguments or chain several calls.
    void (*op)(Console&);
    std::string bytes;
  };
  const Case cases[] = {
      {"cursor_to(2,25)", [](Console& c) { cursor_to(c, 2, 25); }, "\x1b\x59\x38\x21"},
      {"cursor_to(1,1)", [](Console& c) { cursor_to(c, 1, 1); }, "\x1b\x59\x20\x20"},
      {"cursor_to(80,24)", [](Console& c) { cursor_to(c, 80, 24); }, std::string("\x1bY7o")},
      {"clear_screen", clear_screen,
       "\x1bY  \x1b"
       "E"},
      {"screen_open", screen_open,
       "\x1bY  \x1b"
       "E\x1bx1\x1bx4\x1bx5"},
      {"screen_close", screen_close,
       "\x1bY  \x1b"
       "E\x1by1\x1by4\x1by5"},
      {"erase ops",
       [](Console& c) {
         erase_line(c);
         erase_to_end_of_line(c);
         erase_to_cursor(c);
       },
       "\x1bl\x1bK\x1bo"},
      {"cursor ops",
       [](Console& c) {
         cursor_up(c);
         save_cursor(c);
         restore_cursor(c);
       },
       "\x1b"
       "A\x1bj\x1bk"},
      {"show_reverse", [](Console& c) { show_reverse(c, "List Empty"); }, "\x1bpList Empty\x1bq"},
      {"line ends",
       [](Console& c) {
         console_line_end(c);
         console_bare_lf(c);
       },
       "\r\n\n"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // A new session for each case keeps the bytes of one operation out of the next comparison.
    TestSession t;
    k.op(t.shell.con);
    EXPECT_EQ(t.take_bytes(), k.bytes);
  }
}

TEST(ScreenModel, ScreenCloseLeavesVisibleUnderlineCursorAndNoStatusLine) {
  TestSession t;
  screen_open(t.shell.con);
  cursor_to(t.shell.con, 45, 25);
  show_reverse(t.shell.con, "Illegal Command");
  EXPECT_TRUE(t.live.status_line);
  EXPECT_FALSE(t.live.cursor_visible);
  EXPECT_TRUE(t.live.block_cursor);
  // "Illegal Command" has 15 characters, so it fills columns 45 to 59.
  EXPECT_TRUE(screen_reverse_at(t.live, 45, 25, 15));
  screen_close(t.shell.con);
  EXPECT_FALSE(t.live.status_line);
  EXPECT_TRUE(t.live.cursor_visible);
  EXPECT_FALSE(t.live.block_cursor);
  EXPECT_EQ(screen_row(t.live, 25), "");
}

TEST(ScreenModel, ScrollsRowsOneToTwentyFourButNeverTheStatusLine) {
  TestSession t;
  Console& c = t.shell.con;
  status_line_on(c);
  cursor_to(c, 1, 25);
  console_write(c, "status");
  cursor_to(c, 1, 1);
  for (int i = 1; i <= 30; ++i) {
    console_write(c, "line " + std::to_string(i));
    console_line_end(c);
  }
  EXPECT_EQ(screen_row(t.live, 1), "line 8");
  EXPECT_EQ(screen_row(t.live, 23), "line 30");
  EXPECT_EQ(screen_row(t.live, 25), "status");
}

// A host that names its stream buffer gets the bytes appended there, and its write is called,
// with no bytes, each time the buffer has reached the limit.
TEST(Terminal, StreamBufferTakesTheBytesAndIsPassedOnAtItsLimit) {
  Console c;
  std::string buffer;
  std::string passed;
  int calls = 0;
  // Plays the host: it has to clear the buffer, or the size would stay at the limit and the next
  // write would call it again.
  c.host.write = [&](std::string_view bytes) {
    EXPECT_TRUE(bytes.empty());
    ++calls;
    passed += buffer;
    buffer.clear();
  };
  c.host.stream = &buffer;
  c.host.stream_limit = 8;
  console_write(c, "abc");
  cursor_to(c, 1, 1);
  // Three letters and a four-byte cursor sequence make 7 bytes, one short of the limit.
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(buffer, "abc\x1bY  ");
  console_line_end(c);  // 9 bytes: passed on
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(passed, "abc\x1bY  \r\n");
  // An empty write onto an empty buffer stays below the limit, so the host is not called.
  console_write(c, "");
  EXPECT_EQ(calls, 1);
  // Ten bytes exceed the limit in a single append and are handed over in one call, not cut at 8.
  console_write(c, "0123456789");
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(passed + buffer, "abc\x1bY  \r\n0123456789");
}
