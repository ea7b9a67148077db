// The command cycle: prompt on row 25, read the command word, dispatch, recover from Ctrl-Break.
#include "shell/shell.h"

#include <cfenv>

#include "circuit/circuit_file.h"
#include "console/filenames.h"
#include "console/host_files.h"
#include "console/input.h"
#include "console/services.h"
#include "console/terminal.h"
#include "shell/commands.h"

// One turn of the cycle: prompt, command word, dispatch.
static void command_cycle_step(Shell& s) {
  Console& c = s.con;
  set_break_phase(c, BreakPhase::PROMPT);
  clear_prompt_area(c);
  cursor_to(c, 2, SCREEN_STATUS_ROW);
  console_write(c, "Command? ");
  cursor_on(c);
  c.last_status = next_token(c, KW_COMMANDS);
  cursor_off(c);
  clear_message_area(c);
  set_break_phase(c, BreakPhase::COMMAND);

  int status = c.last_status;
  if (run_command(s, status)) return;
  if (status == TOK_REAL) {
    show_prompt_number(s);
  } else {
    show_error(c, "Illegal Command");
  }
}

// 0, or EXIT_MESSAGE once a batch run has shown a message.
static int batch_status(const Console& c) {
  return c.host.batch && c.messages_shown > 0 ? EXIT_MESSAGE : 0;
}

// The circuit file named at start-up: the host path as given where it exists, else the name as
// GET takes it (the name rules, CKT when it has no extension, found whatever its case).
static std::string start_file_path(Console& c, const std::string& given) {
  std::FILE* file = host_open_read(given);
  if (file != nullptr) {
    std::fclose(file);
    return given;
  }
  std::string name = given;
  if (given.size() >= FILE_NAME_SIZE || !check_file_name(c, ' ', "", "CKT", &name)) return given;
  return host_path(c, name);
}

int run_session(Shell& s) {
  Console& c = s.con;
  std::feclearexcept(FE_ALL_EXCEPT);
  run_settings(c);  // the settings are read once, before anything needs them
  screen_open(c);
  cursor_to(c, 25, 2);
  console_write(c, c.edition->banner);
  if (!s.sh.start_file.empty()) {
    set_break_phase(c, BreakPhase::COMMAND);
    c.last_status = TOK_EOL;  // no command line to drop after a message
    load_circuit_path(c, s.circuit, start_file_path(c, s.sh.start_file));
  }
  for (;;) {
    if (batch_status(c) != 0) {
      screen_close(c);
      return batch_status(c);
    }
    try {
      command_cycle_step(s);
      if (s.sh.quit) return 0;
    } catch (const BreakToPrompt&) {
      forget_typed_line(c);
    } catch (const EndOfInput&) {
      screen_close(c);
      return batch_status(c);
    }
  }
}

void cmd_quit(Shell& s) {
  screen_close(s.con);
  s.sh.quit = true;
}
