// Data files of an analysis: the S-parameters as a Touchstone file, every response of every
// point as a CSV table. The texts are built in parts, on helper threads while the analysis
// runs; the shell writes them to their files.
#pragma once

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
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

// What the file's comment lines tell besides the data.
struct ExportInfo {
  std::string title;
  std::string date;  ///< date_text of the session
  const Edition* edition;
  Termination source;
  Termination load;
};

// What an ExportRun formats while the analysis runs.
enum class ExportFormat { NONE, TOUCHSTONE, CSV };

// A run of consecutive points and their text.
struct ExportPart {
  size_t from = 0, to = 0;  ///< positions in ExportRun::points
  std::string text;         ///< the CSV rows, or the Touchstone data lines
  std::string leftOut;      ///< Touchstone: the comment lines of points left out
  size_t written = 0;       ///< Touchstone: the data lines
  bool busy = false;        ///< queued for a helper or being formatted (under the helpers' lock)
};

// The helper threads of an ExportRun: started as they are first needed, each formatting the
// parts queued for them in turn until the run ends.
struct ExportHelpers {
  std::mutex lock;
  std::condition_variable queued;  ///< a part was queued, or the helpers are to end
  std::condition_variable done;    ///< a part is complete
  std::deque<std::pair<ExportPart*, const ExportPoint*>> queue;  ///< parts and their points
  bool ending = false;
  std::vector<std::thread> threads;
};

// The points of one analysis in the order they were computed. With a format, every 1024 points
// are formatted by a helper thread while the analysis goes on.
struct ExportRun {
  std::vector<ExportPoint> points;
  int entry = 0;         ///< the entry being analysed
  int entriesDone = 0;   ///< entries whose last point has been handed on
  bool aborted = false;  ///< Ctrl-Break ended the analysis

  ExportFormat format = ExportFormat::NONE;
  ExportInfo info{};
  double g1 = 0, g2 = 0;  ///< Touchstone: the reference conductances
  std::vector<std::unique_ptr<ExportPart>> parts;
  ExportHelpers helpers;
  size_t handed = 0;  ///< points given to parts
  size_t waited = 0;  ///< parts before this one are complete
  /// CSV: where complete parts are written as they come, in order (set before export_start);
  /// nullptr keeps them all for export_finish.
  std::FILE* sink = nullptr;
  /// CSV: the sink's file descriptor, or -1; each helper first starts the disk writing of what
  /// the sink has had, so that the file's flush at the end waits for little.
  int sinkFd = -1;
  size_t sunk = 0;          ///< parts written to the sink
  bool sinkFailed = false;  ///< a write to the sink failed

  ExportRun() = default;
  ExportRun(const ExportRun&) = delete;
  ExportRun& operator=(const ExportRun&) = delete;
  ~ExportRun();  ///< waits for the helpers
};

// Sets run up to format its points as they come (TOUCHSTONE on z0 when above 0, else on RS and
// RL; or CSV, whose header goes to the sink at once), with room for the `expected` points.
void export_start(ExportRun& run, ExportFormat format, const ExportInfo& info, double z0,
                  size_t expected);
// Collects every point into run (formatting as export_start set up); run must outlive it.
SweepConsumer export_consumer(ExportRun& run);
// The file of a complete run, in consecutive parts: the CSV table (what the sink has not had
// of it), or the Touchstone file (made afresh from the points when their frequencies do not
// ascend throughout). With what went to the sink, the same bytes as csv_text and
// touchstone_text of run.points.
std::vector<std::string> export_finish(ExportRun& run, double z0);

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
