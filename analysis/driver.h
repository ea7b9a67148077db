// The analysis driver: checks the circuit, numbers its nodes, walks the frequency list and
// hands every point to a consumer (the response table or the graph).
#pragma once

#include <functional>
#include <string_view>

#include "analysis/complex.h"
#include "analysis/matrix.h"
#include "analysis/responses.h"  // PointResult
#include "circuit/circuit.h"
#include "console/console.h"

struct LineFields;  // console/output.h

// How the driver meets the table or the graph: one run per frequency entry.
struct SweepConsumer {
  std::function<int(const FreqSweep&)> begin;             ///< 0 stops the whole analysis
  std::function<void(const PointResult&, int kind)> row;  ///< one computed point
  std::function<void()> end;                              ///< the run's last point is done
  std::function<void()> abort;                            ///< Ctrl-Break ended the analysis
  /// Where both are set: the text of a point's row, formed on whichever thread solved the point
  /// (it may only read the point and what stays the same during the analysis), and the row
  /// handed on with it in place of row, where an entry's points are solved on several threads
  /// (only the text goes from thread to thread).
  std::function<void(const PointResult&, LineFields&)> text;
  std::function<void(std::string_view text, int kind)> rowText;
};

// The values of plot_mode.
constexpr int PLOT_MODE_TABLE = 0;  // ANal
constexpr int PLOT_MODE_GRAPH = 1;  // Plot

// The number of points the analysis computes for the entry under ANal (PLOT_MODE_TABLE).
long table_point_count(const FreqSweep& e);
// ANal (PLOT_MODE_TABLE) and Plot (PLOT_MODE_GRAPH): the whole analysis, messages included.
void analyze(Console& c, const Circuit& circuit, int plot_mode, const SweepConsumer& consumer);
// The checks analyze makes before it runs, with its messages ("Element List Empty", "Frequency
// List Empty", "Illegal Termination(s)", "Too many nodes"); true with the nodes of the circuit
// mapped in a.
bool analysis_checks(Console& c, const Circuit& circuit, Analysis& a);
// The points of one LIn or LOg entry on this thread, each handed to row: no console, no
// Ctrl-Break. The matrix of a, mapped for this circuit and allocated, is reused; a Single entry
// gives no point.
void analyze_entry(Analysis& a, const Circuit& circuit, const FreqSweep& e,
                   const std::function<void(const PointResult&, int kind)>& row);
