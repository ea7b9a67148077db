#include "analysis/driver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "console/services.h"
#include "console/terminal.h"
#include "tests/engine_circuits.h"
#include "tests/session.h"

// What the driver handed to its consumer, in order.
struct Recorder {
  std::vector<std::string> calls;     ///< "begin", "row", "end", "abort"
  std::vector<double> frequencies;    ///< of every row
  std::vector<int> kinds;             ///< of every row
  int begin_result = 1;
  std::function<void()> on_row;

  SweepConsumer consumer() {
    SweepConsumer s;
    s.begin = [this](const FreqSweep&) {
      calls.push_back("begin");
      return begin_result;
    };
    s.row = [this](const PointResult& r, int kind) {
      calls.push_back("row");
      frequencies.push_back(r.frequency);
      kinds.push_back(kind);
      if (on_row) on_row();
    };
    s.end = [this] { calls.push_back("end"); };
    s.abort = [this] { calls.push_back("abort"); };
    return s;
  }
};

static Circuit analysable(std::vector<FreqSweep> sweeps) {
  Circuit c = ported_circuit(1, 50, 2, 50);
  c.elements = {res(1, 2, 50)};
  c.sweeps = std::move(sweeps);
  return c;
}

TEST(AnalysisChecks, MessagesInOrderAndNothingAnalysed) {
  struct Case {
    const char* name;
    Circuit circuit;
    const char* message;
  };
  Circuit no_elements = analysable({});
  no_elements.elements.clear();
  Circuit no_sweeps = analysable({});
  Circuit too_many = analysable({single_sweep(1e6)});
  for (int n = 3; n <= 51; ++n) too_many.elements.push_back(res(n, 0, 50));
  const Case cases[] = {
      {"both lists empty", no_elements, "Element List Empty"},
      {"no frequencies", no_sweeps, "Frequency List Empty"},
      {"51 nodes", too_many, "Too many nodes"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    TestSession t;
    t.shell.con.last_status = TOK_EOL;  // the command line has been read to its end
    Recorder rec;
    analyze(t.shell.con, k.circuit, 0, rec.consumer());
    EXPECT_TRUE(rec.calls.empty());
    EXPECT_EQ(screen_text_at(t.live, 45, 25, static_cast<int>(std::string(k.message).size())),
              k.message);
    EXPECT_TRUE(screen_reverse_at(t.live, 45, 25, 20));
  }
}

TEST(AnalysisChecks, IllegalTerminationsWrittenPlainlyAtTheCursor) {
  Circuit both_on_three = analysable({single_sweep(1e6)});
  both_on_three.source.node = 3;
  both_on_three.load.node = 3;
  Circuit no_load = analysable({single_sweep(1e6)});
  no_load.load.node = 0;
  Circuit no_source = analysable({single_sweep(1e6)});
  no_source.source.node = 0;
  for (const Circuit& c : {both_on_three, no_load, no_source}) {
    TestSession t;
    Recorder rec;
    analyze(t.shell.con, c, 0, rec.consumer());
    EXPECT_TRUE(rec.calls.empty());
    EXPECT_EQ(t.take_bytes(), "Illegal Termination(s)");
  }
}

TEST(AnalysisChecks, FiftyNodesAnalyse) {
  Circuit c = analysable({single_sweep(1e6)});
  for (int n = 3; n <= 50; ++n) c.elements.push_back(res(n, 0, 50));
  TestSession t;
  Recorder rec;
  analyze(t.shell.con, c, 0, rec.consumer());
  EXPECT_EQ(rec.calls, (std::vector<std::string>{"begin", "row", "end"}));
}

TEST(SweepWalk, PointsOfEachKind) {
  struct Case {
    const char* name;
    FreqSweep sweep;
    std::vector<double> points;
  };
  const Case cases[] = {
      {"LIn to beyond stop by more than a tenth of a step", lin_sweep(1e6, 10e6, 1e6),
       {1e6, 2e6, 3e6, 4e6, 5e6, 6e6, 7e6, 8e6, 9e6, 10e6, 11e6}},
      {"LIn with a step of 3 MHz", lin_sweep(1e6, 10e6, 3e6), {1e6, 4e6, 7e6, 10e6, 13e6}},
      {"Single", single_sweep(2.5e6), {2.5e6}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    TestSession t;
    Recorder rec;
    analyze(t.shell.con, analysable({k.sweep}), 0, rec.consumer());
    EXPECT_EQ(rec.frequencies, k.points);
    EXPECT_EQ(rec.calls.front(), "begin");
    EXPECT_EQ(rec.calls.back(), "end");
    for (int kind : rec.kinds) EXPECT_EQ(kind, k.sweep.kind);
  }
}

TEST(SweepWalk, LogarithmicPointsAreAccumulatedProducts) {
  TestSession t;
  Recorder rec;
  analyze(t.shell.con, analysable({log_sweep(1e6, 100e6, 2)}), 0, rec.consumer());
  const double ratio = std::exp(std::log(100e6 / 1e6) / 2);
  ASSERT_EQ(rec.frequencies.size(), 3u);
  EXPECT_EQ(rec.frequencies[0], 1e6);
  EXPECT_EQ(rec.frequencies[1], 1e6 * ratio);
  EXPECT_EQ(rec.frequencies[2], 1e6 * ratio * ratio);
  EXPECT_NEAR(rec.frequencies[2], 100e6, 1e-6);
}

TEST(SweepWalk, ASweepThatWouldNeverEndIsComputedOnce) {
  FreqSweep no_steps = log_sweep(1e6, 10e6, 0);  // a step count of 0, as a file can hold
  const FreqSweep cases[] = {
      lin_sweep(1e6, 10e6, 0),
      log_sweep(5e6, 5e6, 10),
      lin_sweep(10e9, 10000000000.000002, 1e-8),
      no_steps,
      lin_sweep(1e6, 10e6, -1e6),
      single_sweep(0),
  };
  for (const FreqSweep& s : cases) {
    SCOPED_TRACE(testing::Message() << s.kind << " " << s.start << " " << s.stop);
    TestSession t;
    Recorder rec;
    analyze(t.shell.con, analysable({s}), 0, rec.consumer());
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"begin", "row", "end"}));
    EXPECT_EQ(rec.frequencies, std::vector<double>{s.start});
  }
}

TEST(SweepWalk, OneRunPerEntryAndPlotStopsAtASingleEntry) {
  const std::vector<FreqSweep> list = {lin_sweep(1e6, 2e6, 1e6), single_sweep(5e6),
                                       log_sweep(1e6, 100e6, 2)};
  TestSession table;
  Recorder t;
  analyze(table.shell.con, analysable(list), 0, t.consumer());
  EXPECT_EQ(t.calls, (std::vector<std::string>{"begin", "row", "row", "row", "end", "begin",
                                                "row", "end", "begin", "row", "row", "row",
                                                "end"}));
  TestSession plot;
  Recorder p;
  analyze(plot.shell.con, analysable(list), 1, p.consumer());
  EXPECT_EQ(p.calls, (std::vector<std::string>{"begin", "row", "row", "row", "end"}));
}

TEST(SweepWalk, ABeginOfZeroStopsTheWholeAnalysis) {
  TestSession t;
  Recorder rec;
  rec.begin_result = 0;
  analyze(t.shell.con, analysable({lin_sweep(1e6, 2e6, 1e6), single_sweep(5e6)}), 0,
          rec.consumer());
  EXPECT_EQ(rec.calls, std::vector<std::string>{"begin"});
  EXPECT_EQ(t.take_bytes().substr(t.bytes.size() - 2), "\r\n");
}

TEST(SweepWalk, CtrlBreakFinishesThePointInProgressThenAborts) {
  TestSession t;
  Recorder rec;
  int rows = 0;
  // The break arrives while the second point is being computed.
  rec.on_row = [&] {
    if (++rows == 2) request_abort(t.shell.con);
  };
  analyze(t.shell.con, analysable({lin_sweep(1e6, 10e6, 1e6), single_sweep(5e6)}), 0,
          rec.consumer());
  EXPECT_EQ(rec.calls, (std::vector<std::string>{"begin", "row", "row", "abort"}));
  EXPECT_EQ(t.shell.con.abort_requested, 0);
  EXPECT_EQ(t.shell.con.phase, BreakPhase::COMMAND);
}

TEST(SweepWalk, CtrlBreakFromTheHostBetweenPoints) {
  TestSession t;
  Recorder rec;
  int polls = 0;
  // The first poll discards what came before; the break is taken at the fourth.
  t.break_hook = [&] { return ++polls == 4; };
  analyze(t.shell.con, analysable({lin_sweep(1e6, 10e6, 1e6)}), 0, rec.consumer());
  EXPECT_EQ(rec.calls, (std::vector<std::string>{"begin", "row", "row", "abort"}));
}

TEST(SweepWalk, ARequestBeforeTheAnalysisIsDiscarded) {
  TestSession t;
  Recorder rec;
  t.shell.con.abort_requested = 1;
  analyze(t.shell.con, analysable({lin_sweep(1e6, 3e6, 1e6)}), 0, rec.consumer());
  EXPECT_EQ(rec.frequencies.size(), 4u);
}

TEST(SweepWalk, ScreenClearedBeforeTheFirstRunAndALineEndAfterTheLast) {
  TestSession t;
  Recorder rec;
  std::string at_begin;
  SweepConsumer s = rec.consumer();
  s.begin = [&](const FreqSweep&) {
    at_begin = t.take_bytes();
    return 1;
  };
  analyze(t.shell.con, analysable({single_sweep(1e6)}), 0, s);
  TestSession reference;
  clear_screen(reference.shell.con);
  EXPECT_EQ(at_begin, reference.take_bytes());
  EXPECT_EQ(t.take_bytes(), "\r\n");
}
