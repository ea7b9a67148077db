// The analysis driver: the checks, the node map and matrix, and the walk over the frequency list.
#include "analysis/driver.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

#ifdef __unix__
#include <pthread.h>
#include <signal.h>
#endif
#ifdef __linux__
#include <linux/futex.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

#include "analysis/matrix.h"
#include "analysis/responses.h"
#include "console/output.h"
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
    if (plot_mode == PLOT_MODE_GRAPH) return false;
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

// Whether the analysis from entry `from` on has at least `count` points: the entries' walks as
// they will run (under Plot up to a Single entry, where it ends).
static bool has_points(const Circuit& circuit, size_t from, int plot_mode, long count) {
  long left = count;
  for (size_t i = from; i < circuit.sweeps.size() && left > 0; ++i) {
    SweepWalk w;
    if (!start_walk(circuit.sweeps[i], plot_mode, &w)) break;
    if (!(w.frequency <= w.limit)) continue;
    long n = 1;
    while (n < left && advance_walk(&w)) ++n;
    left -= n;
  }
  return left <= 0;
}

long table_point_count(const FreqSweep& e) {
  SweepWalk w;
  if (!start_walk(e, PLOT_MODE_TABLE, &w) || !(w.frequency <= w.limit)) return 0;
  long n = 1;
  while (advance_walk(&w)) ++n;
  return n;
}

constexpr int MAX_THREADS = 8;
// Without a setting, at most this many: on the development machine the 20,002-point ladder took
// 9.3 ms on four threads, 7.4 ms on six and 6.5 ms on eight (21.4 ms on one), the processor time
// 28.6, 32.0 and 35.4 ms; six gives most of eight's gain for less of its cost.
constexpr int DEFAULT_MAX_THREADS = 6;
// Points are handed between threads in chunks of about this much work (nanoseconds), so that a
// thread wakes and a result is waited for once per chunk, not once per point.
constexpr double CHUNK_WORK_NS = 50000.0;
constexpr int MAX_CHUNK_POINTS = 64;
// Chunks accumulated ahead of the one being handed on, per thread that solves them (and at
// least MIN_RING_CHUNKS); their slots are reused in turn. Enough that a thread finds work while
// the rows of the others are handed on, few enough that the ring's pages stay few and warm.
constexpr uint64_t RING_CHUNKS_PER_THREAD = 8;
constexpr uint64_t MIN_RING_CHUNKS = 8;
// An analysis is shared with other threads only when what is left of it, from the entry at
// hand on, is expected to take at least this long on one thread; each thread started must be
// worth this much of that work. Starting the pool costs about 0.5 ms on the development machine
// (the threads made, their work areas, the first wake of an idle processor, the join): 600
// points of a 50-node ladder took 0.7 ms longer on four threads than on one, 1,000 points from
// 0.5 ms less to 0.4 ms more from run to run, 2,000 points 1.6 ms less.
constexpr double PARALLEL_MIN_WORK_NS = 1500000.0;
constexpr double WORK_PER_THREAD_NS = 500000.0;

// The processors this process may run on (taskset, a container's cpuset), else the machine's.
static int usable_processors() {
#ifdef __linux__
  cpu_set_t allowed;
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) return CPU_COUNT(&allowed);
#endif
  return static_cast<int>(std::thread::hardware_concurrency());
}

// The number of threads that solve a sweep's points, the calling thread included:
// FERROLAN_THREADS when it is a whole number from 1 to MAX_THREADS (1: the calling thread
// alone), else the processors this process may use, up to DEFAULT_MAX_THREADS.
static int thread_count(Console& c) {
  const char* setting = run_settings(c).threads.c_str();
  if (*setting != '\0') {
    char* end = nullptr;
    const long n = std::strtol(setting, &end, 10);
    if (*end == '\0' && n >= 1 && n <= MAX_THREADS) return static_cast<int>(n);
  }
  return std::clamp(usable_processors(), 1, DEFAULT_MAX_THREADS);
}

// The expected time of one point on one thread, in nanoseconds, from the size of the network:
// the stamps, the eliminations, and for dense stamps the plain loops' cubic count; a chain's
// points go two at a time along the chain (figures of the development machine in its slower
// state, the responses included: 0.26 us a point of a 5-node ladder, 1.3 us of a 50-node one,
// 0.9 us of a dense 10-node network, 34 us of a dense 50-node one).
static double point_work_ns(const Analysis& a) {
  const double n = a.map.highestIndex;
  const double stamps = static_cast<double>(a.circuit->elements.size());
  if (a.chain) return 100.0 + 8.0 * stamps + 8.0 * n;
  double ns = 90.0 + 9.0 * stamps + 13.5 * n;
  if (a.denseStamps) ns += 0.18 * n * n * n;
  return ns;
}

// Where threads sleep until another signals: a count that every signal raises, and the number
// of threads asleep or about to sleep, so that a signal with nobody waiting costs no system call.
struct Signal {
  std::atomic<uint32_t> count{0};
  std::atomic<int> sleepers{0};
};

// The sleep and the wake on the count's address, straight from the kernel where it has them:
// the C++ library's atomic waits (of this compiler generation) were seen to leave a sleeper
// asleep for milliseconds through a hundred and more notifications.
static void wait_for_change(std::atomic<uint32_t>& count, uint32_t seen) {
#ifdef __linux__
  static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t));
  // Returns at once when the count is no longer `seen`; a wake-up without a change only makes
  // the caller look again.
  syscall(SYS_futex, reinterpret_cast<uint32_t*>(&count), FUTEX_WAIT_PRIVATE, seen, nullptr,
          nullptr, 0);
#else
  count.wait(seen, std::memory_order_seq_cst);
#endif
}

static void wake_all(std::atomic<uint32_t>& count) {
#ifdef __linux__
  syscall(SYS_futex, reinterpret_cast<uint32_t*>(&count), FUTEX_WAKE_PRIVATE, INT_MAX, nullptr,
          nullptr, 0);
#else
  count.notify_all();
#endif
}

// Wakes the threads sleeping at s; called after the change they wait for.
static void signal_all(Signal& s) {
  s.count.fetch_add(1, std::memory_order_seq_cst);
  if (s.sleepers.load(std::memory_order_seq_cst) > 0) wake_all(s.count);
}

// A thread about to sleep watches for the change a while first: the waits here are mostly
// shorter than a chunk, and a sleeper takes tens to hundreds of microseconds to run again once
// woken (measured on a virtual machine).
constexpr auto WATCH_BEFORE_SLEEP = std::chrono::microseconds(50);

static inline void spin_pause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

// Sleeps at s unless ready() holds, checked once more with this thread counted among the
// sleepers: a change made after that check signals a count other than the one seen.
template <class Ready>
static void sleep_until(Signal& s, Ready ready) {
  const auto until = std::chrono::steady_clock::now() + WATCH_BEFORE_SLEEP;
  for (int n = 1; !ready(); ++n) {
    spin_pause();
    if (n % 64 == 0 && std::chrono::steady_clock::now() >= until) break;
  }
  const uint32_t seen = s.count.load(std::memory_order_seq_cst);
  s.sleepers.fetch_add(1, std::memory_order_seq_cst);
  if (!ready()) wait_for_change(s.count, seen);
  s.sleepers.fetch_sub(1, std::memory_order_seq_cst);
}

// One chunk of consecutive points of one entry: their frequencies, set by the calling thread,
// and their results or, where the consumer forms row texts, only their texts, set by the thread
// that claimed the chunk (room for the pool's chunk size in the ring's storage). A chunk has a
// cache line of its own: threads finishing neighbouring chunks do not contend for one.
struct alignas(64) Chunk {
  int count = 0;
  double* frequency = nullptr;
  PointResult* result = nullptr;    ///< nullptr where the rows go on as texts
  char* text = nullptr;             ///< the rows' texts one after the other (nullptr: results)
  int* textEnd = nullptr;           ///< where each row's text ends in text
  std::atomic<uint64_t> solved{0};  ///< the chunk's sequence number + 1 once every result is set
};

// The room for one row's text, as long as the longest a consumer forms.
constexpr size_t ROW_TEXT_ROOM = sizeof(LineFields::text);

// The chunks of one analysis shared between the calling thread and the workers. Chunk q lives
// in slot q % size; the calling thread fills it and then raises `published` past q; a thread
// claims it by raising `claimed`, solves it and stores q + 1 in its `solved`; the calling
// thread hands its rows on and only then reuses the slot for chunk q + size. The sequence
// numbers run on over the entries of the analysis: a chunk holds points of one entry.
// Workers sleep at `work` while nothing is left to claim; the calling thread sleeps at `done`
// while the chunk it hands on next is being solved and nothing is left to claim.
// Where the consumer forms its rows' text (`text`), the solving thread forms each point's and
// keeps no result: only the texts go from thread to thread, packed one after the other (a
// table's row is about half a line's room, and every cache line moved from core to core costs).
using RowTextFn = std::function<void(const PointResult&, LineFields&)>;
struct ChunkRing {
  uint64_t size = 0;
  std::unique_ptr<Chunk[]> chunks;
  std::unique_ptr<double[]> frequencies;
  std::unique_ptr<PointResult[]> results;
  std::unique_ptr<char[]> texts;
  std::unique_ptr<int[]> textEnds;
  const RowTextFn* text = nullptr;
  // Each written by other threads at other times, so each on a cache line of its own.
  alignas(64) std::atomic<uint64_t> published{0};
  alignas(64) std::atomic<uint64_t> claimed{0};
  alignas(64) std::atomic<bool> stop{false};
  std::atomic<bool> allPublished{false};  ///< the analysis' last chunk is published
  alignas(64) Signal work;
  alignas(64) Signal done;
};

// Whether a published chunk is left to claim.
static bool claimable(const ChunkRing& ring) {
  return ring.claimed.load(std::memory_order_seq_cst) <
         ring.published.load(std::memory_order_seq_cst);
}

// The ring's `size` chunks with room for `points` points each: frequencies, and results or,
// where text is given, row texts.
static void make_ring(ChunkRing& ring, uint64_t size, int points, const RowTextFn* text) {
  const size_t room = static_cast<size_t>(points);
  ring.size = size;
  ring.text = text;
  ring.chunks.reset(new Chunk[size]);
  ring.frequencies.reset(new double[size * room]);
  if (text != nullptr) {
    ring.texts.reset(new char[size * room * ROW_TEXT_ROOM]);
    ring.textEnds.reset(new int[size * room]);
  } else {
    ring.results.reset(new PointResult[size * room]);
  }
  for (uint64_t q = 0; q < size; ++q) {
    Chunk& k = ring.chunks[q];
    k.frequency = &ring.frequencies[q * room];
    if (text != nullptr) {
      k.text = &ring.texts[q * room * ROW_TEXT_ROOM];
      k.textEnd = &ring.textEnds[q * room];
    } else {
      k.result = &ring.results[q * room];
    }
  }
}

// Solves `count` points on the work area a into `into`'s results, or forms their row texts
// there where the ring's consumer forms them. A chain's points are solved two at a time
// (build_matrix_pair), the last one of an odd count alone.
static void solve_points(const ChunkRing& ring, const Chunk& into, const double* frequency,
                         int count, Analysis& a, const Circuit& circuit) {
  int end = 0;
  const auto keep = [&](int n, const TwoPort& port) {
    const double f = frequency[n];
    if (ring.text != nullptr) {
      // Formed here and copied once: the ring's lines were last read on the calling thread, and
      // the fields' many small writes would each wait for them.
      LineFields formed;
      (*ring.text)(compute_responses(port, circuit, f), formed);
      std::memcpy(into.text + end, formed.text, static_cast<size_t>(formed.used));
      end += formed.used;
      into.textEnd[n] = end;
    } else {
      into.result[n] = compute_responses(port, circuit, f);
    }
  };
  Analysis* const b = count > 1 ? pair_area(a) : nullptr;
  for (int n = 0; n < count; ++n) {
    set_frequency(a, frequency[n]);
    if (b != nullptr && n + 1 < count) {
      set_frequency(*b, frequency[n + 1]);
      build_matrix_pair(a, *b);
      keep(n, a.port);
      ++n;
      keep(n, b->port);
    } else {
      build_matrix(a);
      keep(n, a.port);
    }
  }
}

// Solves every point of chunk q on the work area a.
static void solve_chunk(ChunkRing& ring, uint64_t q, Analysis& a, const Circuit& circuit) {
  Chunk& k = ring.chunks[q % ring.size];
  solve_points(ring, k, k.frequency, k.count, a, circuit);
  k.solved.store(q + 1, std::memory_order_seq_cst);
  signal_all(ring.done);
}

// Claims the next published chunk; false when none is waiting.
static bool claim_chunk(ChunkRing& ring, uint64_t* q) {
  uint64_t c = ring.claimed.load(std::memory_order_relaxed);
  while (c < ring.published.load(std::memory_order_acquire)) {
    if (ring.claimed.compare_exchange_weak(c, c + 1, std::memory_order_acq_rel)) {
      *q = c;
      return true;
    }
  }
  return false;
}

// The processor this thread runs on; -1 where that is not known.
static int current_processor() {
#ifdef __linux__
  return sched_getcpu();
#else
  return -1;
#endif
}

// A new thread begins on the processor of the thread that started it and may run there first,
// leaving its creator waiting (milliseconds, seen here) until the scheduler's balancing moves
// one of them. A worker that finds itself there moves to another of the processors it may use,
// then may use them all again.
static void leave_processor(int creator) {
#ifdef __linux__
  if (creator < 0 || sched_getcpu() != creator) return;
  cpu_set_t allowed;
  if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return;
  if (!CPU_ISSET(creator, &allowed) || CPU_COUNT(&allowed) < 2) return;
  cpu_set_t others = allowed;
  CPU_CLR(creator, &others);
  if (sched_setaffinity(0, sizeof others, &others) == 0) {
    sched_setaffinity(0, sizeof allowed, &allowed);
  }
#else
  (void)creator;
#endif
}

// A worker: solves claimed chunks, sleeping while there are none, until the ring is stopped or
// nothing is left to claim after the analysis' last chunk (the thread then ends while the rows
// are still being handed on, and the pool's join finds it gone).
static void claim_and_solve(ChunkRing& ring, Analysis& a, const Circuit& circuit) {
  for (;;) {
    if (ring.stop.load(std::memory_order_acquire)) return;
    uint64_t q;
    if (claim_chunk(ring, &q)) {
      if (ring.stop.load(std::memory_order_acquire)) return;
      solve_chunk(ring, q, a, circuit);
      continue;
    }
    // The last chunk's publication comes before the flag: with the flag seen, a chunk left to
    // claim would be seen too.
    if (ring.allPublished.load(std::memory_order_seq_cst) && !claimable(ring)) return;
    sleep_until(ring.work, [&] {
      return ring.stop.load(std::memory_order_seq_cst) ||
             ring.allPublished.load(std::memory_order_seq_cst) || claimable(ring);
    });
  }
}

// A worker's thread, with a work area of its own made here (the workers make theirs at once);
// one that cannot have it claims nothing, and the others solve its share.
static void solve_chunks(ChunkRing& ring, const Circuit& circuit, int creator) {
  leave_processor(creator);
  const auto a = std::make_unique<Analysis>();
  if (!map_nodes(*a, circuit) || !allocate_matrix(*a)) return;
  claim_and_solve(ring, *a, circuit);
  free_matrix(*a);
}

// The worker threads of one analysis, started at the first entry that pays for them and kept to
// its end; however the analysis ends (its last entry, Ctrl-Break, a consumer that throws), they
// are stopped and joined before the ring goes.
struct WorkerPool {
  ChunkRing ring;
  std::vector<std::thread> threads;
  int chunkPoints = 1;
  int toStart = 0;                            ///< workers to start with the first chunks
  std::chrono::nanoseconds takeOverAfter{0};  ///< how long to wait for a chunk elsewhere
  Chunk own;  ///< a chunk this thread solved in another's stead (its results or texts)
  std::unique_ptr<PointResult[]> ownResults;
  std::unique_ptr<char[]> ownTexts;
  std::unique_ptr<int[]> ownTextEnds;
  ~WorkerPool() {
    ring.stop.store(true, std::memory_order_seq_cst);
    signal_all(ring.work);
    for (std::thread& t : threads) t.join();
  }
};

// Every signal blocked on this thread while it lives, the mask before restored after: threads
// started meanwhile begin with them all blocked.
struct SignalsBlocked {
#ifdef __unix__
  sigset_t before;
  SignalsBlocked() {
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &before);
  }
  ~SignalsBlocked() { pthread_sigmask(SIG_SETMASK, &before, nullptr); }
#endif
};

// Starts up to `count` workers (as many as the system lets it). They take no signal: Ctrl-C, a
// new window size and the like go to the calling thread, which holds them back outside its
// wait for a key and lets them in during the wait; a worker taking one there would leave that
// wait asleep (the workers live on while a graph page waits for its key).
static void start_workers(WorkerPool& pool, const Circuit& circuit, int count) {
  const SignalsBlocked blocked;
  for (int n = 0; n < count; ++n) {
    try {
      pool.threads.emplace_back(solve_chunks, std::ref(pool.ring), std::cref(circuit),
                                current_processor());
    } catch (const std::system_error&) {
      break;
    }
  }
}

// Fills and publishes chunks of the walk's points up to chunk `limit` (exclusive); false once
// the walk has ended.
static bool publish_chunks(WorkerPool& pool, SweepWalk* w, bool more, uint64_t limit) {
  ChunkRing& ring = pool.ring;
  uint64_t q = ring.published.load(std::memory_order_relaxed);
  const uint64_t first = q;
  while (more && q < limit) {
    Chunk& k = ring.chunks[q % ring.size];
    // The slot's last chunk may still be in the hands of a thread whose work this thread did
    // itself (see run_shared): the slot is reused once that thread has let it go.
    if (q >= ring.size) {
      const uint64_t before = q - ring.size + 1;
      while (k.solved.load(std::memory_order_acquire) != before) {
        sleep_until(ring.done, [&] { return k.solved.load(std::memory_order_seq_cst) == before; });
      }
    }
    int n = 0;
    while (more && n < pool.chunkPoints) {
      k.frequency[n++] = w->frequency;
      more = advance_walk(w);
    }
    k.count = n;
    ++q;
  }
  if (q != first) {
    ring.published.store(q, std::memory_order_seq_cst);
    signal_all(ring.work);
  }
  return more;
}

// The points of one entry solved in chunks by the workers and by this thread, and handed on in
// order from this thread. This thread solves a chunk itself whenever the one it is to hand on
// next is not ready and another is waiting. false when Ctrl-Break ended the analysis (the
// consumer's abort has been called).
static bool run_shared(Console& c, Analysis& a, const Circuit& circuit, WorkerPool& pool,
                       SweepWalk w, int kind, bool lastEntry, const SweepConsumer& consumer) {
  ChunkRing& ring = pool.ring;
  const uint64_t start = ring.published.load(std::memory_order_relaxed);
  bool more = publish_chunks(pool, &w, w.frequency <= w.limit, start + ring.size);
  // After the last entry's last chunk the workers end as they run out of chunks.
  const auto mark_last = [&] {
    if (!more && lastEntry) {
      ring.allPublished.store(true, std::memory_order_seq_cst);
      signal_all(ring.work);
    }
  };
  mark_last();
  // The workers start with chunks waiting for them (none sleeps before its first).
  if (pool.toStart > 0) {
    start_workers(pool, circuit, pool.toStart);
    pool.toStart = 0;
  }
  for (uint64_t q = start; q < ring.published.load(std::memory_order_relaxed); ++q) {
    Chunk& k = ring.chunks[q % ring.size];
    const Chunk* rows = &k;
    // While the chunk is being solved elsewhere this thread solves the chunks left to claim;
    // when none is left it waits a while, then solves the chunk itself: on a busy machine the
    // thread that has it may have lost its processor. The same points give the same bits.
    auto patience = std::chrono::steady_clock::time_point::max();
    for (;;) {
      if (k.solved.load(std::memory_order_acquire) == q + 1) break;
      uint64_t mine;
      if (claim_chunk(ring, &mine)) {
        solve_chunk(ring, mine, a, circuit);
        continue;
      }
      const auto now = std::chrono::steady_clock::now();
      if (patience == std::chrono::steady_clock::time_point::max()) {
        patience = now + pool.takeOverAfter;
      } else if (now >= patience) {
        solve_points(ring, pool.own, k.frequency, k.count, a, circuit);
        rows = &pool.own;
        break;
      }
      std::this_thread::yield();
    }
    for (int n = 0; n < k.count; ++n) {
      if (poll_abort(c) == 1) {
        ring.stop.store(true, std::memory_order_seq_cst);
        consumer.abort();
        return false;
      }
      if (rows->text != nullptr) {
        const int from = n == 0 ? 0 : rows->textEnd[n - 1];
        consumer.rowText(
            std::string_view(rows->text + from, static_cast<size_t>(rows->textEnd[n] - from)),
            kind);
      } else {
        consumer.row(rows->result[n], kind);
      }
    }
    // The slot handed on is filled again at once, so that the threads ahead of the rows do not
    // run out of chunks while this one solves or hands on others.
    if (more) {
      more = publish_chunks(pool, &w, more, q + 1 + ring.size);
      mark_last();
    }
  }
  return true;
}

// The points of a walk (at least one) on this thread in order, a chain's two at a time (the
// walk's next point with the current one), each point's result to row. next() is asked before
// each point is solved and before the second row of a pair; false stops the walk there (and
// walk_points returns false).
template <typename Next, typename Row>
static bool walk_points(Analysis& a, const Circuit& circuit, SweepWalk w, Next next, Row row) {
  bool more;
  do {
    if (!next()) return false;
    const double f = w.frequency;
    more = advance_walk(&w);
    set_frequency(a, f);
    Analysis* const b = more ? pair_area(a) : nullptr;
    if (b != nullptr) {
      set_frequency(*b, w.frequency);
      build_matrix_pair(a, *b);
      row(compute_responses(a.port, circuit, f));
      if (!next()) return false;
      row(compute_responses(b->port, circuit, w.frequency));
      more = advance_walk(&w);
      continue;
    }
    build_matrix(a);
    row(compute_responses(a.port, circuit, f));
  } while (more);
  return true;
}

// The points of one entry, each solved and handed on in turn on this thread, Ctrl-Break polled
// before each row. false when Ctrl-Break ended the analysis.
static bool run_serial(Console& c, Analysis& a, const Circuit& circuit, SweepWalk w, int kind,
                       const SweepConsumer& consumer) {
  if (!(w.frequency <= w.limit)) return true;
  const auto next = [&] {
    if (poll_abort(c) != 1) return true;
    consumer.abort();
    return false;
  };
  return walk_points(a, circuit, w, next, [&](const PointResult& r) { consumer.row(r, kind); });
}

// Runs every entry; returns when the list is done, a begin refused, Ctrl-Break was taken or a
// Single entry was reached under Plot. An entry expected to take long enough is shared with
// worker threads, started then for the rest of the analysis as many as its work pays for.
static void run_sweeps(Console& c, Analysis& a, const Circuit& circuit, int plot_mode,
                       const SweepConsumer& consumer) {
  set_break_phase(c, BreakPhase::COMMAND);
  poll_abort(c);
  int threads = 0;  // asked only when what is left of the analysis is long enough to share
  const double pointNs = point_work_ns(a);
  const long minPoints = static_cast<long>(std::ceil(PARALLEL_MIN_WORK_NS / pointNs));
  std::unique_ptr<WorkerPool> pool;
  for (size_t i = 0; i < circuit.sweeps.size(); ++i) {
    const FreqSweep& e = circuit.sweeps[i];
    SweepWalk w;
    if (!start_walk(e, plot_mode, &w)) return;
    if (consumer.begin(e) == 0) return;
    // Short entries count together: the pool, once started, serves the rest of the analysis.
    if (!pool && threads != 1 && has_points(circuit, i, plot_mode, minPoints) &&
        (threads = thread_count(c)) > 1) {
      // As many workers as the work left pays for, counted up to what it can give them.
      int workers = 1;
      while (
          workers < threads - 1 &&
          has_points(circuit, i, plot_mode,
                     static_cast<long>(std::ceil(WORK_PER_THREAD_NS * (workers + 2) / pointNs)))) {
        ++workers;
      }
      pool = std::make_unique<WorkerPool>();
      pool->chunkPoints =
          std::clamp(static_cast<int>(CHUNK_WORK_NS / pointNs), 1, MAX_CHUNK_POINTS);
      // Four times a chunk's expected time.
      pool->takeOverAfter =
          std::chrono::nanoseconds(static_cast<long>(4 * pool->chunkPoints * pointNs));
      const bool texts = consumer.text && consumer.rowText;
      const size_t room = static_cast<size_t>(pool->chunkPoints);
      make_ring(
          pool->ring,
          std::max(MIN_RING_CHUNKS, RING_CHUNKS_PER_THREAD * static_cast<uint64_t>(workers + 1)),
          pool->chunkPoints, texts ? &consumer.text : nullptr);
      if (texts) {
        pool->ownTexts.reset(new char[room * ROW_TEXT_ROOM]);
        pool->ownTextEnds.reset(new int[room]);
        pool->own.text = pool->ownTexts.get();
        pool->own.textEnd = pool->ownTextEnds.get();
      } else {
        pool->ownResults.reset(new PointResult[room]);
        pool->own.result = pool->ownResults.get();
      }
      pool->toStart = workers;
    }
    const bool last = &e == &circuit.sweeps.back();
    const bool done = pool ? run_shared(c, a, circuit, *pool, w, e.kind, last, consumer)
                           : run_serial(c, a, circuit, w, e.kind, consumer);
    if (!done) return;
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
    count_message(c, "Illegal Termination(s)");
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
  walk_points(
      a, circuit, w, [] { return true; }, [&](const PointResult& r) { row(r, e.kind); });
}
