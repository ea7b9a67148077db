// Tests of the editing commands NEW, CLear, List, Append, Insert, Change and DELete.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "circuit/listing.h"
#include "tests/session.h"

namespace {

// Resistor i of the fixture: name Ri, nodes i and 0, i ohms.
Element resistor(int i) {
  Element e;
  e.type = EL_RES;
  e.name = std::string("R").append(std::to_string(i));
  e.nodes[0] = i;
  e.values[0] = i;
  return e;
}

// Frequency entry i of the fixture: a single frequency of i MHz with plot limits -i..i.
FreqSweep single(int i) {
  FreqSweep f;
  f.kind = SWEEP_SINGLE;
  f.start = i * 1e6;
  f.plotLow = -i;
  f.plotHigh = i;
  return f;
}

// A session whose circuit holds resistors R1..Rn and frequencies 1..m MHz.
struct Fixture {
  TestSession t;
  Fixture(int elements, int sweeps) {
    for (int i = 1; i <= elements; ++i) t.shell.circuit.elements.push_back(resistor(i));
    for (int i = 1; i <= sweeps; ++i) t.shell.circuit.sweeps.push_back(single(i));
  }
  const Circuit& circuit() const { return t.shell.circuit; }
  std::string names() const {
    std::string out;
    for (const Element& e : circuit().elements) out += (out.empty() ? "" : " ") + e.name;
    return out;
  }
  std::string starts() const {
    std::string out;
    for (const FreqSweep& f : circuit().sweeps) {
      if (!out.empty()) out += ' ';
      out += std::to_string(static_cast<int>(f.start / 1e6));
    }
    return out;
  }
};

std::string trimmed(std::string s) {
  size_t end = s.find_last_not_of(' ');
  return end == std::string::npos ? "" : s.substr(0, end + 1);
}

// The screen row that line n showing the fixture's element i (or frequency i) has.
std::string element_row(int n, int i) {
  Console c;
  put_element_line(c, n, resistor(i));
  return trimmed(c.out_line);
}
std::string sweep_row(int n, int i) {
  Console c;
  put_sweep_line(c, n, single(i));
  return trimmed(c.out_line);
}

const char* const BANNER_ROW = "                        Ferrolan           10/3/89";

}  // namespace

TEST(ListCommand, ShowsTheLinesAskedForOrReportsWhy) {
  struct Case {
    const char* script;
    const char* message;     ///< "" when the lines are listed
    std::vector<int> lines;  ///< the element lines shown on rows 1.., in order
  };
  const Case cases[] = {
      {"list elem\n", "", {1, 2, 3, 4, 5}},
      {"L E 3\n", "", {3}},
      {"list elem 2 4\n", "", {2, 3, 4}},
      {"list elem,2,2\n", "", {2}},
      {"list elem 5 5\n", "", {5}},
      {"list elem 4 2\n", "Invalid Limit", {}},
      {"list elem 0\n", "Invalid Limit", {}},
      {"list elem 6\n", "Invalid Limit", {}},
      {"list elem 1 6\n", "Invalid Limit", {}},
      {"list elem 1.5\n", "Invalid Limit", {}},
      {"list elem x\n", "Invalid Limit", {}},
      {"list elem,,\n", "Invalid Limit", {}},
      {"list elem 1 x\n", "Invalid Limit", {}},
      {"list elem 1 2.0\n", "Invalid Limit", {}},
      {"list elem 1 2 x\n", "Illegal Format", {}},
      {"list freq\n", "List Empty", {}},
      {"list freq 1\n", "List Empty", {}},
      {"list bogus\n", "Invalid Type", {}},
      {"list 3\n", "Invalid Type", {}},
      {"list,,\n", "Invalid Type", {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.script);
    Fixture f(5, 0);
    f.t.run(k.script);
    EXPECT_EQ(f.t.message(), k.message);
    if (k.lines.empty()) {
      EXPECT_EQ(f.t.row(2), BANNER_ROW);  // nothing listed, the screen not even cleared
      continue;
    }
    int row = 1;
    for (int line : k.lines) EXPECT_EQ(f.t.row(row++), element_row(line, line));
    EXPECT_EQ(f.t.row(row), "");
  }
}

TEST(ListCommand, AloneListsTheWholeCircuit) {
  Fixture f(2, 1);
  f.t.run("list\n");
  EXPECT_EQ(f.t.row(1), "");  // the empty title is a single blank
  EXPECT_EQ(f.t.row(3), "    RS =  INF   0");
  EXPECT_EQ(f.t.row(6), element_row(1, 1));
  EXPECT_EQ(f.t.row(7), element_row(2, 2));
  EXPECT_EQ(f.t.row(10), sweep_row(1, 1));
  EXPECT_EQ(f.t.message(), "");
}

TEST(DeleteCommand, RemovesTheRangeAndListsWhatRemainsRenumbered) {
  struct Case {
    const char* script;
    const char* message;
    const char* names;   ///< the elements after the command
    const char* starts;  ///< the frequencies after the command
  };
  const Case cases[] = {
      {"delete freq 2\n", "", "R1 R2 R3 R4 R5", "1 3"},
      {"DEL E 2 4\n", "", "R1 R5", "1 2 3"},
      {"del elem 1 5\n", "", "", "1 2 3"},
      {"del elem\n", "Require Limits", "R1 R2 R3 R4 R5", "1 2 3"},
      {"del elem 9\n", "Require Limits", "R1 R2 R3 R4 R5", "1 2 3"},
      {"del elem 3 2\n", "Require Limits", "R1 R2 R3 R4 R5", "1 2 3"},
      {"del elem 1 2 x\n", "Require Limits", "R1 R2 R3 R4 R5", "1 2 3"},
      {"del\n", "Type Required", "R1 R2 R3 R4 R5", "1 2 3"},
      {"de elem 1\n", "Illegal Command", "R1 R2 R3 R4 R5", "1 2 3"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.script);
    Fixture f(5, 3);
    f.t.run(k.script);
    EXPECT_EQ(f.t.message(), k.message);
    EXPECT_EQ(f.names(), k.names);
    EXPECT_EQ(f.starts(), k.starts);
  }
  Fixture f(0, 3);
  f.t.run("delete freq 2\n");
  EXPECT_EQ(f.t.row(1), sweep_row(1, 1));
  EXPECT_EQ(f.t.row(2), sweep_row(2, 3));  // the former line 3 is line 2
  EXPECT_EQ(f.t.row(3), "");

  Fixture empty(0, 0);
  empty.t.run("delete elem 1\n");
  EXPECT_EQ(empty.t.message(), "Require Limits");
}

TEST(InsertCommand, ShowsUpToFiveLinesBeforeAndPushesTheOldLineDown) {
  Fixture f(5, 0);
  f.t.run("insert elem 3\nRES N1 1 2 1\nRES N2 1 2 2\n");
  // The script ends while line 5 is asked for: lines 1 and 2 as context, then the dialog.
  EXPECT_EQ(f.t.row(1), element_row(1, 1));
  EXPECT_EQ(f.t.row(2), element_row(2, 2));
  EXPECT_EQ(f.t.row(3), "");
  EXPECT_EQ(f.t.row(5), "    3");
  EXPECT_EQ(f.t.row(6), "    4");
  EXPECT_EQ(f.t.row(7), "    5");
  EXPECT_EQ(f.names(), "R1 R2 N1 N2 R3 R4 R5");

  Fixture ten(10, 0);
  ten.t.run("I E 9\n\n");
  for (int n = 4; n <= 8; ++n) EXPECT_EQ(ten.t.row(n - 3), element_row(n, n));
  EXPECT_EQ(ten.t.row(6), "");
  EXPECT_EQ(ten.circuit().elements.size(), 10u);
}

TEST(InsertCommand, RefusesALineNumberOutsideTheList) {
  struct Case {
    int elements;
    const char* script;
    const char* message;
  };
  const Case cases[] = {
      {0, "insert elem 1\n", "Illegal Line Number"},
      {5, "insert elem 0\n", "Illegal Line Number"},
      {5, "insert elem 6\n", "Illegal Line Number"},
      {5, "insert elem\n", "Illegal Line Number"},
      {5, "insert elem 2.0\n", "Illegal Line Number"},
      {5, "insert elem x\n", "Illegal Line Number"},
      {5, "insert elem 2 x\n", "Illegal Format"},
      {5, "insert 2\n", "Invalid Type"},
      {5, "insert\n", "Type Required"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.script);
    Fixture f(k.elements, 0);
    f.t.run(std::string(k.script) + "RES N 1 2 3\n");
    EXPECT_EQ(f.t.message(), "Illegal Command");  // the next line was read as a command
    EXPECT_EQ(f.circuit().elements.size(), static_cast<size_t>(k.elements));
    Fixture g(k.elements, 0);
    g.t.run(k.script);
    EXPECT_EQ(g.t.message(), k.message);
  }
}

TEST(AppendCommand, ShowsTheLastSixLinesAndAsksForTheNextNumber) {
  Fixture f(10, 0);
  f.t.run("append elem\nRES N 1 2 3\n");
  for (int n = 5; n <= 10; ++n) EXPECT_EQ(f.t.row(n - 4), element_row(n, n));
  EXPECT_EQ(f.t.row(7), "");
  EXPECT_EQ(f.t.row(9), "   11");
  EXPECT_EQ(f.t.row(10), "   12");
  EXPECT_EQ(f.circuit().elements.size(), 11u);
  EXPECT_EQ(f.circuit().elements[10].name, "N");

  Fixture empty(0, 0);
  empty.t.run("a f\nLOG 1k 1G 60\n\n");
  ASSERT_EQ(empty.circuit().sweeps.size(), 1u);
  EXPECT_EQ(empty.circuit().sweeps[0].kind, SWEEP_LOG);

  for (const char* script : {"append elem x\n", "append\n", "append x\n"}) {
    SCOPED_TRACE(script);
    Fixture g(2, 0);
    g.t.run(std::string(script) + "RES N 1 2 3\n\n");
    EXPECT_EQ(g.circuit().elements.size(), 2u);
  }
}

TEST(NewCommand, EmptiesOneListAndEntersFromLineOne) {
  Fixture f(5, 2);
  f.t.run("new elem\nRES A 1 2 1\nCAP B 1 0 1p\n\n");
  EXPECT_EQ(f.names(), "A B");
  EXPECT_EQ(f.starts(), "1 2");

  Fixture g(5, 2);
  g.t.run("NEW Freq\n\n");
  EXPECT_EQ(g.circuit().sweeps.size(), 0u);
  EXPECT_EQ(g.circuit().elements.size(), 5u);

  struct Case {
    const char* script;
    const char* message;
  };
  for (const Case& k : {Case{"new\n", "Type Required"}, Case{"new elem x\n", "Illegal Format"},
                        Case{"new resp\n", "Invalid Type"}}) {
    SCOPED_TRACE(k.script);
    Fixture h(5, 2);
    h.t.run(k.script);
    EXPECT_EQ(h.t.message(), k.message);
    EXPECT_EQ(h.circuit().elements.size(), 5u);
  }
}

TEST(NewCommand, CtrlBreakInTheDialogKeepsWhatWasEntered) {
  Fixture f(0, 0);
  f.t.run(std::string("new elem\nRES A 1 2 1\nRES B 1") + CTRL_BREAK + " 2 50\nbogus\n");
  EXPECT_EQ(f.names(), "A");
  EXPECT_EQ(f.t.message(), "Illegal Command");  // back at the prompt
}

TEST(ChangeCommand, ReplacesEachLineOrKeepsItOnAnEmptyAnswer) {
  Fixture f(3, 0);
  f.t.run("change elem 1 3\nRES A 1 2 1\n\nRES C 1 2 3\n");
  EXPECT_EQ(f.names(), "A R2 C");

  Fixture g(3, 0);
  g.t.run("change elem 2\n\n");
  EXPECT_EQ(g.names(), "R1 R2 R3");

  // While it waits: the old line on row 1, the dialog for the same number below it.
  Fixture h(3, 0);
  h.t.run("c e 2\n");
  EXPECT_EQ(h.t.row(1), element_row(2, 2));
  EXPECT_EQ(h.t.row(2), "");
  EXPECT_EQ(h.t.row(3), "    2");

  Fixture all(2, 0);
  all.t.run("change elem\nRES A 1 2 1\nRES B 1 2 1\n");
  EXPECT_EQ(all.names(), "A B");
}

TEST(ChangeCommand, AFrequencyLineKeepsItsPlotLimits) {
  Fixture f(0, 2);
  f.t.run("change freq 2\nLIN 1M 10M 1M\n");
  ASSERT_EQ(f.circuit().sweeps.size(), 2u);
  const FreqSweep& s = f.circuit().sweeps[1];
  EXPECT_EQ(s.kind, SWEEP_LIN);
  EXPECT_EQ(s.plotLow, -2.0);
  EXPECT_EQ(s.plotHigh, 2.0);
  EXPECT_EQ(f.circuit().sweeps[0].plotLow, -1.0);
}

TEST(ChangeCommand, CtrlBreakEndsItAfterTheLineInProgress) {
  Fixture f(4, 0);
  f.t.run(std::string("change elem 1 4\nRES A 1 2 1\n") + CTRL_BREAK + "RES B 1 2 1\n");
  EXPECT_EQ(f.names(), "A R2 R3 R4");
  EXPECT_EQ(f.t.message(), "Illegal Command");  // the line after the break was a command

  // A break that arrives while a line is being replaced ends the command after it.
  Fixture g(4, 0);
  bool sent = false;
  g.t.break_hook = [&] {
    if (sent || g.t.shell.circuit.elements[1].name != "B") return false;
    return sent = true;
  };
  g.t.run("change elem 1 4\nRES A 1 2 1\nRES B 1 2 1\nbogus\n");
  EXPECT_EQ(g.names(), "A B R3 R4");
  EXPECT_EQ(g.t.message(), "Illegal Command");
}

TEST(ChangeCommand, ReportsLimitsAndTypesLikeList) {
  struct Case {
    int elements;
    const char* script;
    const char* message;
  };
  const Case cases[] = {
      {0, "change elem\n", "List Empty"},      {0, "change elem 1\n", "List Empty"},
      {3, "change elem 4\n", "Invalid Limit"}, {3, "change elem 1 2 3\n", "Illegal Format"},
      {3, "change\n", "Type Required"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.script);
    Fixture f(k.elements, 0);
    f.t.run(k.script);
    EXPECT_EQ(f.t.message(), k.message);
  }
}

TEST(ClearCommand, EmptiesTheCircuitButKeepsResistancesAndResponses) {
  Fixture f(3, 2);
  f.t.run("rs 50 1\nrl 75 2\ninput v\ngain z\ntitle Amp\nclear\n");
  const Circuit& c = f.circuit();
  EXPECT_TRUE(c.elements.empty());
  EXPECT_TRUE(c.sweeps.empty());
  EXPECT_EQ(c.source.conductance, 1 / 50.0);
  EXPECT_EQ(c.load.conductance, 1 / 75.0);
  EXPECT_EQ(c.source.node, 0);
  EXPECT_EQ(c.load.node, 0);
  EXPECT_EQ(c.inputResponse, 4);
  EXPECT_EQ(c.gainResponse, 3);
  EXPECT_EQ(c.title, "");
  EXPECT_EQ(f.t.row(3), "    RS =  50.00  0");
  EXPECT_EQ(f.t.row(4), "    RL =  75.00  0");

  Fixture g(3, 2);
  g.t.run("clear all\n");
  EXPECT_EQ(g.t.message(), "Illegal Format");
  EXPECT_EQ(g.circuit().elements.size(), 3u);
}

// Where the host edits lines, Change offers each old line as the text of its entry line, and
// every entry line is announced as one (its own history); the console stream is the same with
// or without such a host.
TEST(ChangeCommand, OffersEachOldLineToEditAndTheConsoleStreamStaysTheSame) {
  const std::string script =
      "append elem\nres r9 9 0 47k\n\nchange elem 2 3\n\nind l1 3 0 2.2u\n"
      "change freq 1\nsingle 1M\nlist\n";
  Fixture plain(2, 1);
  plain.t.run(script);
  Fixture editing(2, 1);
  std::vector<std::pair<bool, std::string>> offers;
  editing.t.shell.con.host.offer_line = [&](bool entry, const std::string& preset) {
    offers.emplace_back(entry, preset);
  };
  editing.t.run(script);
  EXPECT_EQ(editing.t.bytes, plain.t.bytes);
  const std::vector<std::pair<bool, std::string>> expected = {
      {true, ""},
      {true, ""},  // Append: two lines asked
      {true, "res R2 2 0 2"},
      {true, "res r9 9 0 47k"},  // Change Elem 2 3
      {true, "single 1M"},       // Change Freq 1
  };
  EXPECT_EQ(offers, expected);
  // The offered line typed back as it stands (Return alone at the terminal) keeps it.
  EXPECT_EQ(editing.circuit().sweeps[0].plotLow, -1);
  EXPECT_EQ(editing.circuit().elements[1].values[0], 2);
  EXPECT_EQ(editing.circuit().elements[2].type, EL_IND);
}
