// Tests of the plot setup: options, limits and the value plotted for each point.
#include "results/plot/plot_setup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "console/input.h"
#include "tests/session.h"

namespace {

// The reverse-video report of a message in the console stream.
std::string reverse(const std::string& message) { return "\x1bp" + message + "\x1bq"; }

// A plain struct rather than a gtest fixture class, so the table-driven tests below can build a
// new one inside their loops and no case inherits settings or pending input from the one before.
// The edition passed in decides which plot parts the session accepts.
struct SetupFixture {
  TestSession t;
  PlotSettings s;
  explicit SetupFixture(const Edition& e = EDITION_FERROLAN) : t(e) {}
  // Feeds the text that would follow the Plot keyword and parses it at once; the line must carry
  // its own newline. The bool result becomes an int, which is why callers compare it with 1 and 0.
  int command(const std::string& line) {
    t.feed(line);
    return plot_command(t.shell.con, s);
  }
};

}  // namespace

// All four commands share one fixture on purpose: each expectation also depends on what the
// previous command left in the settings.
TEST(PlotCommand, ReadsResponsePartAndLimits) {
  SetupFixture f;
  EXPECT_EQ(f.command("g m 0 20\n"), 1);
  EXPECT_EQ(f.s.response, PLOT_GAIN);
  EXPECT_EQ(f.s.part, PART_MAGNITUDE);
  EXPECT_EQ(f.s.commandLower, 0);
  EXPECT_EQ(f.s.commandUpper, 20);
  EXPECT_EQ(f.s.askLimits, 0);
  EXPECT_EQ(f.command("\n"), 1);  // plain Plot: everything stays
  EXPECT_EQ(f.s.commandUpper, 20);
  // The missing lower limit reads as end of line, so only askLimits, response and part change. The
  // old pair 0..20 stays stored, and plot_choose_limits passes over it because askLimits is 1.
  EXPECT_EQ(f.command("OUTPUT imag\n"), 1);  // no limits: ask for them, keep the old ones
  EXPECT_EQ(f.s.response, PLOT_OUTPUT);
  EXPECT_EQ(f.s.part, PART_IMAGINARY);
  EXPECT_EQ(f.s.askLimits, 1);
  EXPECT_EQ(f.s.commandLower, 0);
  // Both numbers sit exactly on PLOT_LIMIT_MAX, which shows the range includes its ends. The same
  // command clears askLimits, since plot_command resets it before it reads anything.
  EXPECT_EQ(f.command("i d -1e20, 1e20\n"), 1);
  EXPECT_EQ(f.s.part, PART_DELAY);
  EXPECT_EQ(f.s.commandLower, -1e20);
  EXPECT_EQ(f.s.askLimits, 0);
  EXPECT_EQ(f.t.take_bytes().find("\x1bp"), std::string::npos);
}

// Options are stored only once the whole line has parsed, so a fault at any position must leave
// response, part and limits alone.
TEST(PlotCommand, ReportsEachFaultAndKeepsTheSettings) {
  // The upper limit is read with the lower one as its minimum, so "20 0" fails as an illegal upper
  // limit, while "5 5" passes that range check and needs the separate test for equal values. A
  // lone "g" fails because an end of line is accepted in place of the response but not in place of
  // the part.
  struct Case {
    std::string line, message;
  } cases[] = {
      {"g\n", "Illegal Option"},
      {"5 m 0 20\n", "Illegal Option"},
      {", m 0 20\n", "Illegal Option"},
      {"gain x 0 20\n", "Illegal Option"},
      {"x\n", "Illegal Option"},
      {"g m x 20\n", "Illegal Lower Limit"},
      {"g m 2e20 30\n", "Illegal Lower Limit"},
      {"g m 0\n", "Illegal Upper Limit"},
      {"g m 20 0\n", "Illegal Upper Limit"},
      {"g m 0 2e20\n", "Illegal Upper Limit"},
      {"g m 0 y\n", "Illegal Upper Limit"},
      {"g m 5 5\n", "Limit Values must Differ"},
      {"g m 0 20 30\n", "Illegal Format"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    SetupFixture f;
    f.s.response = PLOT_INPUT;
    f.s.part = PART_ANGLE;
    f.s.commandLower = -3;
    f.s.commandUpper = 3;
    // Seeded with 1 to show the exception among the settings: askLimits is cleared on entry, so it
    // ends as 0 even when the command fails.
    f.s.askLimits = 1;
    // The extra word gives the read after the fault something to find; a leftover such as "m 0 20"
    // would turn up in its place.
    EXPECT_EQ(f.command(c.line + "next\n"), 0);
    EXPECT_EQ(f.t.take_bytes().find(reverse(c.message)) != std::string::npos, true);
    EXPECT_EQ(f.s.response, PLOT_INPUT);
    EXPECT_EQ(f.s.part, PART_ANGLE);
    EXPECT_EQ(f.s.commandLower, -3);
    EXPECT_EQ(f.s.commandUpper, 3);
    EXPECT_EQ(f.s.askLimits, 0);
    // The rest of the faulty line is gone: the next read starts on the next line.
    EXPECT_EQ(next_token(f.t.shell.con, KW_EMPTY), TOK_BAD);
    EXPECT_EQ(f.t.shell.con.token_text, "next");
  }
}

// The part is looked up in the edition's own list, so "delay" is rejected here as an unknown word,
// while Imaginary keeps the same code in both editions.
TEST(PlotCommand, EarlierEditionHasNoDelay) {
  SetupFixture f(EDITION_FERROLAN88);
  EXPECT_EQ(f.command("g delay 0 1\n"), 0);
  EXPECT_NE(f.t.take_bytes().find(reverse("Illegal Option")), std::string::npos);
  EXPECT_EQ(f.command("g i 0 1\n"), 1);
  EXPECT_EQ(f.s.part, PART_IMAGINARY);
}

TEST(PlotLimitsDialog, AsksAgainAfterEachFaultUntilAPairIsTyped) {
  SetupFixture f;
  // A stale command pair for the dialog to retire. If commandLower stayed 7, plot_choose_limits
  // would prefer it to the limits just typed into the sweep.
  f.s.commandLower = 7;
  f.s.commandUpper = 8;
  FreqSweep sweep;
  // Four faulty answers, then a good one. "1 2 3" causes two messages, "Illegal Format" from the
  // end-of-line check and "Illegal Limits Format" from the dialog, hence five messages in the list
  // below.
  f.t.feed("x\n5 1\n5 5\n1 2 3\n-10 10.5\n");
  EXPECT_EQ(plot_limits_dialog(f.t.shell.con, f.s, sweep), 1);
  EXPECT_EQ(sweep.plotLow, -10);
  EXPECT_EQ(sweep.plotHigh, 10.5);
  EXPECT_EQ(f.s.commandLower, NOT_GIVEN);
  EXPECT_EQ(f.s.commandUpper, 8);
  std::string bytes = f.t.take_bytes();
  std::size_t at = 0;
  for (const char* m : {"Illegal Lower Limit", "Illegal Upper Limit", "Limit Values must Differ",
                        "Illegal Format", "Illegal Limits Format"}) {
    // Each search starts where the last message was found, so the order is checked as well as the
    // presence.
    at = bytes.find(reverse(m), at);
    EXPECT_NE(at, std::string::npos) << m;
  }
  // Five prompts: "Limits: " at column 10 of row 25, the cursor shown for the answer.
  std::string prompt = "\x1bY8)Limits: \x1by5";
  int prompts = 0;
  for (std::size_t p = bytes.find(prompt); p != std::string::npos; p = bytes.find(prompt, p + 1))
    ++prompts;
  EXPECT_EQ(prompts, 5);
  EXPECT_EQ(screen_text_at(f.t.live, 10, 25, 8), "Limits: ");
}

TEST(PlotLimitsDialog, EmptyAnswerAbortsThePlot) {
  SetupFixture f;
  FreqSweep sweep;
  f.t.feed("\n");
  EXPECT_EQ(plot_limits_dialog(f.t.shell.con, f.s, sweep), 0);
  // An aborted dialog returns before it stores anything, so the entry still counts as having no
  // limits.
  EXPECT_EQ(sweep.plotLow, NOT_GIVEN);
  EXPECT_EQ(screen_text_at(f.t.live, 45, 25, 12), "Plot Aborted");
  EXPECT_TRUE(screen_reverse_at(f.t.live, 45, 25, 12));
}

// Order of preference: askLimits forces the dialog even when both other pairs exist, then the
// command's pair, then the entry's. In the "asked for" row the answer 5 6 beats 0..20 because the
// dialog clears commandLower, and the limits are picked only after it returns.
TEST(PlotChooseLimits, CommandLimitsEntryLimitsOrTheDialog) {
  struct Case {
    const char* name;
    double command_lower, command_upper;
    int ask;
    double entry_low, entry_high;
    const char* answer;  // typed at "Limits: ", "" when no dialog may run
    double low, high;
  } cases[] = {
      {"command limits", 0, 20, 0, 1, 2, "", 0, 20},
      {"entry limits", NOT_GIVEN, 0, 0, 1, 2, "", 1, 2},
      {"no limits yet", NOT_GIVEN, 0, 0, NOT_GIVEN, NOT_GIVEN, "3 4\n", 3, 4},
      {"asked for", 0, 20, 1, 1, 2, "5 6\n", 5, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetupFixture f;
    f.s.commandLower = c.command_lower;
    f.s.commandUpper = c.command_upper;
    f.s.askLimits = c.ask;
    FreqSweep sweep;
    sweep.plotLow = c.entry_low;
    sweep.plotHigh = c.entry_high;
    f.t.feed(c.answer);
    double low = 0, high = 0;
    EXPECT_EQ(plot_choose_limits(f.t.shell.con, f.s, sweep, &low, &high), 1);
    EXPECT_EQ(low, c.low);
    EXPECT_EQ(high, c.high);
    // Where an answer was supplied, this holds only if the dialog ran and read all of it.
    EXPECT_EQ(f.t.input_pos, f.t.input.size());
  }
}

namespace {

// The arguments follow the member order of PointResult: input, gain, output. Swapping two of them
// would still compile, as all three are Polar.
PointResult point(double f, Polar input, Polar gain, Polar output) {
  return {f, input, gain, output, {}};
}

}  // namespace

// Decibels apply to the magnitude alone and depend on the response kind: a gain of 10 gives 20
// log10(10) = 20, yet a trans-impedance of 47 stays 47. The output port is converted by
// inputResponse too, as the "mismatch dB" row shows. A NOT_GIVEN value with a real angle still
// counts as a computed point.
TEST(PlotValue, EveryPartAndConversion) {
  const double nan = std::nan("");
  struct Case {
    const char* name;
    int response, part, input_kind, gain_kind;
    Polar value;  // placed in the selected response
    double y;
  } cases[] = {
      {"gain dB", PLOT_GAIN, PART_MAGNITUDE, 1, 1, {10, 30}, 20},
      {"voltage gain dB", PLOT_GAIN, PART_MAGNITUDE, 1, 2, {0.1, 0}, -20},
      {"current gain dB", PLOT_GAIN, PART_MAGNITUDE, 1, 4, {100, 0}, 40},
      {"trans-impedance linear", PLOT_GAIN, PART_MAGNITUDE, 1, 3, {47, 0}, 47},
      {"trans-admittance linear", PLOT_GAIN, PART_MAGNITUDE, 1, 5, {0.02, 0}, 0.02},
      {"return loss dB", PLOT_INPUT, PART_MAGNITUDE, 2, 1, {0.01, 0}, -40},
      {"mismatch dB", PLOT_OUTPUT, PART_MAGNITUDE, 5, 1, {1, 0}, 0},
      {"impedance linear", PLOT_INPUT, PART_MAGNITUDE, 1, 1, {75, 10}, 75},
      {"rho linear", PLOT_OUTPUT, PART_MAGNITUDE, 3, 1, {0.5, 10}, 0.5},
      {"vswr linear", PLOT_INPUT, PART_MAGNITUDE, 4, 1, {2, 10}, 2},
      {"vswr unbounded", PLOT_INPUT, PART_MAGNITUDE, 4, 1, {NOT_GIVEN, 10}, 1e300},
      {"zero magnitude below the frame", PLOT_GAIN, PART_MAGNITUDE, 1, 1, {0, 0}, -1e300},
      {"undefined mismatch", PLOT_INPUT, PART_MAGNITUDE, 5, 1, {NOT_GIVEN, 0}, nan},
      {"angle", PLOT_GAIN, PART_ANGLE, 1, 1, {0, -135}, -135},
      {"angle not converted", PLOT_INPUT, PART_ANGLE, 2, 1, {0.5, 45}, 45},
      {"real", PLOT_OUTPUT, PART_REAL, 1, 1, {2, 60}, 2 * std::cos(60 * 0.017453292519943295)},
      {"imaginary",
       PLOT_INPUT,
       PART_IMAGINARY,
       2,
       1,
       {2, 30},
       2 * std::sin(30 * 0.017453292519943295)},
      {"real of an unbounded vswr", PLOT_INPUT, PART_REAL, 4, 1, {NOT_GIVEN, 30}, nan},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Circuit circuit;
    circuit.inputResponse = c.input_kind;
    circuit.gainResponse = c.gain_kind;
    PlotSettings s;
    s.response = c.response;
    s.part = c.part;
    // Fills the two responses not selected, so a magnitude taken from the wrong one would show up
    // as 123 or its decibels.
    Polar other{123, 45};
    PointResult r = point(1e6, c.response == PLOT_INPUT ? c.value : other,
                          c.response == PLOT_GAIN ? c.value : other,
                          c.response == PLOT_OUTPUT ? c.value : other);
    DelayHistory h;
    double f = 0, y = 0;
    // The result is 1 even for the NaN rows: false is kept for a point that was not computed and
    // for a delay without a predecessor.
    EXPECT_EQ(plot_value(s, EDITION_FERROLAN, circuit, r, SWEEP_LIN, &h, &f, &y), 1);
    EXPECT_EQ(f, 1e6);
    // NaN never compares equal, not even to itself, so it needs its own check.
    if (std::isnan(c.y))
      EXPECT_TRUE(std::isnan(y)) << y;
    else
      EXPECT_EQ(y, c.y);
  }
}

TEST(PlotValue, EarlierEditionPlotsImaginaryForOtherParts) {
  Circuit circuit;
  PlotSettings s;
  s.response = PLOT_GAIN;
  // Code 5 means Delay only where the edition has one. Here it falls through to the imaginary
  // part, 2 sin 30° = 1, and the delay history is not touched.
  s.part = 5;  // no such part there
  PointResult r = point(1e6, {1, 0}, {2, 30}, {1, 0});
  DelayHistory h;
  double f = 0, y = 0;
  EXPECT_EQ(plot_value(s, EDITION_FERROLAN88, circuit, r, SWEEP_LIN, &h, &f, &y), 1);
  EXPECT_EQ(y, 2 * std::sin(30 * 0.017453292519943295));
  EXPECT_FALSE(h.valid);
}

// The delay is the fall in angle over the frequency step times 360, with the difference brought
// into -180..180. From -170 to 170 the raw difference is -340, which becomes 20; from 170 to -170
// it is 340, which becomes -20.
TEST(PlotValue, DelayFromSuccessiveAnglesWithWrap) {
  Circuit circuit;
  PlotSettings s;
  s.response = PLOT_GAIN;
  s.part = PART_DELAY;
  struct Case {
    int kind;
    double a1, a2;
    double delay, abscissa;
  } cases[] = {
      {SWEEP_LIN, -170, 170, 20 / (100000.0 * 360), (1.1e6 + 1e6) / 2},
      {SWEEP_LIN, 170, -170, -20 / (100000.0 * 360), (1.1e6 + 1e6) / 2},
      {SWEEP_LIN, 10, -20, 30 / (100000.0 * 360), (1.1e6 + 1e6) / 2},
      {SWEEP_LOG, -170, 170, 20 / (100000.0 * 360), std::sqrt(1.1e6 * 1e6)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a1 << " then " << c.a2);
    DelayHistory h;
    // The -1 shows that the first call, which only fills the history, does not write y.
    double f = 0, y = -1;
    EXPECT_EQ(
        plot_value(s, EDITION_FERROLAN, circuit, point(1e6, {}, {1, c.a1}, {}), c.kind, &h, &f, &y),
        0);
    EXPECT_EQ(y, -1);
    EXPECT_EQ(plot_value(s, EDITION_FERROLAN, circuit, point(1.1e6, {}, {1, c.a2}, {}), c.kind, &h,
                         &f, &y),
              1);
    EXPECT_EQ(y, c.delay);
    EXPECT_EQ(f, c.abscissa);
    // The history moves on to the newer point, so the next delay is taken between neighbours and
    // not from the start of the entry.
    EXPECT_EQ(h.frequency, 1.1e6);
    EXPECT_EQ(h.angle, c.a2);
  }
  EXPECT_NEAR(20 / (100000.0 * 360), 5.56e-7, 1e-9);
  // The same frequency twice: no finite delay, placed beyond the frame or undefined.
  DelayHistory h;
  double f = 0, y = 0;
  plot_value(s, EDITION_FERROLAN, circuit, point(1e6, {}, {1, 10}, {}), SWEEP_LIN, &h, &f, &y);
  // The angle falls by 10 over a zero step, and 10/0 is infinity, stored as 1e300. The repeat
  // below gives 0/0, a NaN, which passes through unchanged.
  plot_value(s, EDITION_FERROLAN, circuit, point(1e6, {}, {1, 0}, {}), SWEEP_LIN, &h, &f, &y);
  EXPECT_EQ(y, 1e300);
  plot_value(s, EDITION_FERROLAN, circuit, point(1e6, {}, {1, 0}, {}), SWEEP_LIN, &h, &f, &y);
  EXPECT_TRUE(std::isnan(y));
}

// A point the engine could not compute ({NOT_GIVEN, NOT_GIVEN}) has no value in any part, and a
// delay does not reach across it.
TEST(PlotValue, UndefinedPointLiesOffTheGraphAndRestartsTheDelay) {
  Circuit circuit;
  const Polar undefined{NOT_GIVEN, NOT_GIVEN};
  // The angle is included because the undefined check comes before the choice of part; otherwise
  // NOT_GIVEN itself would be plotted as an angle.
  for (int part : {PART_MAGNITUDE, PART_ANGLE, PART_REAL, PART_IMAGINARY}) {
    SCOPED_TRACE(part);
    PlotSettings s;
    s.response = PLOT_GAIN;
    s.part = part;
    DelayHistory h;
    double f = 0, y = 7;
    EXPECT_EQ(plot_value(s, EDITION_FERROLAN, circuit, point(1e6, {}, undefined, {}), SWEEP_LIN, &h,
                         &f, &y),
              0);
    EXPECT_EQ(y, 7);
  }
  // Three points with a gap in the middle. If the history survived the gap, the last point would
  // pair with the first and report 10 / (200000 * 360), about 1.39e-7, across it.
  PlotSettings s;
  s.response = PLOT_GAIN;
  s.part = PART_DELAY;
  DelayHistory h;
  double f = 0, y = 0;
  plot_value(s, EDITION_FERROLAN, circuit, point(1e6, {}, {1, 10}, {}), SWEEP_LIN, &h, &f, &y);
  EXPECT_EQ(plot_value(s, EDITION_FERROLAN, circuit, point(1.1e6, {}, undefined, {}), SWEEP_LIN, &h,
                       &f, &y),
            0);
  EXPECT_FALSE(h.valid);
  // The next point starts a new history instead of pairing with the angle before the gap.
  EXPECT_EQ(
      plot_value(s, EDITION_FERROLAN, circuit, point(1.2e6, {}, {1, 0}, {}), SWEEP_LIN, &h, &f, &y),
      0);
  EXPECT_TRUE(h.valid);
  EXPECT_EQ(h.frequency, 1.2e6);
}

// Code 5 is Delay in one edition and Smith in the other, so a stored part has a meaning only
// together with its edition. Code that tests for a Smith chart must go through plot_is_smith and
// not compare with a constant.
TEST(PlotSetup, SmithIsTheLastPartOfEachEdition) {
  EXPECT_EQ(EDITION_FERROLAN.smith_part, PART_SMITH);
  EXPECT_EQ(EDITION_FERROLAN88.smith_part, PART_SMITH_88);
  PlotSettings s;
  s.part = PART_SMITH;
  EXPECT_TRUE(plot_is_smith(s, EDITION_FERROLAN));
  EXPECT_FALSE(plot_is_smith(s, EDITION_FERROLAN88));
  s.part = PART_SMITH_88;
  EXPECT_TRUE(plot_is_smith(s, EDITION_FERROLAN88));
  EXPECT_FALSE(plot_is_smith(s, EDITION_FERROLAN));  // there it is the Delay
}
