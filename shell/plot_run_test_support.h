// Test support for the graph commands: a whole session over a circuit whose graph pages are
// kept as they stood while waiting.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "results/plot/plot_test_support.h"
#include "tests/session.h"

struct PlotRun {
  TestSession t;
  std::vector<GraphicsState> pages;  ///< every page shown, in order
  explicit PlotRun(Circuit circuit, const Edition& e = EDITION_FERROLAN) : t(e) {
    t.shell.circuit = std::move(circuit);
    t.shell.plot.display.show = [this](const GraphicsState& g) { pages.push_back(g); };
  }
  // The low-pass of rc_circuit over the entries given.
  explicit PlotRun(std::vector<FreqSweep> sweeps, const Edition& e = EDITION_FERROLAN)
      : PlotRun(rc_circuit(), e) {
    t.shell.circuit.sweeps = std::move(sweeps);
  }
  Plot& plot() { return t.shell.plot; }
  const ViewState& view() { return t.shell.plot.view; }
  // How many times `what` was written to the console.
  int count(const std::string& what) const {
    int n = 0;
    for (std::size_t at = t.bytes.find(what); at != std::string::npos;
         at = t.bytes.find(what, at + 1))
      ++n;
    return n;
  }
};
