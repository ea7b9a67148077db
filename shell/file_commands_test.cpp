// Tests of the file and printer commands SAve, GET, Print and DIRectory.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/fixtures.h"
#include "tests/session.h"

namespace fs = std::filesystem;

namespace {

// The range starts at the first element's line and ends two characters into the run of three line
// ends, so the last element keeps its own CR LF and the two blank lines before the sweeps are left
// out.
const std::string EXAMPLE_ELEMENTS =
    EXAMPLE_CKT.substr(EXAMPLE_CKT.find("  1   RES"),
                       EXAMPLE_CKT.find("\r\n\r\n\r\n") + 2 - EXAMPLE_CKT.find("  1   RES"));
// From the first sweep's line to the end of the text. The four blanks before LIN keep this search
// apart from the first element's line, which also begins with a 1 but has three blanks before its
// type.
const std::string EXAMPLE_SWEEPS = EXAMPLE_CKT.substr(EXAMPLE_CKT.find("  1    LIN"));

// The lines of a file as the screen shows them: line ends removed, trailing blanks trimmed.
std::vector<std::string> screen_lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t from = 0;
  while (from < text.size()) {
    // The next start is counted from the CR LF found here, so each line of the text has to end in
    // one, the last line included. A blank line is kept as an empty entry, which keeps entry n - 1
    // in step with screen row n.
    size_t end = text.find("\r\n", from);
    std::string line = text.substr(from, end - from);
    // The files pad some lines with a trailing blank, as in "50.0000 ", while the expected rows
    // have none. A line of blanks alone finds no last character and becomes "".
    size_t last = line.find_last_not_of(' ');
    lines.push_back(last == std::string::npos ? "" : line.substr(0, last + 1));
    from = end + 2;
  }
  return lines;
}

// Every test runs in a temporary current directory; drive B: is a subdirectory of it.
class FileCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test creates or removes
    // files by relative name in some other directory.
    ASSERT_TRUE(here.entered);
    fs::create_directory("driveb");
  }
  // A session with drive B: set, the printer a file, and no spooler.
  void settings(TestSession& t, bool printer = true) {
    t.env["FERROLAN_DRIVE_B"] = tmp.path + "/driveb";
    // This directory is not created, so a search of the PATH finds no print program. With printer
    // false as well there is nothing to print to, which is how the tests get "Can't Open Printer".
    t.env["PATH"] = tmp.path + "/nowhere";
    if (printer) t.env["FERROLAN_PRINTER"] = tmp.path + "/printer.out";
  }
  // Screen rows 1 to n.
  static std::vector<std::string> rows(const TestSession& t, int n) {
    std::vector<std::string> out;
    for (int r = 1; r <= n; ++r) out.push_back(t.row(r));
    return out;
  }
  // The subdirectory driveb is not a regular file and does not count: a directory with
  // example.ckt, AMP.CKT and driveb gives 2.
  int files_here() const { return regular_files_in(tmp.path); }
  // The order of these two members matters. CurrentDir is built from tmp.path, so tmp has to be
  // declared first; destruction runs the other way round, here before tmp.
  TempDir tmp{"cmds"};
  CurrentDir here{tmp.path};
};

TEST_F(FileCommands, GetThenSaveGivesTheExampleBytesBack) {
  write_file("example.ckt", EXAMPLE_CKT);
  TestSession t;
  settings(t);
  // Names are typed in small letters and without an extension: GET finds example.ckt, and SAVE
  // makes COPY.CKT, in capitals with .CKT added.
  t.run("get example\nsave ckt copy\n");
  EXPECT_EQ(t.message(), "");
  EXPECT_EQ(read_file("COPY.CKT"), EXAMPLE_CKT);
  // The screen echoes what went into the file.
  std::vector<std::string> lines = screen_lines(EXAMPLE_CKT);
  EXPECT_EQ(rows(t, static_cast<int>(lines.size())), lines);
}

TEST_F(FileCommands, GetListsTheCircuitAndEmptiesTheCopyName) {
  write_file("amp.ckt", EXAMPLE_CKT);
  TestSession t;
  settings(t);
  // Two settings are given values before GET to tell apart what loading resets and what it leaves:
  // the copy name has to be emptied, the input response has to stay 3.
  t.shell.circuit.resultsCopyName = "OUT.AC";
  t.shell.circuit.inputResponse = 3;
  t.run("GET AMP\n");
  const Circuit& c = t.shell.circuit;
  EXPECT_EQ(c.title, "Matching network");
  EXPECT_EQ(element_count(c), 7);
  EXPECT_EQ(sweep_count(c), 3);
  EXPECT_EQ(c.resultsCopyName, "");
  EXPECT_EQ(c.inputResponse, 3);  // not in the file
  EXPECT_EQ(t.row(1), "Matching network");
  // Rows follow the lines of the file: title, blank, RS, RL and blank take rows 1 to 5, the seven
  // elements rows 6 to 12, two blank lines rows 13 and 14, and the three sweeps rows 15 to 17.
  EXPECT_EQ(t.row(6), "  1   RES         R1  1  2        50.0000");
  EXPECT_EQ(t.row(17), "  3 SINGLE   14.3182M");
}

TEST_F(FileCommands, GetThatCannotStartChangesNothing) {
  write_file("good.ckt", EXAMPLE_CKT);
  // A directory with a circuit file's name: "get dir" arrives at a name that exists but cannot be
  // read as a file, and has to answer as for a missing one.
  fs::create_directory("dir.ckt");
  struct Case {
    const char* script;
    const char* message;
  } cases[] = {
      {"get missing\n", "Can't Open File"},     {"get dir\n", "Can't Open File"},
      {"get d:good\n", "Can't Open File"},  // no setting for D:
      {"get\n", "Illegal File Name"},           {"get *.ckt\n", "Illegal File Name"},
      {"get abcdefghi\n", "Illegal File Name"}, {"get nosuch\\good\n", "Illegal File Name"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.script);
    TestSession t;
    settings(t);
    // A good circuit and a copy name of PRN are set up first, in a new session for each case. A
    // GET that got as far as loading would empty the name, so finding PRN and seven elements
    // afterwards shows that it stopped before touching the circuit.
    t.run(std::string("get good\nprint resp\n") + k.script);
    EXPECT_EQ(t.message(), k.message);
    EXPECT_TRUE(t.message_is_reverse());
    EXPECT_EQ(element_count(t.shell.circuit), 7);
    EXPECT_EQ(t.shell.circuit.resultsCopyName, "PRN");
  }
}

TEST_F(FileCommands, GetOfABadFileLoadsTheGoodLinesAndSaysSo) {
  // Three lines are to be skipped: the unknown type WIRE, the resistor on node 300, and the LOG
  // sweep with 0 as its last value. One element and one sweep remain.
  write_file("bad.ckt",
             "bent\r\n\r\n    RS =  50.00  1\r\n    RL =  50.00  2\r\n\r\n"
             "  1  WIRE         W1  1  2        50.0000 \r\n"
             "  2   RES         R1  1  2        50.0000 \r\n"
             "  3   RES         R2  1 300       50.0000 \r\n\r\n\r\n"
             "  1    LOG    1.0000k    1.0000G    0\r\n"
             "  2 SINGLE    1.0000M\r\n");
  TestSession t;
  settings(t);
  t.run("get bad\n");
  EXPECT_EQ(t.message(), "Bad Lines Skipped");
  ASSERT_EQ(element_count(t.shell.circuit), 1);
  // Names are held right-aligned in ten characters, so R1 has eight blanks in front.
  EXPECT_EQ(t.shell.circuit.elements[0].name, "        R1");
  ASSERT_EQ(sweep_count(t.shell.circuit), 1);
  EXPECT_EQ(t.shell.circuit.sweeps[0].kind, SWEEP_SINGLE);
  // The listing numbers what was loaded, not what the file said: R1 was number 2 in the file and
  // is listed as 1, since the WIRE line before it was dropped.
  EXPECT_EQ(t.row(6), "  1   RES         R1  1  2        50.0000");
}

// A negative resistance and a zero-valued element load as the file holds them, list, analyse
// and go back into a file byte for byte. R1 in series with the 50-ohm ends gives 25 ohm at
// either port and a transducer gain of 2 * 50 / 75; the zero capacitance adds nothing.
TEST_F(FileCommands, GetLoadsValuesOfAnySignAndSaveWritesThemBack) {
  const std::string file =
      "oscillator\r\n\r\n    RS =  50.00  1\r\n    RL =  50.00  2\r\n\r\n"
      "  1   RES         R1  1  2       -25.0000 \r\n"
      "  2   CAP         C1  2  0         0.0000 \r\n\r\n\r\n"
      "  1 SINGLE    1.0000M\r\n";
  write_file("osc.ckt", file);
  TestSession t;
  settings(t);
  t.run("get osc\n");
  EXPECT_EQ(t.message(), "");
  ASSERT_EQ(element_count(t.shell.circuit), 2);
  EXPECT_EQ(t.shell.circuit.elements[0].values[0], -25.0);
  EXPECT_EQ(t.shell.circuit.elements[1].values[0], 0.0);
  std::vector<std::string> lines = screen_lines(file);
  EXPECT_EQ(rows(t, static_cast<int>(lines.size())), lines);

  // A second session is used because SAVE and ANALYSE write over the listing that the first one
  // has just been checked against.
  TestSession a;
  settings(a);
  a.run("get osc\nsave ckt copy\nanal\n");
  EXPECT_EQ(a.message(), "");
  EXPECT_EQ(read_file("COPY.CKT"), file);
  char gain[16];
  // 20 log10(100 / 75) is 2.4988, printed as "2.50". The input and output columns beside it show
  // 50 - 25 = 25 ohm at an angle of 0.
  std::snprintf(gain, sizeof gain, "%.2f", 20 * std::log10(100.0 / 75.0));
  EXPECT_EQ(a.row(5), std::string("    1.0000M   25.0000     0.00       ") + gain +
                          "    0.00   25.0000     0.00");
}

// Negative values as wide as their fields are written with a blank in front, and so read back
// as they were written: the file goes back out byte for byte.
TEST_F(FileCommands, NegativeValuesThatFillTheirFieldsGoBackAndForthUnchanged) {
  const std::string file =
      "wide\r\n\r\n    RS =  50.00  1\r\n    RL =  50.00  2\r\n\r\n"
      "  1 XFRMR         T1  1  0  2  0 -100.0000u -400.0000u  -0.9500\r\n"
      "  2  XTAL         Y1  1  2       -500.0000f  20.0000m   4.0000p -9999.0\r\n\r\n\r\n"
      "  1 SINGLE    1.0000M\r\n";
  write_file("wide.ckt", file);
  TestSession t;
  settings(t);
  t.run("get wide\nsave ckt copy\n");
  EXPECT_EQ(t.message(), "");
  ASSERT_EQ(element_count(t.shell.circuit), 2);
  const Element& x = t.shell.circuit.elements[0];
  // These are exact comparisons, so reading "-100.0000u" has to arrive at the same double as -100
  // * MICRO. A value that is merely close would fail here even if it printed the same.
  EXPECT_EQ(x.values[0], -100 * MICRO);
  EXPECT_EQ(x.values[1], -400 * MICRO);
  EXPECT_EQ(x.values[2], -0.95);
  const Element& y = t.shell.circuit.elements[1];
  EXPECT_EQ(y.values[0], -500 * 1e-15);
  EXPECT_EQ(y.values[3], -9999.0);
  EXPECT_EQ(read_file("COPY.CKT"), file);
}

// A negative resistance that cancels the two 50-ohm ends: the transducer gain divides by
// RS + R + RL = 0 and is "UNDEF ", while either port sees a finite -50 ohm.
TEST_F(FileCommands, ANegativeResistanceThatCancelsTheEndsLeavesOnlyTheGainUndefined) {
  write_file("cancel.ckt",
             "cancel\r\n\r\n    RS =  50.00  1\r\n    RL =  50.00  2\r\n\r\n"
             "  1   RES         R1  1  2      -100.0000 \r\n\r\n\r\n"
             "  1 SINGLE    1.0000M\r\n");
  TestSession t;
  settings(t);
  t.run("get cancel\nanal\n");
  EXPECT_EQ(t.message(), "");
  const std::string row = t.row(5);
  // The last slice below starts at 49 + 11 = 60, and substr throws when its start lies beyond the
  // end. The assertion turns a short row into an ordinary test failure.
  ASSERT_GE(row.size(), 60u);
  for (size_t at : {11u, 49u}) {  // the input and the output: 50 ohm at an angle of 180 degrees
    EXPECT_EQ(row.substr(at, 11), "   50.0000 ") << row;
    // Searching for the digits accepts 180.00 and -180.00 alike, as both are the same angle.
    EXPECT_NE(row.substr(at + 11, 8).find("180.00"), std::string::npos) << row;
  }
  // The gain is the middle quantity, columns 30 to 48. The nine blanks after UNDEF show that no
  // angle is printed with it.
  EXPECT_EQ(row.substr(30, 19), "     UNDEF         ") << row;
}

// Where a value read from a file makes a model divide by zero, every quantity of the point is
// "UNDEF "; a zero that divides nothing leaves finite numbers. Each element is put beside a
// 100-ohm resistor from node 1 to node 2, the ends at 50 ohm, for every pair of responses.
TEST_F(FileCommands, ZeroValuesShowUndefExactlyWhereAModelDividesByThem) {
  // Each line is element 2 of a small circuit, with the expected outcome beside it. For the
  // transformer with 1 uH, 4 uH and a coupling of 1, M is 2 uH and L1 L2 - M^2 = 4 - 4 = 0, so it
  // is undefined; with a coupling of 0, M is 0 and the difference stays 4.
  struct Case {
    const char* line;
    bool undefined;
  } cases[] = {
      {"  2   RES         R2  1  2         0.0000 ", true},  // G = 1 / R
      {"  2   CAP         C1  1  2         0.0000 ", false},
      {"  2   CAP         C1  1  2         0.0000      200.0   1.0000M", false},
      {"  2   CAP         C1  1  2        10.0000p       0.0   0.0000 ", false},
      {"  2   IND         L1  1  2         0.0000 ", true},  // B = -1 / (w L)
      {"  2   IND         L1  2  0         0.0000 ", true},
      {"  2   IND         L1  1  2         1.0000u     200.0   0.0000 ", true},  // sqrt(f / fq)
      {"  2    GM         G1  1  0  2  0   0.0000 ", false},
      {"  2  LINE        TL1  1  2         0.0000     0.2500 100.0000M", true},  // 1 / Z0
      {"  2  LINE        TL1  1  2        50.0000     0.0000 100.0000M", false},
      {"  2  LINE        TL1  1  2        50.0000     0.2500   0.0000 ", true},  // l f / v
      {"  2 OSTUB        TL1  1  2         0.0000     0.2500 100.0000M", true},
      {"  2 OSTUB        TL1  1  2        50.0000     0.2500   0.0000 ", true},
      {"  2 SSTUB        TL1  1  2         0.0000     0.2500 100.0000M", true},
      {"  2 SSTUB        TL1  1  2        50.0000     0.0000 100.0000M", false},
      {"  2 SSTUB        TL1  1  2        50.0000     0.2500   0.0000 ", true},
      {"  2 XFRMR         T1  1  0  2  0   0.0000    4.0000u   0.9500", true},  // L1 L2 - M^2
      {"  2 XFRMR         T1  1  0  2  0   1.0000u   4.0000u   0.0000", false},
      {"  2 XFRMR         T1  1  0  2  0   1.0000u   4.0000u   1.0000", true},
      {"  2  XTAL         Y1  1  2         0.0000   20.0000m   4.0000p    0.0",
       true},  // 1 / (w Cm)
      {"  2  XTAL         Y1  1  2         5.0000f   0.0000    4.0000p    0.0", false},
      {"  2  XTAL         Y1  1  2         5.0000f  20.0000m   0.0000     0.0", false},
      {"  2 MXTAL         Y1  1  2         0.0000   20.0000m   4.0000p   4.0000p    0.0", true},
      {"  2 MXTAL         Y1  1  2         5.0000f  20.0000m   0.0000    4.0000p    0.0", false},
      {"  2 MXTAL         Y1  1  2         5.0000f  20.0000m   4.0000p   0.0000     0.0", false},
      {"  2 TRANS         Q1  1  2  0      0.0000   40.0000m  10.0000p   1.0000p   25.0", true},
      {"  2 TRANS         Q1  1  2  0      1.0000k   0.0000   10.0000p   1.0000p   25.0", false},
      {"  2 TRANS         Q1  1  2  0      1.0000k  40.0000m   0.0000    1.0000p   25.0", false},
      {"  2 TRANS         Q1  1  2  0      1.0000k  40.0000m  10.0000p   0.0000    25.0", false},
      {"  2 TRANS         Q1  1  2  0      1.0000k  40.0000m  10.0000p   1.0000p    0.0", false},
  };
  // Each entry is two commands, one choosing the input response and one the gain, put between GET
  // and ANALYSE. Going through several forms shows that an undefined point is caught whatever form
  // it is shown in.
  const char* selections[] = {"input z\ngain gp\n", "input return\ngain v\n",
                              "input vswr\ngain z\n", "input mm\ngain i\n", "input rho\ngain y\n"};
  for (const Case& k : cases) {
    write_file("zero.ckt", std::string("t\r\n\r\n    RS =  50.00  1\r\n    RL =  50.00  2\r\n\r\n"
                                       "  1   RES         R1  1  2       100.0000 \r\n") +
                               k.line + "\r\n\r\n\r\n  1 SINGLE    1.0000M\r\n");
    for (const char* selection : selections) {
      SCOPED_TRACE(std::string(k.line) + " / " + selection);
      TestSession t;
      settings(t);
      t.run(std::string("get zero\n") + selection + "anal\n");
      EXPECT_EQ(t.message(), "");
      const std::string row = t.row(5);
      // The frequency fills the first 11 columns. Checking it first makes sure that row 5 is a row
      // of results before it is cut up by column; a failure here ends the whole test, not just
      // this case.
      ASSERT_EQ(row.substr(0, 11), "    1.0000M");
      // Three quantities of 19 columns: each a number and an angle, or "UNDEF " alone.
      for (size_t q = 0; q < 3; ++q) {
        const std::string value = row.substr(11 + 19 * q, 11);
        // The three values start at columns 11, 30 and 49, their angles 11 further on. A row
        // ending in UNDEF is 59 characters long, so the last angle would start past its end at 60;
        // the size test gives "" there, where substr would throw.
        const std::string angle = row.size() > 22 + 19 * q ? row.substr(22 + 19 * q, 8) : "";
        if (k.undefined) {
          EXPECT_EQ(value.substr(0, 10), "     UNDEF");
          EXPECT_EQ(angle.find_first_not_of(' '), std::string::npos);
        } else {
          // a number, or the unbounded VSWR
          if (value != "        INF") {
            // The first digit has to be the first character that is neither a blank nor a minus
            // sign. "   25.0000 " gives 3 for both searches, while "     UNDEF " gives npos
            // against 5 and fails.
            EXPECT_EQ(value.find_first_of("0123456789"), value.find_first_not_of(" -")) << row;
          }
          EXPECT_NE(angle.find('.'), std::string::npos) << row;
        }
        // These spellings are what C and C++ formatting gives for values that are not finite.
        // Capital INF is left off the list because it is the table's own text for an unbounded
        // VSWR.
        for (const char* garbage : {"nan", "inf", "NAN"}) {
          EXPECT_EQ(row.find(garbage), std::string::npos) << row;
        }
      }
    }
    // A graph of the circuit (magnitude, delay, Smith chart) returns to the prompt.
    SCOPED_TRACE(k.line);
    TestSession p;
    settings(p);
    EXPECT_EQ(p.run("get zero\nplot g m -20 0\n\nplot i d 0 1\n\nplot i smith\n\nquit\n"), 0);
    EXPECT_EQ(p.message(), "");
  }
}

TEST_F(FileCommands, GetSurvivesHostileFiles) {
  struct Case {
    const char* what;
    // A std::string and not a char pointer, because the bytes may hold zeros. The binary case
    // passes its length of 13 for the same reason: without it the string would end at its first
    // byte and be empty.
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"binary",
       std::string("\x00\x01\x02\xfe\x80\n\n\x1b[2J\x00\n", 13) + std::string(500, '\x07')},
      {"one endless line", std::string(100000, 'I')},
      {"only line ends", std::string(1000, '\n')},
      {"Ctrl-Z first", "\x1a" + EXAMPLE_CKT},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    write_file("hostile.ckt", k.bytes);
    TestSession t;
    settings(t);
    t.run("get hostile\n");
    // ESC [2J clears an ANSI terminal. It is in the binary file, so finding it in the session's
    // output would mean that bytes of a file reach the terminal unfiltered.
    EXPECT_EQ(t.bytes.find("\x1b[2J"), std::string::npos);
    // How many elements load from such files is left open. Those that do need a type from 1 to 11,
    // as many numbers as there are type words in the table of the zero-value test.
    for (const Element& e : t.shell.circuit.elements) EXPECT_TRUE(e.type >= 1 && e.type <= 11);
  }
}

TEST_F(FileCommands, SaveNamesFilesByTheNameRules) {
  struct Case {
    const char* script;
    std::string path;  // where the file lands, "" when nothing is written
    const char* message;
  } cases[] = {
      {"save ckt amp\n", "AMP.CKT", ""},           {"SA C amp.net\n", "AMP.NET", ""},
      {"save ckt b:amp\n", "driveb/AMP.CKT", ""},  {"save ckt b:\\amp\n", "driveb/AMP.CKT", ""},
      {"save ckt\n", "", "Illegal File Name"},     {"save ckt *.ckt\n", "", "Illegal File Name"},
      {"save ckt a b\n", "", "Illegal File Name"}, {"save ckt d:amp\n", "", "Can't Open File"},
      {"save ckt dir\n", "", "Can't Open File"},   {"save\n", "", "Illegal Option"},
      {"save all amp\n", "", "Illegal Option"},    {"save 5\n", "", "Illegal Option"},
  };
  write_file("driveb/other.ckt", "");  // the root of B: is not empty
  for (const Case& k : cases) {
    SCOPED_TRACE(k.script);
    // The files of the case before are removed so that the count below sees this case alone.
    // DIR.CKT can be made again each time, since create_directory accepts a directory that is
    // already there.
    fs::remove_all("AMP.CKT");
    fs::remove_all("AMP.NET");
    fs::remove_all("driveb/AMP.CKT");
    fs::create_directory("DIR.CKT");
    TestSession t;
    settings(t);
    t.run(k.script);
    EXPECT_EQ(t.message(), k.message);
    if (!k.path.empty()) {
      EXPECT_TRUE(fs::is_regular_file(k.path));
    }
    // Counting all three places also catches a file written to the wrong one, or to two at once; a
    // refused command has to leave none.
    int written = fs::exists("AMP.CKT") + fs::exists("AMP.NET") + fs::exists("driveb/AMP.CKT");
    EXPECT_EQ(written, k.path.empty() ? 0 : 1);
  }
}

TEST_F(FileCommands, SaveOverwritesAnExistingFileFoundWhateverItsCase) {
  write_file("amp.ckt", "old contents");
  write_file("example.ckt", EXAMPLE_CKT);
  TestSession t;
  settings(t);
  t.run("get example\nsave ckt AMP\n");
  EXPECT_EQ(read_file("amp.ckt"), EXAMPLE_CKT);
  // On a file system that ignores case, AMP.CKT exists but is the same file as amp.ckt, which is
  // allowed. Where case counts, exists is false and equivalent is not called, which could throw
  // for a missing file.
  EXPECT_FALSE(fs::exists("AMP.CKT") && !fs::equivalent("AMP.CKT", "amp.ckt"));
}

TEST_F(FileCommands, SaveElemAndFreqWriteTheirLinesWithoutTheHead) {
  write_file("example.ckt", EXAMPLE_CKT);
  TestSession t;
  settings(t);
  t.run("get example\nsave elem parts\nsave freq sweeps\n");
  EXPECT_EQ(read_file("PARTS.CKT"), EXAMPLE_ELEMENTS);
  EXPECT_EQ(read_file("SWEEPS.CKT"), EXAMPLE_SWEEPS);
  // The screen shows the last command's lines from row 1, with no title or terminations above the
  // sweeps.
  EXPECT_EQ(t.row(1), "  1    LIN    1.0000M   10.0000M    1.0000M");
  EXPECT_EQ(t.row(3), "  3 SINGLE   14.3182M");
}

TEST_F(FileCommands, FilesAreSharedByBothEditions) {
  write_file("example.ckt", EXAMPLE_CKT);
  {
    // This edition both reads the example and writes OLD.CKT, and its session ends with the block.
    // The default edition then reads that file, so equal bytes in NEW.CKT show that the two agree
    // in both directions.
    TestSession t(EDITION_FERROLAN88);
    settings(t);
    t.run("get example\nsave ckt old\n");
  }
  TestSession t;
  settings(t);
  t.run("get old\nsave ckt new\n");
  EXPECT_EQ(read_file("NEW.CKT"), EXAMPLE_CKT);
}

TEST_F(FileCommands, InterruptedSaveLeavesTheOldFile) {
  write_file("example.ckt", EXAMPLE_CKT);
  write_file("AMP.CKT", "the old circuit");
  TestSession t;
  settings(t);
  // Ctrl-Break among the element lines of the save (the head's lines take the first polls).
  int polls = 0;
  t.break_hook = [this, &polls] {
    for (auto& e : fs::directory_iterator(tmp.path)) {
      // A save writes to a file whose name starts with ".AMP.CKT." before AMP.CKT is replaced.
      // Polls made while no such file exists, as during GET, are not counted, and the eighth one
      // that is counted reports the break.
      if (e.path().filename().string().rfind(".AMP.CKT.", 0) == 0) return ++polls == 8;
    }
    return false;
  };
  t.run("get example\nsave ckt amp\n");
  // Exactly 8 means that the save was really interrupted and that no further poll found the
  // unfinished file still there.
  EXPECT_EQ(polls, 8);
  EXPECT_EQ(read_file("AMP.CKT"), "the old circuit");
  EXPECT_EQ(files_here(), 2);  // no new file left behind
}

TEST_F(FileCommands, SaveFailingHalfWayLeavesTheOldFileAndSaysSo) {
  write_file("example.ckt", EXAMPLE_CKT);
  write_file("AMP.CKT", "the old circuit");
  TestSession t;
  settings(t);
  {
    // The block ends the limit's life before the checks, so it covers the two commands and nothing
    // after them.
    FileSizeLimit full(200);  // the disk fills up half way through the save
    t.run("get example\nsave ckt amp\n");
  }
  EXPECT_EQ(t.message(), "Can't Write File");
  EXPECT_EQ(read_file("AMP.CKT"), "the old circuit");
  EXPECT_EQ(files_here(), 2);
}

TEST_F(FileCommands, SaveRespAndOffRouteTheResponseTables) {
  // The name is set to before, the command is run, and after is expected. A bad or missing name
  // for SAVE RESP still ends the copying that was on, whereas "save off now" is refused and leaves
  // it on. Names are kept in capitals with their drive letter, as B:OUT.TXT, not as a path of the
  // host.
  struct Case {
    const char* script;
    const char* before;
    const char* after;
    const char* message;
  } cases[] = {
      {"save resp out\n", "", "OUT.AC", ""},
      {"save r b:out.txt\n", "", "B:OUT.TXT", ""},
      {"save resp a?b\n", "PRN", "", "Illegal File Name"},
      {"save resp\n", "OUT.AC", "", "Illegal File Name"},
      {"save off\n", "OUT.AC", "", ""},
      {"save off now\n", "OUT.AC", "OUT.AC", "Illegal Format"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.script);
    TestSession t;
    settings(t);
    t.shell.circuit.resultsCopyName = k.before;
    t.run(k.script);
    EXPECT_EQ(t.shell.circuit.resultsCopyName, k.after);
    EXPECT_EQ(t.message(), k.message);
    EXPECT_FALSE(fs::exists("OUT.AC"));  // nothing is opened until a table begins
  }
}

TEST_F(FileCommands, PrintSendsTheListingWithAFormFeed) {
  write_file("example.ckt", EXAMPLE_CKT);
  TestSession t;
  settings(t);
  t.run("get example\nprint ckt\nprint elem\nprint freq\n");
  // The three listings stand one after another, each closed by its own form feed, so a later PRINT
  // adds to the printer file and does not start it again.
  EXPECT_EQ(read_file("printer.out"),
            EXAMPLE_CKT + "\f" + EXAMPLE_ELEMENTS + "\f" + EXAMPLE_SWEEPS + "\f");
  EXPECT_EQ(t.row(1), "  1    LIN    1.0000M   10.0000M    1.0000M");
  EXPECT_EQ(t.message(), "");
}

TEST_F(FileCommands, PrintOptionsAndTheirMessages) {
  // PRINT RESP records PRN as the copy name and PRINT OFF empties it; neither prints anything by
  // itself. If the printer cannot be opened, or the option is wrong, the name already set has to
  // survive.
  struct Case {
    const char* script;
    bool printer;
    const char* before;
    const char* after;
    const char* message;
  } cases[] = {
      {"print resp\n", true, "OUT.AC", "PRN", ""},
      {"print off\n", true, "PRN", "", ""},
      {"print resp\n", false, "OUT.AC", "OUT.AC", "Can't Open Printer"},
      {"print\n", true, "PRN", "PRN", "Illegal Option"},
      {"print all\n", true, "PRN", "PRN", "Illegal Option"},
      {"print off now\n", true, "PRN", "PRN", "Illegal Option"},
      {"print ckt 2\n", true, "", "", "Illegal Option"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.script);
    TestSession t;
    settings(t, k.printer);
    t.shell.circuit.resultsCopyName = k.before;
    t.run(k.script);
    EXPECT_EQ(t.shell.circuit.resultsCopyName, k.after);
    EXPECT_EQ(t.message(), k.message);
    EXPECT_FALSE(fs::exists("printer.out"));
  }
}

TEST_F(FileCommands, PrintWithExtraInputShowsIllegalFormatFirst) {
  TestSession t;
  settings(t);
  t.run("print ckt x\n");
  // The bytes hold the session's whole output in order, so both messages can be found there,
  // although the later one has replaced the earlier on the screen.
  size_t format = t.bytes.find("Illegal Format");
  size_t option = t.bytes.find("Illegal Option");
  // Both have to be found before their places are compared: npos is the largest size_t, so a
  // missing second message would pass the comparison.
  ASSERT_NE(format, std::string::npos);
  ASSERT_NE(option, std::string::npos);
  EXPECT_LT(format, option);
  EXPECT_EQ(t.message(), "Illegal Option");
}

TEST_F(FileCommands, PrintWithoutAPrinterSaysSoAndLosesNothing) {
  write_file("example.ckt", EXAMPLE_CKT);
  TestSession t;
  settings(t, false);
  t.run("get example\nprint ckt\n");
  EXPECT_EQ(t.message(), "Can't Open Printer");
  EXPECT_EQ(element_count(t.shell.circuit), 7);
  // The printer has to be opened before the screen is cleared for the new listing; the other order
  // would leave row 1 blank.
  EXPECT_EQ(t.row(1), "Matching network");  // the listing of GET is still on the screen
}

TEST_F(FileCommands, PrintToASpoolerThatFailsIsReported) {
  fs::create_directory("bin");
  write_file("bin/lp", "#!/bin/sh\ncat > /dev/null\nexit 1\n");
  // A newly written file has no execute permission, and without it lp could not be started. The
  // failure wanted here is the exit status of 1 from a spooler that did start.
  fs::permissions("bin/lp", fs::perms::owner_all);
  TestSession t;
  settings(t, false);
  // This has to follow settings, which points the PATH at a directory that does not exist.
  t.env["PATH"] = tmp.path + "/bin";
  t.run("print ckt\n");
  EXPECT_EQ(t.message(), "Printer Error");
}

TEST_F(FileCommands, DirectoryListsCircuitFiles) {
  // Six circuit files are one more than the five that fit on a row, so F has to move to a second
  // one. G.NET is there to be left out of the plain listing and found by its own pattern.
  for (const char* n : {"a.ckt", "b.ckt", "c.ckt", "d.ckt", "e.ckt", "f.ckt", "g.net"}) {
    write_file(n, "");
  }
  write_file("driveb/x.ckt", "");
  struct Case {
    const char* script;
    std::vector<std::string> rows;
    const char* message;
  } cases[] = {
      {"dir\n",
       {"A       .CKT    B       .CKT    C       .CKT    D       .CKT    E       .CKT",
        "F       .CKT", ""},
       ""},
      {"directory *.net\n", {"G       .NET", ""}, ""},
      {"dir b:\n", {"X       .CKT", ""}, ""},
      {"dir nosuch\\\n", {""}, "Illegal File Name"},
      {"dir a*b\n", {""}, "Illegal File Name"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.script);
    TestSession t;
    settings(t);
    t.run(k.script);
    // The empty string that ends each list checks that the row after the last name is blank. For a
    // refused pattern it is the whole list: row 1 stays empty and nothing is listed.
    EXPECT_EQ(rows(t, static_cast<int>(k.rows.size())), k.rows);
    EXPECT_EQ(t.message(), k.message);
  }
}

TEST_F(FileCommands, DirectoryPatternOfEightyCharactersIsRefused) {
  TestSession t;
  settings(t);
  // Eighty letters without a dot are refused as a whole, with the message that GET gives for nine,
  // and are not cut down to a shorter pattern.
  t.run("dir " + std::string(80, 'a') + "\n");
  EXPECT_EQ(t.message(), "Illegal File Name");
}

}  // namespace
