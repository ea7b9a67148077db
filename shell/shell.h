// The command shell: start-up and the command cycle with its dispatch.
#pragma once

#include <string>

#include "circuit/circuit.h"
#include "console/console.h"
#include "results/plot/plot_page.h"

// State the commands keep for the run.
struct ShellState {
  int plot_mode = 0;      ///< 0 ANal (table), 1 Plot (graph)
  std::string circuit_file;  ///< the file name typed after SAve, GET or DIRectory
};

// Everything a run of the program holds; a test creates a fresh one.
struct Shell {
  Console con;
  Circuit circuit;
  ShellState sh;
  Plot plot;  ///< the graph: settings kept between Plot commands, page, view and device
};

// Start-up and the command cycle until QUIT or the end of input; returns the exit status.
int run_session(Shell& s);

// Thrown by QUIT to leave the command cycle; run_session returns the status.
struct ProgramExit {
  int status;
};
