// The analysis driver: the checks, the node map and matrix, and the walk over the frequency list.
#include "analysis/driver.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

#include "analysis/matrix.h"
#include "analysis/responses.h"
#include "console/services.h"
#include "console/terminal.h"

// The frequencies of one entry: each point from the one before by one addition (LIn, Single)
// or one multiplication (LOg), as long as it does not exceed the limit.
struct SweepWalk {
  double frequency;
  double limit;
  double increment;
  double ratio;
  bool multiply;
};

// false when the entry ends the analysis (a Single entry under Plot).
static bool start_walk(const FreqSweep& e, int plot_mode, SweepWalk* w) {
  w->frequency = e.start;
  w->increment = 0.0;
  w->ratio = 1.0;
  w->multiply = false;
  if (e.kind == SWEEP_LIN) {
    w->increment = e.step;
    w->limit = e.stop + w->increment * 1.1;
  } else if (e.kind == SWEEP_LOG) {
    w->ratio = std::exp(std::log(e.stop / e.start) / e.stepCount);
    w->limit = e.stop * std::sqrt(w->ratio);
    w->multiply = true;
  } else {
    if (plot_mode == 1) return false;
    w->limit = e.start;
    w->increment = e.start;
  }
  return true;
}

// The point after w.frequency in *w; false when the walk has ended: the next point would exceed
// the limit, or the walk no longer moves up through finite frequencies and would repeat for ever
// (a step of 0 or one too small to count, a LOg from a frequency to itself, a step count of 0;
// the point is computed once and the entry ends).
static bool advance_walk(SweepWalk* w) {
  const double next = w->multiply ? w->frequency * w->ratio : w->frequency + w->increment;
  if (!(next > w->frequency) || !std::isfinite(next)) return false;
  w->frequency = next;
  return w->frequency <= w->limit;
}

// Whether the walk from here has at least `count` points (a copy is walked).
static bool has_points(SweepWalk w, int count) {
  if (!(w.frequency <= w.limit)) return false;
  for (int n = 1; n < count; ++n) {
    if (!advance_walk(&w)) return false;
  }
  return true;
}

// Below these an entry is solved on the calling thread alone: starting the workers and handing
// points between threads cost more than they save (docs/performance.md has the figures).
constexpr int PARALLEL_MIN_POINTS = 128;
constexpr int PARALLEL_MIN_HIGHEST_INDEX = 20;
constexpr int MAX_WORKERS = 8;
// Without a setting: more workers than this start more slowly than they solve.
constexpr unsigned DEFAULT_MAX_WORKERS = 4;
// Points accumulated ahead of the one being handed on; their slots are reused in turn.
constexpr uint64_t RING_SLOTS = 256;
// The point count that tells the workers to stop.
constexpr uint64_t STOPPED = UINT64_MAX;

// The number of worker threads for sweeps: FERROLAN_THREADS when it is a whole number from 1 to
// MAX_WORKERS (1: the calling thread alone), else the cores of the machine up to
// DEFAULT_MAX_WORKERS.
static int worker_count(Console& c) {
  const char* setting = run_settings(c).threads.c_str();
  if (*setting != '\0') {
    char* end = nullptr;
    const long n = std::strtol(setting, &end, 10);
    if (*end == '\0' && n >= 1 && n <= MAX_WORKERS) return static_cast<int>(n);
  }
  const unsigned cores = std::thread::hardware_concurrency();
  return static_cast<int>(std::min<unsigned>(cores == 0 ? 1 : cores, DEFAULT_MAX_WORKERS));
}

// One point: its frequency, set by the calling thread, and its result, set by a worker.
struct PointSlot {
  double frequency = 0.0;
  PointResult result{};
  std::atomic<uint64_t> solved{0};  ///< the point's sequence number + 1 once result is set
};

// The points of one entry shared between the calling thread and the workers. Point s lives in
// slot s % RING_SLOTS; the calling thread writes its frequency and then raises `accumulated`
// past s; a worker claims it by raising `claimed`, solves it and stores s + 1 in its slot; the
// calling thread reads the result and only then gives the slot to point s + RING_SLOTS.
struct PointRing {
  std::unique_ptr<PointSlot[]> slots{new PointSlot[RING_SLOTS]};
  std::atomic<uint64_t> accumulated{0};
  std::atomic<uint64_t> claimed{0};
  std::atomic<bool> stop{false};
};

// A worker: solves claimed points on its own work area until the ring is stopped.
static void solve_points(PointRing& ring, Analysis& a, const Circuit& circuit) {
  for (;;) {
    uint64_t s = ring.claimed.load(std::memory_order_relaxed);
    for (;;) {
      if (ring.stop.load(std::memory_order_acquire)) return;
      const uint64_t ready = ring.accumulated.load(std::memory_order_acquire);
      if (s < ready) {
        if (!ring.claimed.compare_exchange_weak(s, s + 1, std::memory_order_acq_rel)) continue;
        if (ring.stop.load(std::memory_order_acquire)) return;
        break;
      }
      ring.accumulated.wait(ready, std::memory_order_acquire);
      s = ring.claimed.load(std::memory_order_relaxed);
    }
    PointSlot& slot = ring.slots[s % RING_SLOTS];
    const double f = slot.frequency;
    set_frequency(a, f);
    build_matrix(a);
    slot.result = compute_responses(a.port, circuit, f);
    slot.solved.store(s + 1, std::memory_order_release);
    slot.solved.notify_one();
  }
}

// The workers of one entry; however the entry ends (the last point, Ctrl-Break, a consumer that
// throws), they are stopped and joined before the ring goes.
struct WorkerPool {
  PointRing ring;
  std::vector<std::unique_ptr<Analysis>> areas;
  std::vector<std::thread> threads;
  ~WorkerPool() {
    // A changed count wakes the workers that wait for points; each then sees the stop.
    ring.stop.store(true, std::memory_order_release);
    ring.accumulated.store(STOPPED, std::memory_order_release);
    ring.accumulated.notify_all();
    for (std::thread& t : threads) t.join();
    for (auto& a : areas) free_matrix(*a);
  }
};

// Starts up to `count` workers, each with a work area of its own; returns how many run (0 when
// no area or thread could be had).
static int start_workers(WorkerPool& pool, const Circuit& circuit, int count) {
  for (int n = 0; n < count; ++n) {
    auto a = std::make_unique<Analysis>();
    if (!map_nodes(*a, circuit) || !allocate_matrix(*a)) break;
    try {
      pool.threads.emplace_back(solve_points, std::ref(pool.ring), std::ref(*a), std::cref(circuit));
    } catch (const std::system_error&) {
      free_matrix(*a);
      break;
    }
    pool.areas.push_back(std::move(a));
  }
  return static_cast<int>(pool.threads.size());
}

// Accumulates the walk's points into the ring up to `limit` points in all; false once the walk
// has ended.
static bool accumulate(PointRing& ring, SweepWalk* w, bool more, uint64_t limit) {
  uint64_t s = ring.accumulated.load(std::memory_order_relaxed);
  const uint64_t first = s;
  while (more && s < limit) {
    ring.slots[s % RING_SLOTS].frequency = w->frequency;
    ++s;
    more = advance_walk(w);
  }
  if (s != first) {
    ring.accumulated.store(s, std::memory_order_release);
    ring.accumulated.notify_all();
  }
  return more;
}

// The points of one entry solved by the workers and handed on in order from this thread.
// Returns 1 when the entry is done, 0 when Ctrl-Break ended the analysis (the consumer's abort
// has been called), -1 when no worker could be started and nothing was handed on.
static int run_parallel(Console& c, const Circuit& circuit, SweepWalk w, int kind,
                        const SweepConsumer& consumer, int workers) {
  WorkerPool pool;
  if (start_workers(pool, circuit, workers) == 0) return -1;
  PointRing& ring = pool.ring;
  bool more = accumulate(ring, &w, true, RING_SLOTS);
  for (uint64_t s = 0; s < ring.accumulated.load(std::memory_order_relaxed); ++s) {
    PointSlot& slot = ring.slots[s % RING_SLOTS];
    for (uint64_t v = slot.solved.load(std::memory_order_acquire); v != s + 1;
         v = slot.solved.load(std::memory_order_acquire)) {
      slot.solved.wait(v, std::memory_order_acquire);
    }
    if (poll_abort(c) == 1) {
      ring.stop.store(true, std::memory_order_release);
      consumer.abort();
      return 0;
    }
    const PointResult r = slot.result;
    if (more) more = accumulate(ring, &w, more, s + 1 + RING_SLOTS);
    consumer.row(r, kind);
  }
  return 1;
}

// The points of one entry, each solved and handed on in turn on this thread. false when
// Ctrl-Break ended the analysis.
static bool run_serial(Console& c, Analysis& a, const Circuit& circuit, SweepWalk w, int kind,
                       const SweepConsumer& consumer) {
  if (!(w.frequency <= w.limit)) return true;
  do {
    if (poll_abort(c) == 1) {
      consumer.abort();
      return false;
    }
    set_frequency(a, w.frequency);
    build_matrix(a);
    const PointResult r = compute_responses(a.port, circuit, w.frequency);
    consumer.row(r, kind);
  } while (advance_walk(&w));
  return true;
}

// Runs every entry; returns when the list is done, a begin refused, Ctrl-Break was taken or a
// Single entry was reached under Plot.
static void run_sweeps(Console& c, Analysis& a, const Circuit& circuit, int plot_mode,
                       const SweepConsumer& consumer) {
  set_break_phase(c, BreakPhase::COMMAND);
  poll_abort(c);
  const int workers = worker_count(c);
  for (const FreqSweep& e : circuit.sweeps) {
    SweepWalk w;
    if (!start_walk(e, plot_mode, &w)) return;
    if (consumer.begin(e) == 0) return;
    int outcome = -1;
    if (workers > 1 && a.map.highestIndex >= PARALLEL_MIN_HIGHEST_INDEX &&
        has_points(w, PARALLEL_MIN_POINTS)) {
      outcome = run_parallel(c, circuit, w, e.kind, consumer, workers);
    }
    if (outcome == -1) outcome = run_serial(c, a, circuit, w, e.kind, consumer) ? 1 : 0;
    if (outcome == 0) return;
    consumer.end();
  }
}

bool analysis_checks(Console& c, const Circuit& circuit, Analysis& a) {
  if (circuit.elements.empty()) {
    show_error(c, "Element List Empty");
    return false;
  }
  if (circuit.sweeps.empty()) {
    show_error(c, "Frequency List Empty");
    return false;
  }
  if (circuit.source.node == 0 || circuit.load.node == 0 ||
      circuit.source.node == circuit.load.node) {
    console_write(c, "Illegal Termination(s)");
    return false;
  }
  if (!map_nodes(a, circuit)) {
    show_error(c, "Too many nodes");
    return false;
  }
  return true;
}

void analyze(Console& c, const Circuit& circuit, int plot_mode, const SweepConsumer& consumer) {
  Analysis a;
  if (!analysis_checks(c, circuit, a)) return;
  clear_screen(c);
  if (!allocate_matrix(a)) return;
  run_sweeps(c, a, circuit, plot_mode, consumer);
  free_matrix(a);
  console_line_end(c);
}

void analyze_entry(Analysis& a, const Circuit& circuit, const FreqSweep& e,
                   const std::function<void(const PointResult&, int kind)>& row) {
  SweepWalk w;
  if (!start_walk(e, 1, &w) || !(w.frequency <= w.limit)) return;
  do {
    set_frequency(a, w.frequency);
    build_matrix(a);
    row(compute_responses(a.port, circuit, w.frequency), e.kind);
  } while (advance_walk(&w));
}
