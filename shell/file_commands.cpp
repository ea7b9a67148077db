// The file and printer commands: SAve, GET, Print and DIRectory.
//
// A save writes a new file beside the old one and renames it into place once it is complete:
// a save that fails ("Can't Write File") or is interrupted by Ctrl-Break leaves the file that
// was there as it was. When the printer cannot be opened (no FERROLAN_PRINTER and no lp
// spooler), Print Ckt, Elem and Freq show "Can't Open Printer" and do nothing else; Print Resp
// shows the same and leaves the copying of response tables as it was. A print job the spooler
// refuses, or a printer file that cannot be written, is reported as "Printer Error".
//
// SAve Touchstone and SAve CSv analyse every frequency entry without showing a table and write
// the data file once the analysis is complete: a message of the analysis or a Ctrl-Break
// during it writes nothing.
#include <cstdio>
#include <string>
#include <vector>

#include "analysis/driver.h"
#include "circuit/circuit_file.h"
#include "circuit/listing.h"
#include "console/filenames.h"
#include "console/host_files.h"
#include "console/input.h"
#include "console/keywords.h"
#include "console/output.h"
#include "console/services.h"
#include "console/terminal.h"
#include "results/export.h"
#include "shell/commands.h"

// ORDER OUTPUT_OPTIONS: positions in KW_OUTPUT_OPTIONS.
constexpr int OPTION_CKT = 1;
constexpr int OPTION_RESP = 2;
constexpr int OPTION_ELEM = 3;
constexpr int OPTION_FREQ = 4;
constexpr int OPTION_OFF = 5;
constexpr int OPTION_TOUCHSTONE = 6;  // SAve only
constexpr int OPTION_CSV = 7;         // SAve only

// The whole circuit, the element lines or the frequency lines to the stream, echoed.
static void write_listing(Shell& s, OutStream stream, int option) {
  switch (option) {
    case OPTION_CKT: circuit_listing(s.con, s.circuit, stream, true); break;
    case OPTION_ELEM:
      list_lines(s.con, s.circuit, stream, LIST_ELEMENTS, 1, element_count(s.circuit), true);
      break;
    case OPTION_FREQ:
      list_lines(s.con, s.circuit, stream, LIST_SWEEPS, 1, sweep_count(s.circuit), true);
      break;
    default: break;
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

// The option word after SAve or Print, OPTION_CKT to `last`; 0 after "Illegal Option".
static int read_output_option(Console& c, int last) {
  c.last_status = next_token(c, KW_OUTPUT_OPTIONS);
  int option = c.last_status;
  if (option < OPTION_CKT || option > last) {
    show_error(c, "Illegal Option");
    return 0;
  }
  return option;
}

static ExportInfo export_info(Shell& s) {
  return {s.circuit.title, date_text(s.con), s.con.edition, s.circuit.source, s.circuit.load};
}

// SAve Touchstone and SAve CSv: the analysis of every frequency entry, without a table,
// formatted as it comes. The file of the completed name is opened first and replaced only when
// the analysis has run to its end and the file is complete: a message of the analysis or a
// Ctrl-Break during it keeps the old file.
static void export_file(Shell& s, const std::string& name, ExportFormat format, double z0) {
  Console& c = s.con;
  const std::string path = host_path(c, name);
  AtomicFile file;
  if (path.empty() || !atomic_open(file, path)) {
    show_error(c, "Can't Open File");
    return;
  }
  size_t expected = 0;
  for (const FreqSweep& e : s.circuit.sweeps) expected += static_cast<size_t>(table_point_count(e));
  ExportRun run;
  if (format == ExportFormat::CSV) {  // the rows go out as they come
    run.sink = file.file;
    run.sinkFd = fileno(file.file);
  }
  export_start(run, format, export_info(s), z0, expected);
  analyze(c, s.circuit, PLOT_MODE_TABLE, export_consumer(run));
  if (run.aborted || run.entriesDone == 0 || run.entriesDone != sweep_count(s.circuit)) return;
  bool written = !run.sinkFailed;
  for (const std::string& part : export_finish(run, z0)) {
    written = written && std::fwrite(part.data(), 1, part.size(), file.file) == part.size();
  }
  written = written && !run.sinkFailed;
  if (!atomic_commit(file) || !written) show_error(c, "Can't Write File");
}

// SAve Touchstone name [Z0]: the S-parameters of every frequency entry into NAME.S2P.
static void save_touchstone(Shell& s) {
  Console& c = s.con;
  std::string name;
  int status = read_word(c, &name, FILE_NAME_SIZE);
  c.last_status = status;
  if (status != TOK_WORD || !check_file_name(c, ' ', "", "S2P", &name)) {
    show_error(c, "Illegal File Name");
    return;
  }
  double z0 = 0;
  c.last_status = read_real(c, &z0, 0.1, 1e8);
  if (c.last_status == TOK_REAL) {
    if (!expect_end_of_line(c)) return;
  } else if (c.last_status != TOK_EOL) {
    show_error(c, "Illegal Resistance Value");
    return;
  }
  // Past the checks of the analysis itself, which come first.
  const Circuit& k = s.circuit;
  const bool analysable = !k.elements.empty() && !k.sweeps.empty() && k.source.node != 0 &&
                          k.load.node != 0 && k.source.node != k.load.node;
  if (z0 == 0 && analysable && (k.source.conductance == 0 || k.load.conductance == 0)) {
    show_error(c, "RS and RL must be Finite");
    return;
  }
  export_file(s, name, ExportFormat::TOUCHSTONE, z0);
}

// SAve CSv name: every response of every point into NAME.CSV.
static void save_csv(Shell& s) {
  Console& c = s.con;
  std::string name;
  if (!read_file_name(c, &name, "CSV")) return;
  export_file(s, name, ExportFormat::CSV, 0);
}

void cmd_save(Shell& s) {
  Console& c = s.con;
  int option = read_output_option(c, OPTION_CSV);
  if (option == 0) return;
  if (option == OPTION_TOUCHSTONE) {
    save_touchstone(s);
    return;
  }
  if (option == OPTION_CSV) {
    save_csv(s);
    return;
  }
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
  int option = read_output_option(c, OPTION_OFF);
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
  if (!list_directory(c, ' ', "", "CKT", pattern)) show_error(c, "Illegal File Name");
}
