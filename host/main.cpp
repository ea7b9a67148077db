// The program entry shared by both editions: command-line options, then the session.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host/host_stdio.h"
#include "host/main.h"
#include "shell/shell.h"

static void print_usage(const Edition& e, std::FILE* to) {
  std::fprintf(to, "Usage: %s [--help] [--version]\n", e.program);
}

static void print_help(const Edition& e) {
  print_usage(e, stdout);
  std::printf(
      "\n"
      "Small-signal AC analysis of linear networks, driven by typed commands: describe a\n"
      "circuit of numbered elements between numbered nodes, give the source and load\n"
      "terminations and the frequencies, then tabulate (ANal) or plot (Plot) its responses,\n"
      "or tune an element's values with the keys while its graph follows (TUne).\n"
      "Started without arguments it runs the interactive session; QUIT ends it.\n"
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
      "  -h, --help     show this help and exit\n"
      "  --version      show the edition and its version and exit\n"
      "\n"
      "Exit status: 0 after QUIT or the end of the input; 1 when the terminal is too small\n"
      "(80 x 25 is needed); 2 for a wrong option.\n"
      "\n"
      "At the prompt, Help lists every command, element and option, and Help WORD tells\n"
      "more about one (Help Plot, Help Res). The commands are described in %s(1):\n"
      "man %s, and in docs/reference.md.\n",
      e.program, e.program, e.program);
}

int ferrolan_main(const Edition& edition, int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      print_help(edition);
      return 0;
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("%s (edition of %s)\n", edition.program, edition.version);
      return 0;
    }
    if (argv[i][0] == '-') {
      std::fprintf(stderr, "%s: unknown option '%s'\n", edition.program, argv[i]);
    } else {
      std::fprintf(stderr, "%s: no arguments are taken ('%s')\n", edition.program, argv[i]);
    }
    print_usage(edition, stderr);
    std::fprintf(stderr, "Try '%s --help' for more information.\n", edition.program);
    return 2;
  }
  std::fflush(stdout);
  StdioHost host;
  Shell s;
  s.con.edition = &edition;
  std::string error;
  if (!stdio_host_start(host, edition, s.con.host, error)) {
    std::fprintf(stderr, "%s: %s\n", edition.program, error.c_str());
    return 1;
  }
  s.plot.display = stdio_host_plot_display(host);
  int status = run_session(s);
  stdio_host_finish(host);
  return status;
}
