// The command shell: start-up and the command cycle with its dispatch.
#pragma once

#include <string>

#include "circuit/circuit.h"
#include "console/console.h"
#include "results/plot/plot_page.h"

// State the commands keep for the run.
struct ShellState {
  int plot_mode = 0;         ///< PLOT_MODE_TABLE (ANal) or PLOT_MODE_GRAPH (Plot)
  std::string circuit_file;  ///< the file name typed after SAve, GET or DIRectory
  /// The circuit file loaded before the first prompt: a host path, or a name as GET takes one.
  std::string start_file;
  bool quit = false;  ///< QUIT ran: the command cycle ends
};

// Everything a run of the program holds; a test creates a fresh one.
struct Shell {
  Console con;
  Circuit circuit;
  ShellState sh;
  Plot plot;  ///< the graph: settings kept between Plot commands, page, view and device
};

// The exit status of a batch run (Host::batch) in which a message was shown.
constexpr int EXIT_MESSAGE = 1;

// Start-up (with sh.start_file loaded as GET loads a file) and the command cycle until QUIT or
// the end of input; returns the exit status: 0, or EXIT_MESSAGE for a batch run that showed a
// message (the first one ends it).
int run_session(Shell& s);
