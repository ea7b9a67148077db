// Speed of the engine: one frequency point and a whole 201-point sweep, for ladders and dense
// networks of 5 to 50 nodes, on one thread and through the driver on worker threads; the reference
// loops the dense point is measured against.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "analysis/driver.h"
#include "analysis/matrix.h"
#include "analysis/models.h"
#include "analysis/responses.h"
#include "tests/engine_circuits.h"

enum Network { LADDER, DENSE };

static Circuit network(Network kind, int nodes) {
  return kind == LADDER ? lc_ladder(nodes, 100e-9, 40e-12) : dense_network(nodes);
}

// The engine ready to build the circuit's matrix at the benchmarks' one frequency, 17.3 MHz.
static void set_up_point(Analysis& a, const Circuit& c) {
  map_nodes(a, c);
  allocate_matrix(a);
  set_frequency(a, 17.3e6);
}

// Builds and reduces the matrix at one frequency, again and again.
static void point(benchmark::State& state, Network kind, Elimination how) {
  const Circuit c = network(kind, static_cast<int>(state.range(0)));
  Analysis a;
  set_up_point(a, c);
  for (auto _ : state) {
    build_matrix(a, how);
    benchmark::DoNotOptimize(a.port);
  }
}

// The whole sweep of 201 points from 1 to 100 MHz, accumulated as the driver does, with the
// responses of every point.
static void sweep(benchmark::State& state, Network kind) {
  const Circuit c = network(kind, static_cast<int>(state.range(0)));
  Analysis a;
  map_nodes(a, c);
  allocate_matrix(a);
  for (auto _ : state) {
    double f = 1e6;
    for (int n = 0; n < 201; ++n) {
      set_frequency(a, f);
      build_matrix(a);
      PointResult r = compute_responses(a.port, c, f);
      benchmark::DoNotOptimize(r);
      f = f + 495e3;
    }
  }
  state.counters["points/s"] = benchmark::Counter(201.0 * static_cast<double>(state.iterations()),
                                                  benchmark::Counter::kIsRate);
}

// The whole analysis through the driver, `points` points from 1 MHz in steps of 495 kHz, with
// FERROLAN_THREADS at range(1) (1: the calling thread alone): the cost of the threads against
// what they save. The console output goes nowhere.
static void driver_sweep(benchmark::State& state, Network kind, int points) {
  Circuit c = network(kind, static_cast<int>(state.range(0)));
  c.sweeps = {lin_sweep(1e6, 1e6 + 495e3 * (points - 1), 495e3)};
  const std::string threads = std::to_string(state.range(1));
  Console con;
  con.host.write = [](std::string_view) {};
  con.host.read_char = [] { return HOST_EOF; };
  con.host.take_break = [] { return false; };
  con.host.now = [] { return std::time_t{0}; };
  con.host.getenv = [&](const char* name) {
    return std::string_view(name) == "FERROLAN_THREADS" ? threads.c_str() : nullptr;
  };
  SweepConsumer consumer;
  long rows = 0;
  consumer.begin = [](const FreqSweep&) { return 1; };
  consumer.row = [&](const PointResult& r, int) {
    benchmark::DoNotOptimize(r);
    ++rows;
  };
  consumer.end = [] {};
  consumer.abort = [] {};
  for (auto _ : state) analyze(con, c, 0, consumer);
  state.counters["points/s"] =
      benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsRate);
}

// The complex multiply-subtracts the plain elimination of an n-node matrix performs: rows
// 1..k-1 by columns 1..k for k from n down to 3.
static long plain_updates(int n) {
  long count = 0;
  for (long k = n; k >= 3; --k) count += (k - 1) * k;
  return count;
}

// The same number of y = y - t * x on contiguous data, in the engine's complex arithmetic.
struct ReferenceLoop {
  std::vector<Complex> x, y;
  int n;
  explicit ReferenceLoop(int nodes) : x(static_cast<size_t>(nodes + 1)), y(x.size()), n(nodes) {
    for (size_t j = 0; j < x.size(); ++j) {
      x[j] = {1.0 / static_cast<double>(j + 1), 0.5 / static_cast<double>(j + 2)};
      y[j] = {0.25 * static_cast<double>(j), -0.125 * static_cast<double>(j)};
    }
  }
  void run(Complex t) {
    for (int k = n; k >= 3; --k) {
      for (int i = k - 1; i >= 1; --i) {
        for (int j = 1; j <= k; ++j) {
          y[static_cast<size_t>(j)] =
              c_sub(y[static_cast<size_t>(j)], c_mul(t, x[static_cast<size_t>(j)]));
        }
      }
    }
    benchmark::DoNotOptimize(y.data());
    benchmark::ClobberMemory();
  }
};

static void reference_loop(benchmark::State& state) {
  ReferenceLoop loop(static_cast<int>(state.range(0)));
  for (auto _ : state) loop.run({1e-3, -2e-3});
  state.counters["updates"] = static_cast<double>(plain_updates(static_cast<int>(state.range(0))));
}

// The floor of a dense point: the same eliminations on a matrix already stamped (copied in
// place of the clear and the stamps), written as plainly as they can be: the multiplier of each
// row by the engine's quotient, then the row's update over split real and imaginary parts,
// compiled for AVX2 and for the base instruction set. No pivot search (the dense network needs
// no exchange: the result is the engine's, bit for bit, which the benchmark checks).
struct DenseFloor {
  int n = 0, half = 0;
  std::vector<double> stamped, work;
  explicit DenseFloor(const Circuit& c) {
    Analysis a;
    set_up_point(a, c);
    build_matrix(a, Elimination::PLAIN);  // leaves the rows in place; stamp once more below
    n = a.map.highestIndex;
    half = a.half;
    Analysis s;
    map_nodes(s, c);
    allocate_matrix(s);
    set_frequency(s, 17.3e6);
    for (size_t e = 0; e < c.elements.size(); ++e) {
      stamp_select(s, e);
      stamp_element(s, c.elements[e]);
    }
    stamped.assign(s.base, s.base + 2 * static_cast<size_t>(s.half) * static_cast<size_t>(s.size));
    work = stamped;
  }
};

__attribute__((always_inline)) static inline Complex dense_floor_body(DenseFloor& d) {
  std::copy(d.stamped.begin(), d.stamped.end(), d.work.begin());
  const size_t stride = 2 * static_cast<size_t>(d.half);
  double* m = d.work.data();
  for (int k = d.n; k >= 3; --k) {
    const double* kr = m + stride * static_cast<size_t>(k);
    const double* ki = kr + d.half;
    const Complex pivot = {kr[k], ki[k]};
    for (int i = k - 1; i >= 1; --i) {
      double* __restrict yr = m + stride * static_cast<size_t>(i);
      double* __restrict yi = yr + d.half;
      const Complex t = c_div({yr[k], yi[k]}, pivot);
      for (int j = 1; j < k; ++j) {
        const double ur = t.re * kr[j] - t.im * ki[j];
        const double ui = t.re * ki[j] + t.im * kr[j];
        yr[j] = yr[j] - ur;
        yi[j] = yi[j] - ui;
      }
    }
  }
  return {m[stride + 1], m[stride + 1 + static_cast<size_t>(d.half)]};
}
__attribute__((noinline)) static Complex dense_floor_base(DenseFloor& d) {
  return dense_floor_body(d);
}
__attribute__((noinline, target("avx2"))) static Complex dense_floor_avx2(DenseFloor& d) {
  return dense_floor_body(d);
}

// The dense point and the floor loops, timed alternately in the same run so that the ratios hold
// on a busy machine: engine over the AVX2 floor (the target: within 1.2) and over the base one.
static void dense_point_over_floor(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const Circuit c = dense_network(n);
  Analysis a;
  set_up_point(a, c);
  DenseFloor floor(c);
  using Clock = std::chrono::steady_clock;
  Clock::duration engine{}, avx2{}, base{};
  bool same = true;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    build_matrix(a);
    benchmark::DoNotOptimize(a.port);
    const auto t1 = Clock::now();
    const Complex y11 = dense_floor_avx2(floor);
    benchmark::DoNotOptimize(y11);
    const auto t2 = Clock::now();
    const Complex b11 = dense_floor_base(floor);
    benchmark::DoNotOptimize(b11);
    const auto t3 = Clock::now();
    engine += t1 - t0;
    avx2 += t2 - t1;
    base += t3 - t2;
    same = same && y11.re == a.port.y11.re && y11.im == a.port.y11.im && b11.re == y11.re &&
           b11.im == y11.im;
  }
  if (!same) state.SkipWithError("the floor loops do not give the engine's bits");
  const double iterations = static_cast<double>(state.iterations());
  state.counters["engine_us"] =
      std::chrono::duration<double, std::micro>(engine).count() / iterations;
  state.counters["avx2_floor_us"] =
      std::chrono::duration<double, std::micro>(avx2).count() / iterations;
  state.counters["base_floor_us"] =
      std::chrono::duration<double, std::micro>(base).count() / iterations;
  state.counters["over_avx2"] =
      std::chrono::duration<double>(engine).count() / std::chrono::duration<double>(avx2).count();
  state.counters["over_base"] =
      std::chrono::duration<double>(engine).count() / std::chrono::duration<double>(base).count();
}

// The floor of a ladder point: the same stamps and the same arithmetic of the reduction, written
// for the ladder's shape alone, without bookkeeping or tests of finiteness: the entries one
// point writes cleared from a list, stamp_elements, then for every inner index k from the
// highest down (its neighbour below is k - 1, or 1 for k = 3) the same pivot choice as the
// engine's, from the squared magnitudes where they decide it, and the rows of the neighbour and
// of the load node updated in the two columns the pivot row holds: the neighbour's and the
// load node's, or after an exchange the neighbour's and the one below it. The result is the
// engine's, bit for bit, which the benchmark checks.
struct LadderFloor {
  Analysis a;
  std::vector<int> places;  ///< the real parts of the entries the points leave other than zero
  explicit LadderFloor(const Circuit& c);
};

// c_abs(x) > c_abs(y) from the squares x and y, as the engine decides it.
static inline bool larger(Wide x, Wide y) {
  if (!(x > y)) return false;
  if (x <= 0x1p2046L && (y == 0 || y >= 0x1p-2040L) && x > y * (1.0L + 0x1p-48L)) return true;
  return static_cast<double>(std::sqrt(x)) > static_cast<double>(std::sqrt(y));
}

__attribute__((noinline)) static Complex ladder_floor(LadderFloor& f) {
  Analysis& a = f.a;
  double* const m = a.base;
  const int h = a.half;
  const int stride = 2 * h;
  for (int p : f.places) {
    m[p] = 0.0;
    m[p + h] = 0.0;
  }
  stamp_elements(a);
  double* row[MAX_NODE_INDEX + 1];
  for (int i = 0; i < a.size; ++i) row[i] = m + stride * i;
  const auto below = [](int k) { return k == 3 ? 1 : k - 1; };
  for (int k = a.map.highestIndex; k >= 3; --k) {
    const int lower = below(k);
    Wide square = Wide{row[k][k]} * row[k][k] + Wide{row[k][h + k]} * row[k][h + k];
    int columns[2] = {lower, 2};
    if (lower >= 3) {
      const double* x = row[lower];
      const Wide q = Wide{x[k]} * x[k] + Wide{x[h + k]} * x[h + k];
      if (larger(q, square)) {
        std::swap(row[k], row[lower]);
        square = q;
        columns[1] = below(lower);
      }
    }
    const double* kr = row[k];
    const Complex pivot = {kr[k], kr[h + k]};
    for (int i : {lower, 2}) {
      double* y = row[i];
      const Complex t = c_div_squared({y[k], y[h + k]}, pivot, square);
      for (int j : columns) {
        const Complex u = c_mul(t, {kr[j], kr[h + j]});
        y[j] = y[j] - u.re;
        y[h + j] = y[h + j] - u.im;
      }
    }
  }
  return {row[1][1], row[1][h + 1]};
}

// The entries to clear are found by running the floor itself over the benchmark's band on a
// matrix cleared whole each time: every entry it leaves other than (+0, +0).
LadderFloor::LadderFloor(const Circuit& c) {
  set_up_point(a, c);
  const int stride = 2 * a.half;
  const size_t entries = static_cast<size_t>(stride) * static_cast<size_t>(a.size);
  std::vector<bool> used(entries / 2);
  for (double f = 1e6; f <= 100e6; f += 495e3) {
    std::fill_n(a.base, entries, 0.0);
    set_frequency(a, f);
    ladder_floor(*this);
    for (int i = 0; i < a.size; ++i) {
      for (int j = 0; j < a.half; ++j) {
        const int p = stride * i + j;
        if (a.base[p] != 0.0 || a.base[p + a.half] != 0.0)
          used[static_cast<size_t>(i * a.half + j)] = true;
      }
    }
  }
  places.clear();
  for (int i = 0; i < a.size; ++i) {
    for (int j = 0; j < a.half; ++j) {
      if (used[static_cast<size_t>(i * a.half + j)]) places.push_back(stride * i + j);
    }
  }
  std::fill_n(a.base, entries, 0.0);
}

// The ladder point against its floor, timed alternately in the same run.
static void ladder_point_over_floor(benchmark::State& state) {
  const Circuit c = network(LADDER, static_cast<int>(state.range(0)));
  Analysis a;
  set_up_point(a, c);
  LadderFloor floor(c);
  using Clock = std::chrono::steady_clock;
  Clock::duration engine{}, lean{};
  bool same = true;
  double f = 1e6;
  for (auto _ : state) {
    // Points across the ladder's band, pivots on the diagonal and off it.
    f = f < 100e6 ? f + 495e3 : 1e6;
    set_frequency(a, f);
    set_frequency(floor.a, f);
    const auto t0 = Clock::now();
    build_matrix(a);
    benchmark::DoNotOptimize(a.port);
    const auto t1 = Clock::now();
    const Complex y11 = ladder_floor(floor);
    benchmark::DoNotOptimize(y11);
    const auto t2 = Clock::now();
    engine += t1 - t0;
    lean += t2 - t1;
    same = same && y11.re == a.port.y11.re && y11.im == a.port.y11.im;
  }
  if (!same) state.SkipWithError("the floor does not give the engine's bits");
  state.counters["planned"] = static_cast<double>(a.planTaken - a.planLeft) /
                              static_cast<double>(std::max(a.planTaken, 1L));
  const double iterations = static_cast<double>(state.iterations());
  state.counters["engine_us"] =
      std::chrono::duration<double, std::micro>(engine).count() / iterations;
  state.counters["floor_us"] = std::chrono::duration<double, std::micro>(lean).count() / iterations;
  state.counters["over_floor"] =
      std::chrono::duration<double>(engine).count() / std::chrono::duration<double>(lean).count();
}

// One ladder point with its responses, everything the engine does for a row, per point.
static void point_with_responses(benchmark::State& state, Network kind) {
  const Circuit c = network(kind, static_cast<int>(state.range(0)));
  Analysis a;
  map_nodes(a, c);
  allocate_matrix(a);
  double f = 17.3e6;
  for (auto _ : state) {
    set_frequency(a, f);
    build_matrix(a);
    PointResult r = compute_responses(a.port, c, f);
    benchmark::DoNotOptimize(r);
    f = f + 1.0;
  }
}

// The same, two points at a time as the driver solves a chain's points (build_matrix_pair): the
// time of two points.
static void pair_with_responses(benchmark::State& state, Network kind) {
  const Circuit c = network(kind, static_cast<int>(state.range(0)));
  Analysis a;
  map_nodes(a, c);
  allocate_matrix(a);
  Analysis* b = pair_area(a);
  if (b == nullptr) {
    state.SkipWithError("not a chain");
    return;
  }
  double f = 17.3e6;
  for (auto _ : state) {
    set_frequency(a, f);
    set_frequency(*b, f + 1.0);
    build_matrix_pair(a, *b);
    PointResult r = compute_responses(a.port, c, f);
    benchmark::DoNotOptimize(r);
    r = compute_responses(b->port, c, f + 1.0);
    benchmark::DoNotOptimize(r);
    f = f + 2.0;
  }
  state.SetItemsProcessed(2 * static_cast<int64_t>(state.iterations()));
}

// Ladder points across the band one at a time and two at a time, timed alternately in the same
// run: per point.
static void ladder_pairs_over_single(benchmark::State& state) {
  const Circuit c = network(LADDER, static_cast<int>(state.range(0)));
  Analysis a;
  set_up_point(a, c);
  Analysis* b = pair_area(a);
  using Clock = std::chrono::steady_clock;
  Clock::duration single{}, paired{};
  bool same = b != nullptr;
  double f = 1e6;
  for (auto _ : state) {
    if (!same) break;
    f = f < 100e6 ? f + 990e3 : 1e6;
    const auto t0 = Clock::now();
    set_frequency(a, f);
    build_matrix(a);
    const TwoPort first = a.port;
    set_frequency(a, f + 495e3);
    build_matrix(a);
    const TwoPort second = a.port;
    const auto t1 = Clock::now();
    set_frequency(a, f);
    set_frequency(*b, f + 495e3);
    build_matrix_pair(a, *b);
    const auto t2 = Clock::now();
    single += t1 - t0;
    paired += t2 - t1;
    same = std::memcmp(&first, &a.port, sizeof(TwoPort)) == 0 &&
           std::memcmp(&second, &b->port, sizeof(TwoPort)) == 0;
  }
  if (!same) state.SkipWithError("the pairs do not give the single points' bits");
  const double points = 2.0 * static_cast<double>(state.iterations());
  state.counters["single_us"] = std::chrono::duration<double, std::micro>(single).count() / points;
  state.counters["pair_us"] = std::chrono::duration<double, std::micro>(paired).count() / points;
  state.counters["pair_over_single"] =
      std::chrono::duration<double>(paired).count() / std::chrono::duration<double>(single).count();
}

// The dense point against the reference loop, timed alternately in the same run so that the
// ratio holds on a busy machine. The target: below 2.
static void dense_point_over_reference(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const Circuit c = dense_network(n);
  Analysis a;
  set_up_point(a, c);
  ReferenceLoop loop(n);
  using Clock = std::chrono::steady_clock;
  Clock::duration engine{}, reference{};
  for (auto _ : state) {
    const auto t0 = Clock::now();
    build_matrix(a);
    benchmark::DoNotOptimize(a.port);
    const auto t1 = Clock::now();
    loop.run({1e-3, -2e-3});
    const auto t2 = Clock::now();
    engine += t1 - t0;
    reference += t2 - t1;
  }
  state.counters["ratio"] = std::chrono::duration<double>(engine).count() /
                            std::chrono::duration<double>(reference).count();
}

#define NODE_COUNTS Arg(5)->Arg(10)->Arg(20)->Arg(50)
BENCHMARK_CAPTURE(point, ladder, LADDER, Elimination::FAST)->NODE_COUNTS;
BENCHMARK_CAPTURE(point, dense, DENSE, Elimination::FAST)->NODE_COUNTS;
BENCHMARK_CAPTURE(point, ladder_plain, LADDER, Elimination::PLAIN)->NODE_COUNTS;
BENCHMARK_CAPTURE(point, dense_plain, DENSE, Elimination::PLAIN)->NODE_COUNTS;
BENCHMARK_CAPTURE(sweep, ladder, LADDER)->NODE_COUNTS->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(sweep, dense, DENSE)->NODE_COUNTS->Unit(benchmark::kMicrosecond);
#define THREAD_COUNTS \
  { 1, 2, 4, 8 }
BENCHMARK_CAPTURE(driver_sweep, ladder_201, LADDER, 201)
    ->ArgsProduct({{5, 10, 16, 20, 50}, THREAD_COUNTS})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(driver_sweep, dense_201, DENSE, 201)
    ->ArgsProduct({{5, 10, 16, 20, 50}, THREAD_COUNTS})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(driver_sweep, ladder_128, LADDER, 128)
    ->ArgsProduct({{16, 20, 50}, THREAD_COUNTS})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(reference_loop)->NODE_COUNTS;
BENCHMARK(dense_point_over_reference)->Arg(50);
BENCHMARK(dense_point_over_floor)->Arg(20)->Arg(50);
BENCHMARK(ladder_point_over_floor)->Arg(20)->Arg(50);
BENCHMARK_CAPTURE(point_with_responses, ladder, LADDER)->Arg(50);
BENCHMARK_CAPTURE(point_with_responses, dense, DENSE)->Arg(50);
BENCHMARK_CAPTURE(pair_with_responses, ladder, LADDER)->Arg(50);
BENCHMARK(ladder_pairs_over_single)->Arg(20)->Arg(50);

BENCHMARK_MAIN();
