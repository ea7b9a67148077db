// Tests of the analysis driver: the checks before a run, the sweep walk, Ctrl-Break.
#include "analysis/driver.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>
#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "console/output.h"
#include "console/services.h"
#include "console/terminal.h"
#include "tests/engine_circuits.h"
#include "tests/session.h"

// What the driver handed to its consumer, in order.
struct Recorder {
  std::vector<std::string> calls;   ///< "begin", "row", "end", "abort"
  std::vector<double> frequencies;  ///< of every row
  std::vector<int> kinds;           ///< of every row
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
      {"LIn to beyond stop by more than a tenth of a step",
       lin_sweep(1e6, 10e6, 1e6),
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
  EXPECT_EQ(t.calls, (std::vector<std::string>{"begin", "row", "row", "row", "end", "begin", "row",
                                               "end", "begin", "row", "row", "row", "end"}));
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

// The compared parts of a point's result as a row text, and back (the text holds their bytes).
static void result_to_text(const PointResult& r, LineFields& f) {
  const double v[] = {r.frequency,  r.input.value,  r.input.angle, r.gain.value,
                      r.gain.angle, r.output.value, r.output.angle};
  static_assert(sizeof v <= sizeof f.text);
  std::memcpy(f.text, v, sizeof v);
  f.used = static_cast<int>(sizeof v);
}

static PointResult result_from_text(std::string_view text) {
  double v[7];
  EXPECT_EQ(text.size(), sizeof v);
  std::memcpy(v, text.data(), std::min(text.size(), sizeof v));
  PointResult r{};
  r.frequency = v[0];
  r.input = {v[1], v[2]};
  r.gain = {v[3], v[4]};
  r.output = {v[5], v[6]};
  return r;
}

// Every call the driver made, with every row's result, for comparing two runs bit for bit.
// With texts, the results come as row texts formed where the points are solved (as a table's
// rows do), and the threads that formed them are counted.
struct FullRecord {
  std::vector<std::string> calls;
  std::vector<PointResult> rows;
  std::vector<std::thread::id> row_threads;
  int abort_at = 0;  ///< request a break during this row (1 = the first); 0 never
  Console* con = nullptr;
  bool texts = false;
  std::unique_ptr<std::mutex> formersLock = std::make_unique<std::mutex>();
  std::set<std::thread::id> formers;

  void add_row(const PointResult& r) {
    calls.push_back("row");
    rows.push_back(r);
    row_threads.push_back(std::this_thread::get_id());
    if (static_cast<int>(rows.size()) == abort_at) request_abort(*con);
  }

  SweepConsumer consumer() {
    SweepConsumer s;
    s.begin = [this](const FreqSweep&) {
      calls.push_back("begin");
      return 1;
    };
    s.row = [this](const PointResult& r, int) { add_row(r); };
    if (texts) {
      s.text = [this](const PointResult& r, LineFields& f) {
        result_to_text(r, f);
        const std::lock_guard<std::mutex> held(*formersLock);
        formers.insert(std::this_thread::get_id());
      };
      s.rowText = [this](std::string_view row, int) { add_row(result_from_text(row)); };
    }
    s.end = [this] { calls.push_back("end"); };
    s.abort = [this] { calls.push_back("abort"); };
    return s;
  }
};

// One analysis with FERROLAN_THREADS at `threads`.
static void run_with_threads(FullRecord& rec, const Circuit& c, const char* threads,
                             int abort_at = 0) {
  TestSession t;
  t.env["FERROLAN_THREADS"] = threads;
  rec.con = &t.shell.con;
  rec.abort_at = abort_at;
  analyze(t.shell.con, c, 0, rec.consumer());
}

static FullRecord run_with_threads(const Circuit& c, const char* threads, int abort_at = 0) {
  FullRecord rec;
  run_with_threads(rec, c, threads, abort_at);
  return rec;
}

static void expect_same_rows(const FullRecord& one, const FullRecord& many) {
  ASSERT_EQ(one.calls, many.calls);
  ASSERT_EQ(one.rows.size(), many.rows.size());
  for (size_t n = 0; n < one.rows.size(); ++n) {
    SCOPED_TRACE(n);
    const PointResult& a = one.rows[n];
    const PointResult& b = many.rows[n];
    const double av[] = {a.frequency,  a.input.value,  a.input.angle, a.gain.value,
                         a.gain.angle, a.output.value, a.output.angle};
    const double bv[] = {b.frequency,  b.input.value,  b.input.angle, b.gain.value,
                         b.gain.angle, b.output.value, b.output.angle};
    for (int q = 0; q < 7; ++q) {
      ASSERT_TRUE(same_bits(av[q], bv[q])) << q << ": " << av[q] << " " << bv[q];
    }
  }
}

// A random network over nodes 1..nodes, all of them connected by a resistor chain so that every
// index is in use, with random elements of the kinds that give poles, zeros and infinities.
static Circuit random_network(std::mt19937_64& rng, int nodes) {
  std::uniform_int_distribution<int> node(0, nodes);
  std::uniform_int_distribution<int> kind(0, 5);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  auto decades = [&](double low, double high) {
    const double u = unit(rng);
    if (u < 0.02) return 0.0;
    if (u < 0.03) return -std::pow(10.0, low + (high - low) * unit(rng));
    return std::pow(10.0, low + (high - low) * unit(rng));
  };
  Circuit c = ported_circuit(1, decades(0, 3), 2, decades(0, 3));
  c.inputResponse = 1 + static_cast<int>(unit(rng) * 5);
  c.gainResponse = 1 + static_cast<int>(unit(rng) * 5);
  for (int n = 1; n < nodes; ++n) c.elements.push_back(res(n, n + 1, decades(1, 4)));
  const int extra = nodes + static_cast<int>(unit(rng) * 2 * nodes);
  for (int e = 0; e < extra; ++e) {
    const int a = node(rng), b = node(rng);
    switch (kind(rng)) {
      case 0: c.elements.push_back(res(a, b, decades(0, 5))); break;
      case 1:
        c.elements.push_back(
            cap(a, b, decades(-13, -8), unit(rng) < 0.5 ? NOT_GIVEN : decades(0, 3)));
        break;
      case 2: c.elements.push_back(ind(a, b, decades(-9, -4))); break;
      case 3: c.elements.push_back(gm(a, b, node(rng), node(rng), decades(-4, 0))); break;
      case 4:
        c.elements.push_back(line(EL_LINE, a, b, decades(1, 2.5), decades(-3, 1), decades(5, 9)));
        break;
      default:
        c.elements.push_back(
            xfrmr(a, b, node(rng), node(rng), decades(-9, -4), decades(-9, -4), unit(rng)));
        break;
    }
  }
  return c;
}

TEST(ParallelSweep, BitForBitTheOneThreadDriverOnRandomCircuits) {
  std::mt19937_64 rng(20261222);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (int trial = 0; trial < 60; ++trial) {
    SCOPED_TRACE(trial);
    Circuit c = random_network(rng, 3 + trial % 40);
    const double start = std::pow(10.0, 3 + 5 * unit(rng));
    // Short entries and long ones, one longer than the points accumulated ahead, so that the
    // slots are reused; a Single entry and one that would never end between them.
    c.sweeps = {lin_sweep(start, start * 3, start * 3 / (10 + 200 * unit(rng))),
                single_sweep(start * 2),
                log_sweep(start, start * 1000, 20 + static_cast<int>(700 * unit(rng))),
                lin_sweep(start, start * 2, 0), lin_sweep(start, start * 1.5, start / 40)};
    // Every third analysis long enough to be shared (the short entries before the long one
    // count with it), its rows as texts formed on the solving threads.
    const bool shared = trial % 3 == 0;
    if (shared) c.sweeps.push_back(log_sweep(start, start * 100, 12000));
    const FullRecord one = run_with_threads(c, "1");
    FullRecord many;
    many.texts = shared;
    run_with_threads(many, c, trial % 2 == 0 ? "8" : "2");
    expect_same_rows(one, many);
    if (shared) {
      EXPECT_GT(many.formers.size(), 1u);
    }
  }
}

#ifdef __linux__
// Without a setting the threads are as many as the processors this thread may run on (taskset,
// a container's cpuset), at most six: one processor allowed keeps the analysis on this thread.
TEST(ParallelSweep, DefaultThreadsAsManyAsTheProcessorsAllowed) {
  cpu_set_t before;
  ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
  std::vector<int> cpus;
  for (int i = 0; i < CPU_SETSIZE; ++i) {
    if (CPU_ISSET(i, &before)) cpus.push_back(i);
  }
  Circuit c = lc_ladder(50, 100e-9, 40e-12);
  c.sweeps = {lin_sweep(1e6, 100e6, 0.01e6)};
  for (const size_t allowed : {size_t{1}, size_t{2}, cpus.size()}) {
    if (allowed > cpus.size()) continue;
    SCOPED_TRACE(allowed);
    cpu_set_t some;
    CPU_ZERO(&some);
    for (size_t i = 0; i < allowed; ++i) CPU_SET(cpus[i], &some);
    ASSERT_EQ(sched_setaffinity(0, sizeof some, &some), 0);
    FullRecord rec;
    rec.texts = true;
    {
      TestSession t;  // FERROLAN_THREADS not set
      rec.con = &t.shell.con;
      analyze(t.shell.con, c, 0, rec.consumer());
    }
    ASSERT_EQ(sched_setaffinity(0, sizeof before, &before), 0);
    EXPECT_EQ(static_cast<long>(rec.rows.size()), table_point_count(c.sweeps[0]));
    // One thread hands its rows on as results: none is formed as a text.
    if (allowed == 1) {
      EXPECT_TRUE(rec.formers.empty());
    } else {
      EXPECT_GE(rec.formers.size(), 1u);
      EXPECT_LE(rec.formers.size(), std::min<size_t>(allowed, 6));
    }
  }
}
#endif

TEST(ParallelSweep, RowsHandedOnFromTheCallingThread) {
  // Long enough to be shared (a 20-node ladder's 497 points are not).
  Circuit c = lc_ladder(50, 100e-9, 40e-12);
  c.sweeps = {lin_sweep(1e6, 100e6, 0.02e6)};
  const FullRecord rec = run_with_threads(c, "4");
  ASSERT_EQ(static_cast<long>(rec.rows.size()), table_point_count(c.sweeps[0]));
  for (std::thread::id id : rec.row_threads) EXPECT_EQ(id, std::this_thread::get_id());
}

TEST(ParallelSweep, CtrlBreakMidSweepStopsTheWorkers) {
  Circuit c = lc_ladder(30, 100e-9, 40e-12);
  c.sweeps = {lin_sweep(1e6, 1000e6, 0.1e6), single_sweep(5e6)};
  for (int at : {1, 37, 300}) {
    SCOPED_TRACE(at);
    const FullRecord many = run_with_threads(c, "8", at);
    ASSERT_EQ(many.rows.size(), static_cast<size_t>(at));
    EXPECT_EQ(many.calls.back(), "abort");
    EXPECT_EQ(many.calls.size(), static_cast<size_t>(at) + 2);
    expect_same_rows(run_with_threads(c, "1", at), many);
  }
}

TEST(ParallelSweep, CtrlBreakFromTheHostWithWorkersOn) {
  Circuit c = lc_ladder(30, 100e-9, 40e-12);
  c.sweeps = {lin_sweep(1e6, 100e6, 0.02e6)};  // long enough to be shared
  TestSession t;
  t.env["FERROLAN_THREADS"] = "8";
  int polls = 0;
  t.break_hook = [&] { return ++polls == 4; };
  Recorder rec;
  analyze(t.shell.con, c, 0, rec.consumer());
  EXPECT_EQ(rec.calls, (std::vector<std::string>{"begin", "row", "row", "abort"}));
  EXPECT_EQ(rec.frequencies, (std::vector<double>{1e6, 1e6 + 0.02e6}));
}

// The workers take no signal (Ctrl-C and the window's size are the calling thread's, whose wait
// for a key lets them in), and the calling thread's own mask is as it was.
TEST(ParallelSweep, WorkersTakeNoSignals) {
  Circuit c = lc_ladder(50, 100e-9, 40e-12);
  c.sweeps = {lin_sweep(1e6, 100e6, 0.02e6)};
  TestSession t;
  t.env["FERROLAN_THREADS"] = "4";
  const int taken[] = {SIGINT, SIGWINCH, SIGCONT, SIGTSTP, SIGTERM};
  sigset_t before;
  pthread_sigmask(SIG_SETMASK, nullptr, &before);
  const std::thread::id caller = std::this_thread::get_id();
  FullRecord rec;
  rec.texts = true;
  rec.con = &t.shell.con;
  SweepConsumer s = rec.consumer();
  const auto formed = s.text;
  std::mutex lock;
  int workers = 0;
  int open = 0;  // worker points formed with one of the signals not blocked
  s.text = [&](const PointResult& r, LineFields& f) {
    formed(r, f);
    if (std::this_thread::get_id() == caller) return;
    sigset_t mask;
    pthread_sigmask(SIG_SETMASK, nullptr, &mask);
    const std::lock_guard<std::mutex> held(lock);
    ++workers;
    for (int sig : taken) {
      if (sigismember(&mask, sig) != 1) ++open;
    }
  };
  analyze(t.shell.con, c, 0, s);
  EXPECT_GT(workers, 0);
  EXPECT_EQ(open, 0);
  sigset_t after;
  pthread_sigmask(SIG_SETMASK, nullptr, &after);
  for (int sig : taken) {
    EXPECT_EQ(sigismember(&after, sig), sigismember(&before, sig)) << sig;
  }
}

// Threads only where the analysis is long enough to pay for them, its entries counted together:
// twenty 202-point entries of the 50-node ladder are shared though none alone would be, one of
// them alone is not; the rows are one thread's either way.
TEST(ParallelSweep, ShortEntriesAreSharedTogetherAndAShortAnalysisIsNot) {
  for (int entries : {20, 1}) {
    SCOPED_TRACE(entries);
    Circuit c = lc_ladder(50, 100e-9, 40e-12);
    for (int e = 0; e < entries; ++e) {
      c.sweeps.push_back(lin_sweep(1e6 * (e + 1), 100e6 + 1e6 * e, 495e3));
    }
    FullRecord shared;
    shared.texts = true;
    run_with_threads(shared, c, "4");
    expect_same_rows(run_with_threads(c, "1"), shared);
    if (entries > 1) {
      EXPECT_GT(shared.formers.size(), 1u);
    } else {
      EXPECT_EQ(shared.formers.size(), 0u);  // one thread, its rows handed on without texts
    }
  }
}

TEST(ParallelSweep, AConsumerThatThrowsLeavesNoWorkerRunning) {
  Circuit c = lc_ladder(30, 100e-9, 40e-12);
  c.sweeps = {lin_sweep(1e6, 1000e6, 0.1e6)};
  TestSession t;
  t.env["FERROLAN_THREADS"] = "8";
  Recorder rec;
  rec.on_row = [&] {
    if (rec.frequencies.size() == 10) throw BreakToPrompt{};
  };
  EXPECT_THROW(analyze(t.shell.con, c, 0, rec.consumer()), BreakToPrompt);
  EXPECT_EQ(rec.frequencies.size(), 10u);
}

// A consumer that forms its rows' text has it formed where the points are solved: on the
// workers too, and every row (the short entry's after the long one's too) handed on in order
// from the calling thread with the text of its own point; the same rows as one thread gives
// through row.
TEST(ParallelSweep, RowTextsFormedWhereThePointsAreSolved) {
  Circuit c = lc_ladder(50, 100e-9, 40e-12);
  c.sweeps = {lin_sweep(1e6, 100e6, 0.02e6), lin_sweep(1e6, 2e6, 0.1e6)};
  const auto text_of = [](const PointResult& r, LineFields& f) {
    f.used = std::snprintf(f.text, sizeof f.text, "%.17g %.17g %.17g", r.frequency, r.gain.value,
                           r.input.angle);
  };
  TestSession t;
  t.env["FERROLAN_THREADS"] = "4";
  std::mutex lock;
  std::set<std::thread::id> formers;
  int mismatches = 0;
  int plainRows = 0;
  SweepConsumer s;
  s.begin = [](const FreqSweep&) { return 1; };
  s.end = [] {};
  s.abort = [] {};
  s.row = [&](const PointResult&, int) { ++plainRows; };
  s.text = [&](const PointResult& r, LineFields& f) {
    text_of(r, f);
    const std::lock_guard<std::mutex> held(lock);
    formers.insert(std::this_thread::get_id());
  };
  const std::thread::id caller = std::this_thread::get_id();
  std::vector<std::string> texts;
  s.rowText = [&](std::string_view row, int) {
    EXPECT_EQ(std::this_thread::get_id(), caller);
    texts.emplace_back(row);
  };
  analyze(t.shell.con, c, 0, s);
  const FullRecord one = run_with_threads(c, "1");
  ASSERT_EQ(texts.size(), one.rows.size());
  for (size_t n = 0; n < texts.size(); ++n) {
    LineFields own;
    text_of(one.rows[n], own);
    if (std::string(own.text, own.used) != texts[n]) ++mismatches;
  }
  EXPECT_EQ(mismatches, 0);
  EXPECT_GT(formers.size(), 1u);  // formed on the workers too
  EXPECT_EQ(plainRows, 0);        // the short entry too goes by the workers, started already
}

// Every row of a run against its point solved alone by the plain elimination, bit for bit.
static void expect_rows_as_plain(const Circuit& c, const std::vector<PointResult>& rows) {
  Analysis plain;
  ASSERT_TRUE(map_nodes(plain, c));
  ASSERT_TRUE(allocate_matrix(plain));
  for (size_t n = 0; n < rows.size(); ++n) {
    SCOPED_TRACE(n);
    set_frequency(plain, rows[n].frequency);
    build_matrix(plain, Elimination::PLAIN);
    const PointResult p = compute_responses(plain.port, c, rows[n].frequency);
    const PointResult& a = rows[n];
    const double av[] = {a.input.value, a.input.angle,  a.gain.value,
                         a.gain.angle,  a.output.value, a.output.angle};
    const double pv[] = {p.input.value, p.input.angle,  p.gain.value,
                         p.gain.angle,  p.output.value, p.output.angle};
    for (int q = 0; q < 6; ++q) ASSERT_TRUE(same_bits(av[q], pv[q])) << q;
  }
}

// A chain's points are solved two at a time: entries of odd and even counts (the last point of
// an odd one alone), on one thread and in chunks on four, each row its point's alone; a chain
// that falls back at some points (0 Hz makes the inductors infinite) among them.
TEST(SweepWalk, ChainPointsInPairsAsOneByOne) {
  std::mt19937_64 rng(1227);
  std::vector<Circuit> chains = {lc_ladder(20, 100e-9, 40e-12), lc_ladder(4, 1e-6, 1e-9)};
  for (int n = 0; n < 6; ++n) chains.push_back(random_chain(rng, 5 + 9 * n));
  for (Circuit& c : chains) {
    c.sweeps = {lin_sweep(0, 100e6, 1e6), lin_sweep(0, 99e6, 1e6), single_sweep(5e6),
                log_sweep(1e6, 1e9, 33), lin_sweep(1e6, 2e6, 0)};
    // Long enough to be shared among the threads, in chunks of an odd count.
    if (c.elements.size() == 38) c.sweeps.push_back(lin_sweep(1e6, 200e6, 0.05e6));
    Analysis a;
    ASSERT_TRUE(map_nodes(a, c));
    ASSERT_TRUE(allocate_matrix(a));
    if (!a.chain) continue;
    for (const char* threads : {"1", "4"}) {
      SCOPED_TRACE(threads);
      const FullRecord rec = run_with_threads(c, threads);
      long count = 0;
      for (const FreqSweep& e : c.sweeps) count += table_point_count(e);
      ASSERT_EQ(static_cast<long>(rec.rows.size()), count);
      expect_rows_as_plain(c, rec.rows);
    }
  }
}

// TUne's analyses of one entry on the same matrix, in pairs, the values changed between them:
// every point as the plain elimination gives it, for odd and even counts.
TEST(SweepWalk, EntryAnalysedAgainInPairsAfterItsValuesChange) {
  Circuit c = lc_ladder(20, 100e-9, 40e-12);
  Analysis a;
  ASSERT_TRUE(map_nodes(a, c));
  ASSERT_TRUE(allocate_matrix(a));
  ASSERT_TRUE(a.chain);
  for (int change = 0; change < 6; ++change) {
    SCOPED_TRACE(change);
    const FreqSweep e = lin_sweep(1e6, change % 2 == 0 ? 100e6 : 99e6, 1e6);
    std::vector<PointResult> rows;
    analyze_entry(a, c, e, [&](const PointResult& r, int) { rows.push_back(r); });
    ASSERT_EQ(static_cast<long>(rows.size()), table_point_count(e));
    expect_rows_as_plain(c, rows);
    c.elements[static_cast<size_t>(3 * change)].values[0] *= 1.7;
  }
}

// Ctrl-Break is taken before each row of a pair: after the first of the two, the second is not
// handed on.
TEST(SweepWalk, CtrlBreakBetweenThePointsOfAPair) {
  Circuit c = lc_ladder(10, 100e-9, 40e-12);
  c.sweeps = {lin_sweep(1e6, 10e6, 1e6)};
  for (int at : {3, 4, 5}) {
    SCOPED_TRACE(at);
    TestSession t;
    Recorder rec;
    int polls = 0;
    // The first poll discards what came before; a row follows each poll after it.
    t.break_hook = [&] { return ++polls == at; };
    analyze(t.shell.con, c, 0, rec.consumer());
    std::vector<std::string> calls = {"begin"};
    calls.insert(calls.end(), static_cast<size_t>(at - 2), "row");
    calls.push_back("abort");
    EXPECT_EQ(rec.calls, calls);
    ASSERT_EQ(rec.frequencies.size(), static_cast<size_t>(at - 2));
    for (size_t n = 0; n < rec.frequencies.size(); ++n) {
      EXPECT_EQ(rec.frequencies[n], 1e6 + 1e6 * static_cast<double>(n));
    }
  }
}
