// Plot page: one graph page per frequency entry, drawn as the analysis runs: frame, grids,
// axis labels, title lines and the clipped curve; then the wait for Return.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "analysis/driver.h"
#include "circuit/circuit.h"
#include "console/console.h"
#include "results/graphics/graphics.h"
#include "results/graphics/term_picture.h"
#include "results/plot/plot_colours.h"
#include "results/plot/plot_setup.h"
#include "results/plot/smith.h"
#include "results/plot/view.h"

constexpr int PLOT_TEXT_MAX = 99;    // the page's text buffer holds 100 characters with its end
constexpr int PLOT_MAX_LABELS = 64;  // a label loop ends after this many labels, whatever its step

// A point of the curve as the page placed it, in world units (y NaN: no point there).
struct PlotPoint {
  double x = 0, y = 0;
};

// The state of the page being drawn; set up again by every plot_begin.
struct PlotPage {
  double start = 0, stop = 0;  ///< the entry's frequencies, hertz
  double x0 = 0, x1 = 1;       ///< horizontal window: frequencies, or their log10 for LOg
  double y0 = 0, y1 = 1;       ///< vertical window: the chosen limits
  double cw = 0, ch = 0;       ///< one character cell, normalized
  double cwx = 0, chy = 0;     ///< one character cell, world units
  double step = 0;             ///< the spacing most recently computed
  int points = 0;              ///< frequencies received, counted from 1 (0 for Delay), kept at 2 on
  double previousX = 0, previousY = 0;  ///< the last point of the curve
  DelayHistory history;
  std::string text;  ///< the line or label being built
  /// A page drawn once the entry is analysed: a Smith chart, or a graph whose limits are chosen
  /// from its values. Its points are kept until then; `drawn` is false while they wait.
  bool smith = false;
  bool autoLimits = false;
  bool drawn = true;
  int kind = SWEEP_LIN;              ///< the entry's kind, for the axes drawn at the end
  const Circuit* circuit = nullptr;  ///< for the text lines drawn at the end
  FreqSweep* sweep = nullptr;        ///< where the limits chosen from the values are stored
  SmithPage chart;                   ///< the Smith chart's texts and points
  std::vector<PlotPoint> kept;       ///< the graph's points kept for its limits
};

// How a finished page reaches the user's terminal while it waits for Return: the one way a
// graph goes out, filled by the process's host. Empty functions: the page is only in the
// planes (and the saved image).
struct PlotDisplay {
  std::function<void(const GraphicsState&)> show;  ///< the page is complete: put it up
  std::function<void()> hide;                      ///< the wait is over: the text screen again
  /// True when a live page can be shown now (a terminal that shows pictures, keys from it).
  std::function<bool()> live;
  /// A live page: the page with text rows under it, put up or replacing the one up. Empty
  /// where the terminal shows no live page (a transcript, the console stream, no terminal).
  /// Its keys are the console's (read_key, with a wait where the host keeps one).
  std::function<void(const GraphicsState&, const std::vector<PictureRow>&)> showLive;
};

// The graph's program-wide state: settings, page, view and device.
struct Plot {
  PlotSettings settings;
  PlotPage page;
  ViewState view;
  GraphicsState device;
  PlotDisplay display;
  int pagesEnded = 0;         ///< pages ended in this run
  int lastImage = 0;          ///< the number of the last image this run saved or tried, or 0
  bool stopAnalysis = false;  ///< a Ctrl-Break during the wait ends the analysis
  std::string saveError;      ///< why the last page image could not be saved, or ""
};

// The grid and label spacing: the smallest 1, 2 or 5 times a power of ten that is at least
// (high - low) / n; 0 when none is a positive finite number (an empty, reversed or infinite
// range, or one whose n-th part underflows), and the axis then gets no grid lines or labels.
double plot_nice_step(double low, double high, int n);
// Limits a designer would pick for a curve of n values: from the lowest to the highest finite
// value, widened to multiples of the label step of the limits themselves; a flat curve gets a
// window of a tenth of its value each way (1 each way about 0), a curve without a finite value
// the window -1 to 1. Values that are not numbers or lie at +-1e300 and beyond are ignored.
void plot_auto_limits(const double* values, std::size_t n, double* low, double* high);
// plot_auto_limits of the points of a curve that lie on the page (x within its window; the
// point a LIn walk takes beyond the stop does not count), x0 and x1 set for the page's entry.
void plot_curve_limits(const PlotPage& page, const std::vector<PlotPoint>& curve, double* low,
                       double* high);
// Starts a page: the limits (perhaps by the dialog), graphics on, the page drawn. 0 when the
// user abandoned the limits dialog (or the analysis was stopped during the last wait).
int plot_begin(Plot& p, Console& c, const Circuit& circuit, FreqSweep& sweep);
// A fresh page for the entry between the limits low and high, drawn as plot_begin draws it
// after its limits: graphics on (the planes blank), frame, grids, labels and text lines.
void plot_page_draw(Plot& p, Console& c, const Circuit& circuit, const FreqSweep& sweep, double low,
                    double high);
// A whole Smith chart page of the entry for the settings' port, its locus the points given;
// with a ghost, that locus too, dotted in COLOUR_GHOST over the chart.
void plot_smith_page(Plot& p, Console& c, const Circuit& circuit, const FreqSweep& sweep,
                     std::vector<SmithPoint> points, const std::vector<SmithPoint>* ghost);
// The curve of an earlier page drawn again, dotted in COLOUR_GHOST, under the one to come.
void plot_ghost(Plot& p, const std::vector<PlotPoint>& curve);
// One frequency point of kind 1 (LIn) or 2 (LOg): the next segment of the curve.
void plot_point(Plot& p, Console& c, const Circuit& circuit, const PointResult& r, int kind);
// Shows the finished page and waits for Return (CR or LF; other keys are dropped), then leaves.
// A Ctrl-Break ends the wait and the analysis; the end of input leaves and throws EndOfInput.
void plot_finish(Plot& p, Console& c);
// Leaves graphics: the page image saved when FERROLAN_PLOT_DIR is set, the planes blanked,
// the status line on.
void plot_leave(Plot& p, Console& c);
// The highest NNN of the plotNNN.png images in the directory (three digits or more), 0 when it
// holds none or cannot be read.
int highest_page_image(const std::string& dir);
// The four calls of the analysis driver bound to the plot; the sweep it hands over is found in
// `circuit` so that the limits dialog can store into it.
SweepConsumer plot_consumer(Plot& p, Console& c, Circuit& circuit);
