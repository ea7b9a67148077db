// The setup commands: RS, RL, SOurce, LOad, INPut, Gain and Title. Given without values, RS, RL,
// SOurce, LOad and Title show the current setting and ask on row 25.
#include <string>

#include "console/input.h"
#include "console/output.h"
#include "console/services.h"
#include "console/terminal.h"
#include "shell/commands.h"

// Writes a second-level prompt at column 10 of row 25 and reads its first token.
static int ask_on_row_25(Console& c, const char* prompt, KeywordTable table) {
  clear_prompt_area(c);
  cursor_to(c, 10, SCREEN_STATUS_ROW);
  console_write(c, prompt);
  cursor_on(c);
  int status = next_token(c, table);
  cursor_off(c);
  return status;
}

// RS and RL: [resistance or Inf [node]]. Nothing is changed unless every item is accepted; a
// resistance alone keeps the node.
static void set_termination(Shell& s, Termination& t) {
  Console& c = s.con;
  c.last_status = next_token(c, KW_INFINITY);
  if (c.last_status == TOK_EOL) {
    clear_message_area(c);
    put_text(c, 0, "R = ");
    if (t.conductance == 0) {
      put_text(c, 0, "INF");
    } else {
      put_fixed(c, 0, 2, 1 / t.conductance);
    }
    put_int(c, 3, t.node);
    emit_line(c, SCREEN, false);
    c.last_status = ask_on_row_25(c, "R: ", KW_INFINITY);
  }
  clear_message_area(c);
  if (c.last_status == TOK_EOL) return;

  double conductance = 0;
  if (c.last_status == TOK_REAL || c.last_status == TOK_INT) {
    double resistance = 0;
    c.last_status = read_real(c, &resistance, 0.1, 1e8);
    if (c.last_status != TOK_REAL) {
      show_error(c, "Illegal Resistance Value");
      return;
    }
    conductance = 1 / resistance;
  } else if (c.last_status != 1) {  // 1: Inf
    show_error(c, "Illegal Resistance Value");
    return;
  }

  int node = 0;
  c.last_status = read_int(c, &node, 1, 50);
  if (c.last_status == TOK_EOL) {
    t.conductance = conductance;
    return;
  }
  if (c.last_status != TOK_INT) {
    show_error(c, "Illegal Node Value");
    return;
  }
  if (!expect_end_of_line(c)) return;
  t.conductance = conductance;
  t.node = node;
}

// SOurce and LOad: [node]. The shown node stays in the message area until the next command.
static void set_node(Shell& s, Termination& t) {
  Console& c = s.con;
  c.last_status = next_token(c, KW_EMPTY);
  if (c.last_status == TOK_EOL) {
    if (t.node != 0) {
      clear_message_area(c);
      put_text(c, 0, "Input Node: ");
      put_int(c, 3, t.node);
      emit_line(c, SCREEN, false);
    }
    c.last_status = ask_on_row_25(c, "Node: ", KW_EMPTY);
  }
  if (c.last_status == TOK_EOL) return;
  int node = 0;
  if (c.last_status == TOK_INT) {
    c.last_status = read_int(c, &node, 1, 50);
    if (c.last_status == TOK_INT) {
      if (expect_end_of_line(c)) t.node = node;
      return;
    }
  }
  show_error(c, "Illegal Node Value");
}

// INPut and Gain: one keyword of the response table.
static void set_response(Shell& s, KeywordTable table, int* response) {
  Console& c = s.con;
  c.last_status = next_token(c, table);
  if (c.last_status < 1) {
    show_error(c, "Illegal Response");
    return;
  }
  int value = c.last_status;
  if (expect_end_of_line(c)) *response = value;
}

void cmd_rs(Shell& s) { set_termination(s, s.circuit.source); }
void cmd_rl(Shell& s) { set_termination(s, s.circuit.load); }
void cmd_source(Shell& s) { set_node(s, s.circuit.source); }
void cmd_load(Shell& s) { set_node(s, s.circuit.load); }
void cmd_input(Shell& s) { set_response(s, KW_INPUT_RESPONSES, &s.circuit.inputResponse); }
void cmd_gain(Shell& s) { set_response(s, KW_GAIN_RESPONSES, &s.circuit.gainResponse); }

void cmd_title(Shell& s) {
  Console& c = s.con;
  std::string& title = s.circuit.title;
  c.last_status = read_rest_of_line(c, &title, 41);
  if (c.last_status == TOK_EMPTY) {
    cursor_to(c, 43, SCREEN_STATUS_ROW);
    erase_line(c);
    console_write(c, "<");  // the column after the last title character
    cursor_to(c, 1, SCREEN_STATUS_ROW);
    console_write(c, "? ");
    cursor_on(c);
    c.last_status = read_rest_of_line(c, &title, 41);
    cursor_off(c);
    cursor_to(c, 1, SCREEN_STATUS_ROW);
    erase_to_end_of_line(c);
  }
  blank_control_characters(&title);
  if (c.last_status == TOK_BAD) show_error(c, "Title too Long");
}
