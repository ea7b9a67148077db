// The file and printer commands: SAve, GET, Print and DIRectory.
//
// A save writes a new file beside the old one and renames it into place once it is complete:
// a save that fails ("Can't Write File") or is interrupted by Ctrl-Break leaves the file that
// was there as it was. When the printer cannot be opened (no FERROLAN_PRINTER and no lp
// spooler), Print Ckt, Elem and Freq show "Can't Open Printer" and do nothing else; Print Resp
// shows the same and leaves the copying of response tables as it was. A print job the spooler
// refuses, or a printer file that cannot be written, is reported as "Printer Error".
#include <cstdio>

#include "circuit/circuit_file.h"
#include "circuit/listing.h"
#include "console/filenames.h"
#include "console/host_files.h"
#include "console/input.h"
#include "console/keywords.h"
#include "console/services.h"
#include "console/terminal.h"
#include "shell/commands.h"

// ORDER OUTPUT_OPTIONS: positions in KW_OUTPUT_OPTIONS.
constexpr int OPTION_CKT = 1;
constexpr int OPTION_RESP = 2;
constexpr int OPTION_ELEM = 3;
constexpr int OPTION_FREQ = 4;
constexpr int OPTION_OFF = 5;

constexpr int FILE_NAME_SIZE = 80;  // a typed name holds at most 79 characters

// The rest of the line as a file name, completed with the default extension; false after
// "Illegal File Name" (nothing typed, too long, or refused by the name rules).
static bool read_file_name(Console& c, std::string* name, const char* extension) {
  int status = read_rest_of_line(c, name, FILE_NAME_SIZE);
  c.last_status = status == TOK_EMPTY ? TOK_EOL : status;  // the line is used up either way
  if (status != TOK_EOL || check_file_name(c, ' ', "", extension, name) == 0) {
    show_error(c, "Illegal File Name");
    return false;
  }
  return true;
}

// The whole circuit, the element lines or the frequency lines to the stream, echoed.
static void write_listing(Shell& s, OutStream stream, int option) {
  switch (option) {
    case OPTION_CKT:
      circuit_listing(s.con, s.circuit, stream, true);
      break;
    case OPTION_ELEM:
      list_lines(s.con, s.circuit, stream, LIST_ELEMENTS, 1, element_count(s.circuit), true);
      break;
    case OPTION_FREQ:
      list_lines(s.con, s.circuit, stream, LIST_SWEEPS, 1, sweep_count(s.circuit), true);
      break;
    default:
      break;
  }
}

// SAve Ckt, Elem, Freq: the listing into the named file, replacing it only when complete.
static void save_listing(Shell& s, int option) {
  Console& c = s.con;
  if (!read_file_name(c, &s.sh.circuit_file, "CKT")) return;
  std::string path = host_path(c, s.sh.circuit_file);
  AtomicFile file;  // a Ctrl-Break that unwinds the listing removes the new file
  if (path.empty() || !atomic_open(file, path)) {
    show_error(c, "Can't Open File");
    return;
  }
  clear_screen(c);
  write_listing(s, OutStream{file.file}, option);
  bool saved = atomic_commit(file);
  console_line_end(c);
  if (!saved) show_error(c, "Can't Write File");
}

// The option word after SAve or Print, OPTION_CKT to OPTION_OFF; 0 after "Illegal Option".
static int read_output_option(Console& c) {
  c.last_status = next_token(c, KW_OUTPUT_OPTIONS);
  int option = c.last_status;
  if (option < OPTION_CKT || option > OPTION_OFF) {
    show_error(c, "Illegal Option");
    return 0;
  }
  return option;
}

void cmd_save(Shell& s) {
  Console& c = s.con;
  int option = read_output_option(c);
  if (option == 0) return;
  if (option == OPTION_OFF) {
    if (expect_end_of_line(c)) s.circuit.resultsCopyName.clear();
    return;
  }
  if (option == OPTION_RESP) {
    // Nothing is opened now: each response table opens the file when it begins.
    if (!read_file_name(c, &s.circuit.resultsCopyName, "AC")) s.circuit.resultsCopyName.clear();
    return;
  }
  save_listing(s, option);
}

void cmd_get(Shell& s) { read_circuit_file(s.con, s.circuit, &s.sh.circuit_file); }

// Closes the printer however the listing ends; a Ctrl-Break still delivers what was printed.
struct OpenPrinter {
  std::FILE* file;
  ~OpenPrinter() {
    if (file != nullptr) close_printer(file);
  }
};

void cmd_print(Shell& s) {
  Console& c = s.con;
  int option = read_output_option(c);
  if (option == 0) return;
  if (!expect_end_of_line(c)) {
    show_error(c, "Illegal Option");  // over the "Illegal Format" just shown
    return;
  }
  if (option == OPTION_OFF) {
    s.circuit.resultsCopyName.clear();
    return;
  }
  if (option == OPTION_RESP) {
    if (!printer_available(c)) {
      show_error(c, "Can't Open Printer");
      return;
    }
    s.circuit.resultsCopyName = "PRN";
    return;
  }
  OpenPrinter printer{open_printer(c)};
  if (printer.file == nullptr) {
    show_error(c, "Can't Open Printer");
    return;
  }
  clear_screen(c);
  write_listing(s, OutStream{printer.file}, option);
  std::fputc('\f', printer.file);
  bool printed = close_printer(printer.file);
  printer.file = nullptr;
  console_line_end(c);
  if (!printed) show_error(c, "Printer Error");
}

void cmd_directory(Shell& s) {
  Console& c = s.con;
  std::string& pattern = s.sh.circuit_file;
  int status = read_rest_of_line(c, &pattern, FILE_NAME_SIZE);
  c.last_status = status == TOK_EMPTY ? TOK_EOL : status;
  if (status == TOK_BAD) {
    show_error(c, "Illegal File Name");
    return;
  }
  clear_screen(c);
  if (list_directory(c, ' ', "", "CKT", pattern) == 0) show_error(c, "Illegal File Name");
}
