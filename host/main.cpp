// The program entry shared by both editions: command-line options, then the session.
#include <malloc.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/command_line.h"
#include "host/host_stdio.h"
#include "host/main.h"
#include "shell/shell.h"

// The caller picks the stream: standard output when help was asked for, standard error after a
// wrong option.
static void print_usage(const Edition& e, std::FILE* to) {
  std::fprintf(to, "Usage: %s [options] [FILE]\n", e.program);
}

// The text is one printf format with five %s, each filled with the program's name. A %s added or
// removed needs the argument list changed with it, and a literal percent sign has to be written
// %%.
static void print_help(const Edition& e) {
  print_usage(e, stdout);
  std::printf(
      "\n"
      "Small-signal AC analysis of linear networks, driven by typed commands: describe a\n"
      "circuit of numbered elements between numbered nodes, give the source and load\n"
      "terminations and the frequencies, then tabulate (ANal) or plot (Plot) its responses,\n"
      "or tune an element's values with the keys while its graph follows (TUne).\n"
      "Started without arguments it runs the interactive session; QUIT ends it. A FILE is\n"
      "a circuit file, loaded as GET loads one before the first prompt.\n"
      "\n"
      "Input and output:\n"
      "  On a terminal the screen is drawn through terminfo (TERM), with line editing and\n"
      "  a history of typed lines (Up, Down, Ctrl-R). Commands can also come from a file or\n"
      "  a pipe:  %s < session.txt\n"
      "  When standard output is not a terminal the program writes a plain transcript; a\n"
      "  message there is a line starting with \"? \".\n"
      "  With TERM=h19 or TERM=z100 standard output carries the console's own escape\n"
      "  sequences, unchanged.\n"
      "\n"
      "Settings (environment variables):\n"
      "  SOURCE_DATE_EPOCH       the date shown in headings (seconds since 1970, UTC)\n"
      "  FERROLAN_PLOT_DIR       directory where every graph page is saved as a PNG image\n"
      "  FERROLAN_PRINTER        file that receives everything sent to the printer PRN\n"
      "                          (default: the print spooler lp, where installed)\n"
      "  FERROLAN_DRIVE_A .. _D  host directory that the drive letter A: .. D: stands for\n"
      "  FERROLAN_THREADS        threads that solve a long sweep, 1 to 8 (default: the cores,\n"
      "                          at most 4)\n"
      "  XDG_STATE_HOME          the history is kept in $XDG_STATE_HOME/ferrolan/history\n"
      "                          (default ~/.local/state/ferrolan/history)\n"
      "\n"
      "Options:\n"
      "  -c COMMANDS     run these command lines instead of reading standard input, then\n"
      "                  end as QUIT does; a newline or ';' ends each line:\n"
      "                    %s -c 'get amp;save t amp' \n"
      "  -f SCRIPT       the same with the command lines of a file\n"
      "  --plot-dir DIR  save every graph page in DIR as a PNG image (as FERROLAN_PLOT_DIR)\n"
      "  -h, --help      show this help and exit\n"
      "  --version       show the edition and its version and exit\n"
      "\n"
      "Batch runs (-c, -f): entry lines and the other answers a command asks for come from\n"
      "the same lines; the output is the plain transcript (or the TERM=h19 stream) even on a\n"
      "terminal; a graph page is saved, where a directory is given, and does not wait for\n"
      "Return. The first message ends the run: it goes to standard error as\n"
      "  %s: SCRIPT:LINE: Message      (SCRIPT is -c for -c lines)\n"
      "and nothing after it runs.\n"
      "\n"
      "Exit status: 0 after QUIT or the end of the input (in a batch run: when no command\n"
      "showed a message); 1 when a batch run ended at a message (the FILE's message too), or\n"
      "the terminal is too small (80 x 25 is needed); 2 for a wrong option or a script that\n"
      "cannot be read.\n"
      "\n"
      "At the prompt, Help lists every command, element and option, and Help WORD tells\n"
      "more about one (Help Plot, Help Res). The commands are described in %s(1):\n"
      "man %s, and in docs/reference.md.\n",
      e.program, e.program, e.program, e.program, e.program);
}

// The whole of a file; false when it cannot be read.
static bool read_whole_file(const std::string& path, std::string* text) {
  // The bytes are appended to *text, which is not cleared first, and after a failed read it may
  // hold the part read so far.
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  char buffer[8192];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text->append(buffer, n);
  // fread returns 0 both at the end and on an error, so ferror tells them apart, and it has to be
  // asked before fclose ends the stream. A directory, for one, opens on Linux but fails here.
  const bool ok = std::ferror(f) == 0;
  std::fclose(f);
  return ok;
}

// Works in stages, each of which can end the run: options, then help or version, then the script,
// then the host. Only when all have passed does the session start, so a wrong option or an
// unreadable script is reported before the host is started.
int ferrolan_main(const Edition& edition, int argc, char** argv) {
  // Memory freed at the top of the heap stays for the next analysis instead of going back to
  // the system at once, to be asked for (and faulted in) again: a run of one analysis gave
  // some 40 KB back twice, at two system calls.
  mallopt(M_TRIM_THRESHOLD, 1 << 20);
  CommandLine line;
  std::string error;
  if (!parse_command_line(argc - 1, argv + 1, &line, &error)) {
    std::fprintf(stderr, "%s: %s\n", edition.program, error.c_str());
    print_usage(edition, stderr);
    std::fprintf(stderr, "Try '%s --help' for more information.\n", edition.program);
    return EXIT_USAGE;
  }
  // Help is looked at before version, so it wins when both are set.
  if (line.help) {
    print_help(edition);
    return 0;
  }
  if (line.version) {
    std::printf("%s (edition of %s)\n", edition.program, edition.version);
    return 0;
  }
  // Stays empty outside a batch run. It lives at function level because the batch reader below
  // refers to it for as long as the session runs.
  std::string script;
  if (!line.script_path.empty()) {
    if (!read_whole_file(line.script_path, &script)) {
      std::fprintf(stderr, "%s: %s: %s\n", edition.program, line.script_path.c_str(),
                   std::strerror(errno));
      return EXIT_USAGE;
    }
  } else if (line.batch) {
    script = commands_as_lines(line.commands);
  }
  // Text left in the stdio buffer would come out after bytes written straight to the descriptor,
  // so the buffer is emptied before the host exists.
  std::fflush(stdout);
  // Declared after script and before s: destruction runs in reverse, so the session goes first,
  // then the host, then the text its reader refers to.
  StdioHost host;
  host.batch = line.batch;
  if (line.batch) {
    size_t at = 0;
    // Serves the script the way read() serves a file. With the 10 bytes "list\nquit\n" and a
    // buffer of 8, the calls return 8, then 2, then 0 from there on. The position is captured by
    // value because the variable ends with this block; a copy of the function therefore carries a
    // position of its own.
    host.read_input = [&script, at](char* buffer, size_t size) mutable -> long {
      const size_t n = std::min(size, script.size() - at);
      std::memcpy(buffer, script.data() + at, n);
      at += n;
      return static_cast<long>(n);
    };
  }
  Shell s;
  // Only the address is kept, so the edition must outlive s.
  s.con.edition = &edition;
  s.sh.start_file = line.file;
  // The settings, read once for the host and the session.
  s.con.settings = read_settings([](const char* name) -> const char* { return std::getenv(name); });
  // On failure the session never runs and stdio_host_finish is not called. A 60 x 20 terminal ends
  // here with status 1.
  if (!stdio_host_start(host, edition, *s.con.settings, s.con.host, error)) {
    std::fprintf(stderr, "%s: %s\n", edition.program, error.c_str());
    return 1;
  }
  // The host had its own batch flag before it started; this one is for the session. It is set
  // after the start call, which is handed s.con.host and could overwrite an earlier value.
  s.con.host.batch = line.batch;
  // The option stands for the setting.
  if (!line.plot_dir.empty()) s.con.settings->plot_dir = line.plot_dir;
  s.plot.display = stdio_host_plot_display(host);
  int status = run_session(s);
  // Done whatever the status, and ahead of the report, so that the line on standard error comes
  // once the host has finished with the terminal.
  stdio_host_finish(host);
  // Only a batch run that ended at a message gets this line. With -c 'rs 50 1;list;bogus;list
  // elem' the third line fails and the report reads "ferrolan: -c:3: Illegal Command".
  if (line.batch && status == EXIT_MESSAGE) {
    const std::string report =
        batch_message_line(edition.program, line, s.con.last_message_line, s.con.last_message);
    std::fprintf(stderr, "%s\n", report.c_str());
  }
  return status;
}
