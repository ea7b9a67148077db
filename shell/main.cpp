// The program entry shared by both editions: command-line options, then the session.
#include <cstdio>
#include <cstring>

#include "shell/host_stdio.h"
#include "shell/shell.h"

// Handles the command line for both editions, or runs one session on the process host. The first
// argument alone decides: a request for help or the version prints to standard output and returns
// 0, and anything else is reported on standard error with status 2. Without arguments, the Shell
// is given its edition and host before the session starts, and the session's status becomes the
// exit status.
static void print_usage(const Edition& e, std::FILE* to) {
  std::fprintf(to,
               "Usage: %s [--help] [--version]\n"
               "Small-signal AC analysis of linear networks, driven by typed commands.\n"
               "Started without arguments it runs the interactive session; commands are read\n"
               "from standard input, so a script can be piped in.\n"
               "\n"
               "Settings (environment variables):\n"
               "  SOURCE_DATE_EPOCH          the date shown in headings (seconds since 1970)\n"
               "  FERROLAN_PLOT_DIR          directory where every graph page is saved as PNG\n"
               "  FERROLAN_PRINTER           file that receives everything sent to the printer\n"
               "  FERROLAN_DRIVE_A .. _D     host directory that the drive letter stands for\n"
               "\n"
               "See %s(1) for the commands.\n",
               e.program, e.program);
}

int ferrolan_main(const Edition& edition, int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      print_usage(edition, stdout);
      return 0;
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("%s (edition of %s)\n", edition.program, edition.version);
      return 0;
    }
    std::fprintf(stderr, "%s: unknown option '%s'\n", edition.program, argv[i]);
    std::fprintf(stderr, "Usage: %s [--help] [--version]\n", edition.program);
    return 2;
  }
  Shell s;
  s.con.edition = &edition;
  s.con.host = make_stdio_host();
  int status = run_session(s);
  // The host holds written bytes until 8192 have gathered or input is read, so the session's last
  // output may still be in the buffer here.
  stdio_host_flush();
  return status;
}
