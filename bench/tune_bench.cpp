// Speed of TUne: from a key to the new page ready for the terminal (the element stepped, the
// entry analysed again, the page and the ghost drawn, the picture's bytes and the text rows
// made as the host makes them), for circuits of 50 nodes and a 201-point entry, on one thread.
// The terminal's own drawing of the bytes comes on top and is not counted.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "results/graphics/page_image.h"
#include "results/graphics/term_picture.h"
#include "shell/commands.h"
#include "tests/engine_circuits.h"

namespace {

using Clock = std::chrono::steady_clock;

enum Network { LADDER, DENSE };

// One TUne page over `keys` keys, Up and Down in turn, each arriving after the page before was
// ready; the time from each key's arrival to its page's bytes, in seconds.
std::vector<double> key_to_page(Network kind, int keys) {
  Shell s;
  s.circuit = kind == LADDER ? lc_ladder(50, 100e-9, 40e-12) : dense_network(50);
  s.circuit.sweeps = {lin_sweep(1e6, 1e6 + 495e3 * 200, 495e3)};
  s.plot.settings.commandLower = -60;
  s.plot.settings.commandUpper = 10;
  std::string line =
      "4 e24\n";  // element 4: a shunt capacitor of the ladder, a capacitor of the dense net
  std::size_t at = 0;
  Host& h = s.con.host;
  h.write = [](std::string_view) {};
  h.read_char = [&]() -> int {
    return at < line.size() ? static_cast<unsigned char>(line[at++]) : HOST_EOF;
  };
  h.take_break = [] { return false; };
  h.now = [] { return std::time_t{1700000000}; };
  h.getenv = [](const char*) -> const char* { return nullptr; };

  TermPictureSetup setup;  // symbols in 256 colours on an 80 x 25 terminal
  setup.columns = 80;
  setup.rows = 25;
  std::vector<double> times;
  Clock::time_point arrived{};
  int sent = 0;
  bool pending = false;  // a key was handed over and its page is not yet ready
  std::string bytes;
  PlotDisplay& d = s.plot.display;
  d.live = [] { return true; };
  d.showLive = [&](const GraphicsState& page, const std::vector<PictureRow>& rows) {
    PageImage image = page_image(page);
    TermPictureSetup above = setup;
    above.rows = setup.rows - static_cast<int>(rows.size());
    above.direct = true;  // as the host draws a live page
    bytes = term_picture_render(image, above) + term_picture_rows(rows, setup.rows, setup.columns);
    benchmark::DoNotOptimize(bytes.data());
    if (pending) times.push_back(std::chrono::duration<double>(Clock::now() - arrived).count());
    pending = false;
  };
  d.hide = [] {};
  // The keys: ESC [ A or ESC [ B, one whole sequence for each wait without limit; a wait with a
  // limit in between finds nothing, so each key gets its own page.
  std::string sequence;
  std::size_t in_sequence = 0;
  h.read_key = [&](int wait) -> int {
    if (in_sequence < sequence.size()) return static_cast<unsigned char>(sequence[in_sequence++]);
    if (wait >= 0) return HOST_NO_KEY;
    if (sent == keys) return '\r';
    sequence = sent % 2 == 0 ? "\x1b[A" : "\x1b[B";
    in_sequence = 1;
    ++sent;
    pending = true;
    arrived = Clock::now();
    return 27;
  };
  run_command(s, keyword_match(KW_COMMANDS, "TUne"));
  return times;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// Each iteration is one run of 41 keys; its time is their median.
void tune_key(benchmark::State& state, Network kind) {
  double worst = 0;
  for (auto _ : state) {
    std::vector<double> times = key_to_page(kind, 41);
    double m = median(times);
    worst = std::max(worst, *std::max_element(times.begin(), times.end()));
    state.SetIterationTime(m);
  }
  state.counters["slowest_ms"] = worst * 1e3;
}

}  // namespace

BENCHMARK_CAPTURE(tune_key, ladder_50_nodes_201_points, LADDER)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(tune_key, dense_50_nodes_201_points, DENSE)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
