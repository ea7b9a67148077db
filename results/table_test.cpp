// Tests of the response table: page heads, value forms and the copies.
#include "results/table.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "tests/engine_circuits.h"
#include "tests/fixtures.h"
#include "tests/session.h"

// A session with a fixed date, drive A: in a fresh temporary directory, and a printer file.
struct TableFixture : testing::Test {
  TestSession t;
  TempDir tmp{"table"};
  Circuit circuit;

  void SetUp() override {
    ASSERT_FALSE(tmp.path.empty());
    t.env["SOURCE_DATE_EPOCH"] = "1700000000";  // 11/14/2023
    t.env["FERROLAN_DRIVE_A"] = tmp.path;
    t.env["FERROLAN_PRINTER"] = tmp.path + "/printer";
    t.shell.con.last_status = TOK_EOL;  // as after the command line
    circuit = ported_circuit(1, 50, 2, 50);
    circuit.title = "MATCH";
  }
  std::string read(const std::string& name) const { return read_file(tmp.path + "/" + name); }
  bool exists(const std::string& name) const {
    struct stat st;
    return stat((tmp.path + "/" + name).c_str(), &st) == 0;
  }
  // One table of the given points.
  void table(TableState& s, std::initializer_list<PointResult> points) {
    table_begin(t.shell.con, circuit, s);
    for (const PointResult& p : points) table_row(t.shell.con, circuit, s, p);
    table_end(t.shell.con, s);
  }
};

// With impedance and transducer gain selected, the pairs print as 50 ohms at 0 degrees, a gain of
// 0.5 at -90 degrees and 100 ohms at 45.5 degrees; the gain is shown in dB, 20 log10(0.5) = -6.02.
static const PointResult POINT = {1e6, {50, 0}, {0.5, -90}, {100, 45.5}, {}};

// The page head for the title and date from SetUp, around the given column titles. It holds four
// line ends, which the line counts of later tests build on.
static std::string head(const std::string& titles) {
  return "MATCH                                     11/14/2023\r\n\r\n" + titles + "\r\n\r\n";
}

static const std::string Z_GP_TITLES =
    "  Frequency      Impedance        Transducer Gain      Impedance    ";

TEST_F(TableFixture, PageHeadAndARowByteForByte) {
  TableState s;
  table(s, {POINT});
  EXPECT_EQ(t.take_bytes(),
            head(Z_GP_TITLES) +
                "    1.0000M   50.0000     0.00      -6.02  -90.00  100.0000    45.50\r\n" +
                "\r\n");
}

TEST_F(TableFixture, ColumnTitlesOfEverySelection) {
  const char* inputs[] = {"      Impedance    ", "       Return Loss ", "       Reflct Coef ",
                          "           VSWR    ", "         MM Loss   "};
  const char* gains[] = {"    Transducer Gain", "      Voltage Gain ", "   Trans Impedance ",
                         "      Current Gain ", "   Trans Admittance"};
  // Selections count from 1 and the arrays from 0, hence the - 1. The input title is expected
  // twice, since the third quantity is shown in the same form as the first.
  for (int in = 1; in <= 5; ++in) {
    for (int g = 1; g <= 5; ++g) {
      SCOPED_TRACE(testing::Message() << in << " " << g);
      circuit.inputResponse = in;
      circuit.gainResponse = g;
      TableState s;
      // Drops what the previous round's table_end wrote, so that the bytes taken next are the page
      // head alone.
      t.take_bytes();
      table_begin(t.shell.con, circuit, s);
      EXPECT_EQ(t.take_bytes(),
                head(std::string("  Frequency") + inputs[in - 1] + gains[g - 1] + inputs[in - 1]));
      table_end(t.shell.con, s);
    }
  }
}

// The selections decide how a magnitude prints. Input forms 2 and 5 and gain forms 1 and 4 give
// dB, so 0.02 becomes 20 log10(0.02) = -33.98 and zero becomes -INF. Gain forms 3 and 5 take an SI
// prefix, so 0.01 becomes 10.0000m.
TEST_F(TableFixture, ValueFormsOfEachSelection) {
  struct Case {
    const char* name;
    int input;
    int gain;
    PointResult point;
    const char* row;
  };
  // A missing magnitude prints as UNDEF, and an angle that is present still follows it. VSWR
  // differs: with an angle but no magnitude it is INF, and only with both missing is it UNDEF with
  // a blank angle.
  const double U = NOT_GIVEN;
  const Case cases[] = {
      {"dB of 1 and of 0.5; SI trans-impedance",
       2,
       3,
       {2e6, {1, 180}, {50, 0}, {0.5, -0.0}, {}},
       "    2.0000M       0.00  180.00   50.0000     0.00      -6.02    0.00"},
      {"dB of zero and of no value",
       5,
       1,
       {2e6, {0, 0}, {0.02, 10}, {U, 33}, {}},
       "    2.0000M     -INF      0.00     -33.98   10.00     UNDEF    33.00"},
      {"ratio and current gain",
       3,
       4,
       {1e9, {0.3333333333333333, 0}, {1, 0}, {1, -180}, {}},
       "    1.0000G      0.333    0.00       0.00    0.00      1.000 -180.00"},
      {"VSWR, infinite beyond its limit",
       4,
       5,
       {10e3, {3, 12.5}, {0.01, 0}, {U, -45}, {}},
       "   10.0000k       3.00   12.50   10.0000m    0.00        INF  -45.00"},
      {"undefined quantities in every form",
       4,
       2,
       {1e6, {U, U}, {U, U}, {U, U}, {}},
       "    1.0000M     UNDEF              UNDEF              UNDEF         "},
      {"undefined impedance",
       1,
       3,
       {1e6, {U, U}, {U, U}, {50, 0}, {}},
       "    1.0000M     UNDEF              UNDEF            50.0000     0.00"},
      {"undefined ratio",
       3,
       1,
       {1e6, {U, U}, {0, 0}, {0.5, 0}, {}},
       "    1.0000M     UNDEF              -INF      0.00      0.500    0.00"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    circuit.inputResponse = k.input;
    circuit.gainResponse = k.gain;
    TableState s;
    table_begin(t.shell.con, circuit, s);
    t.take_bytes();
    table_row(t.shell.con, circuit, s, k.point);
    const std::string row = t.take_bytes();
    EXPECT_EQ(row, std::string(k.row) + "\r\n");
    // Whatever the form, a row fills 68 columns before its CR and LF, with blanks in place of a
    // missing angle, so the columns stay aligned.
    EXPECT_EQ(row.size(), 68u + 2);
    table_end(t.shell.con, s);
  }
}

TEST_F(TableFixture, FiftySixthRowStartsANewPage) {
  circuit.resultsCopyName = "A:PAGES.AC";
  TableState s;
  table_begin(t.shell.con, circuit, s);
  // A page holds 55 rows, so 111 rows make pages of 55, 55 and 1. The row number serves as the
  // frequency in Hz, which shows which row opens a page.
  for (int n = 1; n <= 111; ++n) {
    PointResult p = POINT;
    p.frequency = n;
    table_row(t.shell.con, circuit, s, p);
  }
  table_end(t.shell.con, s);
  const std::string file = read("PAGES.AC");
  // Page heads before rows 1, 56 and 111; the later ones preceded by a form feed; the file ends
  // with one.
  const std::string page = head(Z_GP_TITLES);
  ASSERT_EQ(file.compare(0, page.size(), page), 0);
  const size_t second = file.find('\f');
  ASSERT_NE(second, std::string::npos);
  EXPECT_EQ(file.compare(second + 1, page.size(), page), 0);
  const std::string before = file.substr(page.size(), second - page.size());
  EXPECT_EQ(std::count(before.begin(), before.end(), '\n'), 55);
  EXPECT_EQ(file.substr(second + 1 + page.size(), 11), "   56.0000 ");
  const size_t third = file.find('\f', second + 1);
  ASSERT_NE(third, std::string::npos);
  EXPECT_EQ(file.substr(third + 1 + page.size(), 11), "  111.0000 ");
  EXPECT_EQ(file.back(), '\f');
  // Two page breaks and the one that ends the table.
  EXPECT_EQ(std::count(file.begin(), file.end(), '\f'), 3);
  // The screen shows the same lines, the page breaks included.
  EXPECT_NE(t.bytes.find("\f" + page.substr(0, 10)), std::string::npos);
}

TEST_F(TableFixture, ScreenAloneWithoutACopyDestination) {
  TableState s;
  table(s, {POINT});
  EXPECT_EQ(t.bytes.find('\f'), std::string::npos);
  EXPECT_FALSE(exists("printer"));
}

TEST_F(TableFixture, CopyFileKeepsEveryTableOfOneAnalysisANewOneStartsAfresh) {
  circuit.resultsCopyName = "A:OUT.AC";
  const std::string one =
      head(Z_GP_TITLES) +
      "    1.0000M   50.0000     0.00      -6.02  -90.00  100.0000    45.50\r\n";
  {
    // One state stands for one analysis: its second table is added after the form feed of the
    // first.
    TableState s;
    table(s, {POINT});
    table(s, {POINT});
    EXPECT_EQ(read("OUT.AC"), one + "\f" + one + "\f");
  }
  // A new state replaces the file instead of adding to it, so only this table's text remains.
  TableState next;
  table(next, {POINT});
  EXPECT_EQ(read("OUT.AC"), one + "\f");
  // Echoed: the screen shows each line once, ending every table with a line end.
  EXPECT_EQ(t.take_bytes(), one + "\r\n" + one + "\r\n" + one + "\r\n");
}

TEST_F(TableFixture, PrinterReceivesEveryTableWithAFormFeed) {
  circuit.resultsCopyName = "PRN";
  TableState s;
  table(s, {POINT});
  table(s, {POINT, POINT});
  const std::string printed = read("printer");
  // One form feed for each table, not for each row: the two rows of the second table share a page.
  EXPECT_EQ(std::count(printed.begin(), printed.end(), '\f'), 2);
  EXPECT_EQ(printed.back(), '\f');
  EXPECT_EQ(printed.substr(0, 5), "MATCH");
}

TEST_F(TableFixture, DestinationThatCannotBeOpenedIsReportedOnceAndTheScreenGoesOn) {
  circuit.resultsCopyName = "B:OUT.AC";  // drive B: stands for nothing
  TableState s;
  table(s, {POINT});
  // The state is used again, so both tables belong to one analysis and the failed opening may be
  // reported only once.
  table(s, {POINT});
  EXPECT_EQ(screen_text_at(t.live, 45, 25, 15), "Can't Open File");
  size_t first = t.bytes.find("Can't Open File");
  ASSERT_NE(first, std::string::npos);
  EXPECT_EQ(t.bytes.find("Can't Open File", first + 1), std::string::npos);
  // Both tables are on the screen.
  size_t rows = 0;
  for (size_t at = 0; (at = t.bytes.find("    1.0000M", at)) != std::string::npos; ++at) ++rows;
  EXPECT_EQ(rows, 2u);
}

TEST_F(TableFixture, UnwritableFileKeepsWhatWasThere) {
  circuit.resultsCopyName = "A:KEEP.AC";
  write_file(tmp.path + "/KEEP.AC", "old");
  // KEEP.AC itself stays writable; what the directory refuses is a new entry. The copy must
  // therefore fail at creating its new file, before the old contents are touched.
  chmod(tmp.path.c_str(), 0500);  // the directory takes no new file
  TableState s;
  table(s, {POINT});
  chmod(tmp.path.c_str(), 0700);
  // Root is not bound by the mode bits, so the refusal cannot be expected when the tests run as
  // root.
  if (geteuid() != 0) {
    EXPECT_EQ(read("KEEP.AC"), "old");
    EXPECT_EQ(screen_text_at(t.live, 45, 25, 15), "Can't Open File");
  }
}

TEST_F(TableFixture, CtrlBreakClosesTheCopyWithItsFormFeed) {
  circuit.resultsCopyName = "A:ABORT.AC";
  TableState s;
  table_begin(t.shell.con, circuit, s);
  table_row(t.shell.con, circuit, s, POINT);
  table_abort(t.shell.con, s);
  const std::string file = read("ABORT.AC");
  EXPECT_EQ(file.back(), '\f');
  // Four line ends from the page head and one from the row.
  EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), 5);
}

TEST(AnalCommand, WholeAnalysisThroughTheCommand) {
  TestSession t;
  t.env["SOURCE_DATE_EPOCH"] = "1700000000";
  // The 50 ohm resistor lies in series between a 50 ohm source and a 50 ohm load, so either side
  // sees 50 + 50 = 100 ohms. The load gets 50/150 = 1/3 of the source voltage against 1/2 when
  // matched, and 20 log10(2/3) = -3.52 dB. The empty lines end the two entry dialogs.
  t.run("RS 50\nRL 50\nSO 1\nLO 2\nA E\nRES R1 1 2 50\n\nA F\nSINGLE 1M\n\nAN\n");
  EXPECT_EQ(t.row(1), "                                          11/14/2023");
  EXPECT_EQ(t.row(3), Z_GP_TITLES.substr(0, Z_GP_TITLES.find_last_not_of(' ') + 1));
  EXPECT_EQ(t.row(5), "    1.0000M  100.0000     0.00      -3.52    0.00  100.0000     0.00");
  EXPECT_EQ(t.message(), "");
}

TEST(AnalCommand, ExtraInputIsAnIllegalFormatAndNoAnalysis) {
  TestSession t;
  t.run("RS 50\nRL 50\nSO 1\nLO 2\nA E\nRES R1 1 2 50\n\nA F\nSINGLE 1M\n\nAN now\n");
  EXPECT_EQ(t.message(), "Illegal Format");
  // cmd_anal stores its mode before it checks the rest of the line, so the mode is set even when
  // the command is refused.
  EXPECT_EQ(t.shell.sh.plot_mode, 0);
  EXPECT_EQ(t.bytes.find("Frequency"), std::string::npos);
}

TEST(AnalCommand, CtrlBreakDuringALongSweep) {
  TestSession t;
  // One Ctrl-Break, as soon as five rows are on the screen.
  bool delivered = false;
  auto rows_shown = [&] {
    size_t rows = 0;
    // The circuit is purely resistive, so its gain is -3.52 dB at any frequency and counting that
    // text counts the rows.
    for (size_t at = 0; (at = t.bytes.find("-3.52", at)) != std::string::npos; ++at) ++rows;
    return rows;
  };
  t.break_hook = [&] {
    // Once delivered, the break is not repeated, so later polls let the session go on to the
    // prompt.
    if (delivered || rows_shown() < 5) return false;
    delivered = true;
    return true;
  };
  t.run("RS 50\nRL 50\nSO 1\nLO 2\nA E\nRES R1 1 2 50\n\nA F\nLIN 1M 201M 1M\nSINGLE 5\n\nAN\n");
  // The sweep stopped after a few rows; the Single entry never ran; the prompt came back.
  EXPECT_EQ(rows_shown(), 5u);
  // The search resumes just past the first column titles; a second hit would mean that another
  // page or table had been started.
  EXPECT_EQ(t.bytes.find("Frequency", t.bytes.find("Frequency") + 1), std::string::npos);
  EXPECT_EQ(t.row(25), " Command?");
  EXPECT_EQ(t.exit_status, 0);
}

// The table of a long entry, its rows' fields formed on four threads, is the same bytes as on
// one: page heads every 56 rows, the rows in order.
TEST(TableThreads, TheSameBytesOnFourThreadsAsOnOne) {
  std::string bytes[2];
  for (int n = 0; n < 2; ++n) {
    TestSession t;
    t.env["SOURCE_DATE_EPOCH"] = "1700000000";
    t.env["FERROLAN_THREADS"] = n == 0 ? "1" : "4";
    Circuit c = lc_ladder(50, 100e-9, 40e-12);
    c.title = "LADDER";
    c.inputResponse = 2;
    c.gainResponse = 1;
    // The first sweep has 99 MHz / 0.05 MHz = 1980 steps, hence 1981 points over many pages; the
    // second is a short one of 3 points.
    c.sweeps = {lin_sweep(1e6, 100e6, 0.05e6), lin_sweep(1e6, 3e6, 1e6)};
    TableState s;
    analyze(t.shell.con, c, PLOT_MODE_TABLE, table_consumer(t.shell.con, c, s));
    bytes[n] = t.bytes;
  }
  // Makes sure the long sweep really ran, since two outputs cut short in the same way would also
  // compare equal.
  EXPECT_GT(std::count(bytes[0].begin(), bytes[0].end(), '\n'), 1980);
  EXPECT_EQ(bytes[0], bytes[1]);
}
