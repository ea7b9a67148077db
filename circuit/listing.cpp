// The circuit listing writer: element lines, frequency lines and the whole circuit.
#include "circuit/listing.h"

#include "console/keywords.h"
#include "console/services.h"
#include "console/terminal.h"

// One value of the line, its place in out_line noted in spans[slot] when spans are asked for.
// Every value field starts with its sign position, a blank for a value that is not negative; a
// negative value whose text fills its field gets one blank in front, so that it stays apart
// from the field before it when the line is read back.
template <typename Put>
static void put_value(Console& c, ValueSpan* spans, int slot, Put put) {
  int from = static_cast<int>(c.out_line.size());
  put();
  const size_t at = static_cast<size_t>(from);
  if (at < c.out_line.size() && c.out_line[at] != ' ') c.out_line.insert(at, 1, ' ');
  if (spans != nullptr) spans[slot] = {from, static_cast<int>(c.out_line.size()) - from};
}

// The element line; with spans, where each value shown stands in out_line.
static void put_element_fields(Console& c, int n, const Element& e, ValueSpan* spans) {
  const double* v = e.values;
  put_int(c, 3, n);
  put_keyword(c, 6, KW_ELEMENT_TYPES, e.type);
  put_text(c, 11, e.name);
  put_int(c, 3, e.nodes[0]);
  put_int(c, 3, e.nodes[1]);
  if (e.type == EL_GM || e.type == EL_XFRMR) {
    put_int(c, 3, e.nodes[2]);
    put_int(c, 3, e.nodes[3]);
  } else if (e.type == EL_TRANS) {
    put_int(c, 3, e.nodes[2]);
    put_text(c, 3, "");
  } else {
    put_text(c, 6, "");
  }
  switch (e.type) {
    case EL_RES:
    case EL_GM: put_value(c, spans, 0, [&] { put_si(c, 10, 4, v[0]); }); break;
    case EL_CAP:
    case EL_IND:
      put_value(c, spans, 0, [&] { put_si(c, 10, 4, v[0]); });
      if (v[1] != NOT_GIVEN) {
        put_value(c, spans, 1, [&] { put_fixed(c, 10, 1, v[1]); });
        if (v[2] != NOT_GIVEN) put_value(c, spans, 2, [&] { put_si(c, 10, 4, v[2]); });
      }
      break;
    case EL_LINE:
    case EL_OSTUB:
    case EL_SSTUB:
      put_value(c, spans, 0, [&] { put_si(c, 10, 4, v[0]); });
      put_value(c, spans, 1, [&] { put_fixed(c, 10, 4, v[1]); });
      put_value(c, spans, 2, [&] { put_si(c, 10, 4, v[2]); });
      break;
    case EL_XFRMR:
      put_value(c, spans, 0, [&] { put_si(c, 10, 4, v[0]); });
      put_value(c, spans, 1, [&] { put_si(c, 10, 4, v[1]); });
      put_value(c, spans, 2, [&] { put_fixed(c, 9, 4, v[2]); });
      break;
    case EL_XTAL:
      for (int slot = 0; slot < 3; ++slot)
        put_value(c, spans, slot, [&] { put_si(c, 10, 4, v[slot]); });
      put_value(c, spans, 3, [&] { put_fixed(c, 7, 1, v[3]); });
      break;
    case EL_MXTAL:
    case EL_TRANS:
      for (int slot = 0; slot < 4; ++slot)
        put_value(c, spans, slot, [&] { put_si(c, 10, 4, v[slot]); });
      put_value(c, spans, 4, [&] { put_fixed(c, 7, 1, v[4]); });
      break;
    default: break;
  }
}

void put_element_line(Console& c, int n, const Element& e) { put_element_fields(c, n, e, nullptr); }

void put_element_line_spans(Console& c, int n, const Element& e, ValueSpan spans[5]) {
  for (int slot = 0; slot < 5; ++slot) spans[slot] = {};
  put_element_fields(c, n, e, spans);
}

void put_sweep_line(Console& c, int n, const FreqSweep& f) {
  put_int(c, 3, n);
  put_keyword(c, 7, KW_SWEEP_TYPES, f.kind);
  put_si(c, 11, 4, f.start);
  if (f.kind == SWEEP_LIN || f.kind == SWEEP_LOG) put_si(c, 11, 4, f.stop);
  if (f.kind == SWEEP_LIN) put_si(c, 11, 4, f.step);
  if (f.kind == SWEEP_LOG) put_int(c, 5, f.stepCount);
}

void list_lines(Console& c, const Circuit& circuit, OutStream stream, int list, int first, int last,
                bool echo) {
  int count = list == LIST_ELEMENTS ? element_count(circuit) : sweep_count(circuit);
  if (first < 1 || first > count) return;
  if (last > count) last = count;
  BreakPhase previous = set_break_phase(c, BreakPhase::LISTING);
  for (int n = first; n <= last; ++n) {
    if (list == LIST_ELEMENTS) {
      put_element_line(c, n, circuit.elements[static_cast<size_t>(n - 1)]);
    } else {
      put_sweep_line(c, n, circuit.sweeps[static_cast<size_t>(n - 1)]);
    }
    emit_line(c, stream, echo);  // a Ctrl-Break shows this line on the screen and ends the listing
  }
  set_break_phase(c, previous);
}

// "    RS = " and the resistance (" INF " for an infinite one), then the node.
static void put_termination(Console& c, const char* head, const Termination& t) {
  put_text(c, 0, head);
  if (t.conductance == 0) {
    put_text(c, 0, " INF ");
  } else {
    put_fixed(c, 0, 2, 1 / t.conductance);
  }
  put_int(c, 3, t.node);
}

void circuit_listing(Console& c, const Circuit& circuit, OutStream stream, bool echo) {
  if (stream.file == nullptr || echo) clear_screen(c);
  put_text(c, 0, circuit.title.empty() ? std::string_view(" ") : std::string_view(circuit.title));
  emit_line(c, stream, echo);
  emit_line(c, stream, echo);
  put_termination(c, "    RS = ", circuit.source);
  emit_line(c, stream, echo);
  put_termination(c, "    RL = ", circuit.load);
  emit_line(c, stream, echo);
  emit_line(c, stream, echo);
  list_lines(c, circuit, stream, LIST_ELEMENTS, 1, element_count(circuit), echo);
  emit_line(c, stream, echo);
  emit_line(c, stream, echo);
  list_lines(c, circuit, stream, LIST_SWEEPS, 1, sweep_count(circuit), echo);
}
