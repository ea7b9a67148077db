// The analysis driver: the checks, the node map and matrix, and the walk over the frequency list.
#include "analysis/driver.h"

#include <cmath>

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

// Runs every entry; returns when the list is done, a begin refused, Ctrl-Break was taken or a
// Single entry was reached under Plot.
static void run_sweeps(Console& c, Analysis& a, const Circuit& circuit, int plot_mode,
                       const SweepConsumer& consumer) {
  set_break_phase(c, BreakPhase::COMMAND);
  poll_abort(c);
  for (const FreqSweep& e : circuit.sweeps) {
    SweepWalk w;
    if (!start_walk(e, plot_mode, &w)) return;
    if (consumer.begin(e) == 0) return;
    while (w.frequency <= w.limit) {
      if (poll_abort(c) == 1) {
        consumer.abort();
        return;
      }
      set_frequency(a, w.frequency);
      build_matrix(a);
      const PointResult r = compute_responses(a.port, circuit, w.frequency);
      consumer.row(r, e.kind);
      const double next = w.multiply ? w.frequency * w.ratio : w.frequency + w.increment;
      // A walk that no longer moves up through finite frequencies would repeat for ever (a
      // step of 0 or one too small to count, a LOg from a frequency to itself, a step count
      // of 0): the point is computed once and the entry ends.
      if (!(next > w.frequency) || !std::isfinite(next)) break;
      w.frequency = next;
    }
    consumer.end();
  }
}

void analyze(Console& c, const Circuit& circuit, int plot_mode, const SweepConsumer& consumer) {
  if (circuit.elements.empty()) {
    show_error(c, "Element List Empty");
    return;
  }
  if (circuit.sweeps.empty()) {
    show_error(c, "Frequency List Empty");
    return;
  }
  if (circuit.source.node == 0 || circuit.load.node == 0 ||
      circuit.source.node == circuit.load.node) {
    console_write(c, "Illegal Termination(s)");
    return;
  }
  Analysis a;
  if (!map_nodes(a, circuit)) {
    show_error(c, "Too many nodes");
    return;
  }
  clear_screen(c);
  if (!allocate_matrix(a)) return;
  run_sweeps(c, a, circuit, plot_mode, consumer);
  free_matrix(a);
  console_line_end(c);
}
