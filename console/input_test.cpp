// Tests of line input: tokens, numbers, expressions and the rest of a line.
#include "console/input.h"
#include "console/output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

// A console that reads the given text and then reaches the end of input.
struct ScriptConsole {
  Console c;
  std::string input;
  size_t pos = 0;

  explicit ScriptConsole(std::string text) : input(std::move(text)) {
    c.host.write = [](std::string_view) {};
    c.host.read_char = [this]() -> int {
      if (pos >= input.size()) return HOST_EOF;
      return static_cast<unsigned char>(input[pos++]);
    };
    c.host.take_break = [] { return false; };
    c.host.now = [] { return std::time_t{0}; };
    c.host.getenv = [](const char*) -> const char* { return nullptr; };
  }
  ScriptConsole(const ScriptConsole&) = delete;
  ScriptConsole& operator=(const ScriptConsole&) = delete;
};

// The letter u is one unit above the double nearest to 1e-6.
static_assert(std::bit_cast<uint64_t>(MICRO) == 0x3EB0C6F7A0B5ED8EULL);
constexpr double NAN_VALUE = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();

static void expect_same_double(double expected, double actual) {
  if (std::isnan(expected)) {
    EXPECT_TRUE(std::isnan(actual)) << actual;
  } else {
    EXPECT_EQ(std::bit_cast<uint64_t>(expected), std::bit_cast<uint64_t>(actual))
        << "expected " << expected << ", got " << actual;
  }
}

TEST(NumberToken, StatusesAndValuesOfTheGrammar) {
  struct Case {
    std::string text;
    int status;
    double value;  // checked to the bit unless the status is TOK_BAD
  };
  const Case cases[] = {
      {"47k", TOK_REAL, 47.0 * 1e3},
      {"47", TOK_INT, 47.0},
      {"4.7E3", TOK_REAL, 4700.0},
      {"470.0", TOK_REAL, 470.0},
      {"1M", TOK_REAL, 1e6},
      {"1m", TOK_REAL, 1e-3},
      {"1meg", TOK_BAD, 0},
      {"10p", TOK_REAL, 10.0 * 1e-12},
      {"1u", TOK_REAL, MICRO},
      {"2.2u", TOK_REAL, 2.2 * MICRO},
      {"3a", TOK_REAL, 3.0 * 1e-18},
      {"3F", TOK_REAL, 3.0 * 1e-15},
      {"3N", TOK_REAL, 3.0 * 1e-9},
      {"3K", TOK_REAL, 3.0 * 1e3},
      {"3g", TOK_REAL, 3.0 * 1e9},
      {"3t", TOK_REAL, 3.0 * 1e12},
      {"1x", TOK_BAD, 0},
      {".5", TOK_REAL, 0.5},
      {"5.", TOK_REAL, 5.0},
      {"-.5", TOK_REAL, -0.5},
      {".", TOK_BAD, 0},
      {"-", TOK_BAD, 0},
      {"+5", TOK_INT, 5.0},
      {"-5", TOK_INT, -5.0},
      {"1234567890123456789012345", TOK_INT, 1234567890123456789012345.0},
      {"12345678901234567890.12345", TOK_REAL, 12345678901234567890.12345},
      {"12345678901234567890123456", TOK_BAD, 0},
      {"1234567890123456789012.3456", TOK_BAD, 0},
      {"1e-400", TOK_REAL, 0.0},
      {"1e-310", TOK_REAL, 1e-310},  // typed as it stands: no operation, no check
      {"1e1000", TOK_BAD, 0},
      {"1E308", TOK_BAD, 0},
      {"1e+308", TOK_BAD, 0},
      {"0.1e308", TOK_BAD, 0},
      {".1e308", TOK_REAL, 1e307},
      {"1e307", TOK_REAL, 1e307},
      {"1e99", TOK_REAL, 1e99},
      {"1e", TOK_BAD, 0},
      {"1e-", TOK_BAD, 0},
      {"1e3k", TOK_REAL, 1e3 * 1e3},
      {"1/0", TOK_BAD, 0},
      {"1e200*1e200", TOK_BAD, 0},
      {"1e-200*1e-200", TOK_BAD, 0},              // underflow to zero
      {"1e-300/1e10", TOK_BAD, 0},                // underflow to a denormal
      {"2.2250738585072014e-308/2", TOK_BAD, 0},  // an exact denormal result
      {"1e-310*1", TOK_BAD, 0},                   // a denormal operand
      {"1e-400+1", TOK_BAD, 0},                   // the literal itself underflowed
      {"0e-400+1", TOK_REAL, 1.0},                // a zero is no underflow
      {"1e307T", TOK_REAL, INF},                  // rejected by every range check
      {"1e307T-1", TOK_BAD, 0},
      {"1-1", TOK_REAL, 0.0},
      {"0/0", TOK_REAL, NAN_VALUE},
      {"(5)", TOK_INT, 5.0},
      {"((5))", TOK_INT, 5.0},
      {"(1+2)", TOK_REAL, 3.0},
      {"-(5)", TOK_BAD, 0},
      {"+(5)", TOK_BAD, 0},
      {"2*-3", TOK_REAL, -6.0},
      {"2--3", TOK_REAL, 5.0},
      {"--3", TOK_BAD, 0},
      {"2+3k", TOK_REAL, 2.0 + 3.0 * 1e3},
      {"2*3+4*5", TOK_REAL, 26.0},
      {"2*(3+4)", TOK_REAL, 14.0},
      {"1/3", TOK_REAL, 1.0 / 3.0},
      {"12k*2", TOK_REAL, 24e3},
      {"10x", TOK_BAD, 0},
      {"1.5.2", TOK_BAD, 0},
      {"(1", TOK_BAD, 0},
      {"1)", TOK_BAD, 0},
      {"(1+", TOK_BAD, 0},
      {"#", TOK_BAD, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.text);
    ScriptConsole s(k.text + "\n");
    int status = next_token(s.c, KW_EMPTY);
    EXPECT_EQ(status, k.status);
    EXPECT_EQ(s.c.input_status, k.status);
    if (k.status != TOK_BAD) expect_same_double(k.value, s.c.token_value);
  }
}

// Flags left raised by earlier work, in the x87 unit (the engine's long doubles) and in SSE's:
// a token's checks count only what its own evaluation raises, an overflow, an underflow or a
// division by zero of its own as before.
static void raise_flags_elsewhere() {
  volatile long double big = std::numeric_limits<long double>::max();
  volatile long double tiny = std::numeric_limits<long double>::min();
  volatile long double zero = 0.0L;
  volatile long double x87 = big * big;
  x87 = tiny * tiny;
  x87 = 1.0L / zero;
  volatile double wide = std::numeric_limits<double>::max();
  volatile double sse = wide * wide;
  sse = 1e-300 * 1e-300;
  (void)x87;
  (void)sse;
}

TEST(NumberToken, FlagsRaisedBeforeTheTokenDoNotCount) {
  struct Case {
    std::string text;
    int status;
    double value;
  };
  const Case cases[] = {
      {"2*3", TOK_REAL, 6.0},               // exact
      {"1/4+1e-3", TOK_REAL, 0.25 + 1e-3},  // inexact
      {"1e-400", TOK_REAL, 0.0},            // no operation, no check
      {"1e-400+1", TOK_BAD, 0},             // the literal itself underflowed
      {"1e-320*1e3", TOK_BAD, 0},           // a denormal literal
      {"9e307*10", TOK_BAD, 0},             // overflow
      {"1e-300/1e10", TOK_BAD, 0},          // underflow to a denormal
      {"1e-200*1e-200", TOK_BAD, 0},        // underflow to zero
      {"1/0", TOK_BAD, 0},                  // division by zero
      {"3e-308a+1", TOK_BAD, 0},            // the letter's scaling underflowed to zero
  };
  for (const Case& k : cases) {
    for (bool raised : {false, true}) {
      SCOPED_TRACE(k.text + (raised ? " after raised flags" : ""));
      ScriptConsole s(k.text + "\n");
      if (raised) raise_flags_elsewhere();
      EXPECT_EQ(next_token(s.c, KW_EMPTY), k.status);
      if (k.status != TOK_BAD) expect_same_double(k.value, s.c.token_value);
    }
  }
}

static std::string repeat(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

TEST(NumberToken, HoldsEightyCharactersAndNoMore) {
  ScriptConsole fits("10" + repeat("+1", 39) + "\n");  // 80 characters
  EXPECT_EQ(next_token(fits.c, KW_EMPTY), TOK_REAL);
  EXPECT_EQ(fits.c.token_value, 49.0);
  EXPECT_EQ(next_token(fits.c, KW_EMPTY), TOK_EOL);

  ScriptConsole spills("100" + repeat("+1", 39) + "\n");  // 81 characters
  EXPECT_EQ(next_token(spills.c, KW_EMPTY), TOK_BAD);
  EXPECT_EQ(spills.c.token_text.size(), 80u);
}

TEST(NumberToken, DeepParenthesesEndAsBadWithoutExhaustingTheStack) {
  for (const char* tail : {"", "5", "5)"}) {
    SCOPED_TRACE(tail);
    ScriptConsole s(std::string(1000000, '(') + tail + "\n" + "7\n");
    EXPECT_EQ(next_token(s.c, KW_EMPTY), TOK_BAD);
    EXPECT_LE(s.c.token_text.size(), 80u);
    EXPECT_EQ(next_token(s.c, KW_EMPTY), TOK_INT);  // the rest of the line was dropped
    EXPECT_EQ(s.c.token_value, 7.0);
  }
}

TEST(NumberToken, LongRunsOfDigitsAreBadAndConsumed) {
  ScriptConsole s(std::string(200000, '9') + "e" + std::string(5000, '1') + ",3\n");
  EXPECT_EQ(next_token(s.c, KW_EMPTY), TOK_BAD);
  // The rest of the line (",3") is dropped; no line follows, so the input ends.
  EXPECT_THROW(next_token(s.c, KW_EMPTY), EndOfInput);
}

// A table for the token sequences: words that match are easy to tell from TOK_BAD.
static const char* const TEST_WORDS[] = {"A", "B", "Rest", "X", ""};

TEST(NextToken, SequencesOfStatusesOnALine) {
  struct Case {
    const char* text;
    std::vector<int> statuses;
  };
  const Case cases[] = {
      {"a,,b\n", {1, TOK_EMPTY, 2, TOK_EOL}},
      {",\n", {TOK_EMPTY, TOK_EOL}},
      {"  a  ,  b\t\n", {1, 2, TOK_EOL}},
      {"\n", {TOK_EOL}},
      {"5 a\n", {TOK_INT, 1, TOK_EOL}},
      {"5,,a\n", {TOK_INT, TOK_EMPTY, 1, TOK_EOL}},
      // blanks end a number: the plus sign has no digits after it, the line is dropped
      {"2 + 3\nx\n", {TOK_INT, TOK_BAD, 4, TOK_EOL}},
      // after a bad word the rest of its line is ignored
      {"zz a b\nb\n", {TOK_BAD, 2, TOK_EOL}},
      {"a\n\nb\n", {1, TOK_EOL, TOK_EOL, 2, TOK_EOL}},
      // an unterminated last line still ends with a line end
      {"a b", {1, 2, TOK_EOL}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.text);
    ScriptConsole s(k.text);
    for (int expected : k.statuses) EXPECT_EQ(next_token(s.c, TEST_WORDS), expected);
    EXPECT_THROW(next_token(s.c, TEST_WORDS), EndOfInput);
  }
}

TEST(NextToken, WordsUpToSeventyNineCharacters) {
  const std::string w79(79, 'Q');
  const std::string w80(80, 'Q');
  const char* const table[] = {w79.c_str(), w80.c_str(), "X", ""};
  ScriptConsole s(w79 + " x\n" + w80 + " x\nx\n");
  EXPECT_EQ(next_token(s.c, table), 1);
  EXPECT_EQ(next_token(s.c, table), 3);
  EXPECT_EQ(next_token(s.c, table), TOK_EOL);
  EXPECT_EQ(next_token(s.c, table), TOK_BAD);  // 80 characters, whatever the table holds
  EXPECT_EQ(next_token(s.c, table), 3);        // from the next line
}

TEST(NextToken, AWordWithANulByteMatchesNothing) {
  ScriptConsole s(std::string("a\0b x\n", 6));
  EXPECT_EQ(next_token(s.c, TEST_WORDS), TOK_BAD);
}

TEST(NextToken, TheEndOfInputWhileDroppingABadLineEndsTheReader) {
  ScriptConsole s("zz and what follows");  // no line end at all
  EXPECT_EQ(next_token(s.c, TEST_WORDS), TOK_BAD);
  EXPECT_THROW(next_token(s.c, TEST_WORDS), EndOfInput);
  EXPECT_THROW(next_token(s.c, TEST_WORDS), EndOfInput);  // and stays ended
}

TEST(NextToken, ALookAheadAtTheEndGivesEof) {
  ScriptConsole s("");
  s.c.lookahead = -1;
  EXPECT_EQ(next_token(s.c, TEST_WORDS), TOK_EOF);
  EXPECT_EQ(s.c.input_status, TOK_BAD);
  EXPECT_EQ(next_token(s.c, TEST_WORDS), TOK_EOF);
}

TEST(ReadReal, TakesAPendingNumberOrReadsOne) {
  {
    ScriptConsole s("50\n");
    ASSERT_EQ(next_token(s.c, KW_EMPTY), TOK_INT);
    double v = 0;
    EXPECT_EQ(read_real(s.c, &v, 0, 100), TOK_REAL);
    expect_same_double(50.0, v);
    EXPECT_EQ(s.c.input_status, 0);
    EXPECT_EQ(read_real(s.c, &v, 0, 100), TOK_EOL);  // nothing pending any more
  }
  struct Case {
    const char* text;
    double low, high;
    int status;
    double value;
  };
  const Case cases[] = {
      {"2.5k\n", 0, 1e4, TOK_REAL, 2500.0},
      {"-1e20\n", -1e20, 1e20, TOK_REAL, -1e20},
      {"1e21\n", -1e20, 1e20, TOK_BAD, 0},
      {"-2\n", 0, 10, TOK_BAD, 0},
      {"0/0\n", -INF, INF, TOK_BAD, 0},
      {"1e307T\n", -INF, std::numeric_limits<double>::max(), TOK_BAD, 0},
      {"\n", 0, 1, TOK_EOL, 0},
      {",\n", 0, 1, TOK_EMPTY, 0},
      {"word\n", 0, 1, TOK_BAD, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.text);
    ScriptConsole s(k.text);
    double v = -7;
    EXPECT_EQ(read_real(s.c, &v, k.low, k.high), k.status);
    expect_same_double(k.status == TOK_REAL ? k.value : -7, v);
  }
}

TEST(ReadReal, AValueOutOfRangeDropsTheRestOfTheLine) {
  ScriptConsole s("500 7\n8\n");
  double v = 0;
  EXPECT_EQ(read_real(s.c, &v, 0, 100), TOK_BAD);
  EXPECT_EQ(read_real(s.c, &v, 0, 100), TOK_REAL);
  EXPECT_EQ(v, 8.0);
}

TEST(ReadInt, AcceptsIntegersInRangeOnly) {
  struct Case {
    const char* text;
    int low, high;
    int status;
    int value;
  };
  const Case cases[] = {
      {"7\n", 1, 50, TOK_INT, 7},    {"(12)\n", 1, 50, TOK_INT, 12},
      {"-3\n", -5, 5, TOK_INT, -3},  {"2.0\n", 1, 50, TOK_BAD, 0},
      {"2k\n", 1, 5000, TOK_BAD, 0}, {"51\n", 1, 50, TOK_BAD, 0},
      {"0\n", 1, 50, TOK_BAD, 0},    {"99999999999999999999\n", 1, 50, TOK_BAD, 0},
      {"\n", 1, 50, TOK_EOL, 0},     {",\n", 1, 50, TOK_EMPTY, 0},
      {"x\n", 1, 50, TOK_BAD, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.text);
    ScriptConsole s(k.text);
    int v = -7;
    EXPECT_EQ(read_int(s.c, &v, k.low, k.high), k.status);
    EXPECT_EQ(v, k.status == TOK_INT ? k.value : -7);
    if (k.status == TOK_BAD) {
      EXPECT_EQ(s.c.input_status, TOK_BAD);
    }
  }
}

TEST(ReadInt, TakesAPendingIntegerButReadsPastAPendingReal) {
  ScriptConsole s("3 2.5 9\n");
  int v = 0;
  ASSERT_EQ(next_token(s.c, KW_EMPTY), TOK_INT);
  EXPECT_EQ(read_int(s.c, &v, 0, 10), TOK_INT);
  EXPECT_EQ(v, 3);
  ASSERT_EQ(next_token(s.c, KW_EMPTY), TOK_REAL);
  EXPECT_EQ(read_int(s.c, &v, 0, 10), TOK_INT);
  EXPECT_EQ(v, 9);
}

TEST(ReadInt, AnIntegerOutOfRangeDropsTheRestOfTheLine) {
  ScriptConsole s("60 7\n8\n");
  int v = 0;
  EXPECT_EQ(read_int(s.c, &v, 1, 50), TOK_BAD);
  EXPECT_EQ(read_int(s.c, &v, 1, 50), TOK_INT);
  EXPECT_EQ(v, 8);
}

TEST(ReadRestOfLine, TextUpToTheLineEnd) {
  struct Case {
    std::string text;
    int size;
    int status;
    std::string out;
  };
  const Case cases[] = {
      {std::string(40, 'a') + "\n", 41, TOK_EOL, std::string(40, 'a')},
      {std::string(41, 'a') + "\n", 41, TOK_BAD, std::string(40, 'a')},
      {"  inner  blanks  \n", 41, TOK_EOL, "  inner  blanks  "},
      {"a,b;c\n", 41, TOK_EOL, "a,b;c"},
      {"\n", 41, TOK_EMPTY, ""},
      {"x\n", 1, TOK_BAD, ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.text);
    ScriptConsole s(k.text);
    std::string out = "old";
    EXPECT_EQ(read_rest_of_line(s.c, &out, k.size), k.status);
    EXPECT_EQ(out, k.out);
    EXPECT_EQ(s.c.input_status, k.status == TOK_EMPTY ? 0 : k.status);
  }
}

TEST(ReadRestOfLine, StartsAfterTheWordAndWaitsForANewLineOnceItEnded) {
  ScriptConsole s("t ,  My Amp \nnext\n" + std::string(90, 'z') + "\nafter\n");
  std::string out;
  const char* const words[] = {"Title", ""};
  ASSERT_EQ(next_token(s.c, words), 1);  // Title; the blanks and one comma are skipped
  EXPECT_EQ(read_rest_of_line(s.c, &out, 41), TOK_EOL);
  EXPECT_EQ(out, "  My Amp ");  // blanks after the comma belong to the text
  EXPECT_EQ(read_rest_of_line(s.c, &out, 41), TOK_EOL);
  EXPECT_EQ(out, "next");
  EXPECT_EQ(read_rest_of_line(s.c, &out, 80), TOK_BAD);
  EXPECT_EQ(out.size(), 79u);
  EXPECT_EQ(read_rest_of_line(s.c, &out, 80), TOK_EOL);  // the long line's rest was dropped
  EXPECT_EQ(out, "after");
}

TEST(ReadWord, WordsEmptyFieldsAndLineEnds) {
  struct Case {
    const char* text;
    int size;
    int status;
    const char* out;
  };
  const Case cases[] = {
      {"R1 rest\n", 11, TOK_WORD, "R1"},
      {"  Q-2.x,rest\n", 11, TOK_WORD, "Q-2.x"},
      {"0123456789\n", 11, TOK_WORD, "0123456789"},
      {"0123456789A\n", 11, TOK_BAD, "0123456789"},
      {",rest\n", 11, TOK_EMPTY, ""},
      {"\n", 11, TOK_EOL, ""},
      {"   \n", 11, TOK_EOL, ""},  // blanks alone are no word
      {"   ,x\n", 11, TOK_EMPTY, ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.text);
    ScriptConsole s(k.text);
    std::string out = "old";
    EXPECT_EQ(read_word(s.c, &out, k.size), k.status);
    EXPECT_EQ(out, k.out);
  }
}

TEST(ReadWord, SkipsBlanksAndOneCommaAfterTheWord) {
  ScriptConsole s("L1 , 5\n");
  std::string out;
  EXPECT_EQ(read_word(s.c, &out, 11), TOK_WORD);
  EXPECT_EQ(next_token(s.c, KW_EMPTY), TOK_INT);
}

TEST(ReadWord, AfterABadLineReadsTheNextLineWhole) {
  // The dropped line is done with: the word's own line is not dropped after it.
  ScriptConsole s("zz bad\nname rest\n");
  std::string out;
  EXPECT_EQ(next_token(s.c, TEST_WORDS), TOK_BAD);
  EXPECT_EQ(read_word(s.c, &out, 11), TOK_WORD);
  EXPECT_EQ(out, "name");
  EXPECT_EQ(next_token(s.c, TEST_WORDS), 3);
}

// A wait's key: CR and LF both end it as a line end; the LF of a CR LF belongs to the CR and is
// dropped by whoever reads next, the next wait or the line reader, and only when it comes next.
TEST(ReadKey, CarriageReturnOwesTheLfThatFollowsIt) {
  struct Case {
    const char* input;
    std::string reads;  ///< 'k' for read_key, 'i' for input_char
    std::vector<int> got;
  };
  const Case cases[] = {
      {"\r\nx", "ki", {'\n', 'x'}},
      {"\r\n\n", "ki", {'\n', '\n'}},  // only the first LF is the CR's
      {"\rx\n", "kii", {'\n', 'x', '\n'}},
      {"\r\n\r\n", "kk", {'\n', '\n'}},  // the next wait drops it too
      {"\n\nq", "kk", {'\n', '\n'}},     // an LF owes nothing
      {"ab\r", "kkk", {'a', 'b', '\n'}},
      {"\r", "kk", {'\n', HOST_EOF}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(k.input)));
    ScriptConsole s(k.input);
    std::vector<int> got;
    for (char how : k.reads) got.push_back(how == 'k' ? read_key(s.c) : input_char(s.c));
    EXPECT_EQ(got, k.got);
  }
}

// A host with keys of its own: every wait reads them, with its limit, and the line reader
// reads the script. A key is no part of a line: the end of input after keys ends no line.
TEST(ReadKey, TheHostsKeysComeWithTheWaitsLimit) {
  ScriptConsole s("cmd");
  std::vector<int> keys = {'a', HOST_NO_KEY, '\r', '\n', 'b'};
  std::vector<int> waits;
  size_t next = 0;
  s.c.host.read_key = [&](int wait_ms) {
    waits.push_back(wait_ms);
    return next < keys.size() ? keys[next++] : HOST_EOF;
  };
  std::vector<int> got;
  got.push_back(read_key(s.c));
  got.push_back(read_key(s.c, 0));
  got.push_back(read_key(s.c, 250));  // the CR; its LF is dropped at the next read
  got.push_back(read_key(s.c, 250));
  EXPECT_EQ(got, (std::vector<int>{'a', HOST_NO_KEY, '\n', 'b'}));
  EXPECT_EQ(waits, (std::vector<int>{-1, 0, 250, 250, 250}));
  for (int ch : {'c', 'm', 'd', '\n'}) EXPECT_EQ(input_char(s.c), ch);  // the script's line
  EXPECT_EQ(waits.size(), 5u);
  EXPECT_THROW(input_char(s.c), EndOfInput);

  ScriptConsole after_keys("");
  after_keys.c.host.read_key = [&](int) { return 'x'; };
  EXPECT_EQ(read_key(after_keys.c), 'x');
  EXPECT_THROW(input_char(after_keys.c), EndOfInput);  // no line end for the key
}

// format_typed writes what the reader reads back to the same double, short where it can be.
TEST(TypedNumber, TheReaderReadsItBackToTheBit) {
  struct Case {
    double value;
    const char* text;  // "" where only the round trip is checked
  };
  const Case cases[] = {
      {47e3, "47k"},
      {47.0 * 1e3, "47k"},
      {MICRO, "1u"},
      {2.2 * MICRO, "2.2u"},
      {12.665 * 1e-3, "12.665m"},
      {10 * 1e-12, "10p"},
      {1e-9, "1n"},
      {50, "50"},
      {0.25, "250m"},
      {0, "0"},
      {1e6, "1M"},
      {100e6, "100M"},
      {1.0 / 3, ""},
      {1e-20, ""},
      {1.5e-300, ""},
      {1e20, ""},
      {-40, "-40"},
      {999.5 * 1e3, "999.5k"},
      {1e-6, ""},
      {0.999, "999m"},
      {6.283185307179586, ""},
      {20 * 1e-15, "20f"},
      {20e-15, ""},
      {1e10, "10G"},
      {2e10, "20G"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.value);
    std::string text = format_typed(k.value);
    if (k.text[0] != '\0') {
      EXPECT_EQ(text, k.text);
    }
    ScriptConsole s(text + "\n");
    double back = -1;
    int status = read_real(s.c, &back, -1e308, 1e308);
    EXPECT_EQ(status, TOK_REAL) << text;
    expect_same_double(k.value, back);
    EXPECT_EQ(next_token(s.c, KW_EMPTY), TOK_EOL) << text;  // one token, nothing after it
  }
}

// The grammar's own refusal of a literal: an exponent of three digits without a minus that, with
// the digits before the point, passes 308.
static bool refused_by_grammar(const std::string& text) {
  const size_t e = text.find_first_of("eE");
  if (e == std::string::npos) return false;
  const size_t start = text[0] == '-' || text[0] == '+' ? 1 : 0;
  const size_t point = std::min(text.find('.'), e);
  size_t digits = e + 1;
  const bool minus = text[digits] == '-';
  if (text[digits] == '-' || text[digits] == '+') ++digits;
  const std::string exponent = text.substr(digits);
  return exponent.size() == 3 && !minus &&
         std::stoi(exponent) + static_cast<int>(point - start) > 308;
}

// Every literal converts as the C library's strtod converts its text: random literals of every
// length and power of ten, the edges of 2^53 and of 10^22 (where the exact products end), zeros
// and signs, checked to the bit.
TEST(NumberToken, LiteralsConvertAsTheLibraryDoes) {
  std::vector<std::string> texts = {"9007199254740991",
                                    "9007199254740992",
                                    "9007199254740993",
                                    "9007199254740994",
                                    "900719925474099.3",
                                    "90071992547409.93e1",
                                    "1e22",
                                    "1e23",
                                    "1e-22",
                                    "1e-23",
                                    "9007199254740992e22",
                                    "9007199254740992e-22",
                                    "9007199254740993e-22",
                                    "0.000",
                                    "-0",
                                    "-0.0e5",
                                    "000000000000000000001",
                                    "0.1",
                                    "0.3",
                                    "-123.456e-7",
                                    "1234567890123456789012345",
                                    "4.5e-17",
                                    "+7",
                                    "1e308",
                                    "1e-307",
                                    "2.5e-308",
                                    "5e-324",
                                    "123456.789e-15",
                                    "3.141592653589793",
                                    "2.718281828459045e0",
                                    "0.000000000000000000000001",
                                    "100000000000000000000000e-1"};
  std::mt19937_64 random(20261225);
  for (int i = 0; i < 20000; ++i) {
    std::string text;
    if (random() % 4 == 0) text += random() % 2 == 0 ? "-" : "+";
    const bool long_run = random() % 3 == 0;  // the calls in their order, whatever the compiler
    const int digits = 1 + static_cast<int>(random() % (long_run ? 25 : 17));
    const int point = static_cast<int>(random() % (digits + 2)) - 1;  // -1: none
    for (int d = 0; d < digits; ++d) {
      if (d == point) text += '.';
      text +=
          static_cast<char>('0' + (d == 0 && random() % 3 != 0 ? 1 + random() % 9 : random() % 10));
    }
    if (point == digits) text += '.';
    switch (random() % 4) {
      case 0: break;
      case 1: text += 'e' + std::to_string(static_cast<int>(random() % 61) - 30); break;
      case 2: text += "E+" + std::to_string(random() % 23); break;
      default: text += 'e' + std::to_string(static_cast<int>(random() % 601) - 300); break;
    }
    texts.push_back(text);
  }
  std::string input;
  for (const std::string& text : texts) input += text + "\n";
  ScriptConsole s(input);
  int converted = 0;
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    const int status = next_token(s.c, KW_EMPTY);
    const double expected = std::strtod(text.c_str(), nullptr);
    if (std::isnormal(expected) && !refused_by_grammar(text)) {
      EXPECT_NE(status, TOK_BAD);
    }
    if (status != TOK_BAD) {
      EXPECT_TRUE(status == TOK_INT || status == TOK_REAL) << status;
      expect_same_double(expected, s.c.token_value);
      ++converted;
    }
    if (status != TOK_BAD) {
      EXPECT_EQ(next_token(s.c, KW_EMPTY), TOK_EOL);
    }
  }
  EXPECT_GT(converted, 15000);
}

// A host that names its input buffer has its bytes taken from there in order, read_char asked
// only once none is left; a host that names its Ctrl-Break flag is asked for a break only while
// the flag is set.
TEST(InputChar, HostsBufferAndBreakFlag) {
  Console c;
  std::string buffer = "ab\r\n";
  size_t pos = 0;
  int asked = 0;
  int polled = 0;
  std::sig_atomic_t flag = 0;
  c.host.read_char = [&] { return ++asked == 1 ? 'z' : HOST_EOF; };
  c.host.take_break = [&] {
    ++polled;
    return false;
  };
  c.host.input = &buffer;
  c.host.input_pos = &pos;
  c.host.break_flag = &flag;
  EXPECT_EQ(input_char(c), 'a');
  EXPECT_EQ(input_char(c), 'b');
  EXPECT_EQ(input_char(c), '\n');
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(pos, 4u);
  EXPECT_EQ(c.lines_ended, 1);
  EXPECT_EQ(polled, 0);
  flag = 1;
  EXPECT_EQ(input_char(c), 'z');
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(polled, 1);
  c.host.break_flag = nullptr;     // no flag named: every read polls
  EXPECT_EQ(input_char(c), '\n');  // the unterminated last line still ends
  EXPECT_EQ(polled, 2);
  EXPECT_THROW(input_char(c), EndOfInput);
}
