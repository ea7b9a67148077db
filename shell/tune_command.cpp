// The TUne command: one element's values changed at the keyboard through a series of standard
// values, the graph of the first frequency entry drawn again at every key over the curve as it
// was before.
#include <cmath>
#include <string>
#include <vector>

#include "analysis/driver.h"
#include "circuit/listing.h"
#include "circuit/tuning.h"
#include "console/input.h"
#include "console/output.h"
#include "console/services.h"
#include "console/terminal.h"
#include "results/plot/plot_page.h"
#include "shell/commands.h"

// An Escape with nothing after it within this wait is the Escape key, not the start of the
// sequence of an arrow or a page key.
constexpr int ESCAPE_WAIT_MS = 50;
constexpr int SEQUENCE_MAX = 16;    // parameter bytes of a key sequence, at most
constexpr int TYPED_MAX = 40;       // characters of a typed value
constexpr int MESSAGE_COLUMN = 44;  // the message on the second row starts here (0-based)
constexpr int TYPED_COLUMN = 24;    // and the typed value here

static const char* const KEY_HELP =
    " Up/Down step  PgUp/PgDn x10  Left/Right/Tab field  Return keep  Esc restore";

// What a key, or the sequence of one, means at the page.
enum class Key {
  NONE,
  UP,
  DOWN,
  PAGE_UP,
  PAGE_DOWN,
  NEXT_FIELD,
  PREVIOUS_FIELD,
  RETURN,
  ESCAPE,
  BREAK,
  BACKSPACE,
  CHAR,
  END_OF_INPUT,
  OTHER
};

struct KeyPress {
  Key key = Key::NONE;
  char ch = 0;  ///< the character of Key::CHAR
};

// The rest of an escape sequence after ESC [ or ESC O: parameter bytes up to the final one.
static KeyPress read_sequence(Console& c) {
  std::string params;
  for (;;) {
    int b = read_key(c, ESCAPE_WAIT_MS);
    if (b == HOST_BREAK) return {Key::BREAK};
    if (b == HOST_EOF) return {Key::END_OF_INPUT};
    if (b < 0) return {Key::OTHER};  // cut short
    if (b >= 0x40 && b <= 0x7E) {
      switch (b) {
        case 'A': return {Key::UP};
        case 'B': return {Key::DOWN};
        case 'C': return {Key::NEXT_FIELD};
        case 'D': return {Key::PREVIOUS_FIELD};
        case 'Z': return {Key::PREVIOUS_FIELD};  // Shift-Tab
        case '~':
          if (params == "5") return {Key::PAGE_UP};
          if (params == "6") return {Key::PAGE_DOWN};
          return {Key::OTHER};
        default: return {Key::OTHER};
      }
    }
    if (static_cast<int>(params.size()) >= SEQUENCE_MAX) return {Key::OTHER};
    params.push_back(static_cast<char>(b));
  }
}

// The next key within waitMs (negative: however long it takes).
static KeyPress next_key(Console& c, int waitMs) {
  int b = read_key(c, waitMs);
  if (b == HOST_NO_KEY) return {Key::NONE};
  if (b == HOST_BREAK || b == 3) return {Key::BREAK};
  if (b < 0) return {Key::END_OF_INPUT};
  if (b == '\r' || b == '\n') return {Key::RETURN};
  if (b == '\t') return {Key::NEXT_FIELD};
  if (b == 127 || b == 8) return {Key::BACKSPACE};
  if (b == 27) {
    int next = read_key(c, ESCAPE_WAIT_MS);
    if (next == HOST_NO_KEY) return {Key::ESCAPE};
    if (next == HOST_BREAK || next == 3) return {Key::BREAK};
    if (next < 0) return {Key::END_OF_INPUT};
    if (next == '[' || next == 'O') return read_sequence(c);
    return {Key::OTHER};  // Alt with a key
  }
  if (b >= 32 && b < 127) return {Key::CHAR, static_cast<char>(b)};
  return {Key::OTHER};
}

// One TUne page from its start to the key that ends it.
struct Tuning {
  Shell& s;
  int line = 0;  ///< the element's line number
  int series = SERIES_DEFAULT;
  TuneField fields[TUNE_FIELDS_MAX];
  int fieldCount = 0;
  int field = 0;               ///< the index of the field being tuned
  Element original;            ///< the element as it was, for Escape and Ctrl-C
  std::string typed;           ///< a value being typed
  std::string message;         ///< a refused typed value's message, until the next key
  FreqSweep* sweep = nullptr;  ///< the first frequency entry
  double low = 0, high = 0;    ///< its limits
  Analysis analysis;
  std::vector<PlotPoint> ghost;        ///< the curve before tuning
  bool smith = false;                  ///< the page is a Smith chart
  std::vector<SmithPoint> smithGhost;  ///< its locus before tuning
  bool autoLimits = false;             ///< the limits are still to be chosen from the first curve
  bool first = true;

  explicit Tuning(Shell& shell) : s(shell) {}
  Element& element() { return s.circuit.elements[static_cast<std::size_t>(line - 1)]; }
};

// The next (or previous) field offered for the element, wrapping round.
static void move_field(Tuning& t, int direction) {
  for (int tries = 0; tries < t.fieldCount; ++tries) {
    t.field = (t.field + direction + t.fieldCount) % t.fieldCount;
    if (tune_field_offered(t.element(), t.fields[t.field])) return;
  }
}

// Blanks up to the column, or two when the text already reaches it.
static void pad_to(std::string* text, std::size_t column) {
  text->resize(text->size() < column ? column : text->size() + 2, ' ');
}

// The three text rows under the graph: the element line with the tuned value marked; the
// field's name, value and series, the value being typed and a message; the key help.
static std::vector<PictureRow> text_rows(Tuning& t) {
  Console scratch;
  ValueSpan spans[TUNE_FIELDS_MAX];
  const TuneField& f = t.fields[t.field];
  put_element_line_spans(scratch, t.line, t.element(), spans);
  PictureRow listing{scratch.out_line, 0, 0};
  ValueSpan span = spans[f.slot];
  while (span.length > 0 && listing.text[static_cast<std::size_t>(span.from)] == ' ') {
    ++span.from;
    --span.length;
  }
  listing.markFrom = span.from;
  listing.markLength = span.length;

  double v = t.element().values[f.slot];
  std::string shown = span.length > 0 ? listing.text.substr(static_cast<std::size_t>(span.from),
                                                            static_cast<std::size_t>(span.length))
                                      : std::string("not given");
  PictureRow state{
      std::string(" ") + f.name + " = " + shown + "  " + keyword_at(KW_TUNE_SERIES, t.series), 0,
      0};
  if (!tune_steppable(v)) state.text += " (type)";
  if (!t.typed.empty()) {
    pad_to(&state.text, TYPED_COLUMN);
    state.text += "Value: " + t.typed;
  }
  if (!t.message.empty()) {
    pad_to(&state.text, MESSAGE_COLUMN);
    state.markFrom = static_cast<int>(state.text.size());
    state.markLength = static_cast<int>(t.message.size());
    state.text += t.message;
  }
  return {listing, state, PictureRow{KEY_HELP, 0, 0}};
}

// The curve of the element as it is now, drawn on the page set up for it.
static std::vector<PlotPoint> draw_curve(Tuning& t) {
  Plot& p = t.s.plot;
  std::vector<PlotPoint> curve;
  analyze_entry(t.analysis, t.s.circuit, *t.sweep, [&](const PointResult& r, int kind) {
    plot_point(p, t.s.con, t.s.circuit, r, kind);
    curve.push_back({p.page.previousX, p.page.previousY});
  });
  return curve;
}

// The page for the element as it is now: analysed again and drawn over the first curve. Limits
// chosen from the values are chosen once, from the first curve, and stored as Plot stores them.
static void draw_page(Tuning& t) {
  Plot& p = t.s.plot;
  Console& c = t.s.con;
  if (t.smith) {
    std::vector<SmithPoint> locus;
    bool input = p.settings.response == PLOT_INPUT;
    analyze_entry(t.analysis, t.s.circuit, *t.sweep, [&](const PointResult& r, int) {
      locus.push_back({r.frequency, input ? r.port.zin : r.port.zout});
    });
    plot_smith_page(p, c, t.s.circuit, *t.sweep, locus, t.first ? nullptr : &t.smithGhost);
    if (t.first) t.smithGhost = std::move(locus);
  } else {
    if (t.autoLimits) {
      plot_page_draw(p, c, t.s.circuit, *t.sweep, 0, 1);
      std::vector<PlotPoint> start = draw_curve(t);
      plot_curve_limits(p.page, start, &t.low, &t.high);
      plot_auto_store(p.settings, *t.sweep, t.low, t.high);
      t.autoLimits = false;
    }
    plot_page_draw(p, c, t.s.circuit, *t.sweep, t.low, t.high);
    if (!t.first) plot_ghost(p, t.ghost);
    std::vector<PlotPoint> curve = draw_curve(t);
    if (t.first) t.ghost = std::move(curve);
  }
  t.first = false;
  p.display.showLive(p.device, text_rows(t));
}

// What the page does after a key: go on, keep the values and leave, or restore and leave.
enum class After { STAY, KEEP, RESTORE, END_OF_INPUT };

static void step(Tuning& t, TuneMove move) {
  double& value = t.element().values[t.fields[t.field].slot];
  double next = 0;
  if (tune_move(t.fields[t.field], t.series, move, value, &next)) value = next;
}

static After take_key(Tuning& t, const KeyPress& k) {
  if (k.key != Key::NONE) t.message.clear();
  switch (k.key) {
    case Key::UP: step(t, TuneMove::UP); break;
    case Key::DOWN: step(t, TuneMove::DOWN); break;
    case Key::PAGE_UP: step(t, TuneMove::DECADE_UP); break;
    case Key::PAGE_DOWN: step(t, TuneMove::DECADE_DOWN); break;
    case Key::NEXT_FIELD:
      move_field(t, 1);
      t.typed.clear();
      break;
    case Key::PREVIOUS_FIELD:
      move_field(t, -1);
      t.typed.clear();
      break;
    case Key::BACKSPACE:
      if (!t.typed.empty()) t.typed.pop_back();
      break;
    case Key::CHAR:
      if (static_cast<int>(t.typed.size()) < TYPED_MAX) t.typed.push_back(k.ch);
      break;
    case Key::RETURN: {
      if (t.typed.empty()) return After::KEEP;
      double v = 0;
      t.message = tune_typed(t.fields[t.field], t.typed, &v);
      if (t.message.empty()) t.element().values[t.fields[t.field].slot] = v;
      t.typed.clear();
      break;
    }
    case Key::ESCAPE:
    case Key::BREAK: return After::RESTORE;
    case Key::END_OF_INPUT: return After::END_OF_INPUT;
    case Key::NONE:
    case Key::OTHER: break;
  }
  return After::STAY;
}

// The keys until one ends the page. Keys that came while the page was being drawn are all
// taken before the next one is drawn, so the page shows the latest value at once.
static After run_page(Tuning& t) {
  Console& c = t.s.con;
  draw_page(t);
  for (;;) {
    if (poll_abort(c)) return After::RESTORE;  // a Ctrl-C taken while the page was drawn
    After after = take_key(t, next_key(c, -1));
    for (;;) {
      if (after != After::STAY) return after;
      KeyPress more = next_key(c, 0);
      if (more.key == Key::NONE) break;
      after = take_key(t, more);
    }
    draw_page(t);
  }
}

// The line number and the series: 0 after a message.
static int read_tune_line(Shell& s, int* line, int* series) {
  Console& c = s.con;
  if (s.circuit.elements.empty()) {
    show_error(c, "Element List Empty");
    return 0;
  }
  c.last_status = read_int(c, line, 1, element_count(s.circuit));
  if (c.last_status != TOK_INT) {
    show_error(c, "Illegal Line Number");
    return 0;
  }
  c.last_status = next_token(c, KW_TUNE_SERIES);
  if (c.last_status == TOK_EOL) {
    *series = SERIES_DEFAULT;
    return 1;
  }
  if (c.last_status < SERIES_E6 || c.last_status > SERIES_FINE) {
    show_error(c, "Illegal Series");
    return 0;
  }
  *series = c.last_status;
  return expect_end_of_line(c);
}

void cmd_tune(Shell& s) {
  Console& c = s.con;
  Tuning t(s);
  if (read_tune_line(s, &t.line, &t.series) == 0) return;
  Plot& p = s.plot;
  if (!p.display.live || !p.display.showLive || !c.host.read_key || !p.display.live()) {
    show_error(c, "Graph Terminal Required");
    return;
  }
  if (!analysis_checks(c, s.circuit, t.analysis)) return;
  t.sweep = &s.circuit.sweeps[0];
  if (t.sweep->kind != SWEEP_LIN && t.sweep->kind != SWEEP_LOG) {
    show_error(c, "First Entry is Single");
    return;
  }
  t.fieldCount = tune_fields(t.element().type, t.fields);
  if (t.fieldCount == 0) {
    show_error(c, "Illegal Element");
    return;
  }
  t.smith = plot_is_smith(p.settings, *c.edition);
  if (t.smith) {
    if (!plot_smith_ready(c, p.settings, s.circuit)) return;
  } else {
    int chosen = plot_choose_limits(c, p.settings, *t.sweep, &t.low, &t.high);
    if (chosen == 0) return;
    t.autoLimits = chosen == PLOT_LIMITS_AUTO;
  }
  if (!allocate_matrix(t.analysis)) return;
  t.original = t.element();
  poll_abort(c);

  After after = run_page(t);
  if (after != After::KEEP) t.element() = t.original;
  if (p.display.hide) p.display.hide();
  if (after == After::KEEP) {
    plot_leave(p, c);  // the page kept is saved as an image where that is asked for
  } else {
    gfx_close(p.device);
    status_line_on(c);
  }
  free_matrix(t.analysis);
  if (after == After::END_OF_INPUT) throw EndOfInput{};
}
