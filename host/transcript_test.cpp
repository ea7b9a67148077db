#include "host/transcript.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

// The transcript of a stream, fed in pieces of three bytes so that sequences are cut apart.
static std::string transcript_of(std::string_view stream) {
  Transcript t;
  std::string out;
  for (size_t i = 0; i < stream.size(); i += 3) transcript_feed(t, stream.substr(i, 3), out);
  transcript_finish(t, out);
  return out;
}

// A stream and the transcript it must give.
struct TranscriptCase {
  const char* what;
  std::string stream;
  std::string expected;
};

// Each case's stream gives the case's transcript.
static void expect_transcripts(const std::vector<TranscriptCase>& cases) {
  for (const TranscriptCase& k : cases) {
    SCOPED_TRACE(k.what);
    EXPECT_EQ(transcript_of(k.stream), k.expected);
  }
}

TEST(Transcript, RowsGoOutAsLinesWithTheBlankRowsBetweenThem) {
  expect_transcripts({
      {"lines of a listing",
       "\x1bY  \x1b"
       "Eone\r\n  two\r\n\r\nfour\r\n\r\n\r\n",
       "one\n  two\n\nfour\n"},
      {"a row is complete before the cursor leaves it", "\x1bY  abc\x1bY  X\r\n", "Xbc\n"},
      {"text placed by cursor_to", "\x1bY! Banner\x1bY$ Row 5", "\nBanner\n\n\nRow 5\n"},
      {"the page so far goes out at clear_screen",
       "first\x1bY  \x1b"
       "Esecond\r\n",
       "first\nsecond\n"},
      {"erased rows are not written", "\x1bY  gone\x1bl\x1bY! kept\r\n", "\nkept\n"},
      {"characters that are not printable ASCII",
       "a\x01\x85"
       "b\x1bZc\r\n",
       "a?bc\n"},
  });
}

TEST(Transcript, ScrollingKeepsEveryLineInOrder) {
  std::string stream =
      "\x1bY  \x1b"
      "E";
  std::string expected;
  for (int i = 1; i <= 60; ++i) {
    std::string line = i % 10 == 0 ? "" : "line " + std::to_string(i);
    stream += line + "\r\n";
    expected += line + "\n";
  }
  expected.resize(expected.size() - 1);  // line 60 is blank: a blank row at the end is left out
  EXPECT_EQ(transcript_of(stream), expected);
}

TEST(Transcript, StatusLineTextAndMessagesAreLinesOfTheirOwn) {
  expect_transcripts({
      {"a message", "\x1bY8L\x1bK\x1bpIllegal Command\x1bq\x1bY  ", "? Illegal Command\n"},
      {"a value shown on row 25", "\x1bY8L 333.33333m\r\n", " 333.33333m\n"},
      {"a prompt never answered",
       "\x1bY8K\x1bo\x1bY8!Command? \x1bY  \x1b"
       "E\x1by1",
       ""},
      {"rows above go out first", "\x1bY  listed\x1bY8L\x1bpList Empty\x1bq",
       "listed\n? List Empty\n"},
      {"the title prompt with its marker", "\x1bY8J\x1bl<\x1bY8 ? new title\r\n",
       "? new title" + std::string(31, ' ') + "<\n"},
  });
}

// The typed lines stand where a terminal echoes them; an entry line typed again goes out again.
TEST(Transcript, EchoedInputCompletesPromptsAndEntryLines) {
  Transcript t;
  std::string out;
  transcript_feed(t, "\x1bY8K\x1bo\x1bY8!Command? ", out);
  transcript_echo(t, "append elem", out);
  transcript_feed(t,
                  "\x1bY  \x1b"
                  "E\r\n\r\n\x1b"
                  "A\x1bj\x1bk\x1bl    1   ",
                  out);
  transcript_echo(t, "res r1 1 x", out);
  transcript_feed(t, "\x1bY8L\x1bK\x1bpIllegal Node Value\x1bq\x1bk\x1bl    1   ", out);
  transcript_echo(t, "res r1 1 0 50", out);
  transcript_finish(t, out);
  EXPECT_EQ(out,
            "Command? append elem\n"
            "\n"
            "    1   res r1 1 x\n"
            "? Illegal Node Value\n"
            "    1   res r1 1 0 50\n");
}

// Input from a terminal: the prompt goes out before the read so that the user sees it.
TEST(Transcript, InteractivePromptsGoOutBeforeTheRead) {
  struct Case {
    const char* what;
    bool terminal_echo;
    std::string expected;
  };
  const Case cases[] = {
      // The terminal has shown "list" and its line end itself.
      {"output to the same terminal", true, "Command? ? Illegal Command\nCommand? \nCommand? \n"},
      {"output to a file", false, "Command? list\n? Illegal Command\nCommand? \nCommand? \n"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Transcript t;
    t.interactive = true;
    t.terminal_echo = k.terminal_echo;
    std::string out;
    transcript_feed(t, "\x1bY8!Command? ", out);
    transcript_wait(t, out);
    EXPECT_EQ(out, "Command? ");
    transcript_echo(t, "list", out);
    transcript_feed(t, "\x1bY8L\x1bpIllegal Command\x1bq\x1bY8K\x1bo\x1bY8!Command? ", out);
    transcript_wait(t, out);
    // Ctrl-C: no line comes, the prompt is drawn again and goes out on a line of its own.
    transcript_feed(t, "\x1bY8K\x1bo\x1bY8!Command? ", out);
    transcript_wait(t, out);
    transcript_finish(t, out);
    EXPECT_EQ(out, k.expected);
  }
}

// "Illegal Termination(s)" is written in normal video in the message area without a line end:
// it still gets a line of its own, before the next command's line or at the end.
TEST(Transcript, MessageLeftStandingInTheMessageAreaIsALineOfItsOwn) {
  for (bool interactive : {false, true}) {
    SCOPED_TRACE(interactive);
    Transcript t;
    t.interactive = interactive;
    std::string out;
    transcript_feed(t, "\x1bY8K\x1bY8!Command? \x1bY8LIllegal Termination(s)", out);
    transcript_feed(t, "\x1bY8K\x1bY8!Command? ", out);
    transcript_wait(t, out);
    transcript_echo(t, "rs 50", out);
    transcript_feed(t, "\x1bY8K\x1bY8!Command? \x1bY8LIllegal Termination(s)", out);
    transcript_finish(t, out);
    EXPECT_EQ(out, "? Illegal Termination(s)\nCommand? rs 50\n? Illegal Termination(s)\n");
  }
}

// A random console stream: runs of text longer and shorter than a row, control bytes, bytes
// above 126, and every escape sequence, the cursor sent to rows and columns in and out of range
// (row 25 among them), reverse video and the status line on and off.
static std::string random_stream(std::mt19937& rng) {
  std::string s;
  std::uniform_int_distribution<int> kind(0, 19);
  std::uniform_int_distribution<int> length(1, 100);
  std::uniform_int_distribution<int> printable(32, 126);
  std::uniform_int_distribution<int> place(0, 90);
  const char* const sequences[] = {
      "\x1b"
      "E",
      "\x1bK",
      "\x1bl",
      "\x1bo",
      "\x1b"
      "A",
      "\x1bj",
      "\x1bk",
      "\x1bp",
      "\x1bq",
      "\x1bx1",
      "\x1by1",
      "\x1bz"};
  for (int n = 0; n < 120; ++n) {
    const int k = kind(rng);
    if (k < 7) {
      for (int c = length(rng); c > 0; --c) s.push_back(static_cast<char>(printable(rng)));
    } else if (k < 10) {
      s += k == 7 ? "\r\n" : (k == 8 ? "\n" : "\r");
    } else if (k == 10) {
      s += "\b\t\a";
      s.push_back(static_cast<char>(200));
    } else if (k < 14) {
      s += "\x1bY";
      s.push_back(static_cast<char>(31 + (k == 13 ? 25 : place(rng) / 3)));
      s.push_back(static_cast<char>(31 + place(rng)));
    } else {
      s += sequences[static_cast<size_t>(rng()) % (sizeof sequences / sizeof sequences[0])];
    }
  }
  return s;
}

// Runs of text applied in one piece give what their bytes give one by one: the same screen
// cells and cursor as every byte's event applied alone, and the same transcript as the stream
// fed a byte at a time.
TEST(Transcript, TextRunsInOnePieceAsByteByByte) {
  std::mt19937 rng(20261225);
  for (int trial = 0; trial < 300; ++trial) {
    SCOPED_TRACE(trial);
    const std::string stream = random_stream(rng);
    ScreenModel whole, bytes;
    Transcript tWhole, tBytes;
    std::string outWhole, outBytes;
    screen_feed(whole, stream);
    transcript_feed(tWhole, stream, outWhole);
    h19_each_event(bytes.parser, stream, [&](const H19Event& e) { screen_apply(bytes, e); });
    for (char ch : stream) transcript_feed(tBytes, std::string_view(&ch, 1), outBytes);
    transcript_finish(tWhole, outWhole);
    transcript_finish(tBytes, outBytes);
    EXPECT_EQ(outWhole, outBytes);
    for (int r = 0; r < SCREEN_ROWS; ++r) {
      for (int c = 0; c < SCREEN_COLUMNS; ++c) {
        ASSERT_EQ(whole.cells[r][c].ch, bytes.cells[r][c].ch) << r << " " << c;
        ASSERT_EQ(whole.cells[r][c].reverse, bytes.cells[r][c].reverse) << r << " " << c;
      }
    }
    EXPECT_EQ(whole.row, bytes.row);
    EXPECT_EQ(whole.column, bytes.column);
  }
}
