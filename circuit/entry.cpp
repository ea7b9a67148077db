// Element and frequency entry dialogs.
#include "circuit/entry.h"

#include <charconv>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "console/input.h"
#include "console/lists.h"
#include "console/output.h"
#include "console/services.h"
#include "console/terminal.h"

namespace {

// How one reading of the typed line ended.
enum class Attempt {
  DONE,   ///< every field was accepted: link the record
  RETRY,  ///< a field was refused and reported: ask for the same line again
  EMPTY,  ///< an empty line: end the dialog without a record
};

// A value slot read with read_real; both limits are included.
struct ValueField {
  double low;
  double high;
  const char* message;
};

// What follows the fixed value slots of a type.
enum class Tail {
  END,         ///< the end of the line
  Q,           ///< the optional Q and the frequency at which it holds
  RESISTANCE,  ///< an optional series resistance, 0 when left out
};

struct ValueRules {
  int count;  ///< fixed slots read from slot 0
  ValueField fields[4];
  Tail tail;
  ValueField resistance;  ///< the optional resistance of Tail::RESISTANCE, in slot count
};

constexpr ValueField MOTIONAL_C = {1e-18, 1e-9, "Illegal Motional Capacitance"};
constexpr ValueField MOTIONAL_L = {LIMIT_1E_6, 1e5, "Illegal Motional Inductance"};
constexpr ValueField MOUNTING_C = {LIMIT_1E_13, 1e-9, "Illegal Mounting Capacitance"};
constexpr ValueField INDUCTOR = {LIMIT_1E_11, 1000, "Illegal Inductor Value"};
constexpr ValueField LINE_Z = {1, 200, "Illegal Impedance"};
constexpr ValueField LINE_LENGTH = {0, 10, "Illegal Line Length"};
constexpr ValueField LINE_FREQ = {1, 1e10, "Illegal Referance Frequency"};
constexpr ValueField NO_FIELD = {0, 0, ""};
constexpr ValueField Q_VALUE = {1, 1e5, "Illegal Q Value"};
constexpr ValueField Q_FREQ = {1, 1e10, "Illegal Frequency"};

// ORDER ELEMENT_TYPES: one row per type code, Res (1) to Trans (11).
constexpr ValueRules VALUE_RULES[11] = {
    {1, {{0.01, 1e7, "Illegal Resistor Value"}}, Tail::END, NO_FIELD},
    {1, {{LIMIT_1E_14, 1, "Illegal Capacitor Value"}}, Tail::Q, NO_FIELD},
    {1, {INDUCTOR}, Tail::Q, NO_FIELD},
    {1, {{LIMIT_1E_6, 100, "Illegal Transconductance Value"}}, Tail::END, NO_FIELD},
    {3, {LINE_Z, LINE_LENGTH, LINE_FREQ}, Tail::END, NO_FIELD},
    {3, {LINE_Z, LINE_LENGTH, LINE_FREQ}, Tail::END, NO_FIELD},
    {3, {LINE_Z, LINE_LENGTH, LINE_FREQ}, Tail::END, NO_FIELD},
    {3, {INDUCTOR, INDUCTOR, {0, LIMIT_0_999, "Illegal Coupling Factor"}}, Tail::END, NO_FIELD},
    {3,
     {MOTIONAL_C, MOTIONAL_L, MOUNTING_C},
     Tail::RESISTANCE,
     {1, 9999.9, "Illegal Resistance Value"}},
    {4,
     {MOTIONAL_C, MOTIONAL_L, {LIMIT_1E_13, 1e-9, "Illegal Coupling Capacitance"}, MOUNTING_C},
     Tail::RESISTANCE,
     {1, 9999.9, "Illegal Resistance Value"}},
    {4,
     {{1, 1e6, "Illegal r_pi"},
      {LIMIT_1E_6, 100, "Illegal Transconductance"},
      {0, 1e-8, "Illegal C_pi"},
      {0, 1e-9, "Illegal C_mu"}},
     Tail::RESISTANCE,
     {1, 1000, "Illegal Resistance Value"}},
};

}  // namespace

static const ValueRules* rules_of(int type) {
  return type >= EL_RES && type <= EL_TRANS ? &VALUE_RULES[type - 1] : nullptr;
}

int element_value_slots(int type) {
  const ValueRules* rules = rules_of(type);
  if (rules == nullptr) return 0;
  switch (rules->tail) {
    case Tail::END: return rules->count;
    case Tail::Q: return rules->count + 2;
    case Tail::RESISTANCE: return rules->count + 1;
  }
  return rules->count;
}

bool element_value_rule(int type, int slot, EntryValueRule* rule) {
  const ValueRules* rules = rules_of(type);
  if (rules == nullptr || slot < 0 || slot >= element_value_slots(type)) return false;
  const ValueField* f = &rules->fields[0];
  if (slot < rules->count) {
    f = &rules->fields[slot];
  } else if (rules->tail == Tail::Q) {
    f = slot == rules->count ? &Q_VALUE : &Q_FREQ;
  } else {
    f = &rules->resistance;
  }
  *rule = {f->low, f->high, f->message};
  return true;
}

static Attempt refuse(Console& c, const char* message) {
  show_error(c, message);
  return Attempt::RETRY;
}

static Attempt line_must_end(Console& c) {
  return expect_end_of_line(c) ? Attempt::DONE : Attempt::RETRY;
}

// true when a number within [low, high] was stored in *out.
static bool take_real(Console& c, double* out, double low, double high) {
  c.last_status = read_real(c, out, low, high);
  return c.last_status == TOK_REAL;
}

// true when a node 0..99 was stored in *out.
static bool take_node(Console& c, int* out) {
  c.last_status = read_int(c, out, 0, 99);
  return c.last_status == TOK_INT;
}

// A name goes to the screen and into circuit files as it stands, so it may hold no control
// character.
static bool printable_name(const std::string& name) {
  for (char ch : name) {
    if (is_control_character(ch)) return false;
  }
  return true;
}

static Attempt read_values(Console& c, Element& e) {
  const ValueRules& rules = VALUE_RULES[e.type - 1];
  for (int slot = 0; slot < rules.count; ++slot) {
    const ValueField& f = rules.fields[slot];
    if (!take_real(c, &e.values[slot], f.low, f.high)) return refuse(c, f.message);
  }
  switch (rules.tail) {
    case Tail::END: return line_must_end(c);
    case Tail::Q:
      c.last_status = read_real(c, &e.values[1], Q_VALUE.low, Q_VALUE.high);
      if (c.last_status == TOK_EOL) {
        e.values[1] = NOT_GIVEN;
        return Attempt::DONE;
      }
      if (c.last_status != TOK_REAL) return refuse(c, Q_VALUE.message);
      c.last_status = read_real(c, &e.values[2], Q_FREQ.low, Q_FREQ.high);
      if (c.last_status == TOK_EOL) {
        e.values[2] = NOT_GIVEN;
        return Attempt::DONE;
      }
      if (c.last_status != TOK_REAL) return refuse(c, Q_FREQ.message);
      return line_must_end(c);
    case Tail::RESISTANCE: {
      double* slot = &e.values[rules.count];
      c.last_status = read_real(c, slot, rules.resistance.low, rules.resistance.high);
      if (c.last_status == TOK_EOL) {
        *slot = 0;
        return Attempt::DONE;
      }
      if (c.last_status != TOK_REAL) return refuse(c, rules.resistance.message);
      return line_must_end(c);
    }
  }
  return Attempt::RETRY;
}

// Type, name, nodes and values of one typed element line, in that order; the first field
// that fails is reported.
static Attempt read_element_fields(Console& c, Element& e) {
  c.last_status = next_token(c, KW_ELEMENT_TYPES);
  if (c.last_status == TOK_EOL) return Attempt::EMPTY;
  if (c.last_status < EL_RES || c.last_status > EL_TRANS) return refuse(c, "Illegal Element");
  e.type = static_cast<ElementType>(c.last_status);

  c.last_status = read_word(c, &e.name, 11);
  if (c.last_status != TOK_WORD && c.last_status != TOK_EMPTY) return refuse(c, "Illegal Name");
  if (!printable_name(e.name)) return refuse(c, "Illegal Name");

  if (!take_node(c, &e.nodes[0]) || !take_node(c, &e.nodes[1])) return refuse(c, "Illegal Node");
  if (e.nodes[0] == e.nodes[1]) return refuse(c, "Nodes must Differ");
  if (e.type == EL_GM || e.type == EL_XFRMR) {
    if (!take_node(c, &e.nodes[2]) || !take_node(c, &e.nodes[3])) {
      return refuse(c, "Illegal Node");
    }
    if (e.nodes[2] == e.nodes[3]) return refuse(c, "Nodes must Differ");
  } else if (e.type == EL_TRANS) {
    if (!take_node(c, &e.nodes[2])) return refuse(c, "Illegal Node");
  }
  return read_values(c, e);
}

// Kind, start, and for LIn and LOg the stop and the step or the number of steps.
static Attempt read_sweep_fields(Console& c, FreqSweep& f) {
  c.last_status = next_token(c, KW_SWEEP_TYPES);
  if (c.last_status == TOK_EOL) return Attempt::EMPTY;
  if (c.last_status < SWEEP_LIN || c.last_status > SWEEP_SINGLE) {
    return refuse(c, "Illegal Sweep");
  }
  f.kind = static_cast<SweepKind>(c.last_status);
  if (!take_real(c, &f.start, 1, 1e10)) return refuse(c, "Illegal Start Frequency");
  if (f.kind == SWEEP_SINGLE) return line_must_end(c);
  if (!take_real(c, &f.stop, f.start, 2e10)) return refuse(c, "Illegal Stop Frequency");
  if (f.kind == SWEEP_LIN) {
    double span = f.stop - f.start;
    if (!take_real(c, &f.step, span / 200, span)) return refuse(c, "Illegal Step Size");
  } else {
    c.last_status = read_int(c, &f.stepCount, 2, 200);
    if (c.last_status != TOK_INT) return refuse(c, "Illegal Number of Steps");
  }
  return line_must_end(c);
}

// Makes room for one more entry before the dialog starts, so that linking cannot fail later.
template <typename Record>
static bool make_room(std::vector<Record>& list) {
  if (list.size() < list.capacity()) return true;
  try {
    list.reserve(list.size() < 8 ? 16 : list.size() * 2);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// The entry line's prompt: the line number right-aligned in five columns, then three blanks
// (what "%5d %2s" with an empty string writes), without the formatted-output machinery.
static void write_entry_prompt(Console& c, int n) {
  char prompt[24] = {' ', ' ', ' ', ' ', ' '};
  char digits[16];
  const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
  const size_t count = static_cast<size_t>(end - digits);
  const size_t at = count < 5 ? 5 - count : 0;
  std::memcpy(prompt + at, digits, count);
  std::memcpy(prompt + at + count, "   ", 3);
  console_write(c, std::string_view(prompt, at + count + 3));
}

// The dialog shared by both lists: prompt on the remembered line, read, retry on a refused
// field, link on success. Ctrl-Break while it waits comes back here as BreakToEntry.
template <typename Record, typename ReadFields>
static bool run_dialog(Console& c, std::vector<Record>& list, int n, ReadFields read_fields,
                       const std::string& preset) {
  if (n < 1 || n > static_cast<int>(list.size()) + 1) return false;
  if (!make_room(list)) {
    show_error(c, "Out of Memory");
    return false;
  }
  Record record{};
  save_cursor(c);  // the start of the entry line: every retry rewrites it
  poll_abort(c);   // an earlier Ctrl-Break does not end this dialog
  set_break_phase(c, BreakPhase::ENTRY);

  Attempt attempt = Attempt::EMPTY;
  try {
    do {
      restore_cursor(c);
      erase_line(c);
      write_entry_prompt(c, n);
      cursor_on(c);
      offer_entry_line(c, preset);
      attempt = read_fields(c, record);
    } while (attempt == Attempt::RETRY);
  } catch (const BreakToEntry&) {
    forget_typed_line(c);
    request_abort(c);
    attempt = Attempt::EMPTY;
  }

  if (attempt == Attempt::DONE) {
    cursor_off(c);
    clear_message_area(c);
    restore_cursor(c);
    list_insert(list, n, std::move(record));
    set_break_phase(c, BreakPhase::COMMAND);
    return true;
  }
  cursor_off(c);
  save_cursor(c);
  clear_message_area(c);
  restore_cursor(c);
  set_break_phase(c, BreakPhase::COMMAND);
  return false;
}

bool enter_element(Console& c, Circuit& circuit, int n, const std::string& preset) {
  return run_dialog(
      c, circuit.elements, n,
      [](Console& con, Element& e) {
        e.nodes[2] = 0;
        e.nodes[3] = 0;
        return read_element_fields(con, e);
      },
      preset);
}

bool enter_sweep(Console& c, Circuit& circuit, int n, const std::string& preset) {
  const bool linked = run_dialog(c, circuit.sweeps, n, read_sweep_fields, preset);
  if (linked) {
    FreqSweep& f = circuit.sweeps[static_cast<size_t>(n - 1)];
    f.plotLow = NOT_GIVEN;
    f.plotHigh = NOT_GIVEN;
  }
  return linked;
}

static std::string lower_keyword(KeywordTable table, int value) {
  const char* k = keyword_at(table, value);
  std::string out = k != nullptr ? k : "";
  for (char& ch : out)
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch + 32);
  return out;
}

std::string element_entry_text(const Element& e) {
  std::string out = lower_keyword(KW_ELEMENT_TYPES, e.type);
  out += e.name.empty() ? " ,," : " " + e.name;
  int nodes = (e.type == EL_GM || e.type == EL_XFRMR) ? 4 : e.type == EL_TRANS ? 3 : 2;
  for (int k = 0; k < nodes; ++k) out.append(" ").append(std::to_string(e.nodes[k]));
  const ValueRules* rules = rules_of(e.type);
  if (rules == nullptr) return out;
  for (int slot = 0; slot < rules->count; ++slot)
    out.append(" ").append(format_typed(e.values[slot]));
  switch (rules->tail) {
    case Tail::END: break;
    case Tail::Q:  // the Q, then its frequency, each only where given
      if (e.values[1] != NOT_GIVEN) {
        out.append(" ").append(format_typed(e.values[1]));
        if (e.values[2] != NOT_GIVEN) out.append(" ").append(format_typed(e.values[2]));
      }
      break;
    case Tail::RESISTANCE:  // 0 stands for a resistance left out
      if (e.values[rules->count] != 0) out.append(" ").append(format_typed(e.values[rules->count]));
      break;
  }
  return out;
}

std::string sweep_entry_text(const FreqSweep& f) {
  std::string out = lower_keyword(KW_SWEEP_TYPES, f.kind) + " " + format_typed(f.start);
  if (f.kind == SWEEP_LIN)
    out.append(" ").append(format_typed(f.stop)).append(" ").append(format_typed(f.step));
  if (f.kind == SWEEP_LOG)
    out.append(" ").append(format_typed(f.stop)).append(" ").append(std::to_string(f.stepCount));
  return out;
}
