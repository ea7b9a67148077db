// Tests of element and frequency entry: fields, limits, messages and the dialogs.
#include "circuit/entry.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "circuit/listing.h"
#include "console/services.h"
#include "tests/session.h"

namespace {

// Element line n as the listing writes it, trailing blanks included.
std::string element_line(const Element& e, int n = 1) {
  // The throwaway Console starts with an empty out_line, and the put function only appends to it.
  // Nothing is emitted, so the text can be read back from there.
  Console c;
  put_element_line(c, n, e);
  return c.out_line;
}

std::string sweep_line(const FreqSweep& f, int n = 1) {
  Console c;
  put_sweep_line(c, n, f);
  return c.out_line;
}

// Comparing bit patterns is stricter than ==: it tells 0.0 from -0.0 and shows a difference in the
// last bit of a value.
uint64_t bits(double v) { return std::bit_cast<uint64_t>(v); }

// A session that has run NEW on the list and typed the script; it ends when the script does.
struct Typed {
  TestSession t;
  // kind is the list word of the command, "elem" or "freq". A script that ends in "\n\n" closes
  // the dialog with an empty line. One that ends in a single "\n" leaves the dialog waiting when
  // input runs out, so the screen can be examined as it stood at that moment.
  Typed(const char* kind, const std::string& script) {
    t.run(std::string("new ") + kind + "\n" + script);
  }
  // The reference points into t, so it must not be kept longer than this Typed object.
  const Circuit& circuit() const { return t.shell.circuit; }
};

}  // namespace

// Each case goes through entry and then through the listing writer, so a wrong field, default or
// column width shows up as a text difference.
TEST(ElementEntry, AcceptsEveryTypeAndListsItColumnForColumn) {
  struct Case {
    const char* typed;
    const char* listed;
  };
  // The cases mix full and shortened keywords, blanks and commas as separators, an empty name and
  // optional values. A capacitor without Q lists its capacitance alone, while a crystal without a
  // resistance still lists 0.0, because its default is zero and not NOT_GIVEN. The blank at the
  // end of "50.0000 " is the place of the multiplier letter.
  const Case cases[] = {
      {"res r1 1 2 50", "  1   RES         r1  1  2        50.0000 "},
      {"R ABCDEFGHIJ 99 0 10M", "  1   RES ABCDEFGHIJ 99  0        10.0000M"},
      {"RES , ,1 2 0.01", "  1   RES             1  2        10.0000m"},
      {"CAP C1 2 0 10p", "  1   CAP         C1  2  0        10.0000p"},
      {"CAP C1 2 0 10p 200", "  1   CAP         C1  2  0        10.0000p     200.0"},
      {"C C1,2,0,10p,200,1M", "  1   CAP         C1  2  0        10.0000p     200.0   1.0000M"},
      {"IND L1 2 3 2.2u", "  1   IND         L1  2  3         2.2000u"},
      {"I L1 2 3 1000 100k 10G", "  1   IND         L1  2  3         1.0000k  100000.0  10.0000G"},
      {"GM G1 1 0 2 0 40m", "  1    GM         G1  1  0  2  0  40.0000m"},
      {"LINE TL1 3 0 50 0.25 100M",
       "  1  LINE        TL1  3  0        50.0000     0.2500 100.0000M"},
      {"OSTUB S1 1 0 75 .125 1G", "  1 OSTUB         S1  1  0        75.0000     0.1250   1.0000G"},
      {"SSTUB S2 1 0 1 10 1", "  1 SSTUB         S2  1  0         1.0000    10.0000   1.0000 "},
      {"XF T1 1 0 2 0 1u 4u 0.95", "  1 XFRMR         T1  1  0  2  0   1.0000u   4.0000u   0.9500"},
      {"XTAL Y1 2 3 5f 20m 4p",
       "  1  XTAL         Y1  2  3         5.0000f  20.0000m   4.0000p    0.0"},
      {"XT Y1 2 3 5f 20m 4p 25",
       "  1  XTAL         Y1  2  3         5.0000f  20.0000m   4.0000p   25.0"},
      {"MXTAL M1 1 2 5f 20m 1p 4p",
       "  1 MXTAL         M1  1  2         5.0000f  20.0000m   1.0000p   4.0000p    0.0"},
      {"TRANS Q1 1 2 0 1k 40m 10p 1p 25",
       "  1 TRANS         Q1  1  2  0      1.0000k  40.0000m  10.0000p   1.0000p   25.0"},
      {"T Q2 1 2 1 1M 100 0 0",
       "  1 TRANS         Q2  1  2  1      1.0000M 100.0000    0.0000    0.0000     0.0"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.typed);
    Typed s("elem", std::string(k.typed) + "\n\n");
    // This must be an ASSERT: if the line was refused the list is empty, and elements[0] below
    // would read outside it.
    ASSERT_EQ(s.circuit().elements.size(), 1u);
    EXPECT_EQ(element_line(s.circuit().elements[0]), k.listed);
    EXPECT_EQ(s.t.shell.con.abort_requested, 0);
  }
}

TEST(ElementEntry, AcceptsEveryLimitItself) {
  const char* lines[] = {
      "RES R 1 2 0.01",
      "RES R 1 2 10M",
      "CAP C 1 0 0.011p",
      "CAP C 1 0 1",
      "CAP C 1 0 1 1 1",
      "CAP C 1 0 1 100k 10G",
      "IND L 1 0 0.01n",
      "IND L 1 0 1000",
      "GM G 1 0 2 0 1u",
      "GM G 1 0 2 0 100",
      "LINE T 1 0 1 0 1",
      "SSTUB T 1 0 200 10 10G",
      "XFRMR T 1 0 2 0 1u 4u 0",
      "XFRMR T 1 0 2 0 1u 4u 0.999",
      "XTAL Y 1 2 1a 1u 0.11p 1",
      "XTAL Y 1 2 1n 100k 1n 9999.9",
      "MXTAL M 1 2 1a 1u 0.11p 0.11p 1",
      "MXTAL M 1 2 1n 100k 1n 1n 9999.9",
      "TRANS Q 1 2 0 1 1u 0 0 1",
      "TRANS Q 1 2 99 1M 100 10n 1n 1000",
  };
  for (const char* line : lines) {
    SCOPED_TRACE(line);
    Typed s("elem", std::string(line) + "\n\n");
    EXPECT_EQ(s.circuit().elements.size(), 1u);
  }
}

// Each refused line is reported and the same line number is asked for again.
TEST(ElementEntry, RefusesEachBadFieldWithItsMessageAndAsksAgain) {
  // typed is a std::string and not a char pointer because some cases are built at run time, such
  // as 300 repeated letters.
  struct Case {
    std::string typed;
    const char* message;
  };
  // Apart from the field under test, the fields before it are valid, so the message shows which
  // check stopped the line. "RES R1 1 2 50 7" passes every field and fails only on the surplus 7.
  // In "CAP C1 1 0 10p,," the empty field counts as a Q that was given, and is refused. The
  // literal with \x1b is split in two because a B straight after it would be taken as another hex
  // digit of the escape.
  const Case cases[] = {
      {"X R1 1 2 50", "Illegal Element"},
      {"5 R1 1 2 50", "Illegal Element"},
      {", R1 1 2 50", "Illegal Element"},
      {"RESISTOR R1 1 2 50", "Illegal Element"},
      {std::string(300, 'R'), "Illegal Element"},
      {std::string(300, '7'), "Illegal Element"},
      {"\x01\x1b[2J", "Illegal Element"},
      {"RES", "Illegal Name"},
      {"RES ABCDEFGHIJK 1 2 50", "Illegal Name"},
      {"RES " + std::string(200, 'n') + " 1 2 50", "Illegal Name"},
      {"RES A\x1b"
       "B 1 2 50",
       "Illegal Name"},
      {"RES A\x1a 1 2 50", "Illegal Name"},
      {"RES R1 100 2 50", "Illegal Node"},
      {"RES R1 1 -1 50", "Illegal Node"},
      {"RES R1 2.0 1 50", "Illegal Node"},
      {"RES R1 2k 1 50", "Illegal Node"},
      {"RES R1 1", "Illegal Node"},
      {"RES R1 1 1 50", "Nodes must Differ"},
      {"GM G1 1 2 3 100 1m", "Illegal Node"},
      {"GM G1 1 2 3 3 1m", "Nodes must Differ"},
      {"XFRMR T1 1 0 4 4 1u 1u 0.5", "Nodes must Differ"},
      {"TRANS Q1 1 2 x 1k 40m 10p 1p", "Illegal Node"},
      {"RES R1 1 2 0.001", "Illegal Resistor Value"},
      {"RES R1 1 2 10.1M", "Illegal Resistor Value"},
      {"RES R1 1 2", "Illegal Resistor Value"},
      {"RES R1 1 2 fifty", "Illegal Resistor Value"},
      {"RES R1 1 2 50 7", "Illegal Format"},
      {"CAP C1 1 0 1e-14", "Illegal Capacitor Value"},
      {"CAP C1 1 0 1.1", "Illegal Capacitor Value"},
      {"CAP C1 1 0 10p 0.5", "Illegal Q Value"},
      {"CAP C1 1 0 10p 100.1k", "Illegal Q Value"},
      {"CAP C1 1 0 10p,,", "Illegal Q Value"},
      {"CAP C1 1 0 10p 200 0.5", "Illegal Frequency"},
      {"CAP C1 1 0 10p 200 20G", "Illegal Frequency"},
      {"CAP C1 1 0 10p 200 1M 3", "Illegal Format"},
      {"IND L1 1 0 10p", "Illegal Inductor Value"},
      {"IND L1 1 0 1001", "Illegal Inductor Value"},
      {"IND L1 1 0 1u x", "Illegal Q Value"},
      {"GM G1 1 0 2 0 1e-6", "Illegal Transconductance Value"},
      {"GM G1 1 0 2 0 101", "Illegal Transconductance Value"},
      {"GM G1 1 0 2 0 1m 5", "Illegal Format"},
      {"LINE T 1 0 0.5 .25 1M", "Illegal Impedance"},
      {"OSTUB T 1 0 201 .25 1M", "Illegal Impedance"},
      {"SSTUB T 1 0 50 10.1 1M", "Illegal Line Length"},
      {"LINE T 1 0 50 -0.1 1M", "Illegal Line Length"},
      {"LINE T 1 0 50 .25 0.5", "Illegal Referance Frequency"},
      {"LINE T 1 0 50 .25 11G", "Illegal Referance Frequency"},
      {"LINE T 1 0 50 .25 1M 1", "Illegal Format"},
      {"XFRMR T 1 0 2 0 10p 4u .5", "Illegal Inductor Value"},
      {"XFRMR T 1 0 2 0 1u 1001 .5", "Illegal Inductor Value"},
      {"XFRMR T 1 0 2 0 1u 4u 1", "Illegal Coupling Factor"},
      {"XFRMR T 1 0 2 0 1u 4u 0.9990000000000002", "Illegal Coupling Factor"},
      {"XFRMR T 1 0 2 0 1u 4u -0.1", "Illegal Coupling Factor"},
      {"XTAL Y 1 2 0.5a 20m 4p", "Illegal Motional Capacitance"},
      {"XTAL Y 1 2 1.1n 20m 4p", "Illegal Motional Capacitance"},
      {"XTAL Y 1 2 5f 1e-6 4p", "Illegal Motional Inductance"},
      {"XTAL Y 1 2 5f 100.1k 4p", "Illegal Motional Inductance"},
      {"XTAL Y 1 2 5f 20m 1e-13", "Illegal Mounting Capacitance"},
      {"XTAL Y 1 2 5f 20m 4p 0.5", "Illegal Resistance Value"},
      {"XTAL Y 1 2 5f 20m 4p 10k", "Illegal Resistance Value"},
      {"XTAL Y 1 2 5f 20m 4p , ,", "Illegal Resistance Value"},
      {"XTAL Y 1 2 5f 20m 4p 25 1", "Illegal Format"},
      {"MXTAL M 1 2 5f 20m 0.1p 4p", "Illegal Coupling Capacitance"},
      {"MXTAL M 1 2 5f 20m 1p 2n", "Illegal Mounting Capacitance"},
      {"MXTAL M 1 2 5f 20m 1p 4p 0.5", "Illegal Resistance Value"},
      {"TRANS Q 1 2 0 0.5 40m 10p 1p", "Illegal r_pi"},
      {"TRANS Q 1 2 0 1k 1e-6 10p 1p", "Illegal Transconductance"},
      {"TRANS Q 1 2 0 1k 40m 11n 1p", "Illegal C_pi"},
      {"TRANS Q 1 2 0 1k 40m -1p 1p", "Illegal C_pi"},
      {"TRANS Q 1 2 0 1k 40m 10p 2n", "Illegal C_mu"},
      {"TRANS Q 1 2 0 1k 40m 10p 1p 1001", "Illegal Resistance Value"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.typed);
    // With only one newline the input ends while the repeated prompt waits, which keeps the
    // message and the cursor position in place for the checks below.
    Typed s("elem", k.typed + "\n");
    EXPECT_EQ(s.t.message(), k.message);
    EXPECT_TRUE(s.t.message_is_reverse());
    EXPECT_TRUE(s.circuit().elements.empty());
    // The same line is asked again on the same screen row.
    EXPECT_EQ(s.t.row(2), "    1");
    // Row and column together show that the retry did not move down a line: the cursor waits
    // behind the number, ready for the first field.
    EXPECT_EQ(s.t.screen.row, 2);
    EXPECT_EQ(s.t.screen.column, 9);
  }
}

// Two conventions exist for an optional value left out. Capacitors and inductors store NOT_GIVEN,
// which the listing tests for before it writes Q and frequency. Crystals and transistors store a
// resistance of zero.
TEST(ElementEntry, OptionalValuesLeftOutAreMarked) {
  Typed s("elem",
          "CAP C1 2 0 10p\nCAP C2 2 0 10p 200\nIND L1 1 0 1u 50 1M\nXTAL Y1 1 2 5f 20m 4p\n"
          "MXTAL M1 1 2 5f 20m 1p 4p\nTRANS Q1 1 2 0 1k 40m 10p 1p\n\n");
  const auto& e = s.circuit().elements;
  ASSERT_EQ(e.size(), 6u);
  EXPECT_EQ(bits(e[0].values[1]), bits(NOT_GIVEN));
  EXPECT_EQ(e[1].values[1], 200.0);
  EXPECT_EQ(bits(e[1].values[2]), bits(NOT_GIVEN));
  EXPECT_EQ(e[2].values[1], 50.0);
  EXPECT_EQ(e[2].values[2], 1e6);
  // A bit pattern of 0 means exactly +0.0. The resistance stands behind the required values, so
  // its slot is 3 for XTAL but 4 for MXTAL and TRANS.
  EXPECT_EQ(bits(e[3].values[3]), 0u);
  EXPECT_EQ(bits(e[4].values[4]), 0u);
  EXPECT_EQ(bits(e[5].values[4]), 0u);
  EXPECT_EQ(e[5].nodes[2], 0);
}

// The limits that are the next double above their decimal value: the decimal value itself is
// refused, the letter u meets 1e-6 exactly.
TEST(ElementEntry, NextDoubleAboveLimitsHaveTheirBitPatterns) {
  // Element entry compares with these constants, so one changed bit would move the border between
  // accepted and refused input.
  EXPECT_EQ(bits(LIMIT_1E_6), 0x3EB0C6F7A0B5ED8EULL);
  EXPECT_EQ(bits(LIMIT_1E_11), 0x3DA5FD7FE1796496ULL);
  EXPECT_EQ(bits(LIMIT_1E_13), 0x3D3C25C268497683ULL);
  EXPECT_EQ(bits(LIMIT_1E_14), 0x3D06849B86A12B9CULL);
  EXPECT_EQ(bits(LIMIT_0_999), 0x3FEFF7CED916872CULL);
  // 1u gives the pattern ending in 8E, which is the limit itself. A typed 1e-6 is the double just
  // below it, and the refusal test above expects it to be rejected.
  Typed s("elem", "GM G 1 0 2 0 1u\n\n");
  ASSERT_EQ(s.circuit().elements.size(), 1u);
  EXPECT_EQ(bits(s.circuit().elements[0].values[0]), 0x3EB0C6F7A0B5ED8EULL);
}

// The GM line is refused only at its value, 500 against a maximum of 100, when nodes 3 and 4 have
// already been read. The resistor typed on the retry reads two nodes, so leftovers in nodes[2] and
// nodes[3] would stay in its record, and the listing would not show them.
TEST(ElementEntry, RetryAfterAGmKeepsNoStrayNodes) {
  Typed s("elem", "GM G1 1 2 3 4 500\nRES R1 1 2 50\n\n");
  ASSERT_EQ(s.circuit().elements.size(), 1u);
  const Element& e = s.circuit().elements[0];
  EXPECT_EQ(e.type, EL_RES);
  EXPECT_EQ(e.nodes[2], 0);
  EXPECT_EQ(e.nodes[3], 0);
}

TEST(ElementEntry, LinksAtTheGivenLineAndClearsTheMessageOnSuccess) {
  TestSession t;
  Console& c = t.shell.con;
  // The dialog is called directly here, without the command loop, so the test sets the phase
  // itself and can check below that the dialog puts it back.
  c.phase = BreakPhase::COMMAND;
  t.feed("RES A 1 2 1\nRES B 1 2 2\nRES C 1 2 3\nRES R1 1 1 5\nRES D 1 2 4\n");
  EXPECT_EQ(enter_element(c, t.shell.circuit, 1), 1);  // A
  EXPECT_EQ(enter_element(c, t.shell.circuit, 1), 1);  // B before A
  EXPECT_EQ(enter_element(c, t.shell.circuit, 3), 1);  // C appended
  EXPECT_EQ(enter_element(c, t.shell.circuit, 2), 1);  // refused once, then D at line 2
  std::string names;
  for (const Element& e : t.shell.circuit.elements) names += e.name;
  EXPECT_EQ(names, "BDAC");
  // The refused R1 had put a message on the screen; these 36 cells must be blank again once D is
  // accepted.
  EXPECT_EQ(screen_text_at(t.live, 45, 25, 36), std::string(36, ' '));
  EXPECT_EQ(c.phase, BreakPhase::COMMAND);
  EXPECT_FALSE(t.live.cursor_visible);
  // Beyond count + 1 nothing is read or linked.
  EXPECT_EQ(enter_element(c, t.shell.circuit, 6), 0);
  EXPECT_EQ(t.shell.circuit.elements.size(), 4u);
}

TEST(ElementEntry, EmptyLineEndsWithoutAbortCtrlBreakEndsWithIt) {
  TestSession t;
  Console& c = t.shell.con;
  c.phase = BreakPhase::COMMAND;
  c.abort_requested = 1;  // an earlier break does not end the dialog
  t.feed("\n");
  EXPECT_EQ(enter_element(c, t.shell.circuit, 1), 0);
  // An empty line and a break both return false, so abort_requested is what tells the caller which
  // of the two ended the dialog. That is why the old value has to be cleared on entry.
  EXPECT_EQ(c.abort_requested, 0);

  // A break in the middle of a line drops that line; the next dialog reads the next one.
  t.feed(std::string("RES R1 1") + CTRL_BREAK + " 2 50\nRES R2 1 2 60\n");
  EXPECT_EQ(enter_element(c, t.shell.circuit, 1), 0);
  EXPECT_EQ(c.abort_requested, 1);
  EXPECT_EQ(c.phase, BreakPhase::COMMAND);
  EXPECT_TRUE(t.shell.circuit.elements.empty());
  EXPECT_EQ(enter_element(c, t.shell.circuit, 1), 1);
  ASSERT_EQ(t.shell.circuit.elements.size(), 1u);
  EXPECT_EQ(t.shell.circuit.elements[0].name, "R2");

  // A break at the start of a line, and one while the retry waits.
  c.abort_requested = 0;
  // std::string(1, CTRL_BREAK) makes the left operand a string; adding the bare character to a
  // literal would be pointer arithmetic.
  t.feed(std::string(1, CTRL_BREAK) + "RES R3 1 1 50\n" + CTRL_BREAK);
  EXPECT_EQ(enter_element(c, t.shell.circuit, 2), 0);
  EXPECT_EQ(poll_abort(c), 1);
  EXPECT_EQ(enter_element(c, t.shell.circuit, 2), 0);
  EXPECT_EQ(c.abort_requested, 1);
  // R3 joins node 1 to itself and could not be linked in any case, so R2 remains the only element.
  EXPECT_EQ(t.shell.circuit.elements.size(), 1u);
}

// The line has no newline, so input ends in the middle of it. The exception has to pass through
// the dialog to its caller, and the half-read element must not reach the list.
TEST(ElementEntry, EndOfInputIsNotCaught) {
  TestSession t;
  t.shell.con.phase = BreakPhase::COMMAND;
  t.feed("RES R1 1 2");
  EXPECT_THROW(enter_element(t.shell.con, t.shell.circuit, 1), EndOfInput);
  EXPECT_TRUE(t.shell.circuit.elements.empty());
}

TEST(SweepEntry, AcceptsEachKindAndListsIt) {
  struct Case {
    const char* typed;
    const char* listed;
  };
  // From 1M to 10M the span is 9M. A step of 45k divides it into 200 steps, and a step of 9M
  // covers it in one. With equal start and stop the step is 0. The case ending at 2e10 shows that
  // a stop frequency may lie above 1e10, the highest start used here.
  const Case cases[] = {
      {"LIN 1M 10M 1M", "  1    LIN    1.0000M   10.0000M    1.0000M"},
      {"li 1M 10M 45k", "  1    LIN    1.0000M   10.0000M   45.0000k"},
      {"LIN 1M 10M 9M", "  1    LIN    1.0000M   10.0000M    9.0000M"},
      {"LIN 5M 5M 0", "  1    LIN    5.0000M    5.0000M    0.0000 "},
      {"LIN 1 2e10 1e10", "  1    LIN    1.0000    20.0000G   10.0000G"},
      {"LOG 1k 1G 60", "  1    LOG    1.0000k    1.0000G   60"},
      {"lo 1k 1G 200", "  1    LOG    1.0000k    1.0000G  200"},
      {"LOG 1k 1G 2", "  1    LOG    1.0000k    1.0000G    2"},
      {"SINGLE 14.3182M", "  1 SINGLE   14.3182M"},
      {"S 1e10", "  1 SINGLE   10.0000G"},
      {"S,1", "  1 SINGLE    1.0000 "},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.typed);
    Typed s("freq", std::string(k.typed) + "\n\n");
    ASSERT_EQ(s.circuit().sweeps.size(), 1u);
    const FreqSweep& f = s.circuit().sweeps[0];
    EXPECT_EQ(sweep_line(f), k.listed);
    // Entry reads no plot limits, so both must carry the NOT_GIVEN mark and not a zero that could
    // pass for a frequency.
    EXPECT_EQ(bits(f.plotLow), bits(NOT_GIVEN));
    EXPECT_EQ(bits(f.plotHigh), bits(NOT_GIVEN));
  }
}

TEST(SweepEntry, RefusesEachBadFieldWithItsMessageAndAsksAgain) {
  struct Case {
    std::string typed;
    const char* message;
  };
  // A lone L fits both LIN and LOG and is refused. Over the 9M span a step of 10k would make 900
  // steps, and 9.1M is longer than the span itself. The step count must be a plain integer: 60.0,
  // 6e1 and 50+10 are refused although each amounts to 60. The case with (60) gets past the count
  // and fails only on the surplus 1.
  const Case cases[] = {
      {"LINEAR 1M 10M 1M", "Illegal Sweep"},
      {"L 1M 10M 1M", "Illegal Sweep"},
      {"1M 10M", "Illegal Sweep"},
      {std::string(200, 'L'), "Illegal Sweep"},
      {"SINGLE 2e10", "Illegal Start Frequency"},
      {"SINGLE 0.5", "Illegal Start Frequency"},
      {"SINGLE", "Illegal Start Frequency"},
      {"SINGLE 1M 2M", "Illegal Format"},
      {"LIN 10M 1M 1M", "Illegal Stop Frequency"},
      {"LOG 1k 20.1G 60", "Illegal Stop Frequency"},
      {"LIN 1M", "Illegal Stop Frequency"},
      {"LIN 1M 10M 10k", "Illegal Step Size"},
      {"LIN 1M 10M 9.1M", "Illegal Step Size"},
      {"LIN 5M 5M 1", "Illegal Step Size"},
      {"LIN 1M 10M", "Illegal Step Size"},
      {"LOG 1k 1G 201", "Illegal Number of Steps"},
      {"LOG 1k 1G 1", "Illegal Number of Steps"},
      {"LOG 1k 1G 60.0", "Illegal Number of Steps"},
      {"LOG 1k 1G 6e1", "Illegal Number of Steps"},
      {"LOG 1k 1G (60) 1", "Illegal Format"},  // (60) is a plain integer
      {"LOG 1k 1G 50+10", "Illegal Number of Steps"},
      {"LOG 1k 1G", "Illegal Number of Steps"},
      {"LIN 1M 10M 1M 1", "Illegal Format"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.typed);
    // As in the element test, the missing empty line leaves the dialog at its repeated prompt when
    // input ends.
    Typed s("freq", k.typed + "\n");
    EXPECT_EQ(s.t.message(), k.message);
    EXPECT_TRUE(s.circuit().sweeps.empty());
    EXPECT_EQ(s.t.row(2), "    1");
  }
}

TEST(SweepEntry, CtrlBreakAbandonsTheLine) {
  TestSession t;
  Console& c = t.shell.con;
  c.phase = BreakPhase::COMMAND;
  t.feed(std::string("LIN 1M") + CTRL_BREAK + " 10M 1M\nSINGLE 1M\n");
  // The start frequency had already been read when the break came; the next call must still begin
  // with a fresh record and take the SINGLE line.
  EXPECT_EQ(enter_sweep(c, t.shell.circuit, 1), 0);
  EXPECT_EQ(c.abort_requested, 1);
  EXPECT_EQ(enter_sweep(c, t.shell.circuit, 1), 1);
  ASSERT_EQ(t.shell.circuit.sweeps.size(), 1u);
  EXPECT_EQ(t.shell.circuit.sweeps[0].kind, SWEEP_SINGLE);
}

// The scripts run out at four points: at the first prompt, inside an element line, inside a
// frequency line, and at the retry after a refused step count of 1.
TEST(ElementEntry, EndOfInputInTheDialogEndsTheProgramAsQuitDoes) {
  for (const char* script :
       {"new elem\n", "new elem\nRES R1 1", "append freq\nLIN 1M", "new freq\nLOG 1k 1G 1\n"}) {
    SCOPED_TRACE(script);
    TestSession t;
    // Unlike the direct call above, run does not let EndOfInput out; it returns 0. The terminal
    // must be left with the status line off and the cursor shown.
    EXPECT_EQ(t.run(script), 0);
    EXPECT_FALSE(t.live.status_line);
    EXPECT_TRUE(t.live.cursor_visible);
  }
}

// Lines mixed from fields at and beyond every limit: whatever is accepted is a sound record.
TEST(ElementEntry, WhateverIsAcceptedFromMixedFieldsIsASoundRecord) {
  // The tables mix valid fields with bad ones. Their sizes, 13, 5, 8 and 18, are repeated as plain
  // numbers in the pick calls below, so adding or removing an entry means changing the matching
  // number too, or pick may index past the end.
  const char* types[] = {"RES",   "CAP",  "IND",   "GM",    "LINE", "OSTUB", "SSTUB",
                         "XFRMR", "XTAL", "MXTAL", "TRANS", "X",    ","};
  const char* names[] = {"N", "ABCDEFGHIJ", "ABCDEFGHIJK", ",", "a\x01"};
  const char* nodes[] = {"0", "1", "2", "99", "3", "100", "-1", "2.0"};
  const char* values[] = {"1",    "1e-18", "1u", "1e-6", "0.999",  "1n",     "50",  "1p",  "1e10",
                          "2e10", "-1",    "x",  ",",    "0.011p", "9999.9", "10k", "1/0", "0/0"};
  // The fixed seed makes the same script on each run, so a failure can be repeated. Unsigned
  // overflow wraps by definition, and the result is taken from the upper bits because the low bits
  // of such a generator repeat after short cycles.
  unsigned seed = 12345;
  auto pick = [&seed](unsigned n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % n;
  };
  std::string script = "new elem\n";
  for (int line = 0; line < 4000; ++line) {
    script += types[pick(13)];
    script += std::string(" ") + names[pick(5)];
    // n is drawn once, when the loop starts: 2 to 4 nodes here and 1 to 5 values below. The counts
    // ignore the type, so many lines are also too short or too long for it.
    for (unsigned k = 0, n = 2 + pick(3); k < n; ++k) script += std::string(" ") + nodes[pick(8)];
    for (unsigned k = 0, n = 1 + pick(5); k < n; ++k) script += std::string(" ") + values[pick(18)];
    script += "\n";
  }
  TestSession t;
  t.run(script + "\n");
  const auto& list = t.shell.circuit.elements;
  // Without this check the loop below would pass on an empty list and prove nothing.
  EXPECT_GE(list.size(), 5u);  // some lines of the mix are accepted
  for (const Element& e : list) {
    SCOPED_TRACE(element_line(e));
    EXPECT_GE(e.type, EL_RES);
    EXPECT_LE(e.type, EL_TRANS);
    EXPECT_LE(e.name.size(), 10u);
    for (int node : e.nodes) {
      EXPECT_GE(node, 0);
      EXPECT_LE(node, 99);
    }
    EXPECT_NE(e.nodes[0], e.nodes[1]);
    // GM and XFRMR use nodes 2 and 3 as a second pair, whose ends must differ as well. TRANS uses
    // a third node only. Slots that a type does not read must be 0, even after refused lines that
    // filled them.
    bool four = e.type == EL_GM || e.type == EL_XFRMR;
    if (four) {
      EXPECT_NE(e.nodes[2], e.nodes[3]);
    }
    if (!four && e.type != EL_TRANS) {
      EXPECT_EQ(e.nodes[2], 0);
    }
    if (!four) {
      EXPECT_EQ(e.nodes[3], 0);
    }
    // Only a NaN differs from itself. The value 0/0 in the table is there to try to bring one in.
    for (double v : e.values) EXPECT_FALSE(v != v);  // never a NaN
  }
}

// What Change offers to edit is read back by entry as the same record, every value to the bit.
TEST(EntryText, EntryReadsTheTextBackAsTheSameRecord) {
  // Slots that the lists do not name keep the defaults of Element. The copies are not
  // bounds-checked, so the lists must fit its node and value arrays.
  auto element = [](ElementType type, const char* name, std::vector<int> nodes,
                    std::vector<double> values) {
    Element e;
    e.type = type;
    e.name = name;
    for (size_t k = 0; k < nodes.size(); ++k) e.nodes[k] = nodes[k];
    for (size_t k = 0; k < values.size(); ++k) e.values[k] = values[k];
    return e;
  };
  // Values are written as products, such as 10 * 1e-12, because that is the double a typed 10p has
  // to give. The literal 1e-11 may differ from it in the last bit, which the comparison below
  // would report.
  const Element elements[] = {
      element(EL_RES, "r1", {1, 2}, {50}),
      element(EL_RES, "", {1, 0}, {1.0 / 3}),  // no name; a value with no short form
      element(EL_CAP, "c1", {2, 0}, {10 * 1e-12, NOT_GIVEN}),
      element(EL_CAP, "c2", {2, 0}, {10 * 1e-12, 200, NOT_GIVEN}),
      element(EL_CAP, "c3", {2, 0}, {1e-9, 200, 100 * 1e6}),
      element(EL_IND, "l1", {1, 2}, {100 * 1e-9, 80, 50 * 1e6}),
      element(EL_GM, "g1", {1, 0, 2, 0}, {20 * 1e-3}),
      element(EL_LINE, "t1", {1, 2}, {50, 0.25, 100 * 1e6}),
      element(EL_OSTUB, "s1", {2, 0}, {50, 0.125, 100 * 1e6}),
      element(EL_SSTUB, "s2", {2, 0}, {75, 0, 1}),
      element(EL_XFRMR, "x1", {1, 0, 2, 0}, {MICRO, 4 * MICRO, 0.99}),
      element(EL_XTAL, "q1", {1, 2}, {20 * 1e-15, 12.665 * 1e-3, 5 * 1e-12, 0}),
      element(EL_XTAL, "q2", {1, 2}, {20 * 1e-15, 12.665 * 1e-3, 5 * 1e-12, 15}),
      element(EL_MXTAL, "m1", {1, 2}, {20 * 1e-15, 12.665 * 1e-3, 100 * 1e-12, 4 * 1e-12, 20}),
      element(EL_TRANS, "tr", {1, 2, 0}, {2.5 * 1e3, 40 * 1e-3, 12 * 1e-12, 1.5 * 1e-12, 0}),
      element(EL_TRANS, "tr2", {1, 2, 1}, {1e6, 100, 0, 0, 1000}),
  };
  for (const Element& e : elements) {
    std::string text = element_entry_text(e);
    SCOPED_TRACE(text);
    Typed typed("elem", text + "\n\n");
    ASSERT_EQ(typed.circuit().elements.size(), 1u) << typed.t.message();
    const Element& back = typed.circuit().elements[0];
    EXPECT_EQ(back.type, e.type);
    EXPECT_EQ(back.name, e.name);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(back.nodes[k], e.nodes[k]);
    // The slot count includes optional values, so for c1 the Q and frequency that were left out
    // are compared too.
    int slots = element_value_slots(e.type);
    for (int k = 0; k < slots; ++k) EXPECT_EQ(bits(back.values[k]), bits(e.values[k])) << k;
  }
  // LOG carries a step of 0 and its count in the next field. odd uses fractions without a short
  // decimal form, and its span of about 1.095M is some 32.9 steps long, so a span need not be a
  // whole number of steps.
  FreqSweep lin{SWEEP_LIN, 1e6, 10e6, 1e6};
  FreqSweep log{SWEEP_LOG, 1e3, 1e9, 0, 60};
  FreqSweep single{SWEEP_SINGLE, 7.5 * 1e6};
  FreqSweep odd{SWEEP_LIN, 1.0 / 3 * 1e6, 1e7 / 7, 1e5 / 3};
  for (const FreqSweep& f : {lin, log, single, odd}) {
    std::string text = sweep_entry_text(f);
    SCOPED_TRACE(text);
    Typed typed("freq", text + "\n\n");
    ASSERT_EQ(typed.circuit().sweeps.size(), 1u) << typed.t.message();
    const FreqSweep& back = typed.circuit().sweeps[0];
    EXPECT_EQ(back.kind, f.kind);
    EXPECT_EQ(bits(back.start), bits(f.start));
    // Only the fields that belong to the kind appear in the text, so only those can be compared.
    if (f.kind != SWEEP_SINGLE) {
      EXPECT_EQ(bits(back.stop), bits(f.stop));
    }
    if (f.kind == SWEEP_LIN) {
      EXPECT_EQ(bits(back.step), bits(f.step));
    }
    if (f.kind == SWEEP_LOG) {
      EXPECT_EQ(back.stepCount, f.stepCount);
    }
  }
  EXPECT_EQ(element_entry_text(elements[2]), "cap c1 2 0 10p");
  // rfind with position 0 returns 0 only if the text starts with this prefix. The digits written
  // for 1/3 are left open here, since the loop above has already checked that they read back
  // exactly.
  EXPECT_EQ(element_entry_text(elements[1]).rfind("res ,, 1 0 ", 0), 0u);
  EXPECT_EQ(sweep_entry_text(log), "log 1k 1G 60");
}
