// Speed of the data files: the Touchstone and CSV texts of a 20,001-point sweep of the 50-node
// ladder, the points computed once beforehand.
#include <benchmark/benchmark.h>

#include <vector>

#include "analysis/matrix.h"
#include "results/export.h"
#include "tests/engine_circuits.h"

// Times the two text exporters on one shared sweep: the first call here solves the ladder at each
// frequency and keeps the points in a static, so the solving stays outside both timed loops.
static const std::vector<ExportPoint>& ladder_points() {
  static const std::vector<ExportPoint> points = [] {
    const Circuit c = lc_ladder(50, 100e-9, 40e-12);
    Analysis a;
    map_nodes(a, c);
    allocate_matrix(a);
    std::vector<ExportPoint> p;
    double f = 1e6;
    for (int n = 0; n < 20001; ++n) {
      set_frequency(a, f);
      build_matrix(a);
      // Integer division starts a new group every 201 points: n = 200 gives 1, n = 201 gives 2,
      // and n = 20000 gives 100.
      p.push_back({1 + n / 201, f, a.port});
      // Whole-number steps add without rounding error, so the last point is exactly 101e6.
      f = f + 5e3;
    }
    free_matrix(a);
    return p;
  }();
  return points;
}

static ExportInfo ladder_info() {
  const Circuit c = lc_ladder(50, 100e-9, 40e-12);
  return {"Ladder", "11/14/2023", &EDITION_FERROLAN, c.source, c.load};
}

static void touchstone_of_ladder(benchmark::State& state) {
  const std::vector<ExportPoint>& points = ladder_points();
  const ExportInfo info = ladder_info();
  for (auto _ : state) benchmark::DoNotOptimize(touchstone_text(info, points, 0));
}

static void csv_of_ladder(benchmark::State& state) {
  const std::vector<ExportPoint>& points = ladder_points();
  const ExportInfo info = ladder_info();
  for (auto _ : state) benchmark::DoNotOptimize(csv_parts(info, points));
}

BENCHMARK(touchstone_of_ladder)->Unit(benchmark::kMillisecond);
// Wall time sets the iteration count; the default, the main thread's CPU time, would miss work on
// other threads.
BENCHMARK(csv_of_ladder)->Unit(benchmark::kMillisecond)->UseRealTime();
