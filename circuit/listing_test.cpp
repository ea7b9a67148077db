// Tests of the listing writer: element and frequency lines and the whole-circuit listing.
#include "circuit/listing.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/engine_circuits.h"
#include "tests/fixtures.h"
#include "tests/session.h"

namespace {

const std::string CLEAR =
    "\x1bY  \x1b"
    "E";
const std::string PROMPT = "\x1bY8K\x1bo\x1bY8!Command? ";

// The example circuit typed in: its listing is EXAMPLE_CKT.
const char* const EXAMPLE_SCRIPT =
    "Title Matching network\n"
    "rs 50 1\n"
    "RL inf,3\n"
    "new elem\n"
    "RES R1 1 2 50\n"
    "CAP C1 2 0 10p 200 1M\n"
    "IND L1 2 3 2.2u\n"
    "LINE TL1 3 0 50 0.25 100M\n"
    "XFRMR T1 1 0 2 0 1u 4u 0.95\n"
    "XTAL Y1 2 3 5f 20m 4p\n"
    "TRANS Q1 1 2 0 1k 40m 10p 1p 25\n"
    "\n"
    "new freq\n"
    "LIN 1M 10M 1M\n"
    "LOG 1k 1G 60\n"
    "SINGLE 14.3182M\n"
    "\n";

// The bytes that the command typed last wrote: between its prompt and the next one.
std::string last_command_bytes(const std::string& bytes) {
  size_t end = bytes.rfind(PROMPT);
  size_t begin = bytes.rfind(PROMPT, end - 1);
  if (end == std::string::npos || begin == std::string::npos) return "";
  begin += PROMPT.size();
  return bytes.substr(begin, end - begin);
}

std::string element_line(const Element& e, int n) {
  Console c;
  put_element_line(c, n, e);
  return c.out_line;
}

std::string read_back(std::FILE* f) {
  std::rewind(f);
  std::string text;
  int ch;
  while ((ch = std::fgetc(f)) != EOF) text.push_back(static_cast<char>(ch));
  return text;
}

Element element(int type, const char* name, std::initializer_list<int> nodes,
                std::initializer_list<double> values) {
  Element e = make_element(type, nodes, values);
  e.name = name;
  return e;
}

}  // namespace

TEST(CircuitListing, ExampleCircuitTypedInListsByteForByte) {
  TestSession t;
  t.run(std::string(EXAMPLE_SCRIPT) + "list\n");
  // List: cursor off, message area cleared, then the listing and one line end.
  EXPECT_EQ(last_command_bytes(t.bytes), "\x1by5\x1bx5\x1bY8L\x1bK" + CLEAR + EXAMPLE_CKT + "\r\n");
}

TEST(CircuitListing, ToAFileWithEchoWritesTheFileAndTheScreen) {
  TestSession t;
  t.run(EXAMPLE_SCRIPT);
  t.take_bytes();
  std::FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  circuit_listing(t.shell.con, t.shell.circuit, OutStream{f}, true);
  EXPECT_EQ(read_back(f), EXAMPLE_CKT);
  EXPECT_EQ(t.take_bytes(), CLEAR + EXAMPLE_CKT);
  std::fclose(f);
}

TEST(CircuitListing, EmptyCircuitHasItsThreeEmptyLinesAndNoClearForAFile) {
  TestSession t;
  std::FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  circuit_listing(t.shell.con, t.shell.circuit, OutStream{f}, false);
  EXPECT_EQ(read_back(f), " \r\n\r\n    RS =  INF   0\r\n    RL =  INF   0\r\n\r\n\r\n\r\n");
  EXPECT_EQ(t.take_bytes(), "");
  std::fclose(f);
}

TEST(ElementLine, WriterCoversOddRecordsAsWell) {
  struct Case {
    Element e;
    int n;
    const char* listed;
  };
  const Case cases[] = {
      // A Cap with Q but no frequency: two fields.
      {element(EL_CAP, "C", {1, 0}, {1e-9, 50, NOT_GIVEN}), 12,
       " 12   CAP          C  1  0         1.0000n      50.0"},
      // No Q: the frequency slot is not looked at.
      {element(EL_IND, "L", {1, 0}, {1e-3, NOT_GIVEN, 5e6}), 1,
       "  1   IND          L  1  0         1.0000m"},
      {element(EL_RES, "R", {1, 0}, {1e3}), 1, "  1   RES          R  1  0         1.0000k"},
      {element(EL_RES, "R", {1, 0}, {0}), 1, "  1   RES          R  1  0         0.0000 "},
      {element(EL_GM, "G", {1, 0, 2, 3}, {-2e-3}), 999,
       "999    GM          G  1  0  2  3  -2.0000m"},
      {element(EL_RES, "R", {1, 0}, {50}), 1000, "1000   RES          R  1  0        50.0000 "},
      // A negative value whose text fills its field gets a blank in front of it, so that the
      // reader does not run it into the field before; a shorter one keeps its width.
      {element(EL_XFRMR, "T", {1, 0, 2, 0}, {-100e-6, -400e-6, -0.95}), 1,
       "  1 XFRMR          T  1  0  2  0 -100.0000u -400.0000u  -0.9500"},
      {element(EL_XTAL, "Y", {1, 2}, {-5e-15, -20e-3, -4e-12, -1000}), 1,
       "  1  XTAL          Y  1  2        -5.0000f -20.0000m  -4.0000p -1000.0"},
      {element(EL_XTAL, "Y", {1, 2}, {5e-15, 20e-3, 4e-12, -9999}), 1,
       "  1  XTAL          Y  1  2         5.0000f  20.0000m   4.0000p -9999.0"},
      // A type from a hand-edited file that no table knows: nodes only.
      {element(0, "??", {1, 2}, {50}), 1, "  1               ??  1  2      "},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.listed);
    EXPECT_EQ(element_line(k.e, k.n), k.listed);
  }
}

class ListLines : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 1; i <= 5; ++i) {
      t.shell.circuit.elements.push_back(
          element(EL_RES, std::string("R").append(std::to_string(i)).c_str(), {i, 0}, {i * 10.0}));
    }
    t.shell.con.phase = BreakPhase::COMMAND;
  }
  std::string listed(int first, int last) {
    t.take_bytes();
    list_lines(t.shell.con, t.shell.circuit, SCREEN, LIST_ELEMENTS, first, last, false);
    return t.take_bytes();
  }
  TestSession t;
};

TEST_F(ListLines, WritesTheRangeThatExistsAndRestoresThePhase) {
  Console c;
  put_element_line(c, 2, t.shell.circuit.elements[1]);
  std::string line2 = c.out_line + "\r\n";
  c.out_line.clear();
  put_element_line(c, 5, t.shell.circuit.elements[4]);
  std::string line5 = c.out_line + "\r\n";
  EXPECT_EQ(listed(2, 2), line2);
  EXPECT_EQ(listed(5, 9), line5);  // stops at the end of the list
  EXPECT_EQ(listed(6, 9), "");     // no line 6
  EXPECT_EQ(listed(0, 2), "");
  EXPECT_EQ(listed(3, 2), "");
  EXPECT_EQ(t.shell.con.phase, BreakPhase::COMMAND);
  t.take_bytes();
  list_lines(t.shell.con, t.shell.circuit, SCREEN, LIST_SWEEPS, 1, 1, false);
  EXPECT_EQ(t.take_bytes(), "");  // the frequency list is empty
}

TEST_F(ListLines, ToAFileWithEchoShowsEachLineOnTheScreenToo) {
  std::FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  t.take_bytes();
  list_lines(t.shell.con, t.shell.circuit, OutStream{f}, LIST_ELEMENTS, 1, 5, true);
  std::string file = read_back(f);
  EXPECT_EQ(t.take_bytes(), file);
  EXPECT_EQ(file.substr(0, 44), "  1   RES         R1  1  0        10.0000 \r\n");
  std::fclose(f);
}

TEST_F(ListLines, CtrlBreakShowsTheLineInProgressAndReturnsToThePrompt) {
  int asked = 0;
  t.break_hook = [&] { return t.shell.con.phase == BreakPhase::LISTING && ++asked == 3; };
  t.run("list elem\nbogus\n");
  EXPECT_EQ(t.row(1), "  1   RES         R1  1  0        10.0000");
  EXPECT_EQ(t.row(3), "  3   RES         R3  3  0        30.0000");  // the line in progress
  EXPECT_EQ(t.row(4), "");
  EXPECT_EQ(t.message(), "Illegal Command");  // back at the prompt: the next line is a command
}
