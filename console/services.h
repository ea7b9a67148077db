// Services every layer needs: the error report in the message area, the end-of-line check,
// the prompt and message areas, and the Ctrl-Break phases with the abort flag.
#pragma once

#include <string>
#include <string_view>

#include "console/console.h"

// The run's settings, read through the host at the first call and kept for the rest of the run.
const Settings& run_settings(Console& c);

// Reports a user error in reverse video at column 45 of row 25, drops the rest of the line,
// leaves last_status TOK_EOL and the cursor at column 1 of row 1. The message is counted.
void show_error(Console& c, std::string_view message);
// Counts a message shown some other way (in normal video, or before the first prompt) and keeps
// its text and the input line it arose at.
void count_message(Console& c, std::string_view message);
// true when the line ends here; otherwise "Illegal Format" is shown and the result is false.
bool expect_end_of_line(Console& c);
void clear_prompt_area(Console& c);
// The next line read is an entry dialog's: where the host edits lines, preset is the text to
// edit ("" for none) and Up recalls earlier entry lines. Nothing changes on the console.
void offer_entry_line(Console& c, const std::string& preset);
void clear_message_area(Console& c);

// Whether abort_requested was set (after taking any Ctrl-Break that arrived); it is cleared.
bool poll_abort(Console& c);
void request_abort(Console& c);
// Installs a phase; returns the one it replaces.
BreakPhase set_break_phase(Console& c, BreakPhase phase);
// Takes a Ctrl-Break that arrived (Host::take_break, or HOST_BREAK from a read) and acts as the
// phase says: may throw BreakToPrompt or BreakToEntry.
void act_on_break(Console& c);
void ask_host_for_break(Console& c);  // check_break once the host's flag, if any, is set
inline void check_break(Console& c) {
  if (c.host.break_flag == nullptr || *c.host.break_flag != 0) ask_host_for_break(c);
}
// After a Ctrl-Break abandoned what was in progress: what was typed of the line is gone (the
// terminal discards it too), so the next read starts on a fresh line.
void forget_typed_line(Console& c);
