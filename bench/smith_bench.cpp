// Speed of the Smith chart page: a whole page of a 1,000-point entry drawn into the device, from
// the blank planes of gfx_open to the last text, in both display modes.
#include <benchmark/benchmark.h>

#include <cmath>

#include "results/plot/smith.h"

// A series resonator and a load, swept across resonance: a locus that circles the chart.
static SmithPage thousand_points() {
  SmithPage page;
  page.title = "BENCH";
  page.date = "11/14/2023";
  page.response = smith_response_line(true, 50);
  page.start = 1e6;
  page.stop = 100e6;
  page.resistance = 50;
  for (int i = 0; i < 1000; ++i) {
    double f = 1e6 * std::pow(100.0, i / 999.0);
    double w = 2 * 3.141592653589793 * f;
    page.points.push_back({f, {25 + 0.5 * i / 999.0 * 100, w * 1e-6 - 1 / (w * 100e-12)}});
  }
  return page;
}

static void smith_page(benchmark::State& state, int mode) {
  const SmithPage page = thousand_points();
  GraphicsState g;
  ViewState v;
  for (auto _ : state) {
    gfx_open(g, mode);
    smith_draw(g, v, page);
    benchmark::DoNotOptimize(g.planes[0].data());
  }
}
BENCHMARK_CAPTURE(smith_page, mode_448, MODE_448)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(smith_page, mode_225, MODE_225)->Unit(benchmark::kMillisecond);
