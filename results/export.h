// Data files of an analysis: the S-parameters as a Touchstone file, every response of every
// point as a CSV table. The texts are built in memory; the shell writes them to their files.
#pragma once

#include <string>
#include <vector>

#include "analysis/driver.h"
#include "analysis/matrix.h"
#include "circuit/circuit.h"
#include "console/console.h"

// One analysed point, as the driver handed it on.
struct ExportPoint {
  int entry;         ///< 1-based position of its frequency entry
  double frequency;  ///< hertz
  TwoPort port;      ///< the reduced two-port at this frequency
};

// The points of one analysis in the order they were computed.
struct ExportRun {
  std::vector<ExportPoint> points;
  int entry = 0;         ///< the entry being analysed
  int entriesDone = 0;   ///< entries whose last point has been handed on
  bool aborted = false;  ///< Ctrl-Break ended the analysis
};

// Collects every point into run; run must outlive it.
SweepConsumer export_consumer(ExportRun& run);

// What the file's comment lines tell besides the data.
struct ExportInfo {
  std::string title;
  std::string date;         ///< date_text of the session
  const Edition* edition;
  Termination source;
  Termination load;
};

// The shortest decimal that reads back to the same double ("50", "1e+06", "-0.25").
std::string shortest_decimal(double v);
// The shortest decimal resistance whose reciprocal is exactly the conductance g (what was
// typed, where 1 / g itself rounds to a neighbour: "49", not "48.99999999999999").
std::string resistance_text(double g);

// The Touchstone file of the points, S-parameters as real and imaginary parts on the references
// RS and RL, or on z0 at both ports when z0 is above 0. Equal references give a version 1.1
// file, different ones a version 2.0 file. Frequencies ascending, each exactly repeated one
// written once; a point whose S-parameters are undefined is named in a comment line instead.
// Lines end CR LF. The references must be finite (z0, or RS and RL, above 0 ohm and finite).
std::string touchstone_text(const ExportInfo& info, const std::vector<ExportPoint>& points,
                            double z0);
// The CSV table (RFC 4180: a header line, "." decimals, CR LF) of every point in the order
// given: one row each, an undefined value an empty field. The group-delay column only in an
// edition that has the delay.
std::string csv_text(const ExportInfo& info, const std::vector<ExportPoint>& points);
// The same text in consecutive parts, as it is formatted (a long table on several threads).
std::vector<std::string> csv_parts(const ExportInfo& info, const std::vector<ExportPoint>& points);
