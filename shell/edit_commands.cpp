// The editing commands: NEW, CLear, List, Append, Insert, Change and DELete over the element
// and frequency lists.
#include "circuit/entry.h"
#include "circuit/listing.h"
#include "console/input.h"
#include "console/lists.h"
#include "console/services.h"
#include "console/terminal.h"
#include "shell/commands.h"

static int list_count(const Shell& s, int list) {
  return list == LIST_ELEMENTS ? element_count(s.circuit) : sweep_count(s.circuit);
}

// A list named by Elem or Freq, with its length when it was named.
struct ListChoice {
  int list = 0;    ///< LIST_ELEMENTS or LIST_SWEEPS; -1 when nothing followed; 0 after an error
  int length = 0;  ///< the number of lines it held
};

// Elem (1) or Freq (2), taking a snapshot of that list's length; list -1 when nothing follows;
// 0 after "Invalid Type" for any other word, number or a lone comma.
static ListChoice select_list(Shell& s) {
  Console& c = s.con;
  c.last_status = next_token(c, KW_LIST_KINDS);
  if (c.last_status == TOK_EOL) return {-1, 0};
  if (c.last_status < LIST_ELEMENTS || c.last_status > LIST_SWEEPS) {
    show_error(c, "Invalid Type");
    return {};
  }
  return {c.last_status, list_count(s, c.last_status)};
}

// select_list for the commands that need a list: -1 becomes "Type Required". list 0 on failure.
static ListChoice require_list(Shell& s) {
  ListChoice chosen = select_list(s);
  if (chosen.list == -1) {
    show_error(s.con, "Type Required");
    return {};
  }
  return chosen;
}

// The lines a command works on, first to last, as read_limits found them.
struct LineRange {
  int given = 0;  ///< -1 no limits (the whole list), 1 one or two limits, 0 after an error
  int first = 0;
  int last = 0;
};

// The optional range of lines of a list of length lines: the whole list when none is typed;
// given 0 after "List Empty", "Invalid Limit" or "Illegal Format".
static LineRange read_limits(Console& c, int length) {
  if (length == 0) {
    show_error(c, "List Empty");
    return {};
  }
  c.last_status = next_token(c, KW_EMPTY);
  if (c.last_status == TOK_EOL) return {-1, 1, length};
  if (c.last_status != TOK_INT) {
    show_error(c, "Invalid Limit");
    return {};
  }
  int first = 0;
  c.last_status = read_int(c, &first, 1, length);
  if (c.last_status != TOK_INT) {
    show_error(c, "Invalid Limit");
    return {};
  }
  c.last_status = next_token(c, KW_EMPTY);
  if (c.last_status == TOK_EOL) return {1, first, first};
  if (c.last_status != TOK_INT) {
    show_error(c, "Invalid Limit");
    return {};
  }
  int last = 0;
  c.last_status = read_int(c, &last, first, length);
  if (c.last_status != TOK_INT) {
    show_error(c, "Invalid Limit");
    return {};
  }
  if (!expect_end_of_line(c)) return {};
  return {1, first, last};
}

static bool enter_line(Shell& s, int list, int n, const std::string& preset = "") {
  return list == LIST_ELEMENTS ? enter_element(s.con, s.circuit, n, preset)
                               : enter_sweep(s.con, s.circuit, n, preset);
}

// Line n as entry reads it: what Change offers to edit.
static std::string entry_text(const Shell& s, int list, int n) {
  return list == LIST_ELEMENTS ? element_entry_text(s.circuit.elements[static_cast<size_t>(n - 1)])
                               : sweep_entry_text(s.circuit.sweeps[static_cast<size_t>(n - 1)]);
}

// Runs the entry dialog for successive lines from first until one ends without an entry.
static void entry_loop(Shell& s, int list, int first) {
  Console& c = s.con;
  for (int n = first;; ++n) {
    console_line_end(c);
    console_line_end(c);
    cursor_up(c);
    if (!enter_line(s, list, n)) break;
  }
}

static void remove_all(Shell& s, int list) {
  if (list == LIST_ELEMENTS) {
    list_remove(s.circuit.elements, 1, element_count(s.circuit));
  } else {
    list_remove(s.circuit.sweeps, 1, sweep_count(s.circuit));
  }
}

static int remove_lines(Shell& s, int list, int from, int to) {
  return list == LIST_ELEMENTS ? list_remove(s.circuit.elements, from, to)
                               : list_remove(s.circuit.sweeps, from, to);
}

void cmd_new(Shell& s) {
  int list = require_list(s).list;
  if (list == 0 || !expect_end_of_line(s.con)) return;
  clear_screen(s.con);
  remove_all(s, list);
  entry_loop(s, list, 1);
  console_line_end(s.con);
}

void cmd_clear(Shell& s) {
  if (!expect_end_of_line(s.con)) return;
  clear_circuit(s.circuit);
  circuit_listing(s.con, s.circuit, SCREEN, false);
}

void cmd_list(Shell& s) {
  const ListChoice chosen = select_list(s);
  if (chosen.list == -1) {
    circuit_listing(s.con, s.circuit, SCREEN, false);
    console_line_end(s.con);
    return;
  }
  if (chosen.list == 0) return;
  const LineRange range = read_limits(s.con, chosen.length);
  if (range.given == 0) return;
  clear_screen(s.con);
  list_lines(s.con, s.circuit, SCREEN, chosen.list, range.first, range.last, false);
  console_line_end(s.con);
}

void cmd_append(Shell& s) {
  const ListChoice chosen = require_list(s);
  if (chosen.list == 0 || !expect_end_of_line(s.con)) return;
  int length = chosen.length;
  clear_screen(s.con);
  list_lines(s.con, s.circuit, SCREEN, chosen.list, length > 5 ? length - 5 : 1, length, false);
  console_line_end(s.con);
  entry_loop(s, chosen.list, length + 1);
  console_line_end(s.con);
}

void cmd_insert(Shell& s) {
  Console& c = s.con;
  const ListChoice chosen = require_list(s);
  if (chosen.list == 0) return;
  int n = 0;
  c.last_status = read_int(c, &n, 1, chosen.length);
  if (c.last_status != TOK_INT) {
    show_error(c, "Illegal Line Number");
    return;
  }
  if (!expect_end_of_line(c)) return;
  clear_screen(c);
  list_lines(c, s.circuit, SCREEN, chosen.list, n > 5 ? n - 5 : 1, n - 1, false);
  console_line_end(c);
  entry_loop(s, chosen.list, n);
  console_line_end(c);
}

void cmd_change(Shell& s) {
  Console& c = s.con;
  const ListChoice chosen = require_list(s);
  if (chosen.list == 0) return;
  const LineRange range = read_limits(c, chosen.length);
  if (range.given == 0) return;
  const int list = chosen.list;
  clear_screen(c);
  int n = range.first;
  while (n <= range.last) {
    list_lines(c, s.circuit, SCREEN, list, n, n, false);
    console_bare_lf(c);
    console_bare_lf(c);
    cursor_up(c);
    const bool entered = enter_line(s, list, n, entry_text(s, list, n));
    ++n;
    if (entered) {
      // The old entry now follows the new one; a frequency line keeps its plot limits.
      if (list == LIST_SWEEPS) {
        FreqSweep* fresh = list_nth(s.circuit.sweeps, n - 1);
        const FreqSweep* old = list_nth(s.circuit.sweeps, n);
        fresh->plotLow = old->plotLow;
        fresh->plotHigh = old->plotHigh;
      }
      remove_lines(s, list, n, n);
    }
    console_bare_lf(c);
    console_bare_lf(c);
    if (poll_abort(c)) break;
  }
  console_line_end(c);
}

void cmd_delete(Shell& s) {
  Console& c = s.con;
  const ListChoice chosen = require_list(s);
  if (chosen.list == 0) return;
  const LineRange range = read_limits(c, chosen.length);
  if (range.given != 1) {
    show_error(c, "Require Limits");
    return;
  }
  clear_screen(c);
  remove_lines(s, chosen.list, range.first, range.last);
  list_lines(c, s.circuit, SCREEN, chosen.list, 1, list_count(s, chosen.list), false);
  console_line_end(c);
}
