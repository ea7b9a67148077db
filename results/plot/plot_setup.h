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
constexpr int PART_SMITH = 6;     // the earlier edition has no Delay: its Smith is 5
constexpr int PART_SMITH_88 = 5;  // (Edition::smith_part holds the edition's own)

// What plot_choose_limits and the limits dialog return when the limits are to come from the
// entry's own values (the keyword Auto where the lower limit may stand).
constexpr int PLOT_LIMITS_AUTO = 2;

constexpr double PLOT_LIMIT_MAX = 1e20;       // limits lie in -1e20..1e20
constexpr double PLOT_VSWR_INFINITE = 1e300;  // an unbounded VSWR lies above any upper limit

// What the Plot command selected; one for the whole run.
struct PlotSettings {
  int response = PLOT_GAIN;         ///< code in KW_PLOT_RESPONSES
  int part = PART_MAGNITUDE;        ///< code in the edition's plot parts
  double commandLower = NOT_GIVEN;  ///< limits typed on the command line, or NOT_GIVEN
  double commandUpper = NOT_GIVEN;
  int askLimits = 0;        ///< 1: the last Plot named a response and a part, no limits
  bool autoLimits = false;  ///< the last Plot asked for Auto limits
};

// The previous frequency and angle of the same entry, for the group delay.
struct DelayHistory {
  bool valid = false;  ///< false at an entry's first frequency
  double frequency = 0;
  double angle = 0;
};

// Reads the rest of the Plot command line: true when the analysis is to run, false after an error
// was shown ("Illegal Option", "Illegal Lower Limit", "Illegal Upper Limit", "Limit Values must
// Differ", "Illegal Format"); an error leaves the settings as they were. A Smith chart takes no
// limits; Auto in the lower limit's place asks for limits chosen from each entry's values.
bool plot_command(Console& c, PlotSettings& s);
// 1 with the limits of this entry's graph, 0 when the user abandoned the limits dialog, or
// PLOT_LIMITS_AUTO when they are to be chosen from the entry's values (plot_auto_store).
int plot_choose_limits(Console& c, PlotSettings& s, FreqSweep& sweep, double* low, double* high);
// Asks "Limits: " on the status line until a valid pair is typed (then stored in the entry,
// 1), Auto (PLOT_LIMITS_AUTO, nothing stored yet) or an empty answer ("Plot Aborted", 0).
int plot_limits_dialog(Console& c, PlotSettings& s, FreqSweep& sweep);
// Stores limits chosen from the entry's values as a completed limits dialog stores typed ones.
void plot_auto_store(PlotSettings& s, FreqSweep& sweep, double low, double high);
// True when the settings draw a Smith chart in this edition.
bool plot_is_smith(const PlotSettings& s, const Edition& edition);
// False, with "RS must be Finite" or "RL must be Finite" shown, when the settings draw a Smith
// chart of a port whose termination is infinite (no reflection can be formed against it).
bool plot_smith_ready(Console& c, const PlotSettings& s, const Circuit& circuit);
// True when the settings plot the group delay in this edition.
bool plot_is_delay(const PlotSettings& s, const Edition& edition);
// The vertical value of one point into *y, and for the delay its abscissa frequency into
// *frequency (kind 1 LIn: the middle, 2 LOg: the geometric mean); false when the point has no
// value (the delay at an entry's first frequency). A value without a place on the graph is NaN (the
// decibels of an undefined quantity); an infinite one is +-1e300, beyond the frame.
bool plot_value(const PlotSettings& s, const Edition& edition, const Circuit& circuit,
                const PointResult& r, int kind, DelayHistory* history, double* frequency,
                double* y);
