// Plot setup: the Plot command's options, the settings kept between commands, the vertical
// limits of each graph with their dialog, and the value plotted for each frequency.
#pragma once

#include "analysis/driver.h"
#include "circuit/circuit.h"
#include "console/console.h"

// ORDER PLOT_RESPONSES: the codes are the positions in KW_PLOT_RESPONSES.
constexpr int PLOT_INPUT = 1;
constexpr int PLOT_GAIN = 2;
constexpr int PLOT_OUTPUT = 3;
// ORDER PLOT_PARTS: the codes are the positions in KW_PLOT_PARTS.
constexpr int PART_MAGNITUDE = 1;
constexpr int PART_ANGLE = 2;
constexpr int PART_REAL = 3;
constexpr int PART_IMAGINARY = 4;
constexpr int PART_DELAY = 5;

constexpr double PLOT_LIMIT_MAX = 1e20;       // limits lie in -1e20..1e20
constexpr double PLOT_VSWR_INFINITE = 1e300;  // an unbounded VSWR lies above any upper limit

// What the Plot command selected; one for the whole run.
struct PlotSettings {
  int response = PLOT_GAIN;         ///< code in KW_PLOT_RESPONSES
  int part = PART_MAGNITUDE;        ///< code in the edition's plot parts
  double commandLower = NOT_GIVEN;  ///< limits typed on the command line, or NOT_GIVEN
  double commandUpper = NOT_GIVEN;
  int askLimits = 0;  ///< 1: the last Plot named a response and a part, no limits
};

// The previous frequency and angle of the same entry, for the group delay.
struct DelayHistory {
  bool valid = false;  ///< false at an entry's first frequency
  double frequency = 0;
  double angle = 0;
};

// Reads the rest of the Plot command line: 1 when the analysis is to run, 0 after an error was
// shown ("Illegal Option", "Illegal Lower Limit", "Illegal Upper Limit", "Limit Values must
// Differ", "Illegal Format"); an error leaves the settings as they were.
int plot_command(Console& c, PlotSettings& s);
// 1 with the limits of this entry's graph, or 0 when the user abandoned the limits dialog.
int plot_choose_limits(Console& c, PlotSettings& s, FreqSweep& sweep, double* low, double* high);
// Asks "Limits: " on the status line until a valid pair is typed (then stored in the entry,
// 1) or an empty answer ("Plot Aborted", 0).
int plot_limits_dialog(Console& c, PlotSettings& s, FreqSweep& sweep);
// True when the settings plot the group delay in this edition.
bool plot_is_delay(const PlotSettings& s, const Edition& edition);
// The vertical value of one point into *y, and for the delay its abscissa frequency into
// *frequency (kind 1 LIn: the middle, 2 LOg: the geometric mean); 0 when the point has no value
// (the delay at an entry's first frequency). A value without a place on the graph is NaN (the
// decibels of an undefined quantity); an infinite one is +-1e300, beyond the frame.
int plot_value(const PlotSettings& s, const Edition& edition, const Circuit& circuit,
               const PointResult& r, int kind, DelayHistory* history, double* frequency, double* y);
