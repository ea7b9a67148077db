// Tests of the circuit file reader: its tokenizer, the sections, the lines it leaves out.
#include "circuit/circuit_file.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "circuit/listing.h"
#include "console/keywords.h"
#include "tests/fixtures.h"

namespace {

// Feeds small hand-written circuit files to the reader and checks what it returns, what lands in
// the circuit and how many lines it leaves out. Bytes puts a text into a reader, Line also moves
// it to the first line for the token tests, and load runs the whole read and keeps the circuit
// with the skip count. The token tests depend on call order, because each read moves the reader's
// cursor on. The circuit tests depend on line order: a title, a separator, the two terminations, a
// separator, elements up to an empty line, another separator, then frequency entries.
const double MICRO = std::bit_cast<double>(0x3EB0C6F7A0B5ED8EULL);

// A reader over bytes held in a temporary file, read as GET reads a file.
struct Bytes {
  // The text is written with its length, so zero bytes in it reach the file too. The rewind is
  // needed because the position stands at the end after writing. The reader holds the content once
  // file_read_whole returns, so the file can be closed here while the tests go on reading.
  explicit Bytes(const std::string& text) {
    std::FILE* f = std::tmpfile();
    std::fwrite(text.data(), 1, text.size(), f);
    std::rewind(f);
    EXPECT_TRUE(file_read_whole(reader, f));
    std::fclose(f);
  }
  FileReader reader;
};

// A reader positioned on the first line of text.
struct Line : Bytes {
  // The line end is added because a last line without one is reported as FILE_END and not as a
  // line, as the FileNextLine test shows with "last".
  explicit Line(const std::string& text) : Bytes(text + "\n") { file_next_line(reader); }
};

struct Loaded {
  Circuit circuit;
  int skipped = 0;
};

// Reads into a fresh circuit. A test that needs values in the circuit beforehand has to call
// read_circuit_text itself, as the refused termination test does.
Loaded load(const std::string& text) {
  Bytes b(text);
  Loaded l;
  l.skipped = read_circuit_text(b.reader, l.circuit);
  return l;
}

// The whole-circuit listing as the writer puts it into a file.
std::string listing_of(const Circuit& circuit) {
  Console con;
  // Swallows whatever the listing sends to the console, so that the result holds just what goes to
  // the stream.
  con.host.write = [](std::string_view) {};
  char* buffer = nullptr;
  size_t size = 0;
  // open_memstream allocates and grows the buffer itself. The pointer and size are valid only
  // after a flush or close, so the close must come before the string is built, and the buffer must
  // be freed here.
  std::FILE* f = open_memstream(&buffer, &size);
  circuit_listing(con, circuit, OutStream{f}, false);
  std::fclose(f);
  std::string out(buffer, size);
  free(buffer);
  return out;
}

// A line holds up to 131 characters: one of exactly that length is an ordinary line, one of 133 is
// cut. CR LF and bare LF both end a line, and neither is kept in it.
TEST(FileNextLine, ReturnsLinesEmptyLinesLongLinesAndTheEnd) {
  std::string line131(131, 'a');
  Bytes b("ab\r\n\r\n" + line131 + "\n" + line131 + "xy\nlast");
  FileReader& r = b.reader;
  EXPECT_EQ(file_next_line(r), FILE_LINE);
  EXPECT_EQ(r.line, "ab");
  EXPECT_EQ(file_next_line(r), FILE_EMPTY_LINE);
  EXPECT_EQ(file_next_line(r), FILE_LINE);
  EXPECT_EQ(r.line, line131);
  EXPECT_EQ(file_next_line(r), FILE_LONG_LINE);  // the x is dropped, y stays for the next line
  EXPECT_EQ(r.line, line131);
  EXPECT_EQ(file_next_line(r), FILE_LINE);
  EXPECT_EQ(r.line, "y");
  EXPECT_EQ(file_next_line(r), FILE_END);  // "last" has no line end
  // cutLine tells an end reached in the middle of a line from an end at a line start, which the
  // Ctrl-Z test expects to be false.
  EXPECT_TRUE(r.cutLine);
  EXPECT_EQ(file_next_line(r), FILE_END);
}

TEST(FileNextLine, CtrlZAndByteFFEndTheFileForGood) {
  for (const char* end : {"\x1a", "\xff"}) {
    // Goes through unsigned char so that the second byte is traced as 255 and not as -1 where char
    // is signed.
    SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(end[0])));
    Bytes b(std::string("one\n") + end + "two\nthree\n");
    EXPECT_EQ(file_next_line(b.reader), FILE_LINE);
    EXPECT_EQ(file_next_line(b.reader), FILE_END);
    EXPECT_FALSE(b.reader.cutLine);
    // A second call still reports the end although "three" follows, so the reader must not step
    // over the end byte and carry on.
    EXPECT_EQ(file_next_line(b.reader), FILE_END);
  }
}

// Letter case matters: 10.0000M is ten million, 10.0000m a hundredth, and the unknown K of 1K
// leaves 1. A token without leading digits gives 0, not NOT_GIVEN. An exponent may stand before a
// letter, so 1.5e-3k is 1.5. Expected values are written as products where the rounding of the
// multiplication has to match.
TEST(FileNumber, ConvertsTokensWithTheirMultiplierLetters) {
  struct Case {
    const char* text;
    double value;
  } cases[] = {
      {"10.0000M", 10.0 * 1e6},
      {"10.0000m", 10.0 * 1e-3},
      {"50.0000", 50.0},
      {"1.0000u", 1.0 * MICRO},
      {"2.2000u", 2.2 * MICRO},
      {"-4.7n", -4.7 * 1e-9},
      {"5.0000f", 5.0 * 1e-15},
      {"1a", 1e-18},
      {"3p", 3.0 * 1e-12},
      {"1.5k", 1500.0},
      {"2G", 2e9},
      {"1T", 1e12},
      {"1e3", 1000.0},
      {"1.5e-3k", 1.5e-3 * 1e3},
      {"+7", 7.0},
      {"abc", 0.0},
      {"m", 0.0},
      {"12x", 12.0},
      {"0x10", 0.0},
      {"1e", 1.0},
      {"inf", 0.0},
      {"nanx", 0.0},
      {"1.5.2", 1.5},
      {"1K", 1.0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.text);
    Line l(std::string("   ") + k.text);
    double v = file_number(l.reader, 0);
    // Comparing bits also tells 0.0 from -0.0, which == takes as equal. The number is added to the
    // message because the bit patterns are hard to read.
    EXPECT_EQ(std::bit_cast<uint64_t>(v), std::bit_cast<uint64_t>(k.value)) << v;
  }
}

TEST(FileNumber, ReadsInfAndStopsAtTheLineEnd) {
  Line l("  INF 3");
  EXPECT_EQ(file_number(l.reader, 0), INF_VALUE);
  // The cursor stands just after INF, so the next read finds the 3.
  EXPECT_EQ(file_integer(l.reader, 0), 3);
  // Any token that starts with I counts; the cursor moves three on, and no further than the end.
  for (const char* text : {"I", "  I", "IN", "Ixyzw"}) {
    SCOPED_TRACE(text);
    Line i(text);
    EXPECT_EQ(file_number(i.reader, 0), INF_VALUE);
    // For "I" three steps would pass the end of a one-character line; the cursor has to stop at 1.
    EXPECT_LE(i.reader.cursor, i.reader.line.size());
  }
  Line rest("Ixyzw 5");
  EXPECT_EQ(file_number(rest.reader, 0), INF_VALUE);
  EXPECT_EQ(file_number(rest.reader, 0), 0.0);  // "zw" has no digits
  EXPECT_EQ(file_number(rest.reader, 0), 5.0);
  EXPECT_EQ(file_number(rest.reader, 0), NOT_GIVEN);
  EXPECT_EQ(file_number(rest.reader, 0), NOT_GIVEN);
}

TEST(FileNumber, SeeksItsColumnAndSkipsBlanksAndTabs) {
  Line l("    RS =  50.00  1");
  // Columns count from 1, so column 10 is the second blank after the equals sign. Seeking there
  // passes over "RS =", which would otherwise be read as a number.
  EXPECT_EQ(file_number(l.reader, 10), 50.0);
  // Column 0 asks for no seek: reading goes on from the cursor, not from the start of the line.
  EXPECT_EQ(file_integer(l.reader, 0), 1);
  Line t("1\t\t2.5\t3");
  EXPECT_EQ(file_number(t.reader, 0), 1.0);
  EXPECT_EQ(file_number(t.reader, 0), 2.5);
  EXPECT_EQ(file_number(t.reader, 0), 3.0);
  Line s("short");
  EXPECT_EQ(file_number(s.reader, 40), NOT_GIVEN);  // beyond the end of the line
}

// Reading stops at the first character that is no digit, so 2.9 gives 2. Text without digits gives
// 0, the same as a written 0. Huge numbers are held at INT_MAX or -INT_MAX, not wrapped into the
// range of valid nodes or counts.
TEST(FileInteger, ReadsSignedDecimalsAndHoldsHugeOnes) {
  struct Case {
    const char* text;
    int value;
  } cases[] = {
      {"12", 12},
      {"-3", -3},
      {"+4", 4},
      {"12x", 12},
      {"x12", 0},
      {"", 0},
      {"   ", 0},
      {"2.9", 2},
      {"99999999999999999999", INT_MAX},
      {"-99999999999999999999", -INT_MAX},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.text);
    Line l(k.text);
    EXPECT_EQ(file_integer(l.reader, 0), k.value);
  }
}

// Column 5 is index 4, where the M of MXTAL stands; starting one further on would find XTAL
// instead. Blanks and tabs before the token are skipped. The table word has to be complete, but
// more may follow it: RESX is RES, while RE gives 0.
TEST(FileKeyword, MatchesCapitalsAtTheStartOfTheToken) {
  struct Case {
    const char* text;
    KeywordTable table;
    int value;
  } cases[] = {
      {"  1 XFRMR", KW_ELEMENT_TYPES, EL_XFRMR},
      {"  1  XTAL", KW_ELEMENT_TYPES, EL_XTAL},
      {"  1 MXTAL", KW_ELEMENT_TYPES, EL_MXTAL},
      {"  1  RESX", KW_ELEMENT_TYPES, EL_RES},
      {"  1   res", KW_ELEMENT_TYPES, 0},
      {"  1   Res", KW_ELEMENT_TYPES, 0},
      {"  1   RE", KW_ELEMENT_TYPES, 0},
      {"  1", KW_ELEMENT_TYPES, 0},
      {"  1 SINGLE", KW_SWEEP_TYPES, SWEEP_SINGLE},
      {"  1    LOG", KW_SWEEP_TYPES, SWEEP_LOG},
      {"  1\tLIN", KW_SWEEP_TYPES, SWEEP_LIN},
      {"  1   FOO", KW_SWEEP_TYPES, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.text);
    Line l(k.text);
    EXPECT_EQ(file_keyword(l.reader, k.table, 5), k.value);
  }
}

TEST(FileTextField, CopiesBlanksIncludedUpToItsSize) {
  Line l("  1   RES         R1  1  2");
  // Column 11 is index 10, and size 11 yields at most ten characters. That covers indexes 10 to
  // 19: eight blanks and R1. The blanks stay because names are kept as the field holds them.
  EXPECT_EQ(file_text_field(l.reader, 11, 11), "        R1");
  Line s("  1   RES  ab");
  EXPECT_EQ(file_text_field(s.reader, 11, 11), " ab");
  EXPECT_EQ(file_text_field(s.reader, 40, 11), "");
}

TEST(FileSkipLines, DropsLinesOrStopsAtTheEnd) {
  Bytes b("a\nb\nc\nd\n");
  file_skip_lines(b.reader, 2);
  ASSERT_EQ(file_next_line(b.reader), FILE_LINE);
  EXPECT_EQ(b.reader.line, "c");
  // One line, d, is left when five are to be dropped, so the skip has to end by itself at the end
  // of the file.
  file_skip_lines(b.reader, 5);
  EXPECT_EQ(file_next_line(b.reader), FILE_END);
}

TEST(ReadCircuitText, LoadsTheExampleCircuit) {
  Loaded l = load(EXAMPLE_CKT);
  const Circuit& c = l.circuit;
  EXPECT_EQ(l.skipped, 0);
  EXPECT_EQ(c.title, "Matching network");
  // Terminations are held as conductances: 50 ohms become 1/50, and a conductance of 0 is an
  // infinite resistance.
  EXPECT_EQ(c.source.conductance, 1 / 50.0);
  EXPECT_EQ(c.source.node, 1);
  EXPECT_EQ(c.load.conductance, 0.0);
  EXPECT_EQ(c.load.node, 3);
  // ASSERT and not EXPECT, because the lines below index the list and would run past its end if an
  // element were missing.
  ASSERT_EQ(element_count(c), 7);
  EXPECT_EQ(c.elements[0].name, "        R1");
  EXPECT_EQ(c.elements[0].type, EL_RES);
  EXPECT_EQ(c.elements[1].values[0], 10.0 * 1e-12);
  EXPECT_EQ(c.elements[1].values[1], 200.0);
  EXPECT_EQ(c.elements[1].values[2], 1.0 * 1e6);
  EXPECT_EQ(c.elements[2].values[1], NOT_GIVEN);
  const Element& t1 = c.elements[4];
  EXPECT_EQ(t1.type, EL_XFRMR);
  // Compares all four node slots, including the ones a type does not use. For the transistor q1
  // the fourth slot must be 0.
  EXPECT_EQ((std::vector<int>{t1.nodes, t1.nodes + 4}), (std::vector<int>{1, 0, 2, 0}));
  EXPECT_EQ(t1.values[2], 0.95);
  const Element& q1 = c.elements[6];
  EXPECT_EQ((std::vector<int>{q1.nodes, q1.nodes + 4}), (std::vector<int>{1, 2, 0, 0}));
  EXPECT_EQ(q1.values[4], 25.0);
  ASSERT_EQ(sweep_count(c), 3);
  EXPECT_EQ(c.sweeps[0].step, 1e6);
  EXPECT_EQ(c.sweeps[1].stepCount, 60);
  EXPECT_EQ(c.sweeps[2].kind, SWEEP_SINGLE);
  EXPECT_EQ(c.sweeps[2].start, 14.3182 * 1e6);
  // A sweep read from a file has no plot limits, which matches what enter_sweep stores after a
  // dialog.
  EXPECT_EQ(c.sweeps[2].plotLow, NOT_GIVEN);
}

// The reader and the listing writer must agree byte for byte on columns, blanks, multiplier
// letters and line ends. Empty sections keep their empty lines: without elements, the separator,
// the end of the list and the next separator stand as three empty lines in a row. A ten-character
// name fills its field completely.
TEST(ReadCircuitText, WritingWhatWasReadGivesTheSameBytes) {
  struct Case {
    const char* what;
    std::string text;
  } cases[] = {
      {"the example", EXAMPLE_CKT},
      {"no elements",
       " \r\n\r\n    RS =  50.00  1\r\n    RL =  75.00  2\r\n\r\n\r\n\r\n"
       "  1 SINGLE    1.0000M\r\n"},
      {"no frequency entries",
       "t\r\n\r\n    RS =  INF   1\r\n    RL =  INF   2\r\n\r\n"
       "  1   RES         R1  1  2        50.0000 \r\n\r\n\r\n"},
      {"nothing at all", " \r\n\r\n    RS =  INF   0\r\n    RL =  INF   0\r\n\r\n\r\n\r\n"},
      {"ten-character names and Caps with and without Q",
       "Forty characters of title, to the last 1\r\n\r\n    RS =  1234567.89 50\r\n"
       "    RL =  0.01  2\r\n\r\n"
       "  1   CAP ABCDEFGHIJ  1  2        10.0000p\r\n"
       "  2   CAP   C2345678  1  2        10.0000p     200.0\r\n"
       "  3   IND          L  2  0         1.0000m      50.5   2.5000M\r\n"
       "  4 MXTAL         X2  1  2         1.0000f   1.0000m   1.0000p   2.0000p   15.5\r\n"
       "  5    GM         G1  1  0  2  0  10.0000m\r\n"
       "  6 SSTUB         S1 99  0        50.0000     0.1250   1.0000G\r\n"
       "\r\n\r\n"
       "  1    LOG    1.0000k    1.0000G  200\r\n"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Loaded l = load(k.text);
    // Checked before the text, so that a refused line shows up as such and not merely as a
    // difference in the listing.
    EXPECT_EQ(l.skipped, 0);
    EXPECT_EQ(listing_of(l.circuit), k.text);
  }
}

TEST(ReadCircuitText, ToleratesLayoutsTheWriterNeverMakes) {
  // Tabs and odd spacing between tokens (the columns kept), bare LF line ends, trailing blanks
  // missing, a file ending in Ctrl-Z.
  Loaded l = load(
      "odd\n\n    RS =\t50   1\n    RL = INF\t\t2\n\n"
      "  1   RES         R1\t1\t2\t50\n"
      "  2   CAP         C1  2 0 10p 200\n\n\n"
      "  1    LIN 1M 10M 1M\n\x1a garbage after the end");
  // The text after Ctrl-Z is not counted as a skipped line either.
  EXPECT_EQ(l.skipped, 0);
  EXPECT_EQ(l.circuit.source.conductance, 1 / 50.0);
  EXPECT_EQ(l.circuit.load.node, 2);
  ASSERT_EQ(element_count(l.circuit), 2);
  EXPECT_EQ(l.circuit.elements[0].values[0], 50.0);
  EXPECT_EQ(l.circuit.elements[1].nodes[1], 0);
  EXPECT_EQ(l.circuit.elements[1].values[1], 200.0);
  ASSERT_EQ(sweep_count(l.circuit), 1);
  EXPECT_EQ(l.circuit.sweeps[0].stop, 1e7);
}

// A missing section is no error and adds nothing to the skip count, but an element line cut in the
// middle counts as one. In the last case a single empty line ends the elements, so the LIN line is
// taken as the separator and lost without being counted; only SINGLE is loaded.
TEST(ReadCircuitText, FilesCutShortLoadWhatTheyHold) {
  struct Case {
    const char* what;
    std::string text;
    int elements;
    int sweeps;
    int skipped;
  } cases[] = {
      {"empty file", "", 0, 0, 0},
      {"title only", "Title", 0, 0, 0},
      {"after the terminations", "t\r\n\r\n    RS =  50.00  1\r\n    RL =  50.00  2\r\n", 0, 0, 0},
      {"after the elements",
       "t\r\n\r\n    RS =  50.00  1\r\n    RL =  50.00  2\r\n\r\n"
       "  1   RES         R1  1  2        50.0000 \r\n",
       1, 0, 0},
      {"in the middle of an element line",
       "t\r\n\r\n    RS =  50.00  1\r\n    RL =  50.00  2\r\n\r\n"
       "  1   RES         R1  1  2        50.0000 \r\n  2   RES         R2  2  0     ",
       1, 0, 1},
      {"frequency section without the first blank line",
       "t\r\n\r\n    RS =  50.00  1\r\n    RL =  50.00  2\r\n\r\n"
       "  1   RES         R1  1  2        50.0000 \r\n\r\n  1    LIN    1.0000M   10.0000M    "
       "1.0000M\r\n  2 SINGLE    1.0000M\r\n",
       1, 1, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Loaded l = load(k.text);
    EXPECT_EQ(element_count(l.circuit), k.elements);
    EXPECT_EQ(sweep_count(l.circuit), k.sweeps);
    EXPECT_EQ(l.skipped, k.skipped);
  }
}

TEST(ReadCircuitText, ALongTitleShiftsWhatFollows) {
  // The 41st character is dropped and the rest of the title line is read as the next line.
  Loaded l = load(std::string(45, 'T') + "\r\n\r\n    RS =  50.00  1\r\n    RL =  50.00  2\r\n");
  // Of the 45 characters 40 stay in the title, one is dropped and four are left over as a line of
  // their own.
  EXPECT_EQ(l.circuit.title, std::string(40, 'T'));
  EXPECT_EQ(l.circuit.source.node, 0);  // the RS line is taken as the separator
}

// A line is refused for an unknown or lower-case keyword, a node outside 0 to 99, a required value
// that is missing, a value that is infinite or overflows like 1e999, or more numbers than the type
// has slots. A transistor has five slots, four fixed and one resistance, so a sixth number refuses
// the line.
TEST(ReadCircuitText, LeavesOutLinesTheProgramCannotHold) {
  const std::string head = "t\r\n\r\n    RS =  50.00  1\r\n    RL =  50.00  2\r\n\r\n";
  const std::string good = "  1   RES         R1  1  2        50.0000 \r\n";
  struct Case {
    const char* what;
    std::string line;
  } cases[] = {
      {"unknown type", "  1  WIRE         W1  1  2        50.0000 \r\n"},
      {"lower-case type", "  1   res         R1  1  2        50.0000 \r\n"},
      {"node above 99", "  1   RES         R1  1 100       50.0000 \r\n"},
      {"huge node", "  1   RES         R1  1 99999999999999 50\r\n"},
      {"negative node", "  1   RES         R1 -1  2        50.0000 \r\n"},
      {"fourth node of a Gm above 99", "  1    GM         G1  1  0  2 300  10.0000m\r\n"},
      {"six numbers", "  1 TRANS         Q1  1  2  0  1k 40m 10p 1p 25 7\r\n"},
      {"infinite resistance", "  1   RES         R1  1  2       INF\r\n"},
      {"overflowing value", "  1   RES         R1  1  2       1e999\r\n"},
      {"missing value", "  1   RES         R1  1  2\r\n"},
      {"missing line length", "  1  LINE        TL1  3  0        50.0000\r\n"},
      {"infinite coupling", "  1 XFRMR         T1  1  0  2  0   1.0000u   4.0000u  INF\r\n"},
      {"missing motional capacitance", "  1  XTAL         Y1  2  3  5f 20m\r\n"},
      {"infinite Q frequency", "  1   CAP         C1  1  2        10.0000p     200.0  1e999\r\n"},
      {"infinite base resistance", "  1 TRANS         Q1  1  2  0  1k 40m 10p 1p INF\r\n"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // The bad line stands between two good ones, so a count of two shows that the section went on
    // after the refusal.
    Loaded l = load(head + good + k.line + good + "\r\n\r\n");
    EXPECT_EQ(l.skipped, 1);
    ASSERT_EQ(element_count(l.circuit), 2);  // the lines around it are loaded
    EXPECT_EQ(l.circuit.elements[1].name, "        R1");
  }
}

// Start and stop must be finite, the start above 0 and the stop not below it. A LIN step of 0 is
// refused from 1M to 10M but loaded from 1M to 1M, where there is no span to cover. A LOG count
// must be positive, and 99999 is too many.
TEST(ReadCircuitText, LeavesOutFrequencyLinesTheProgramCannotHold) {
  // The three empty lines are the separator after the terminations, the end of an empty element
  // list and the separator before the frequencies.
  const std::string head = "t\r\n\r\n    RS =  50.00  1\r\n    RL =  50.00  2\r\n\r\n\r\n\r\n";
  const std::string good = "  1 SINGLE    1.0000M\r\n";
  const char* lines[] = {
      "  1  SWEEP    1.0000M\r\n",
      "  1 single    1.0000M\r\n",
      "  1 SINGLE    0.0000 \r\n",
      "  1 SINGLE   -1.0000M\r\n",
      "  1 SINGLE   INF\r\n",
      "  1 SINGLE\r\n",
      "  1    LIN   10.0000M    1.0000M    1.0000M\r\n",  // stop below start
      "  1    LIN    1.0000M   10.0000M    0.0000 \r\n",  // a step of 0 never ends
      "  1    LIN    1.0000M   10.0000M   -1.0000M\r\n",
      "  1    LIN    1.0000M   10.0000M\r\n",  // no step
      "  1    LOG    1.0000k    1.0000G    0\r\n",
      "  1    LOG    1.0000k    1.0000G   -5\r\n",
      "  1    LOG    1.0000k    1.0000G\r\n",
      "  1    LOG    1.0000k    1.0000G 99999\r\n",
      "  1    LOG    1.0000k   1e999   10\r\n",
  };
  for (const char* line : lines) {
    SCOPED_TRACE(line);
    Loaded l = load(head + good + line + good);
    EXPECT_EQ(l.skipped, 1);
    EXPECT_EQ(sweep_count(l.circuit), 2);
  }
  // What entry accepts at its edges is loaded.
  Loaded edge = load(head +
                     "  1    LIN    1.0000M    1.0000M    0.0000 \r\n"
                     "  2    LOG    1.0000k    1.0000G    1\r\n");
  EXPECT_EQ(edge.skipped, 0);
  EXPECT_EQ(sweep_count(edge.circuit), 2);
}

// A refused termination counts as one skipped line, sets the node to 0 and leaves the conductance
// as it was. The RL line after it is still read. The value 1e-320 is above 0, but its reciprocal
// is too large for a double.
TEST(ReadCircuitText, RefusedTerminationKeepsItsResistanceWithNodeZero) {
  struct Case {
    const char* line;
  } cases[] = {{"    RS =  0.00  1"},  {"    RS = -50.00  1"}, {"    RS =  50.00 100"},
               {"    RS =  50.00 -1"}, {"    RS ="},           {""},
               {"    RS =  1e-320  1"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.line);
    Bytes b(std::string("t\r\n\r\n") + k.line + "\r\n    RL =  50.00  2\r\n");
    Circuit c;
    // A value that none of the lines would produce, so a write to the conductance shows up.
    c.source.conductance = 0.5;  // what CLear kept
    EXPECT_EQ(read_circuit_text(b.reader, c), 1);
    EXPECT_EQ(c.source.conductance, 0.5);
    EXPECT_EQ(c.source.node, 0);
    EXPECT_EQ(c.load.node, 2);
  }
}

TEST(ReadCircuitText, OverLongElementLineEndsTheSectionAndShiftsTheRest) {
  // The over-long line ends the elements; its rest is skipped as the separator, and the next
  // element line falls into the frequency section, where its keyword is unknown.
  std::string longline = "  2   RES         R2  2  0        50.0000 " + std::string(100, ' ');
  // The long line has 142 characters: 131 are returned, one is dropped and ten are left over for
  // the separator. R3 is then tried as a frequency entry and refused, and the empty line after it
  // ends the read before SINGLE is reached.
  Loaded l = load(
      "t\r\n\r\n    RS =  50.00  1\r\n    RL =  50.00  2\r\n\r\n"
      "  1   RES         R1  1  2        50.0000 \r\n" +
      longline +
      "\r\n  3   RES         R3  2  0        50.0000 \r\n\r\n\r\n"
      "  1 SINGLE    1.0000M\r\n");
  EXPECT_EQ(element_count(l.circuit), 1);
  EXPECT_EQ(sweep_count(l.circuit), 0);  // the frequency loop ends at the first empty line
  EXPECT_EQ(l.skipped, 2);               // the long line and R3
}

TEST(ReadCircuitText, OptionalResistanceLeftOutIsZero) {
  Loaded l = load(
      "t\r\n\r\n    RS =  50.00  1\r\n    RL =  50.00  2\r\n\r\n"
      "  1  XTAL         Y1  2  3         5.0000f  20.0000m   4.0000p\r\n"
      "  2 TRANS         Q1  1  2  0      1.0000k  40.0000m  10.0000p   1.0000p\r\n");
  ASSERT_EQ(element_count(l.circuit), 2);
  // The resistance follows the fixed values: slot 3 after the crystal's three, slot 4 after the
  // transistor's four. Left out it is 0, not NOT_GIVEN as for a Q, and element_entry_text relies
  // on that 0 to omit it.
  EXPECT_EQ(l.circuit.elements[0].values[3], 0.0);
  EXPECT_EQ(l.circuit.elements[1].values[4], 0.0);
}

// Values are loaded as the file holds them, whatever their sign: a negative resistance models
// the active part of an oscillator, a zero value is a placeholder.
TEST(ReadCircuitText, ValuesOfAnySignAreLoadedAsRead) {
  const std::string head = "t\r\n\r\n    RS =  50.00  1\r\n    RL =  50.00  2\r\n\r\n";
  struct Case {
    const char* what;
    const char* line;
    // Index into the element's values in the order of the line. For a Cap, 0 is the capacitance, 1
    // the Q and 2 the frequency of the Q.
    int slot;
    double value;
  } cases[] = {
      {"zero resistance", "  1   RES         R1  1  2         0.0000 ", 0, 0.0},
      {"negative resistance", "  1   RES         R1  1  2       -50.0000 ", 0, -50.0},
      {"negative zero", "  1   RES         R1  1  2        -0.0000 ", 0, -0.0},
      {"negative Gm", "  1    GM         G1  1  0  2  0 -10.0000m", 0, -10.0 * 1e-3},
      {"zero Q", "  1   CAP         C1  1  2        10.0000p       0.0", 1, 0.0},
      {"negative Q frequency", "  1   CAP         C1  1  2        10.0000p     200.0  -1.0000M", 2,
       -1.0 * 1e6},
      {"zero inductance", "  1   IND         L1  1  2         0.0000 ", 0, 0.0},
      {"negative line length", "  1  LINE        TL1  3  0        50.0000    -0.2500 100.0000M", 1,
       -0.25},
      {"negative coupling", "  1 XFRMR         T1  1  0  2  0   1.0000u   4.0000u  -0.9500", 2,
       -0.95},
      {"zero motional capacitance", "  1  XTAL         Y1  2  3  0 20m 4p", 0, 0.0},
      {"negative crystal resistance", "  1  XTAL         Y1  2  3  5f 20m 4p -1", 3, -1.0},
      {"zero coupling capacitance", "  1 MXTAL         Y1  1  2  5f 20m 4p 0 10", 3, 0.0},
      {"negative C_mu", "  1 TRANS         Q1  1  2  0  1k 40m 10p -1p", 3, -1.0 * 1e-12},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Loaded l = load(head + k.line + "\r\n");
    EXPECT_EQ(l.skipped, 0);
    ASSERT_EQ(element_count(l.circuit), 1);
    const double v = l.circuit.elements[0].values[k.slot];
    EXPECT_EQ(v, k.value);
    // -0.0 equals 0.0 in the comparison above, so the sign bit has to be checked separately for
    // the negative zero case.
    EXPECT_EQ(std::signbit(v), std::signbit(k.value));
  }
}

// The entry dialog stops a resistor at 1e7 ohms, but a file may bring 1e11. Applying the dialog's
// limits to files would drop such lines.
TEST(ReadCircuitText, ValuesOutsideEntryRangesButOfTheRightSignAreLoaded) {
  Loaded l = load(
      "t\r\n\r\n    RS =  50.00  1\r\n    RL =  50.00  2\r\n\r\n"
      "  1   RES         R1  1  2       100.0000G\r\n"
      "  2 XFRMR         T1  1  0  2  0   1.0000u   4.0000u   1.5000\r\n");
  EXPECT_EQ(l.skipped, 0);
  ASSERT_EQ(element_count(l.circuit), 2);
  EXPECT_EQ(l.circuit.elements[0].values[0], 100.0 * 1e9);
  EXPECT_EQ(l.circuit.elements[1].values[2], 1.5);
}

TEST(ReadCircuitText, ControlCharactersInTitleAndNamesBecomeBlanks) {
  Loaded l = load(
      "a\x1b[2Jb\tc\x01\r\n\r\n    RS =  50.00  1\r\n    RL =  50.00  2\r\n\r\n"
      "  1   RES     \x1bY  R1  1  2        50.0000 \r\n");
  // Each control character turns into one blank and the length stays the same. Of the escape
  // sequence just the first byte is replaced; "[2J" remains as plain text.
  EXPECT_EQ(l.circuit.title, "a [2Jb c ");
  ASSERT_EQ(element_count(l.circuit), 1);
  // The field starts at index 10: four blanks, the escape byte as a fifth, then Y, two blanks and
  // R1, ten characters in all.
  EXPECT_EQ(l.circuit.elements[0].name, "     Y  R1");
}

TEST(ReadCircuitText, BinaryNoiseLoadsNothingItCannotHold) {
  std::string noise;
  // A fixed seed gives the same bytes on every run, so a failure can be repeated. The unsigned
  // arithmetic wraps by definition.
  unsigned state = 12345;
  for (int k = 0; k < 20000; ++k) {
    state = state * 1103515245u + 12345u;
    char ch = static_cast<char>((state >> 16) & 0xFF);
    // Either of these two bytes would end the file at that point and leave the rest of the noise
    // unread.
    noise.push_back(ch == '\xff' || ch == '\x1a' ? 'x' : ch);
  }
  Loaded l = load(noise);
  // The noise need not produce any element or sweep; the loops check the limits of whatever was
  // loaded, and may run zero times.
  for (const Element& e : l.circuit.elements) {
    EXPECT_GE(e.type, EL_RES);
    EXPECT_LE(e.type, EL_TRANS);
    for (int n : e.nodes) {
      EXPECT_GE(n, 0);
      EXPECT_LE(n, 99);
    }
  }
  for (const FreqSweep& f : l.circuit.sweeps) {
    EXPECT_TRUE(std::isfinite(f.start) && f.start > 0);
  }
  EXPECT_LE(l.circuit.title.size(), 40u);
}

}  // namespace
