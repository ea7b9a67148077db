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

// Elem (1) or Freq (2), taking a snapshot of that list's length; -1 when nothing follows; 0 after
// "Invalid Type" for any other word, number or a lone comma.
static int select_list(Shell& s) {
  Console& c = s.con;
  c.last_status = next_token(c, KW_LIST_KINDS);
  if (c.last_status == TOK_EOL) return -1;
  if (c.last_status < LIST_ELEMENTS || c.last_status > LIST_SWEEPS) {
    show_error(c, "Invalid Type");
    return 0;
  }
  s.sh.selected_list = c.last_status;
  s.sh.list_length = list_count(s, c.last_status);
  return c.last_status;
}

// select_list for the commands that need a list: -1 becomes "Type Required". 0 on failure.
static int require_list(Shell& s) {
  int list = select_list(s);
  if (list == -1) {
    show_error(s.con, "Type Required");
    return 0;
  }
  return list;
}

// The optional range of lines into range_from..range_to: -1 for none (the whole list), 1 for
// one or two limits; 0 after "List Empty", "Invalid Limit" or "Illegal Format".
static int read_limits(Shell& s) {
  Console& c = s.con;
  ShellState& sh = s.sh;
  if (sh.list_length == 0) {
    show_error(c, "List Empty");
    return 0;
  }
  c.last_status = next_token(c, KW_EMPTY);
  if (c.last_status == TOK_EOL) {
    sh.range_from = 1;
    sh.range_to = sh.list_length;
    return -1;
  }
  if (c.last_status != TOK_INT) {
    show_error(c, "Invalid Limit");
    return 0;
  }
  c.last_status = read_int(c, &sh.range_from, 1, sh.list_length);
  if (c.last_status != TOK_INT) {
    show_error(c, "Invalid Limit");
    return 0;
  }
  c.last_status = next_token(c, KW_EMPTY);
  if (c.last_status == TOK_EOL) {
    sh.range_to = sh.range_from;
    return 1;
  }
  if (c.last_status != TOK_INT) {
    show_error(c, "Invalid Limit");
    return 0;
  }
  c.last_status = read_int(c, &sh.range_to, sh.range_from, sh.list_length);
  if (c.last_status != TOK_INT) {
    show_error(c, "Invalid Limit");
    return 0;
  }
  return expect_end_of_line(c);
}

static int enter_line(Shell& s, int list, int n) {
  return list == LIST_ELEMENTS ? enter_element(s.con, s.circuit, n)
                               : enter_sweep(s.con, s.circuit, n);
}

// Runs the entry dialog for successive lines from first until one ends without an entry.
static void entry_loop(Shell& s, int list, int first) {
  Console& c = s.con;
  s.sh.line_number = first;
  for (;;) {
    console_line_end(c);
    console_line_end(c);
    cursor_up(c);
    if (!enter_line(s, list, s.sh.line_number)) break;
    ++s.sh.line_number;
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
  int list = require_list(s);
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
  int list = select_list(s);
  if (list == -1) {
    circuit_listing(s.con, s.circuit, SCREEN, false);
    console_line_end(s.con);
    return;
  }
  if (list == 0 || read_limits(s) == 0) return;
  clear_screen(s.con);
  list_lines(s.con, s.circuit, SCREEN, list, s.sh.range_from, s.sh.range_to, false);
  console_line_end(s.con);
}

void cmd_append(Shell& s) {
  int list = require_list(s);
  if (list == 0 || !expect_end_of_line(s.con)) return;
  int length = s.sh.list_length;
  clear_screen(s.con);
  list_lines(s.con, s.circuit, SCREEN, list, length > 5 ? length - 5 : 1, length, false);
  console_line_end(s.con);
  entry_loop(s, list, length + 1);
  console_line_end(s.con);
}

void cmd_insert(Shell& s) {
  Console& c = s.con;
  int list = require_list(s);
  if (list == 0) return;
  c.last_status = read_int(c, &s.sh.line_number, 1, s.sh.list_length);
  if (c.last_status != TOK_INT) {
    show_error(c, "Illegal Line Number");
    return;
  }
  if (!expect_end_of_line(c)) return;
  int n = s.sh.line_number;
  clear_screen(c);
  list_lines(c, s.circuit, SCREEN, list, n > 5 ? n - 5 : 1, n - 1, false);
  console_line_end(c);
  entry_loop(s, list, n);
  console_line_end(c);
}

void cmd_change(Shell& s) {
  Console& c = s.con;
  ShellState& sh = s.sh;
  int list = require_list(s);
  if (list == 0 || read_limits(s) == 0) return;
  clear_screen(c);
  sh.line_number = sh.range_from;
  while (sh.line_number <= sh.range_to) {
    list_lines(c, s.circuit, SCREEN, list, sh.line_number, sh.line_number, false);
    console_bare_lf(c);
    console_bare_lf(c);
    cursor_up(c);
    int entered = enter_line(s, list, sh.line_number);
    ++sh.line_number;
    if (entered) {
      // The old entry now follows the new one; a frequency line keeps its plot limits.
      if (list == LIST_SWEEPS) {
        FreqSweep* fresh = list_nth(s.circuit.sweeps, sh.line_number - 1);
        const FreqSweep* old = list_nth(s.circuit.sweeps, sh.line_number);
        fresh->plotLow = old->plotLow;
        fresh->plotHigh = old->plotHigh;
      }
      remove_lines(s, list, sh.line_number, sh.line_number);
    }
    console_bare_lf(c);
    console_bare_lf(c);
    if (poll_abort(c)) break;
  }
  console_line_end(c);
}

void cmd_delete(Shell& s) {
  Console& c = s.con;
  int list = require_list(s);
  if (list == 0) return;
  if (read_limits(s) != 1) {
    show_error(c, "Require Limits");
    return;
  }
  clear_screen(c);
  remove_lines(s, list, s.sh.range_from, s.sh.range_to);
  list_lines(c, s.circuit, SCREEN, list, 1, list_count(s, list), false);
  console_line_end(c);
}
