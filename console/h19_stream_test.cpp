// Tests of the console stream reader: text, control bytes and escape sequences.
#include "console/h19_stream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/terminal.h"
#include "tests/session.h"

namespace {

// The events of a stream as short text: the code's number, then what it carries.
std::string describe(const H19Event& e) {
  // Two events compare equal when this text matches, so a field that does not belong to the
  // event's code is left out and cannot fail a test. The character follows a colon only for the
  // three codes that carry one.
  std::string text = std::to_string(static_cast<int>(e.code));
  if (e.code == H19Code::TEXT || e.code == H19Code::MODE_SET || e.code == H19Code::MODE_RESET)
    text += std::string(":") + e.ch;
  // Column comes before row here, while the event's initializers give row before column:
  // {CURSOR_TO, 0, 25, 80} ends in ":80,25".
  if (e.code == H19Code::CURSOR_TO)
    text.append(":").append(std::to_string(e.column)).append(",").append(std::to_string(e.row));
  return text;
}

// One parser serves all the chunks, because a sequence begun in one chunk can only be finished in
// the next if its state is kept between them.
std::vector<std::string> events_of(const std::vector<std::string>& chunks) {
  H19Parser parser;
  std::vector<std::string> events;
  for (const std::string& chunk : chunks)
    h19_each_event(parser, chunk, [&](const H19Event& e) { events.push_back(describe(e)); });
  return events;
}

// Expected events go through describe as well, so both sides are compared, and printed on failure,
// as the same kind of text.
std::vector<std::string> expect(std::initializer_list<H19Event> list) {
  std::vector<std::string> out;
  for (const H19Event& e : list) out.push_back(describe(e));
  return out;
}

}  // namespace

// What each operation of the console writes reads back as the event it stands for.
TEST(H19Stream, TheWritersOperationsReadBackAsTheirEvents) {
  struct Case {
    const char* name;
    // A plain function pointer takes screen_open directly and the lambdas by conversion, which
    // works only while they capture nothing.
    void (*op)(Console&);
    std::vector<std::string> events;
  };
  const Case cases[] = {
      {"cursor_to", [](Console& c) { cursor_to(c, 80, 25); },
       expect({{H19Code::CURSOR_TO, 0, 25, 80}})},
      {"screen_open", screen_open,
       expect({{H19Code::CURSOR_TO, 0, 1, 1},
               {H19Code::CLEAR},
               {H19Code::MODE_SET, '1'},
               {H19Code::MODE_SET, '4'},
               {H19Code::MODE_SET, '5'}})},
      {"screen_close", screen_close,
       expect({{H19Code::CURSOR_TO, 0, 1, 1},
               {H19Code::CLEAR},
               {H19Code::MODE_RESET, '1'},
               {H19Code::MODE_RESET, '4'},
               {H19Code::MODE_RESET, '5'}})},
      {"erases",
       [](Console& c) {
         erase_line(c);
         erase_to_end_of_line(c);
         erase_to_cursor(c);
       },
       expect({{H19Code::ERASE_LINE}, {H19Code::ERASE_TO_END}, {H19Code::ERASE_TO_CURSOR}})},
      {"cursor",
       [](Console& c) {
         cursor_up(c);
         save_cursor(c);
         restore_cursor(c);
       },
       expect({{H19Code::CURSOR_UP}, {H19Code::SAVE_CURSOR}, {H19Code::RESTORE_CURSOR}})},
      {"show_reverse", [](Console& c) { show_reverse(c, "Ok"); },
       expect({{H19Code::REVERSE_ON},
               {H19Code::TEXT, 'O'},
               {H19Code::TEXT, 'k'},
               {H19Code::REVERSE_OFF}})},
      {"line ends",
       [](Console& c) {
         // The two calls together give one carriage return and two line feeds: the bare line feed
         // brings no carriage return of its own.
         console_line_end(c);
         console_bare_lf(c);
       },
       expect({{H19Code::CARRIAGE_RETURN}, {H19Code::LINE_FEED}, {H19Code::LINE_FEED}})},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // A new session for each case keeps the bytes of earlier cases out of this one's events.
    TestSession t;
    k.op(t.shell.con);
    EXPECT_EQ(events_of({t.bytes}), k.events);
  }
}

// Control bytes, bytes above the ASCII range and unknown sequences, and a sequence cut off
// at any point between two writes: the same events either way.
TEST(H19Stream, ControlBytesUnknownSequencesAndSequencesSplitAcrossWrites) {
  // A hex escape takes in every hex digit after it, so a sequence whose next character is 0-9, a-f
  // or A-F needs its literal split there.
  const std::string stream = std::string("a\b\t\a\f\x7f\xe9\x1bz\x1b\x1b") + "\x1bY\x1b!\x1bx5";
  // ESC ESC is one unknown sequence; its second byte does not start another. After ESC Y, the next
  // two bytes are data, row first, each less 31: ESC gives 27 - 31 = -4 and '!' gives 33 - 31 = 2.
  const std::vector<std::string> events = expect({{H19Code::TEXT, 'a'},
                                                  {H19Code::BACKSPACE},
                                                  {H19Code::TAB},
                                                  {H19Code::BELL},
                                                  {H19Code::IGNORED},
                                                  {H19Code::IGNORED},
                                                  {H19Code::TEXT, '\xe9'},
                                                  {H19Code::UNKNOWN_ESCAPE},
                                                  {H19Code::UNKNOWN_ESCAPE},
                                                  {H19Code::CURSOR_TO, 0, -4, 2},
                                                  {H19Code::MODE_SET, '5'}});
  EXPECT_EQ(events_of({stream}), events);
  // The stream has 18 bytes, so cuts run from 1 to 17 and neither part is empty. Cut 12 parts ESC
  // from Y, and cut 13 leaves ESC Y waiting for its row.
  for (size_t cut = 1; cut < stream.size(); ++cut) {
    SCOPED_TRACE(cut);
    EXPECT_EQ(events_of({stream.substr(0, cut), stream.substr(cut)}), events);
  }
  EXPECT_EQ(h19_printable('A'), 'A');
  // Byte 0xe9 arrives as a TEXT event above yet becomes '?' here, so a TEXT event's character is
  // not necessarily printable.
  EXPECT_EQ(h19_printable('\x1b'), '?');
  EXPECT_EQ(h19_printable('\xe9'), '?');
}
