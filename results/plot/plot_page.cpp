// The plot page: frame, grids, axis labels, titles and the clipped curve of one graph page.
#include "results/plot/plot_page.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include <dirent.h>
#include <sys/stat.h>

#include "console/input.h"
#include "console/output.h"
#include "console/services.h"
#include "console/terminal.h"
#include "results/graphics/page_image.h"

// ORDER INPUT_RESPONSES
static const char* const INPUT_NAMES[INPUT_RESPONSE_COUNT] = {
    "Impedance", "Return Loss", "Reflection Coefficent", "VSWR", "Mis-Match Loss"};
// ORDER GAIN_RESPONSES
static const char* const GAIN_NAMES[GAIN_RESPONSE_COUNT] = {
    "Transducer Gain", "Voltage Gain", "Trans-Impedance", "Current Gain", "Trans-Conductance"};
// ORDER PLOT_PARTS
static const char* const PART_NAMES[PART_DELAY] = {" Magnitude", " Angle", " Real Part",
                                                   " Imaginary Part", " Delay"};

double plot_nice_step(double low, double high, int n) {
  if (n < 1) n = 1;
  double raw = (high - low) / n;
  if (!(raw > 0) || !std::isfinite(raw)) return 0;
  double scale = 1;
  while (raw <= 1) {
    raw = raw * 10;
    scale = scale / 10;
  }
  while (raw > 10) {
    raw = raw / 10;
    scale = scale * 10;
  }
  double step = raw <= 2 ? 2 * scale : raw <= 5 ? 5 * scale : 10 * scale;
  if (!(step > 0) || !std::isfinite(step)) return 0;
  return step;
}

void plot_auto_limits(const double* values, std::size_t n, double* low, double* high) {
  double lo = 0, hi = 0;
  bool any = false;
  for (std::size_t i = 0; i < n; ++i) {
    double v = values[i];
    if (!(std::fabs(v) < PLOT_VSWR_INFINITE)) continue;  // not a number, or infinite
    if (!any || v < lo) lo = v;
    if (!any || v > hi) hi = v;
    any = true;
  }
  if (!any) {
    *low = -1;
    *high = 1;
    return;
  }
  lo = std::clamp(lo, -PLOT_LIMIT_MAX, PLOT_LIMIT_MAX);
  hi = std::clamp(hi, -PLOT_LIMIT_MAX, PLOT_LIMIT_MAX);
  // Flat: no difference that a label of the curve's own size could show.
  if (hi - lo <= 1e-9 * std::max(std::fabs(lo), std::fabs(hi))) {
    double centre = lo / 2 + hi / 2;
    double half = centre != 0 ? std::fabs(centre) * 0.1 : 1;
    lo = centre - half;
    hi = centre + half;
  }
  // Out to multiples of the step that the labels of the widened window will have.
  double l = lo, h = hi, step = 0;
  for (int round = 0; round < 8; ++round) {
    double next = plot_nice_step(l, h, 7);
    if (!(next > 0)) break;
    if (next == step) break;
    step = next;
    l = std::floor(lo / step) * step;
    h = std::ceil(hi / step) * step;
  }
  l = std::clamp(l, -PLOT_LIMIT_MAX, PLOT_LIMIT_MAX);
  h = std::clamp(h, -PLOT_LIMIT_MAX, PLOT_LIMIT_MAX);
  if (!(l < h)) {
    l = lo;
    h = hi;
  }
  *low = l;
  *high = h;
}

// The page's texts live in a 100-character buffer: anything longer is cut there.
static void fit(std::string* text) {
  if (text->size() > static_cast<std::size_t>(PLOT_TEXT_MAX)) text->resize(PLOT_TEXT_MAX);
}

static void set_colour(Plot& p, int colour) {
  gfx_set_colour(p.device, static_cast<std::uint8_t>(colour));
}

// The keyboard status call: a Ctrl-Break that arrived is taken here and sets abort_requested,
// which the driver sees at its next poll.
static void plot_poll_break(Console& c) { check_break(c); }

static void plot_titles(Plot& p, Console& c, const Circuit& circuit) {
  PlotPage& pg = p.page;
  set_colour(p, COLOUR_TEXT);

  pg.text = circuit.title;
  if (pg.text.size() < 40) pg.text.resize(40, ' ');
  pg.text += ' ';
  pg.text += date_text(c);
  fit(&pg.text);
  view_text(p.device, pg.text, 0.5 - 0.5 * static_cast<double>(pg.text.size()) * pg.cw,
            1 - 0.5 * pg.ch);

  pg.text = "Frequency Range: " + format_si(3, pg.start) + " to " + format_si(3, pg.stop);
  fit(&pg.text);
  view_text(p.device, pg.text, 0.5 - 0.5 * static_cast<double>(pg.text.size()) * pg.cw,
            0.5 * pg.ch);

  const PlotSettings& s = p.settings;
  if (s.response == PLOT_GAIN) {
    int g = circuit.gainResponse;
    pg.text = g >= GAIN_GP && g <= GAIN_RESPONSE_COUNT ? GAIN_NAMES[g - 1] : "";
  } else {
    int i = circuit.inputResponse;
    pg.text = s.response == PLOT_INPUT ? "Input " : "Output ";
    pg.text += i >= INPUT_Z && i <= INPUT_RESPONSE_COUNT ? INPUT_NAMES[i - 1] : "";
  }
  int part = s.part;
  if (c.edition->has_delay) {
    if (part < PART_MAGNITUDE || part > PART_DELAY) part = PART_DELAY;
  } else if (part < PART_MAGNITUDE || part > PART_IMAGINARY) {
    part = PART_IMAGINARY;
  }
  pg.text += PART_NAMES[part - 1];
  fit(&pg.text);
  view_text(p.device, pg.text, 0.05, 1 - 2 * pg.ch);
}

// The first label index: trunc((low - 0.01 step) / step), one more when that multiple lies
// below low. It is a 16-bit index wherever that fits; beyond (limits far from zero against
// their step) it is kept as a double, so the labels still start at the window's edge.
static double first_label_index(double low, double step) {
  double k = std::trunc((low - 0.01 * step) / step);
  if (k < low / step) k = k + 1;
  return k;
}

// Calls label(v) for v = k step, v + step, ... while v <= end. A step below the spacing of
// doubles at v ends the walk after that label; at most PLOT_MAX_LABELS labels are drawn.
template <typename Label>
static void walk_labels(double low, double end, double step, bool round_to_zero, Label label) {
  if (!(step > 0) || !std::isfinite(step)) return;
  double k = first_label_index(low, step);
  if (!std::isfinite(k)) return;
  double v = k * step;
  for (int n = 0; n < PLOT_MAX_LABELS && v <= end; ++n) {
    if (round_to_zero && std::fabs(v) < step / 1e10) v = 0;
    label(v);
    double next = v + step;
    if (next == v) break;
    v = next;
  }
}

// True when at + offset keeps the offset to within a hundredth of itself. Far from zero
// against the window (limits at 1e19 two thousand apart) the sum rounds onto the edge itself
// or a whole spacing of doubles away from it; in a window narrower than the normal doubles
// the offset itself underflows to 0.
static bool offset_holds(double at, double offset) {
  if (offset == 0) return false;
  double moved = at + offset;
  return std::isfinite(moved) && std::fabs((moved - at) - offset) <= std::fabs(offset) * 0.01;
}

// The pixel of a world coordinate moved by a text offset, given in world units and in
// normalized units; the normalized offset serves where the world one does not hold, so the
// text still stands clear of the frame instead of on it or off the screen.
static int offset_pixel_x(const Plot& p, double at, double world, double normal) {
  if (normal == 0 || offset_holds(at, world)) return view_pixel_x(p.view, p.device, at + world);
  return view_pixel_nx(p.device, view_normalized_x(p.view, at) + normal);
}

static int offset_pixel_y(const Plot& p, double at, double world, double normal) {
  if (normal == 0 || offset_holds(at, world)) return view_pixel_y(p.view, p.device, at + world);
  return view_pixel_ny(p.device, view_normalized_y(p.view, at) + normal);
}

static void plot_axes(Plot& p, int kind) {
  PlotPage& pg = p.page;
  ViewState& v = p.view;
  GraphicsState& g = p.device;

  set_colour(p, COLOUR_GRID);
  pg.step = plot_nice_step(pg.y0, pg.y1, 7);
  view_grid_y(v, g, pg.step);

  set_colour(p, COLOUR_TEXT);
  walk_labels(pg.y0, pg.y1 + 0.01 * pg.step, pg.step, true, [&](double value) {
    pg.text = format_si(3, value);
    right_justify(&pg.text, 10);
    fit(&pg.text);
    gfx_text(g, pg.text, offset_pixel_x(p, pg.x0, -10.5 * pg.cwx, -10.5 * pg.cw),
             view_pixel_y(v, g, value));
  });

  set_colour(p, COLOUR_GRID);
  pg.step = plot_nice_step(pg.x0, pg.x1, 7);
  if (kind == SWEEP_LOG) {
    view_grid_x(v, g, 1.0, true);
    pg.step = std::max(pg.step, 1.0);
  } else {
    int n = trunc16((pg.stop - pg.start) / (10 * pg.cwx));
    n = std::clamp(n, 1, 7);
    pg.step = plot_nice_step(pg.start, pg.stop, n);
    view_grid_x(v, g, pg.step, false);
  }

  set_colour(p, COLOUR_TEXT);
  walk_labels(pg.x0, pg.x1 + 0.1 * pg.step, pg.step, false, [&](double u) {
    double value = kind == SWEEP_LOG ? std::pow(10.0, u) : u;
    pg.text = format_si(3, value);
    fit(&pg.text);
    text_centre(&pg.text, 10);
    gfx_text(g, pg.text, offset_pixel_x(p, u, -5 * pg.cwx, -5 * pg.cw),
             offset_pixel_y(p, pg.y0, -pg.chy, -pg.ch));
  });
}

// The horizontal window of an entry whose range is empty, reversed or not finite (a start
// equal to its stop, or a LOg from 0): the frequencies in order, or a window around the one
// finite end, so the page is still drawn with every loop ending.
static void usable_window(double* x0, double* x1) {
  if (std::isfinite(*x0) && std::isfinite(*x1) && *x1 != *x0) {
    if (*x1 < *x0) std::swap(*x0, *x1);
    return;
  }
  double centre = std::isfinite(*x0) ? *x0 : std::isfinite(*x1) ? *x1 : 0;
  double half = centre != 0 ? std::fabs(centre) * 0.5 : 0.5;
  *x0 = centre - half;
  *x1 = centre + half;
}

// The status line off and graphics on, for every page alike.
static void open_page(Plot& p, Console& c) {
  status_line_off(c);
  p.device.status_line.on = [&c] { status_line_on(c); };
  p.device.status_line.off = [&c] { status_line_off(c); };
  gfx_open(p.device, c.edition->graph_mode);
}

// The horizontal window x0, x1 of the entry: its frequencies, or their log10 for LOg.
static void horizontal_window(PlotPage& pg, int kind) {
  if (kind == SWEEP_LOG) {
    pg.x0 = std::log10(pg.start);
    pg.x1 = std::log10(pg.stop);
  } else {
    pg.x0 = pg.start;
    pg.x1 = pg.stop;
  }
  usable_window(&pg.x0, &pg.x1);
}

// The frame, text lines and axes of a graph whose limits y0, y1 are set.
static void draw_graph_page(Plot& p, Console& c, const Circuit& circuit, int kind) {
  PlotPage& pg = p.page;
  view_text_size(p.device, " ", &pg.cw, &pg.ch);
  horizontal_window(pg, kind);
  view_set(p.view, 10 * pg.cw, 3 * pg.ch, 1 - 5 * pg.cw, 1 - 3.5 * pg.ch, pg.x0, pg.y0, pg.x1,
           pg.y1);
  view_text_size_world(p.view, p.device, " ", &pg.cwx, &pg.chy);

  set_colour(p, COLOUR_GRID);
  view_frame(p.view, p.device);
  plot_poll_break(c);
  plot_titles(p, c, circuit);
  plot_poll_break(c);
  plot_axes(p, kind);
  set_colour(p, COLOUR_GRID);
  view_frame(p.view, p.device);
}

// The page as a Smith chart of the port the settings name, with its texts: the title, the
// date, the response line against the port's termination and the entry's frequencies.
static void smith_head(Plot& p, Console& c, const Circuit& circuit) {
  PlotPage& pg = p.page;
  bool input = p.settings.response == PLOT_INPUT;
  const Termination& port = input ? circuit.source : circuit.load;
  pg.smith = true;
  pg.chart.title = circuit.title;
  pg.chart.date = date_text(c);
  pg.chart.resistance = 1 / port.conductance;
  pg.chart.response = smith_response_line(input, pg.chart.resistance);
  pg.chart.start = pg.start;
  pg.chart.stop = pg.stop;
}

// A fresh page state for the entry: its frequencies, its kind of sweep and whether its
// points are marked (not on a delay plot).
static void reset_page(Plot& p, Console& c, const FreqSweep& sweep) {
  PlotPage& pg = p.page;
  pg = PlotPage{};
  pg.start = sweep.start;
  pg.stop = sweep.stop;
  pg.points = plot_is_delay(p.settings, *c.edition) ? 0 : 1;
  pg.kind = sweep.kind;
}

int plot_begin(Plot& p, Console& c, const Circuit& circuit, FreqSweep& sweep) {
  if (p.stopAnalysis) return 0;
  PlotPage& pg = p.page;
  reset_page(p, c, sweep);
  pg.circuit = &circuit;
  pg.sweep = &sweep;

  if (plot_is_smith(p.settings, *c.edition)) {
    smith_head(p, c, circuit);
    pg.drawn = false;
    open_page(p, c);
    return 1;
  }

  double low = 0, high = 0;
  int chosen = plot_choose_limits(c, p.settings, sweep, &low, &high);
  if (chosen == 0) return 0;
  if (chosen == PLOT_LIMITS_AUTO) {
    open_page(p, c);
    pg.autoLimits = true;
    pg.drawn = false;
    return 1;
  }
  plot_page_draw(p, c, circuit, sweep, low, high);
  pg.circuit = &circuit;
  pg.sweep = &sweep;
  return 1;
}

void plot_page_draw(Plot& p, Console& c, const Circuit& circuit, const FreqSweep& sweep, double low,
                    double high) {
  PlotPage& pg = p.page;
  reset_page(p, c, sweep);
  pg.y0 = low;
  pg.y1 = high;
  open_page(p, c);
  draw_graph_page(p, c, circuit, sweep.kind);
}

void plot_smith_page(Plot& p, Console& c, const Circuit& circuit, const FreqSweep& sweep,
                     std::vector<SmithPoint> points, const std::vector<SmithPoint>* ghost) {
  PlotPage& pg = p.page;
  pg = PlotPage{};
  pg.start = sweep.start;
  pg.stop = sweep.stop;
  pg.kind = sweep.kind;
  smith_head(p, c, circuit);
  pg.chart.points = std::move(points);
  open_page(p, c);
  smith_draw(p.device, p.view, pg.chart);
  if (ghost == nullptr) return;
  set_colour(p, COLOUR_GHOST);
  gfx_set_pattern(p.device, PATTERN_DOTTED);
  for (std::size_t i = 1; i < ghost->size(); ++i) {
    Complex a = smith_reflection((*ghost)[i - 1].z, pg.chart.resistance);
    Complex b = smith_reflection((*ghost)[i].z, pg.chart.resistance);
    view_segment(p.view, p.device, a.re, a.im, b.re, b.im);
  }
  gfx_set_pattern(p.device, PATTERN_SOLID);
}

void plot_ghost(Plot& p, const std::vector<PlotPoint>& curve) {
  set_colour(p, COLOUR_GHOST);
  gfx_set_pattern(p.device, PATTERN_DOTTED);
  for (std::size_t i = 1; i < curve.size(); ++i)
    view_segment(p.view, p.device, curve[i - 1].x, curve[i - 1].y, curve[i].x, curve[i].y);
  gfx_set_pattern(p.device, PATTERN_SOLID);
}

// The next point of the curve: the segment from the point before, from the third point on
// for the delay.
static void curve_point(Plot& p, double x, double y) {
  PlotPage& pg = p.page;
  set_colour(p, COLOUR_CURVE);
  int earlier = pg.points;
  // Only "two or more" matters: the count stops there, so no sweep length can wrap it.
  if (pg.points < 2) pg.points = pg.points + 1;
  if (earlier >= 2) view_segment(p.view, p.device, pg.previousX, pg.previousY, x, y);
  pg.previousX = x;
  pg.previousY = y;
}

void plot_point(Plot& p, Console& c, const Circuit& circuit, const PointResult& r, int kind) {
  PlotPage& pg = p.page;
  if (pg.smith) {
    // The entry's own frequencies: not the point a LIn walk takes beyond its stop, which the
    // other pages clip at their frame.
    double slack = std::fabs(pg.stop - pg.start) * 1e-9;
    if (r.frequency >= pg.start - slack && r.frequency <= pg.stop + slack)
      pg.chart.points.push_back(
          {r.frequency, p.settings.response == PLOT_INPUT ? r.port.zin : r.port.zout});
    plot_poll_break(c);
    return;
  }
  double f = r.frequency;
  double x = kind == SWEEP_LOG ? std::log10(f) : f;
  double y = std::numeric_limits<double>::quiet_NaN();
  double abscissa = f;
  bool has = plot_value(p.settings, *c.edition, circuit, r, kind, &pg.history, &abscissa, &y);
  if (has && plot_is_delay(p.settings, *c.edition))
    x = kind == SWEEP_LOG ? std::log10(abscissa) : abscissa;
  if (!has) y = std::numeric_limits<double>::quiet_NaN();

  if (pg.autoLimits) {
    pg.kept.push_back({x, y});
  } else {
    curve_point(p, x, y);
  }
  plot_poll_break(c);
}

void plot_curve_limits(const PlotPage& page, const std::vector<PlotPoint>& curve, double* low,
                       double* high) {
  // A LOg walk's last point, a rounding above its stop, still counts.
  double slack = (page.x1 - page.x0) * 1e-9;
  std::vector<double> shown;
  shown.reserve(curve.size());
  for (const PlotPoint& point : curve)
    if (point.x >= page.x0 - slack && point.x <= page.x1 + slack) shown.push_back(point.y);
  plot_auto_limits(shown.data(), shown.size(), low, high);
}

// Draws a page kept for the end of its entry: the Smith chart, or the graph in the limits its
// values ask for (stored in the entry when `store`, as a completed dialog stores them).
static void complete_page(Plot& p, Console& c, bool store) {
  PlotPage& pg = p.page;
  if (pg.drawn) return;
  pg.drawn = true;
  if (pg.smith) {
    smith_draw(p.device, p.view, pg.chart);
    return;
  }
  horizontal_window(pg, pg.kind);
  plot_curve_limits(pg, pg.kept, &pg.y0, &pg.y1);
  if (store && pg.sweep != nullptr) plot_auto_store(p.settings, *pg.sweep, pg.y0, pg.y1);
  draw_graph_page(p, c, *pg.circuit, pg.kind);
  for (const PlotPoint& point : pg.kept) curve_point(p, point.x, point.y);
}

// The wait for Return at a finished page; a Ctrl-Break ends it too, and the analysis with it.
static void wait_for_return(Plot& p, Console& c) {
  for (;;) {
    // A carriage return ends the wait at once (the LF of a CR LF is the console's to drop).
    int ch = read_key(c);
    if (ch == '\n') return;
    if (ch == HOST_BREAK) {
      p.stopAnalysis = true;
      return;
    }
    if (ch < 0) {  // the end of input: the page ends, then the program as QUIT does
      if (p.display.hide) p.display.hide();
      plot_leave(p, c);
      throw EndOfInput{};
    }
  }
}

void plot_finish(Plot& p, Console& c) {
  complete_page(p, c, true);
  if (p.display.show) p.display.show(p.device);
  // A script's page is saved (where a directory is set) and does not wait.
  if (!c.host.batch) wait_for_return(p, c);
  if (p.display.hide) p.display.hide();
  plot_leave(p, c);
}

int highest_page_image(const std::string& dir) {
  int highest = 0;
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return 0;
  while (const dirent* entry = readdir(d)) {
    std::string name = entry->d_name;
    if (name.size() < 11 || name.compare(0, 4, "plot") != 0 ||
        name.compare(name.size() - 4, 4, ".png") != 0)
      continue;
    std::string digits = name.substr(4, name.size() - 8);
    if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) continue;
    highest = std::max(highest, std::stoi(digits));
  }
  closedir(d);
  return highest;
}

// The directory and every missing one above it; failures are left for the save to meet.
static void make_directories(const std::string& dir) {
  for (size_t slash = dir.find('/', 1); slash != std::string::npos;
       slash = dir.find('/', slash + 1))
    ::mkdir(dir.substr(0, slash).c_str(), 0777);
  ::mkdir(dir.c_str(), 0777);
}

// Saves the page as plotNNN.png in the directory, numbered on from the highest image there, so
// no earlier image is replaced; false with saveError set when it cannot.
static bool save_page(Plot& p, const char* dir) {
  make_directories(dir);
  PageImage image = page_image(p.device);
  std::string path, error;
  // Each page takes a number of its own, saved or not; a number that another run took in the
  // meantime is passed over.
  for (int attempt = 0; attempt < 100; ++attempt) {
    int number = std::max(highest_page_image(dir), p.lastImage) + 1;
    p.lastImage = number;
    char name[32];
    std::snprintf(name, sizeof name, "plot%03d.png", number);
    path = dir;
    if (path.back() != '/') path += '/';
    path += name;
    if (write_png(image, path, &error, false)) return true;
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) break;
  }
  p.saveError = path + ": " + error;
  return false;
}

void plot_leave(Plot& p, Console& c) {
  complete_page(p, c, false);  // a Ctrl-Break during the analysis: what it reached
  ++p.pagesEnded;
  const char* dir = run_settings(c).plot_dir.c_str();
  if (*dir != '\0') {
    p.saveError.clear();
    // The console stream carries only the program's own sequences: the failure goes to the
    // standard error stream.
    if (!save_page(p, dir))
      std::fprintf(stderr, "%s: graph image not saved: %s\n", c.edition->program,
                   p.saveError.c_str());
  }
  gfx_close(p.device);
  status_line_on(c);
}

SweepConsumer plot_consumer(Plot& p, Console& c, Circuit& circuit) {
  p.stopAnalysis = false;
  SweepConsumer consumer;
  consumer.begin = [&p, &c, &circuit](const FreqSweep& e) {
    // The driver walks circuit.sweeps: the entry handed over is found there, so the limits
    // dialog stores into the circuit's own entry.
    for (FreqSweep& own : circuit.sweeps)
      if (&own == &e) return plot_begin(p, c, circuit, own);
    FreqSweep copy = e;
    return plot_begin(p, c, circuit, copy);
  };
  consumer.row = [&p, &c, &circuit](const PointResult& r, int kind) {
    plot_point(p, c, circuit, r, kind);
  };
  consumer.end = [&p, &c] { plot_finish(p, c); };
  consumer.abort = [&p, &c] { plot_leave(p, c); };
  return consumer;
}
