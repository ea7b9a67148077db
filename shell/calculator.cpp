// A number typed at the prompt: the desk calculator.
#include "console/input.h"
#include "console/output.h"
#include "console/services.h"
#include "console/terminal.h"
#include "shell/commands.h"

// The value stays in the message area until the next command word is read. Out of range:
// "Value Out of Range"; anything after the number: "Illegal Format" (from expect_end_of_line).
void show_prompt_number(Shell& s) {
  Console& c = s.con;
  double value = 0.0;
  c.last_status = read_real(c, &value, -1e20, 1e20);
  if (c.last_status != TOK_REAL) {
    show_error(c, "Value Out of Range");
    return;
  }
  if (expect_end_of_line(c) == 0) return;
  cursor_to(c, 45, SCREEN_STATUS_ROW);
  put_si(c, 1, 5, value);
  emit_line(c, SCREEN, false);
}
