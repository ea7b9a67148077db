// SAve Touchstone and SAve CSv as whole sessions, the files read back by real clients:
// scikit-rf for Touchstone 1.1, Python's csv module for the CSV, and for Touchstone 2.0 a small
// reader of this file written from the format's definition. (Debian's scikit-rf, 0.15, cannot
// read two-port 2.0 files: its reader stops at the [Two-Port Data Order] line that the format
// requires, and it ignores [Reference].)
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/matrix.h"
#include "analysis/sparams.h"
#include "results/export.h"
#include "tests/engine_circuits.h"
#include "tests/fixtures.h"
#include "tests/session.h"

namespace fs = std::filesystem;

namespace {

// A band-pass stage with a transistor: S12 is not S21 and every figure is non-trivial.
Circuit active_stage(double rs, double rl) {
  // A resistance of 0 stands for an infinite one here: the tests pass rs or rl as 0 to get a
  // termination of zero conductance. Node 1 is the source and node 2 the load.
  Circuit c = ported_circuit(1, rs, 2, rl);
  c.title = "Stage";
  c.elements = {cap(1, 3, 1e-9),   res(3, 0, 4700),   trans(3, 4, 5, 2500, 0.04, 20e-12, 2e-12, 60),
                res(5, 0, 22),     ind(4, 0, 2.2e-6), cap(4, 0, 100e-12, 80),
                cap(4, 2, 470e-12)};
  c.sweeps = {lin_sweep(1e6, 30e6, 1e6)};
  return c;
}

// The frequencies of a LIn entry as the driver accumulates them.
std::vector<double> lin_points(double start, double stop, double step) {
  std::vector<double> f;
  // The sum is accumulated, not computed as start + i * step, so that its rounding matches bit for
  // bit. The limit lies 1.1 steps past stop, which lets in one point beyond it: 1e6 to 3e6 by 1e6
  // gives 1e6, 2e6, 3e6 and 4e6, and the 1 to 30 MHz sweep has 31 points.
  for (double x = start; x <= stop + step * 1.1; x = x + step) f.push_back(x);
  return f;
}

// g1 and g2 are the reference conductances of the two ports, so callers pass 1 / R and not R.
SParams engine_s(const Circuit& c, double f, double g1, double g2) {
  return s_parameters(engine_two_port(c, f), g1, g2);
}

// Hexadecimal floating point carries all the bits of a double, so a client can compare for
// equality without any decimal rounding. The longest result, such as -0x1.fffffffffffffp+1023, has
// 24 characters and fits the buffer.
std::string hex(double v) {
  char b[40];
  std::snprintf(b, sizeof b, "%a", v);
  return b;
}

bool have_python_module(const char* module) {
  const std::string command =
      std::string("/usr/bin/python3 -c 'import ") + module + "' >/dev/null 2>&1";
  // A missing interpreter and a failing import both give a nonzero status, so either one makes the
  // calling test skip itself.
  return std::system(command.c_str()) == 0;
}

// Runs a client script of tests/clients on the file and the expected values; its exit status.
int run_client(const char* script, const std::string& file, const std::string& expected) {
  const std::string command = std::string("/usr/bin/python3 ") + FERROLAN_SOURCE_DIR +
                              "/tests/clients/" + script + " '" + file + "' '" + expected + "'";
  // system() returns a wait status, from which the exit code has to be extracted. A script or
  // interpreter that cannot be found also gives a nonzero code and so fails the caller's
  // comparison with 0.
  return WEXITSTATUS(std::system(command.c_str()));
}

// A Touchstone 2.0 two-port file as the format defines it: '!' starts a comment anywhere,
// keywords in brackets in any case, the option line, the data from [Network Data] to [End] as
// one stream of numbers, nine per frequency, S21 before S12 or after it as
// [Two-Port Data Order] says.
struct Touchstone2 {
  // Stays false on every early return of the reader; the other fields then hold only what was read
  // up to that point.
  bool ok = false;
  std::string version, option_line, order;
  // The starting values 0 and -1 remain when the keyword is absent, so a comparison with the real
  // count fails.
  int ports = 0, frequencies = -1;
  std::vector<double> references;
  std::vector<double> f;
  // Runs parallel to f: s[i] belongs to the frequency f[i].
  std::vector<SParams> s;
};

// Goes line by line: keywords set fields or switch the data section on and off, and numbers are
// only collected. They are split into frequencies after the last line, once [Two-Port Data Order]
// is known and the total can be checked.
Touchstone2 read_touchstone2(const std::string& text) {
  Touchstone2 t;
  std::istringstream in(text);
  std::string line;
  bool in_data = false, ended = false;
  std::vector<double> numbers;
  while (std::getline(in, line)) {
    // getline leaves the carriage return of a CRLF line end in place. It would make a blank line
    // look filled and would spoil the exact comparison of the option line.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t bang = line.find('!');
    // Comments go before the test for a blank line, so a line holding nothing but a comment is
    // skipped as well.
    if (bang != std::string::npos) line.erase(bang);
    if (line.find_first_not_of(" \t") == std::string::npos) continue;
    std::istringstream words(line);
    if (line[0] == '[') {
      const size_t close = line.find(']');
      if (close == std::string::npos) return t;
      // The length leaves out both brackets: in "[End]" the closing one is at 4, and substr(1, 3)
      // gives "End".
      std::string keyword = line.substr(1, close - 1);
      // tolower is undefined for negative values other than EOF, which a plain char above 127 may
      // be; hence the cast to unsigned char.
      for (char& ch : keyword) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      std::istringstream rest(line.substr(close + 1));
      if (keyword == "version") {
        rest >> t.version;
      } else if (keyword == "number of ports") {
        rest >> t.ports;
      } else if (keyword == "two-port data order") {
        rest >> t.order;
      } else if (keyword == "number of frequencies") {
        rest >> t.frequencies;
      } else if (keyword == "reference") {
        // Takes as many values as follow on the keyword's own line and stops at the first word
        // that is not a number.
        for (double r; rest >> r;) t.references.push_back(r);
      } else if (keyword == "network data") {
        in_data = true;
      } else if (keyword == "end") {
        // Numbers after [End] are refused, since in_data is false again. A file that breaks off
        // before [End] is refused after the loop.
        ended = true;
        in_data = false;
      }
      continue;
    }
    if (line[0] == '#') {
      t.option_line = line;
      continue;
    }
    if (!in_data) return t;  // data outside [Network Data]
    for (std::string w; words >> w;) numbers.push_back(std::strtod(w.c_str(), nullptr));
  }
  // A frequency cut short leaves a remainder: 31 points need 279 numbers. An empty data section
  // passes this check and gives no points.
  if (!ended || numbers.size() % 9 != 0) return t;
  // Any other order, or a missing keyword, is read as S12 before S21.
  const bool s21_first = t.order == "21_12";
  for (size_t i = 0; i < numbers.size(); i += 9) {
    t.f.push_back(numbers[i]);
    const double* v = &numbers[i + 1];
    // The eight values after the frequency are real and imaginary pairs. They are placed as if S21
    // came first, and the next line exchanges the middle two when it did not.
    SParams s{true, {v[0], v[1]}, {v[2], v[3]}, {v[4], v[5]}, {v[6], v[7]}};
    if (!s21_first) std::swap(s.s21, s.s12);
    t.s.push_back(s);
  }
  t.ok = true;
  return t;
}

// Compares the bits of all eight parts with no tolerance. The flag that starts SParams is not
// compared.
bool same_s(const SParams& a, const SParams& b) {
  const Complex x[] = {a.s11, a.s21, a.s12, a.s22};
  const Complex y[] = {b.s11, b.s21, b.s12, b.s22};
  for (int i = 0; i < 4; ++i) {
    if (!same_bits(x[i].re, y[i].re) || !same_bits(x[i].im, y[i].im)) return false;
  }
  return true;
}

// tmp must be declared before here: members are constructed in that order, and here is given
// tmp.path. They are destroyed in reverse. File names in the tests are relative to this directory.
class ExportCommands : public ::testing::Test {
 protected:
  // A fatal failure in SetUp keeps the test body from running, so no test writes its files into
  // some other directory.
  void SetUp() override { ASSERT_TRUE(here.entered); }
  int files_here() const { return regular_files_in(tmp.path); }
  TempDir tmp{"export"};
  CurrentDir here{tmp.path};
};

TEST_F(ExportCommands, TouchstoneOneOneReadByScikitRfGivesTheEngineValues) {
  if (!have_python_module("skrf")) GTEST_SKIP() << "scikit-rf (python3-scikit-rf) is needed";
  struct Case {
    const char* name;
    const Edition* edition;
    double rs, rl;
    const char* command;
    const char* file;
    double reference;  // at both ports
  };
  // Each case ends with one reference for both ports, which is what a 1.1 file can state: RS and
  // RL are equal, or Z0 replaces both. The last case also shows that a typed extension is kept and
  // that 0.1k is read as 100.
  const Case cases[] = {
      {"equal references", &EDITION_FERROLAN, 50, 50, "save t amp\n", "AMP.S2P", 50},
      {"earlier edition", &EDITION_FERROLAN88, 50, 50, "SAVE TOUCH amp.s2p\n", "AMP.S2P", 50},
      {"Z0 over unequal references", &EDITION_FERROLAN, 50, 300, "save t amp 75\n", "AMP.S2P", 75},
      {"Z0 with a multiplier", &EDITION_FERROLAN, 50, 50, "save t amp.dat 0.1k\n", "AMP.DAT", 100},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    TestSession t(*k.edition);
    t.shell.circuit = active_stage(k.rs, k.rl);
    t.run(k.command);
    EXPECT_EQ(t.message(), "");
    ASSERT_TRUE(fs::exists(k.file));
    // The first line holds the references of ports 1 and 2. Each later line holds a frequency and
    // eight numbers, the real and imaginary parts of S11, S21, S12 and S22.
    std::string expected = hex(k.reference) + " " + hex(k.reference) + "\n";
    for (double f : lin_points(1e6, 30e6, 1e6)) {
      // The S-parameters are taken at the reference of the file and not at rs and rl, which differ
      // from it when Z0 is given.
      const SParams s = engine_s(t.shell.circuit, f, 1 / k.reference, 1 / k.reference);
      expected += hex(f);
      for (Complex v : {s.s11, s.s21, s.s12, s.s22})
        expected.append(" ").append(hex(v.re)).append(" ").append(hex(v.im));
      expected += "\n";
    }
    ASSERT_TRUE(write_file("expected.txt", expected));
    // scikit-rf takes the number of ports from the extension: AMP.DAT goes as amp.s2p.
    if (std::string(k.file) != "AMP.S2P") fs::rename(k.file, "AMP.S2P");
    EXPECT_EQ(run_client("read_touchstone.py", "AMP.S2P", "expected.txt"), 0);
    // Without this, the file of one case could satisfy the existence check of the next.
    fs::remove("AMP.S2P");
  }
}

TEST_F(ExportCommands, UnequalReferencesGiveATouchstoneTwoFile) {
  TestSession t;
  t.shell.circuit = active_stage(50, 300);
  t.run("save t amp\n");
  EXPECT_EQ(t.message(), "");
  const std::string text = read_file("AMP.S2P");
  const Touchstone2 file = read_touchstone2(text);
  ASSERT_TRUE(file.ok) << text.substr(0, 600);
  EXPECT_EQ(file.version, "2.0");
  EXPECT_EQ(file.option_line, "# HZ S RI R 50");
  EXPECT_EQ(file.ports, 2);
  EXPECT_EQ(file.order, "21_12");
  // The order is that of the ports: RS at port 1, then RL at port 2.
  EXPECT_EQ(file.references, (std::vector<double>{50, 300}));
  const std::vector<double> f = lin_points(1e6, 30e6, 1e6);
  EXPECT_EQ(file.frequencies, static_cast<int>(f.size()));
  // Must be fatal, because the loop below indexes file.s by the positions of f.
  ASSERT_EQ(file.f, f);
  for (size_t i = 0; i < f.size(); ++i) {
    SCOPED_TRACE(f[i]);
    EXPECT_TRUE(same_s(file.s[i], engine_s(t.shell.circuit, f[i], 1.0 / 50, 1.0 / 300)));
  }
}

TEST_F(ExportCommands, TouchstoneFrequenciesAscendAndARepeatedOneIsWrittenOnce) {
  TestSession t;
  // Unequal terminations make the program write the 2.0 format, the one read_touchstone2
  // understands.
  Circuit c = active_stage(50, 75);
  // The entries give 3, 4, 5, 6 MHz, then 1, 2, 3, 4 MHz, then 2 and 2.5 MHz. These ten points
  // hold 2, 3 and 4 MHz twice, which leaves the seven expected below.
  c.sweeps = {lin_sweep(3e6, 5e6, 1e6), lin_sweep(1e6, 3e6, 1e6), single_sweep(2e6),
              single_sweep(2.5e6)};
  t.shell.circuit = c;
  t.run("save t amp\n");
  const Touchstone2 file = read_touchstone2(read_file("AMP.S2P"));
  ASSERT_TRUE(file.ok);
  EXPECT_EQ(file.f, (std::vector<double>{1e6, 2e6, 2.5e6, 3e6, 4e6, 5e6, 6e6}));
  EXPECT_EQ(file.frequencies, 7);
}

TEST_F(ExportCommands, APointWithoutSParametersIsNamedInACommentAndLeftOut) {
  // A lossless series resonator between the ports is an infinite admittance at its resonance.
  const double resonance = unit_series_resonance();
  Circuit c = ported_circuit(1, 50, 2, 50);
  c.elements = {xtal(1, 2, 1.0, 1.0, 1e-12, 0), res(2, 0, 100)};
  // The undefined point sits between two good ones, so the test also shows that the export goes on
  // after it.
  c.sweeps = {single_sweep(0.1), single_sweep(resonance), single_sweep(0.2)};
  TestSession t;
  t.shell.circuit = c;
  t.run("save t amp\n");
  EXPECT_EQ(t.message(), "");
  const std::string text = read_file("AMP.S2P");
  // The line ends on both sides of the text require the comment to stand on a line of its own.
  EXPECT_NE(text.find("\r\n! Left out, S-parameters undefined: " + shortest_decimal(resonance) +
                      " Hz\r\n"),
            std::string::npos)
      << text;
  std::istringstream lines(text);
  int data = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line[0] != '!' && line[0] != '#') ++data;
  }
  // The two lines are 0.1 and 0.2 Hz: with equal references the file is 1.1, where a two-port
  // takes one line per frequency.
  EXPECT_EQ(data, 2) << text;
}

TEST_F(ExportCommands, MessagesAndNothingWritten) {
  struct Case {
    const char* name;
    Circuit circuit;
    const char* script;
    const char* message;  // "" for ANal's "Illegal Termination(s)", which is no error report
  };
  Circuit no_freq = active_stage(50, 50);
  // Clearing one list at a time leaves the rest of the circuit valid, so the message can only come
  // from that list.
  no_freq.sweeps.clear();
  Circuit no_elem = active_stage(50, 50);
  no_elem.elements.clear();
  Circuit same_nodes = active_stage(50, 50);
  same_nodes.load.node = 1;
  Circuit inf_rs = active_stage(0, 50);
  Circuit inf_rl = active_stage(50, 0);
  const Case cases[] = {
      {"infinite RS", inf_rs, "save t amp\n", "RS and RL must be Finite"},
      {"infinite RL", inf_rl, "save t amp\n", "RS and RL must be Finite"},
      {"empty frequency list", no_freq, "save t amp\n", "Frequency List Empty"},
      {"empty frequency list, CSV", no_freq, "save cs amp\n", "Frequency List Empty"},
      {"empty element list first", no_elem, "save t amp\n", "Element List Empty"},
      {"Z0 below range", active_stage(50, 50), "save t amp 0.01\n", "Illegal Resistance Value"},
      {"Z0 not a number", active_stage(50, 50), "save t amp fifty\n", "Illegal Resistance Value"},
      {"Z0 Inf", active_stage(50, 50), "save t amp inf\n", "Illegal Resistance Value"},
      {"more after Z0", active_stage(50, 50), "save t amp 50 2\n", "Illegal Format"},
      {"no name", active_stage(50, 50), "save t\n", "Illegal File Name"},
      {"no CSV name", active_stage(50, 50), "save cs\n", "Illegal File Name"},
      {"bad name", active_stage(50, 50), "save t toolongname\n", "Illegal File Name"},
      {"Print has no data files", active_stage(50, 50), "print t\n", "Illegal Option"},
      {"Print CSv", active_stage(50, 50), "print cs\n", "Illegal Option"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    TestSession t;
    t.shell.circuit = k.circuit;
    t.run(k.script);
    EXPECT_EQ(t.message(), k.message);
    // Some of these cases fail after the new file has been opened, such as the empty lists, which
    // the analysis reports. The count shows that the unfinished file is removed too.
    EXPECT_EQ(files_here(), 0);
  }
  // The terminations' own check comes before the finite references, as in ANal.
  TestSession t;
  Circuit c = inf_rs;
  // Both ports now sit on node 1 while RS is still infinite, so two checks could speak.
  // save_touchstone holds back its own message for such a circuit and lets the analysis report the
  // terminations.
  c.load.node = 1;
  t.shell.circuit = c;
  t.run("save t amp\n");
  // This text is looked for in the raw output because message() does not return it.
  EXPECT_NE(t.bytes.find("Illegal Termination(s)"), std::string::npos);
  EXPECT_EQ(t.bytes.find("RS and RL must be Finite"), std::string::npos);
  EXPECT_EQ(files_here(), 0);
}

TEST_F(ExportCommands, InfiniteReferenceWithZ0AndInCsv) {
  TestSession t;
  t.shell.circuit = active_stage(0, 50);
  // Z0 stands in for the infinite RS in the Touchstone file. SAve CSv takes no Z0, so its
  // S-parameters have no finite reference at port 1.
  t.run("save t amp 50\nsave cs amp\n");
  EXPECT_EQ(t.message(), "");
  EXPECT_NE(read_file("AMP.S2P").find("! RS: INF at node 1 (port 1)\r\n"), std::string::npos);
  // The CSV has every row; the S-parameters on an infinite RS are empty fields.
  const std::string csv = read_file("AMP.CSV");
  // Adding 2 steps over the CRLF, so row is at the "1" of entry 1 at 1 MHz. A failed find also
  // gets the 2 added and wraps round, which is why the check compares with npos + 2.
  const size_t row = csv.find("\r\n1,1e+06,") + 2;
  ASSERT_NE(row, std::string::npos + 2);
  std::vector<std::string> fields;
  std::stringstream line(csv.substr(row, csv.find("\r\n", row) - row));
  for (std::string field; std::getline(line, field, ',');) fields.push_back(field);
  ASSERT_GE(fields.size(), 14u);
  EXPECT_NE(fields[2], "");  // zin
  // Fields 0 and 1 are the entry and frequency, 2 to 5 are zin and zout, and 6 to 13 are the real
  // and imaginary parts of the four S-parameters.
  for (int i = 6; i < 14; ++i) EXPECT_EQ(fields[i], "") << i;
}

TEST_F(ExportCommands, NameThatCannotBeWrittenAndAFullDiskKeepTheOldFile) {
  fs::create_directory("AMP.S2P");  // a directory where the file would go
  {
    TestSession t;
    t.shell.circuit = active_stage(50, 50);
    t.run("save t amp\n");
    EXPECT_EQ(t.message(), "Can't Open File");
  }
  {
    TestSession t;  // drive C: has no setting
    t.shell.circuit = active_stage(50, 50);
    t.run("save cs c:amp\n");
    EXPECT_EQ(t.message(), "Can't Open File");
  }
  for (const char* script : {"save t old\n", "save cs old\n"}) {
    SCOPED_TRACE(script);
    // Character 5 is the first letter of the option: "save t old" has 't' there and "save cs old"
    // has 'c'.
    const char* file = script[5] == 't' ? "OLD.S2P" : "OLD.CSV";
    ASSERT_TRUE(write_file(file, "the old file"));
    TestSession t;
    t.shell.circuit = active_stage(50, 50);
    {
      // The inner block ends the limit before the results are checked. The 31 points need more
      // than 1000 bytes in either format, so the write fails after it has begun.
      FileSizeLimit full(1000);  // the disk fills up half way through the file
      t.run(script);
    }
    EXPECT_EQ(t.message(), "Can't Write File");
    EXPECT_EQ(read_file(file), "the old file");
  }
  // These are OLD.S2P and OLD.CSV; the directory AMP.S2P is not a regular file and does not count.
  EXPECT_EQ(files_here(), 2);  // the old files alone, no new file left behind
}

TEST_F(ExportCommands, CtrlBreakDuringTheAnalysisWritesNothing) {
  for (const char* script : {"save t old\n", "save cs old\n"}) {
    SCOPED_TRACE(script);
    const char* file = script[5] == 't' ? "OLD.S2P" : "OLD.CSV";
    ASSERT_TRUE(write_file(file, "the old file"));
    TestSession t;
    Circuit c = active_stage(50, 50);
    // The sweep has 301 points, which leaves plenty of analysis still to do when the break comes
    // at poll 120.
    c.sweeps = {lin_sweep(1e6, 300e6, 1e6)};
    t.shell.circuit = c;
    int polls = 0;
    // True at the 120th poll alone, so the break is not repeated when the prompt polls again.
    t.break_hook = [&polls] { return ++polls == 120; };
    t.run(script);
    EXPECT_EQ(polls, 120 + 1);  // the break was taken mid-sweep, and the prompt polled again
    EXPECT_EQ(read_file(file), "the old file");
    EXPECT_EQ(t.message(), "");
  }
  EXPECT_EQ(files_here(), 2);
}

TEST_F(ExportCommands, CsvReadByPythonGivesTheSameDoubles) {
  // The csv module belongs to Python's standard library, so a failed import points to a missing
  // interpreter.
  if (!have_python_module("csv")) GTEST_SKIP() << "no Python at /usr/bin/python3";
  Circuit c = active_stage(50, 300);
  // Entries overlap and are not sorted: every point is a row, in entry order.
  c.sweeps = {lin_sweep(5e6, 7e6, 1e6), lin_sweep(1e6, 3e6, 1e6), single_sweep(6e6)};
  TestSession t;
  t.shell.circuit = c;
  t.run("save cs amp\n");
  EXPECT_EQ(t.message(), "");
  std::string expected =
      "entry freq_hz zin_re_ohm zin_im_ohm zout_re_ohm zout_im_ohm s11_re s11_im s21_re s21_im "
      "s12_re s12_im s22_re s22_im delay_s\n";
  // The first two entries have four points each, one past their stop, and the third has one: nine
  // rows, with 6 MHz in both entry 1 and entry 3.
  const struct {
    int entry;
    std::vector<double> f;
  } entries[] = {{1, lin_points(5e6, 7e6, 1e6)}, {2, lin_points(1e6, 3e6, 1e6)}, {3, {6e6}}};
  for (const auto& e : entries) {
    for (size_t i = 0; i < e.f.size(); ++i) {
      const TwoPort p = engine_two_port(c, e.f[i]);
      // Each port keeps its own termination as reference, even though the two differ.
      const SParams s = s_parameters(p, 1.0 / 50, 1.0 / 300);
      expected += hex(e.entry) + " " + hex(e.f[i]);
      for (double v : {p.zin.re, p.zin.im, p.zout.re, p.zout.im})
        expected.append(" ").append(hex(v));
      for (Complex v : {s.s11, s.s21, s.s12, s.s22})
        expected.append(" ").append(hex(v.re)).append(" ").append(hex(v.im));
      // No delay at an entry's first point; the values themselves are checked elsewhere.
      expected += i == 0 ? " -\n" : "\n";
    }
  }
  ASSERT_TRUE(write_file("expected.txt", expected));
  EXPECT_EQ(run_client("read_csv.py", "AMP.CSV", "expected.txt"), 0);
  const std::string csv = read_file("AMP.CSV");
  // The client was given only the columns to compare; this fixes all 33 names and their order.
  EXPECT_EQ(csv.substr(0, csv.find("\r\n")),
            "entry,freq_hz,zin_re_ohm,zin_im_ohm,zout_re_ohm,zout_im_ohm,"
            "s11_re,s11_im,s21_re,s21_im,s12_re,s12_im,s22_re,s22_im,"
            "gt_db,av_db,av_deg,zt_ohm,zt_deg,ai_db,ai_deg,yt_s,yt_deg,"
            "return_loss_in_db,return_loss_out_db,vswr_in,vswr_out,"
            "k,delta_mag,mu,mu_prime,gmax_db,delay_s");
}

TEST_F(ExportCommands, EarlierEditionCsvHasNoDelayColumn) {
  for (const Edition* e : {&EDITION_FERROLAN, &EDITION_FERROLAN88}) {
    SCOPED_TRACE(e->program);
    TestSession t(*e);
    t.shell.circuit = active_stage(50, 50);
    t.run("save csv amp\n");
    std::istringstream csv(read_file("AMP.CSV"));
    // delay_s is the last column, so an edition without it has the same first 32.
    const size_t columns = e->has_delay ? 33 : 32;
    int rows = 0;
    for (std::string line; std::getline(csv, line); ++rows) {
      EXPECT_EQ(line.back(), '\r');
      // Counting commas includes empty fields, so a row with undefined values must still have its
      // full width.
      EXPECT_EQ(static_cast<size_t>(std::count(line.begin(), line.end(), ',')) + 1, columns);
      if (rows == 0) {
        EXPECT_EQ(line.find("delay_s") != std::string::npos, e->has_delay);
      }
    }
    // One header and 31 points make 32 lines.
    EXPECT_EQ(rows, 1 + static_cast<int>(lin_points(1e6, 30e6, 1e6).size()));
  }
}

}  // namespace
