// Touchstone and CSV texts of an analysis.
#include "results/export.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <system_error>
#include <thread>

#include "analysis/responses.h"
#include "analysis/sparams.h"
#include "console/host_files.h"

static void put_number(std::string& out, double v) {
  char buffer[32];
  const std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer, v);
  out.append(buffer, r.ptr);
}

std::string shortest_decimal(double v) {
  std::string s;
  put_number(s, v);
  return s;
}

std::string resistance_text(double g) {
  const double r = 1 / g;
  for (int digits = 1; digits <= 17; ++digits) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.*g", digits, r);
    const double typed = std::strtod(buffer, nullptr);
    if (1 / typed == g) return shortest_decimal(typed);
  }
  return shortest_decimal(r);
}

static const char* const LINE_END = "\r\n";

// One data line being assembled: at most 34 numbers of at most 24 characters and a separator
// each.
struct Row {
  char text[1024];
  char* end = text;
};

static void put_value(Row& out, double v) {
  out.end = std::to_chars(out.end, out.text + sizeof out.text, v).ptr;
}

// "50 ohm at node 1", "INF at node 3".
static std::string termination_text(Termination t) {
  std::string s = t.conductance == 0 ? std::string("INF") : resistance_text(t.conductance) + " ohm";
  return s + " at node " + std::to_string(t.node);
}

static void put_comment(std::string& out, const std::string& text) {
  out += "! ";
  out += text;
  out += LINE_END;
}

// The data line of one point, or its comment line when its S-parameters are undefined; true
// for a data line.
static bool touchstone_line(const ExportPoint& p, double g1, double g2, std::string& data,
                            std::string& left_out) {
  const SParams s = s_parameters(p.port, g1, g2);
  if (!s.defined) {
    put_comment(left_out,
                "Left out, S-parameters undefined: " + shortest_decimal(p.frequency) + " Hz");
    return false;
  }
  Row row;
  put_value(row, p.frequency);
  for (Complex v : {s.s11, s.s21, s.s12, s.s22}) {
    *row.end++ = ' ';
    put_value(row, v.re);
    *row.end++ = ' ';
    put_value(row, v.im);
  }
  *row.end++ = '\r';
  *row.end++ = '\n';
  data.append(row.text, row.end);
  return true;
}

// The references of a Touchstone file: z0 at both ports, or RS and RL.
static double reference_at_1(const ExportInfo& info, double z0) {
  return z0 > 0 ? 1 / z0 : info.source.conductance;
}
static double reference_at_2(const ExportInfo& info, double z0) {
  return z0 > 0 ? 1 / z0 : info.load.conductance;
}

// Everything before the data lines: the comments, the left-out points, the option line and the
// keywords of a 2.0 file.
static std::string touchstone_head(const ExportInfo& info, double z0, size_t written,
                                   const std::string& left_out) {
  const double g1 = reference_at_1(info, z0), g2 = reference_at_2(info, z0);
  const std::string r1 = z0 > 0 ? shortest_decimal(z0) : resistance_text(g1);
  const std::string r2 = z0 > 0 ? r1 : resistance_text(g2);
  const bool version2 = g1 != g2;
  std::string out;
  put_comment(out, "Title: " + info.title);
  put_comment(out, "Date: " + info.date);
  put_comment(out, std::string("Program: ") + info.edition->program + ", edition of " +
                       info.edition->version);
  put_comment(out, "RS: " + termination_text(info.source) + " (port 1)");
  put_comment(out, "RL: " + termination_text(info.load) + " (port 2)");
  if (z0 > 0) {
    put_comment(out, "Reference: " + r1 + " ohm at both ports");
  } else {
    put_comment(out, "Reference: RS at port 1, RL at port 2");
  }
  out += left_out;
  if (version2) out += std::string("[Version] 2.0") + LINE_END;
  out += "# HZ S RI R " + r1 + LINE_END;
  if (version2) {
    out += std::string("[Number of Ports] 2") + LINE_END;
    out += std::string("[Two-Port Data Order] 21_12") + LINE_END;
    out += "[Reference] " + r1 + " " + r2 + LINE_END;
    out += "[Number of Frequencies] " + std::to_string(written) + LINE_END;
    out += std::string("[Network Data]") + LINE_END;
  }
  put_comment(out, "freq_hz s11_re s11_im s21_re s21_im s12_re s12_im s22_re s22_im");
  return out;
}

static std::string touchstone_tail(const ExportInfo& info, double z0) {
  return reference_at_1(info, z0) != reference_at_2(info, z0) ? std::string("[End]") + LINE_END
                                                              : std::string();
}

std::string touchstone_text(const ExportInfo& info, const std::vector<ExportPoint>& points,
                            double z0) {
  const double g1 = reference_at_1(info, z0), g2 = reference_at_2(info, z0);
  // Ascending frequencies, the first of exactly equal ones kept.
  std::vector<const ExportPoint*> order;
  order.reserve(points.size());
  for (const ExportPoint& p : points) order.push_back(&p);
  std::stable_sort(order.begin(), order.end(), [](const ExportPoint* a, const ExportPoint* b) {
    return a->frequency < b->frequency;
  });
  order.erase(std::unique(order.begin(), order.end(),
                          [](const ExportPoint* a, const ExportPoint* b) {
                            return a->frequency == b->frequency;
                          }),
              order.end());
  std::string data, left_out;
  data.reserve(order.size() * 200);
  size_t written = 0;
  for (const ExportPoint* p : order) written += touchstone_line(*p, g1, g2, data, left_out);
  return touchstone_head(info, z0, written, left_out) + data + touchstone_tail(info, z0);
}

// ORDER CSV_COLUMNS: the header of the CSV table, the fields of csv_row in the same order.
static const char* const CSV_HEADER =
    "entry,freq_hz,zin_re_ohm,zin_im_ohm,zout_re_ohm,zout_im_ohm,"
    "s11_re,s11_im,s21_re,s21_im,s12_re,s12_im,s22_re,s22_im,"
    "gt_db,av_db,av_deg,zt_ohm,zt_deg,ai_db,ai_deg,yt_s,yt_deg,"
    "return_loss_in_db,return_loss_out_db,vswr_in,vswr_out,"
    "k,delta_mag,mu,mu_prime,gmax_db";

// A field: the value, or nothing when it is undefined (NOT_GIVEN, infinite, not a number).
static void put_field(Row& out, double v) {
  *out.end++ = ',';
  if (v != NOT_GIVEN && std::isfinite(v)) put_value(out, v);
}

// 20 log10 of a magnitude; undefined for none (and minus infinity for 0, as the table shows it).
static double decibels(double m) {
  if (m == NOT_GIVEN || !(m > 0)) return NOT_GIVEN;
  return 20 * std::log10(m);
}

static void put_polar(Row& out, Polar p, bool in_db) {
  if (polar_undefined(p)) {
    put_field(out, NOT_GIVEN);
    put_field(out, NOT_GIVEN);
    return;
  }
  put_field(out, in_db ? decibels(p.value) : p.value);
  put_field(out, p.angle);
}

// The group delay from the angle of S21 at the point before and at this one, or NOT_GIVEN.
struct DelayTrack {
  bool valid = false;
  int entry = 0;
  double frequency = 0;
  double angle = 0;
};

static double next_delay(DelayTrack& d, int entry, double frequency, Polar s21) {
  const bool had = d.valid && d.entry == entry;
  const double f_prev = d.frequency, a_prev = d.angle;
  d.valid = !polar_undefined(s21);
  d.entry = entry;
  d.frequency = frequency;
  d.angle = s21.angle;
  if (!had || !d.valid) return NOT_GIVEN;
  double a = a_prev - s21.angle;
  if (a > 180) {
    a = a - 360;
  } else if (a < -180) {
    a = a + 360;
  }
  return a / ((frequency - f_prev) * 360);
}

// The fields of one point, from the entry number to the delay, and the line end.
static void put_row(Row& out, const ExportInfo& info, const ExportPoint& p, DelayTrack& track,
                    bool delay) {
  const double gs = info.source.conductance, gl = info.load.conductance;
  const TwoPort& t = p.port;
  out.end = std::to_chars(out.end, out.text + sizeof out.text, p.entry).ptr;
  put_field(out, p.frequency);
  const bool zin = std::isfinite(t.zin.re) && std::isfinite(t.zin.im);
  const bool zout = std::isfinite(t.zout.re) && std::isfinite(t.zout.im);
  put_field(out, zin ? t.zin.re : NOT_GIVEN);
  put_field(out, zin ? t.zin.im : NOT_GIVEN);
  put_field(out, zout ? t.zout.re : NOT_GIVEN);
  put_field(out, zout ? t.zout.im : NOT_GIVEN);
  const SParams s = s_parameters(t, gs, gl);
  for (Complex v : {s.s11, s.s21, s.s12, s.s22}) {
    put_field(out, s.defined ? v.re : NOT_GIVEN);
    put_field(out, s.defined ? v.im : NOT_GIVEN);
  }
  const Polar gp = gain_response(t, GAIN_GP, gs, gl);
  put_field(out, polar_undefined(gp) ? NOT_GIVEN : decibels(gp.value));
  put_polar(out, gain_response(t, GAIN_V, gs, gl), true);
  put_polar(out, gain_response(t, GAIN_Z, gs, gl), false);
  put_polar(out, gain_response(t, GAIN_I, gs, gl), true);
  put_polar(out, gain_response(t, GAIN_Y, gs, gl), false);
  const Polar in = port_response(INPUT_RETURN, t.zin, info.source);
  const Polar outp = port_response(INPUT_RETURN, t.zout, info.load);
  put_field(out, polar_undefined(in) ? NOT_GIVEN : decibels(in.value));
  put_field(out, polar_undefined(outp) ? NOT_GIVEN : decibels(outp.value));
  put_field(out, polar_undefined(in) ? NOT_GIVEN : vswr_of(in.value));
  put_field(out, polar_undefined(outp) ? NOT_GIVEN : vswr_of(outp.value));
  const Stability st = stability(s);
  put_field(out, st.k);
  put_field(out, st.delta);
  put_field(out, st.mu);
  put_field(out, st.muPrime);
  put_field(out, st.maxGainDb);
  if (delay) put_field(out, next_delay(track, p.entry, p.frequency, gp));
  *out.end++ = '\r';
  *out.end++ = '\n';
}

// The rows of points [from, to) appended to out; the delay at `from` from the point before it
// when that belongs to the same entry.
static void csv_rows(const ExportInfo& info, const ExportPoint* points, size_t from, size_t to,
                     std::string& out) {
  const bool delay = info.edition->has_delay;
  out.reserve(out.size() + (to - from) * 640);
  DelayTrack track;
  if (delay && from > 0) {
    const ExportPoint& p = points[from - 1];
    next_delay(track, p.entry, p.frequency,
               gain_response(p.port, GAIN_GP, info.source.conductance, info.load.conductance));
  }
  for (size_t i = from; i < to; ++i) {
    Row row;
    put_row(row, info, points[i], track, delay);
    out.append(row.text, row.end);
  }
}

static std::string csv_header(const ExportInfo& info) {
  std::string header = CSV_HEADER;
  if (info.edition->has_delay) header += ",delay_s";
  return header + LINE_END;
}

// Below this many rows the table is formatted on the calling thread alone.
constexpr size_t CSV_PARALLEL_MIN_ROWS = 4096;
constexpr unsigned CSV_MAX_THREADS = 4;

std::vector<std::string> csv_parts(const ExportInfo& info, const std::vector<ExportPoint>& points) {
  // A long table is formatted in parts on several threads (every row depends on its point and
  // the one before it alone).
  const unsigned cores = std::thread::hardware_concurrency();
  const size_t parts = points.size() < CSV_PARALLEL_MIN_ROWS
                           ? 1
                           : std::min<unsigned>(cores == 0 ? 1 : cores, CSV_MAX_THREADS);
  std::vector<std::string> texts(parts);
  texts[0] = csv_header(info);
  auto format = [&info, &points, &texts, parts](size_t k) {
    csv_rows(info, points.data(), points.size() * k / parts, points.size() * (k + 1) / parts,
             texts[k]);
  };
  std::vector<std::thread> threads;
  size_t started = 0;  // parts 1..started are formatted by threads of their own
  for (size_t k = 1; k < parts; ++k) {
    try {
      threads.emplace_back(format, k);
    } catch (const std::system_error&) {
      break;
    }
    started = k;
  }
  format(0);
  for (size_t k = started + 1; k < parts; ++k) format(k);
  for (std::thread& t : threads) t.join();
  return texts;
}

std::string csv_text(const ExportInfo& info, const std::vector<ExportPoint>& points) {
  std::string out;
  for (const std::string& part : csv_parts(info, points)) out += part;
  return out;
}

// ---- Formatting while the analysis runs ----

// Points handed to a helper thread at a time, and helpers at work at most.
constexpr size_t EXPORT_CHUNK = 1024;
constexpr size_t EXPORT_HELPERS = 4;
// The points left at the end are shared out in pieces of at least this many.
constexpr size_t EXPORT_TAIL_PIECE = 128;
// Points reserved at most ahead of the analysis (beyond, the store grows as it needs).
constexpr size_t EXPORT_RESERVE_MAX = size_t{1} << 18;

// Writes the complete parts not yet written to the sink, in order, and lets their text go.
static void sink_parts(ExportRun& run) {
  if (run.sink == nullptr) return;
  for (; run.sunk < run.waited; ++run.sunk) {
    std::string& text = run.parts[run.sunk]->text;
    if (std::fwrite(text.data(), 1, text.size(), run.sink) != text.size()) run.sinkFailed = true;
    std::string().swap(text);
  }
}

// Waits until at most `keep` parts are with the helpers, then sinks what is complete.
static void join_helpers(ExportRun& run, size_t keep) {
  {
    std::unique_lock<std::mutex> hold(run.helpers.lock);
    run.helpers.done.wait(hold, [&run, keep] {
      size_t working = 0;
      for (size_t k = run.waited; k < run.parts.size(); ++k) working += run.parts[k]->busy;
      return working <= keep;
    });
    while (run.waited < run.parts.size() && !run.parts[run.waited]->busy) ++run.waited;
  }
  sink_parts(run);
}

ExportRun::~ExportRun() {
  {
    std::lock_guard<std::mutex> hold(helpers.lock);
    helpers.ending = true;
  }
  helpers.queued.notify_all();
  for (std::thread& t : helpers.threads) t.join();
}

static void format_part(const ExportRun& run, const ExportPoint* points, ExportPart& part) {
  if (run.format == ExportFormat::CSV) {
    csv_rows(run.info, points, part.from, part.to, part.text);
    return;
  }
  part.text.reserve((part.to - part.from) * 200);
  for (size_t i = part.from; i < part.to; ++i)
    part.written += touchstone_line(points[i], run.g1, run.g2, part.text, part.leftOut);
}

// A helper: formats the queued parts in turn (first starting the disk writing of what the sink
// has had) until the run ends and nothing is left queued.
static void help(ExportRun& run) {
  ExportHelpers& h = run.helpers;
  std::unique_lock<std::mutex> hold(h.lock);
  for (;;) {
    h.queued.wait(hold, [&h] { return h.ending || !h.queue.empty(); });
    if (h.queue.empty()) return;
    const auto [part, points] = h.queue.front();
    h.queue.pop_front();
    hold.unlock();
    start_writeback(run.sinkFd);
    format_part(run, points, *part);
    hold.lock();
    part->busy = false;
    h.done.notify_all();
  }
}

// The points not yet handed on up to `to`, as one more part: for a helper, or formatted on this
// thread.
static void hand_on(ExportRun& run, size_t to, bool here) {
  if (!here) join_helpers(run, EXPORT_HELPERS - 1);
  auto part = std::make_unique<ExportPart>();
  part->from = run.handed;
  part->to = to;
  run.handed = part->to;
  ExportPart* p = part.get();
  run.parts.push_back(std::move(part));
  const ExportPoint* points = run.points.data();
  if (!here) {
    ExportHelpers& h = run.helpers;
    if (h.threads.size() < EXPORT_HELPERS) {
      try {
        h.threads.emplace_back(help, std::ref(run));
      } catch (const std::system_error&) {
      }
    }
    if (!h.threads.empty()) {
      {
        std::lock_guard<std::mutex> hold(h.lock);
        p->busy = true;
        h.queue.emplace_back(p, points);
      }
      h.queued.notify_one();
      return;
    }
  }
  format_part(run, points, *p);
  join_helpers(run, EXPORT_HELPERS);
}

void export_start(ExportRun& run, ExportFormat format, const ExportInfo& info, double z0,
                  size_t expected) {
  run.format = format;
  run.info = info;
  run.g1 = reference_at_1(info, z0);
  run.g2 = reference_at_2(info, z0);
  run.points.reserve(std::min(expected, EXPORT_RESERVE_MAX));
  if (format == ExportFormat::CSV && run.sink != nullptr) {
    const std::string header = csv_header(info);
    if (std::fwrite(header.data(), 1, header.size(), run.sink) != header.size())
      run.sinkFailed = true;
  }
}

SweepConsumer export_consumer(ExportRun& run) {
  SweepConsumer k;
  k.begin = [&run](const FreqSweep&) {
    ++run.entry;
    return 1;
  };
  k.row = [&run](const PointResult& r, int) {
    // The helpers read the store: it may move only when none is at work.
    if (run.points.size() == run.points.capacity()) join_helpers(run, 0);
    run.points.push_back({run.entry, r.frequency, r.port});
    if (run.format != ExportFormat::NONE && run.points.size() - run.handed >= EXPORT_CHUNK)
      hand_on(run, run.points.size(), false);
  };
  k.end = [&run] { ++run.entriesDone; };
  k.abort = [&run] { run.aborted = true; };
  return k;
}

std::vector<std::string> export_finish(ExportRun& run, double z0) {
  // The last points in pieces, all but one for the helpers: the text is complete sooner.
  const size_t rest = run.points.size() - run.handed;
  if (rest > 0) {
    const size_t pieces = std::clamp<size_t>(rest / EXPORT_TAIL_PIECE, 1, EXPORT_HELPERS);
    for (size_t k = 1; k < pieces; ++k) hand_on(run, run.handed + rest / pieces, false);
    hand_on(run, run.points.size(), true);
  }
  join_helpers(run, 0);
  std::vector<std::string> text;
  if (run.format == ExportFormat::CSV) {
    if (run.sink == nullptr) text.push_back(csv_header(run.info));
    for (size_t k = run.sunk; k < run.parts.size(); ++k)
      text.push_back(std::move(run.parts[k]->text));
    return text;
  }
  // The parts hold the file's data lines in order when the frequencies ascend throughout;
  // otherwise the points are sorted and the file made afresh.
  for (size_t i = 1; i < run.points.size(); ++i) {
    if (!(run.points[i - 1].frequency < run.points[i].frequency)) {
      text.push_back(touchstone_text(run.info, run.points, z0));
      return text;
    }
  }
  size_t written = 0;
  std::string left_out;
  for (const auto& part : run.parts) {
    written += part->written;
    left_out += part->leftOut;
  }
  text.push_back(touchstone_head(run.info, z0, written, left_out));
  for (auto& part : run.parts) text.push_back(std::move(part->text));
  text.push_back(touchstone_tail(run.info, z0));
  return text;
}
