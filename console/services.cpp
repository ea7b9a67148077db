// Shell services shared by every layer: error report, end-of-line check, areas, Ctrl-Break.
#include "console/services.h"

#include "console/input.h"
#include "console/terminal.h"

// Puts user errors on the status row and turns Ctrl-Break into a flag or an exception, with all
// state kept in the Console. A show_error call counts the message, draws it and drains the input
// line through next_token. A break goes from check_break through ask_host_for_break to
// act_on_break, where the phase last installed by set_break_phase decides the outcome.
void clear_prompt_area(Console& c) {
  cursor_to(c, 44, SCREEN_STATUS_ROW);
  erase_to_cursor(c);
}

void offer_entry_line(Console& c, const std::string& preset) {
  if (c.host.offer_line) c.host.offer_line(true, preset);
}

void clear_message_area(Console& c) {
  cursor_to(c, 45, SCREEN_STATUS_ROW);
  erase_to_end_of_line(c);
}

void count_message(Console& c, std::string_view message) {
  ++c.messages_shown;
  c.last_message = message;
  c.last_message_line = c.input_line;
}

// Counting comes first, so last_message_line records the input line as it stood before next_token
// reads on.
void show_error(Console& c, std::string_view message) {
  count_message(c, message);
  clear_message_area(c);
  show_reverse(c, message);
  // Drop the rest of the line; after TOK_BAD the next read drops it by itself.
  while (c.last_status != TOK_EOL && c.last_status != TOK_BAD) {
    c.last_status = next_token(c, KW_EMPTY);
  }
  // A loop that stopped at TOK_BAD still has to leave the same end state as one that reached the
  // end.
  c.last_status = TOK_EOL;
  cursor_to(c, 1, 1);
}

bool expect_end_of_line(Console& c) {
  c.last_status = next_token(c, KW_EMPTY);
  if (c.last_status == TOK_EOL) return true;
  show_error(c, "Illegal Format");
  return false;
}

BreakPhase set_break_phase(Console& c, BreakPhase phase) {
  BreakPhase old = c.phase;
  c.phase = phase;
  return old;
}

void act_on_break(Console& c) {
  switch (c.phase) {
    case BreakPhase::PROMPT: throw BreakToPrompt{};
    case BreakPhase::COMMAND: c.abort_requested = 1; return;
    case BreakPhase::LISTING:
      // Finish the line in progress on the screen, then back to the prompt.
      console_write(c, c.out_line);
      console_line_end(c);
      // Emptied before the throw, since nothing after it runs and the finished text would
      // otherwise stay in out_line.
      c.out_line.clear();
      throw BreakToPrompt{};
    case BreakPhase::ENTRY: throw BreakToEntry{};
  }
}

void ask_host_for_break(Console& c) {
  if (c.host.take_break && c.host.take_break()) act_on_break(c);
}

bool poll_abort(Console& c) {
  // Checked before the flag is read, so a break arriving now during COMMAND is reported by this
  // very call; in the other phases this may throw instead.
  check_break(c);
  const bool was = c.abort_requested != 0;
  c.abort_requested = 0;
  return was;
}

void request_abort(Console& c) { c.abort_requested = 1; }

const Settings& run_settings(Console& c) {
  if (!c.settings) c.settings = read_settings(c.host.getenv);
  return *c.settings;
}

// Leaving TOK_EOL means a show_error straight afterwards finds nothing to drain.
void forget_typed_line(Console& c) {
  c.lookahead = -2;
  c.input_status = 0;
  c.token_text.clear();
  c.last_status = TOK_EOL;
}
