// Plot setup: the Plot command's options, the vertical limits and the value plotted per point.
#include "results/plot/plot_setup.h"

#include <cmath>
#include <limits>

#include "analysis/complex.h"
#include "console/input.h"
#include "console/services.h"
#include "console/terminal.h"

// The lower limit, or Auto in its place: the keyword's value 1, TOK_REAL with *lower set for a
// number in range, or the status read (TOK_BAD for a number out of range).
static int read_lower_limit(Console& c, double* lower) {
  int status = next_token(c, KW_PLOT_LIMITS);
  if (status != TOK_REAL && status != TOK_INT) return status;
  return read_real(c, lower, -PLOT_LIMIT_MAX, PLOT_LIMIT_MAX);
}

bool plot_command(Console& c, PlotSettings& s) {
  s.askLimits = 0;
  s.autoLimits = false;
  int response = next_token(c, KW_PLOT_RESPONSES);
  c.last_status = response;
  if (response == TOK_EOL) return true;
  if (response <= 0) {
    show_error(c, "Illegal Option");
    return false;
  }
  int part = next_token(c, c.edition->plot_parts);
  c.last_status = part;
  if (part <= 0) {
    show_error(c, "Illegal Option");
    return false;
  }
  if (part == c.edition->smith_part) {
    // The chart is of a port against its termination: the gain has none.
    if (response == PLOT_GAIN) {
      show_error(c, "Illegal Option");
      return false;
    }
    if (!expect_end_of_line(c)) return false;
    s.response = response;
    s.part = part;
    return true;
  }
  double lower = 0, upper = 0;
  int status = read_lower_limit(c, &lower);
  c.last_status = status;
  if (status == 1) {  // Auto
    if (!expect_end_of_line(c)) return false;
    s.autoLimits = true;
    s.response = response;
    s.part = part;
    return true;
  }
  if (status == TOK_EOL) {
    s.askLimits = 1;
    s.response = response;
    s.part = part;
    return true;
  }
  if (status != TOK_REAL) {
    show_error(c, "Illegal Lower Limit");
    return false;
  }
  status = read_real(c, &upper, lower, PLOT_LIMIT_MAX);
  c.last_status = status;
  if (status != TOK_REAL) {
    show_error(c, "Illegal Upper Limit");
    return false;
  }
  if (lower == upper) {
    show_error(c, "Limit Values must Differ");
    return false;
  }
  if (!expect_end_of_line(c)) return false;
  s.commandLower = lower;
  s.commandUpper = upper;
  s.response = response;
  s.part = part;
  return true;
}

int plot_limits_dialog(Console& c, PlotSettings& s, FreqSweep& sweep) {
  for (;;) {
    clear_prompt_area(c);
    cursor_to(c, 10, SCREEN_STATUS_ROW);
    console_write(c, "Limits: ");
    cursor_on(c);
    double lower = 0, upper = 0;
    int status = read_lower_limit(c, &lower);
    c.last_status = status;
    cursor_off(c);
    if (status == TOK_EOL) {
      show_error(c, "Plot Aborted");
      return 0;
    }
    if (status == 1) {  // Auto: the page stores the limits once the entry is analysed
      if (!expect_end_of_line(c)) {
        show_error(c, "Illegal Limits Format");
        continue;
      }
      return PLOT_LIMITS_AUTO;
    }
    if (status != TOK_REAL) {
      show_error(c, "Illegal Lower Limit");
      continue;
    }
    status = read_real(c, &upper, lower, PLOT_LIMIT_MAX);
    c.last_status = status;
    if (status != TOK_REAL) {
      show_error(c, "Illegal Upper Limit");
      continue;
    }
    if (lower == upper) {
      show_error(c, "Limit Values must Differ");
      continue;
    }
    if (!expect_end_of_line(c)) {
      show_error(c, "Illegal Limits Format");
      continue;
    }
    sweep.plotLow = lower;
    sweep.plotHigh = upper;
    s.commandLower = NOT_GIVEN;  // only the lower command limit is ever tested
    return 1;
  }
}

int plot_choose_limits(Console& c, PlotSettings& s, FreqSweep& sweep, double* low, double* high) {
  if (s.autoLimits) return PLOT_LIMITS_AUTO;
  double candidate = s.commandLower != NOT_GIVEN ? s.commandLower : sweep.plotLow;
  if (s.askLimits == 1 || candidate == NOT_GIVEN) {
    int answer = plot_limits_dialog(c, s, sweep);
    if (answer != 1) return answer;
  }
  if (s.commandLower != NOT_GIVEN) {
    *low = s.commandLower;
    *high = s.commandUpper;
  } else {
    *low = sweep.plotLow;
    *high = sweep.plotHigh;
  }
  return 1;
}

void plot_auto_store(PlotSettings& s, FreqSweep& sweep, double low, double high) {
  sweep.plotLow = low;
  sweep.plotHigh = high;
  s.commandLower = NOT_GIVEN;
}

bool plot_is_smith(const PlotSettings& s, const Edition& edition) {
  return s.part == edition.smith_part;
}

bool plot_smith_ready(Console& c, const PlotSettings& s, const Circuit& circuit) {
  if (!plot_is_smith(s, *c.edition)) return true;
  if (s.response == PLOT_INPUT && circuit.source.conductance == 0) {
    show_error(c, "RS must be Finite");
    return false;
  }
  if (s.response == PLOT_OUTPUT && circuit.load.conductance == 0) {
    show_error(c, "RL must be Finite");
    return false;
  }
  return true;
}

bool plot_is_delay(const PlotSettings& s, const Edition& edition) {
  return edition.has_delay && s.part == PART_DELAY;
}

// Infinities lie beyond any limit: they become +-1e300, which the frame clips.
static double finite_or_beyond(double v) {
  if (v == std::numeric_limits<double>::infinity()) return PLOT_VSWR_INFINITE;
  if (v == -std::numeric_limits<double>::infinity()) return -PLOT_VSWR_INFINITE;
  return v;
}

// 20 log10(m): a zero magnitude is minus infinity (below the frame), an undefined factor
// (NOT_GIVEN, or any negative value) has no place on the graph.
static double decibels(double m) {
  if (m == NOT_GIVEN || m < 0) return std::numeric_limits<double>::quiet_NaN();
  return finite_or_beyond(20 * std::log10(m));
}

static double magnitude(const PlotSettings& s, const Circuit& circuit, double m) {
  if (s.response == PLOT_GAIN) {
    int g = circuit.gainResponse;
    if (g == GAIN_GP || g == GAIN_V || g == GAIN_I) return decibels(m);
    return finite_or_beyond(m);
  }
  int kind = circuit.inputResponse;
  if (kind == INPUT_RETURN || kind == INPUT_MMLOSS) return decibels(m);
  if (kind == INPUT_VSWR && m == NOT_GIVEN) return PLOT_VSWR_INFINITE;
  return finite_or_beyond(m);
}

bool plot_value(const PlotSettings& s, const Edition& edition, const Circuit& circuit,
                const PointResult& r, int kind, DelayHistory* history, double* frequency,
                double* y) {
  const Polar& p = s.response == PLOT_INPUT    ? r.input
                   : s.response == PLOT_OUTPUT ? r.output
                                               : r.gain;
  double m = p.value, a = p.angle, f = r.frequency;
  *frequency = f;
  // A point the engine could not compute lies off the graph, and a delay starts afresh after it.
  if (polar_undefined(p)) {
    if (plot_is_delay(s, edition)) history->valid = false;
    return false;
  }
  if (plot_is_delay(s, edition)) {
    bool had = history->valid;
    double f_prev = history->frequency, a_prev = history->angle;
    history->valid = true;
    history->frequency = f;
    history->angle = a;
    if (!had) return false;
    double d = a_prev - a;
    if (d > 180)
      d = d - 360;
    else if (d < -180)
      d = d + 360;
    *y = finite_or_beyond(d / ((f - f_prev) * 360));
    *frequency = kind == SWEEP_LOG ? std::sqrt(f * f_prev) : (f + f_prev) / 2;
    return true;
  }
  int part = s.part;
  // The earlier edition has no Delay: every other code plots the imaginary part.
  if (!edition.has_delay && part != PART_MAGNITUDE && part != PART_ANGLE && part != PART_REAL)
    part = PART_IMAGINARY;
  // A quantity without a finite value (an unbounded VSWR, an undefined mismatch factor) has
  // no real or imaginary part to show.
  const double undefined = std::numeric_limits<double>::quiet_NaN();
  switch (part) {
    case PART_MAGNITUDE: *y = magnitude(s, circuit, m); break;
    case PART_ANGLE: *y = a; break;
    case PART_REAL:
      *y = m == NOT_GIVEN ? undefined : finite_or_beyond(m * std::cos(a * RADIANS_PER_DEGREE));
      break;
    default:
      *y = m == NOT_GIVEN ? undefined : finite_or_beyond(m * std::sin(a * RADIANS_PER_DEGREE));
      break;
  }
  return true;
}
