// The real programs run with pipes: the plain transcript, graph pages and the command-line options.
#include "host/host_stdio.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/session.h"

struct ProgramRun {
  int status = -1;  ///< the exit status, or -1 when the program did not exit normally
  std::string out;
  std::string err;
};

// Runs a shell command line with input on its standard input; both outputs are collected.
static ProgramRun run_command(const std::string& command, const std::string& input) {
  char dir_template[] = "/tmp/ferrolan-host-test-XXXXXX";
  const char* dir = mkdtemp(dir_template);
  ProgramRun r;
  if (dir == nullptr) return r;
  std::string in = std::string(dir) + "/in", out = std::string(dir) + "/out",
              err = std::string(dir) + "/err";
  std::ofstream(in, std::ios::binary) << input;
  std::string line = "(" + command + ") <" + in + " >" + out + " 2>" + err;
  int raw = std::system(line.c_str());
  if (raw != -1 && WIFEXITED(raw)) r.status = WEXITSTATUS(raw);
  auto slurp = [](const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
  };
  r.out = slurp(out);
  r.err = slurp(err);
  std::remove(in.c_str());
  std::remove(out.c_str());
  std::remove(err.c_str());
  rmdir(dir);
  return r;
}

static const char* const SESSION_SCRIPT =
    "bogus\n1/3\nappend elem\nres r1 1 x\nres r1 1 0 50\ncap c1 1 0 10p\n\n"
    "rs 50 1\nrs\n75\nlist\nquit\nlist\n";

static const char* const SESSION_TRANSCRIPT =
    "\n"
    "                        Ferrolan           10/3/89\n"
    "Command? bogus\n"
    "? Illegal Command\n"
    "Command? 1/3\n"
    " 333.33333m\n"
    "Command? append elem\n"
    "\n"
    "\n"
    "    1   res r1 1 x\n"
    "? Illegal Node\n"
    "    1   res r1 1 0 50\n"
    "    2   cap c1 1 0 10p\n"
    "    3\n"
    "Command? rs 50 1\n"
    "Command? rs\n"
    "R =  50.00  1\n"
    "R: 75\n"
    "Command? list\n"
    "\n"
    "\n"
    "    RS =  75.00  1\n"
    "    RL =  INF   0\n"
    "\n"
    "  1   RES         r1  1  0        50.0000\n"
    "  2   CAP         c1  1  0        10.0000p\n"
    "Command? quit\n";

// Whatever TERM says (except h19 and z100), output to a pipe is the plain transcript.
TEST(Transcript, PipedScriptGivesTheTranscriptByteForByte) {
  struct Case {
    const char* env;
    std::string script;
  };
  std::string crlf;
  for (const char* p = SESSION_SCRIPT; *p != '\0'; ++p) {
    if (*p == '\n') crlf += '\r';
    crlf += *p;
  }
  const Case cases[] = {
      {"TERM=dumb", SESSION_SCRIPT},
      {"-u TERM", SESSION_SCRIPT},
      {"TERM=xterm-256color", SESSION_SCRIPT},
      {"TERM=dumb", crlf},  // a CR before each LF changes nothing
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.env);
    ProgramRun r = run_command(std::string("env ") + k.env + " " + FERROLAN_BINARY, k.script);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, SESSION_TRANSCRIPT);
    EXPECT_EQ(r.err, "");
  }
}

TEST(Transcript, EndOfInputEndsTheRunWithNothingLeftOpen) {
  ProgramRun r = run_command(std::string("TERM=dumb ") + FERROLAN_BINARY, "bogus");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            "\n                        Ferrolan           10/3/89\n"
            "Command? bogus\n? Illegal Command\n");
}

TEST(Options, HelpVersionAndWrongOptions) {
  struct Case {
    const char* binary;
    const char* args;
    int status;
    std::string out_has;   ///< "" for no output at all
    std::string err_has;
  };
  const Case cases[] = {
      {FERROLAN_BINARY, "--help", 0, "Usage: ferrolan [--help] [--version]", ""},
      {FERROLAN_BINARY, "-h", 0, "FERROLAN_DRIVE_A", ""},
      {FERROLAN88_BINARY, "--help", 0, "man ferrolan88", ""},
      {FERROLAN_BINARY, "--help", 0, "At the prompt, Help lists every command", ""},
      {FERROLAN_BINARY, "--version", 0, "ferrolan (edition of 10/3/89)\n", ""},
      {FERROLAN88_BINARY, "--version", 0, "ferrolan88 (edition of 8/15/88)\n", ""},
      {FERROLAN_BINARY, "--verbose", 2, "", "ferrolan: unknown option '--verbose'\nUsage: ferrolan"},
      {FERROLAN_BINARY, "amp.ckt", 2, "", "ferrolan: no arguments are taken ('amp.ckt')"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.binary) + " " + k.args);
    ProgramRun r = run_command(std::string(k.binary) + " " + k.args, "quit\n");
    EXPECT_EQ(r.status, k.status);
    if (k.out_has.empty()) {
      EXPECT_EQ(r.out, "");
    } else {
      EXPECT_NE(r.out.find(k.out_has), std::string::npos) << r.out;
    }
    if (k.err_has.empty()) {
      EXPECT_EQ(r.err, "");
    } else {
      EXPECT_EQ(r.err.rfind(k.err_has, 0), 0u) << r.err;
    }
  }
}

TEST(Options, HelpNamesEverySetting) {
  ProgramRun r = run_command(std::string(FERROLAN_BINARY) + " --help", "");
  for (const char* name : {"SOURCE_DATE_EPOCH", "FERROLAN_PLOT_DIR", "FERROLAN_PRINTER",
                           "FERROLAN_DRIVE_A", "TERM", "XDG_STATE_HOME", "h19"}) {
    EXPECT_NE(r.out.find(name), std::string::npos) << name;
  }
}

// A low-pass typed in, its gain plotted over two frequency entries: two pages, each ended by
// the empty line that follows.
static const char* const PLOT_SCRIPT =
    "new elem\nres r1 1 2 50\ncap c1 2 0 1n\n\nnew freq\nlin 1M 10M 1M\nlin 1M 5M 1M\n\n"
    "rs 50 1\nrl 50 2\nplot g m -20 0\n\n\nquit\n";

// Without a terminal to show them on, graph pages go to the images alone: the h19 stream is the
// program's console stream byte for byte, whatever terminal the environment names, and a
// transcript stays plain text.
TEST(GraphPages, PipedOutputCarriesNoPictureOnlyTheImages) {
  TestSession reference;
  reference.run(PLOT_SCRIPT);
  struct Case {
    const char* env;
    bool h19;
  };
  const Case cases[] = {
      {"TERM=h19 TERM_PROGRAM=iTerm.app KITTY_WINDOW_ID=1 COLORTERM=truecolor", true},
      {"TERM=z100", true},
      {"TERM=xterm-256color KITTY_WINDOW_ID=1", false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.env);
    char dir_template[] = "/tmp/ferrolan-pages-XXXXXX";
    std::string dir = mkdtemp(dir_template);
    ProgramRun r = run_command(
        std::string("env ") + k.env + " FERROLAN_PLOT_DIR=" + dir + " " + FERROLAN_BINARY,
        PLOT_SCRIPT);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    if (k.h19) {
      EXPECT_EQ(r.out, reference.bytes);
    } else {
      EXPECT_EQ(r.out.find('\x1b'), std::string::npos);
      EXPECT_NE(r.out.find("Command? plot g m -20 0\n"), std::string::npos) << r.out;
    }
    EXPECT_TRUE(std::filesystem::is_regular_file(dir + "/plot001.png"));
    EXPECT_TRUE(std::filesystem::is_regular_file(dir + "/plot002.png"));
    std::filesystem::remove_all(dir);
  }
}

// The picture takes the host's size; a sixel image needs the cell size in pixels to fit (over
// ssh or a terminal that keeps it to itself it is unknown), and inside tmux symbols serve.
TEST(GraphPages, PictureSetupFollowsTheTerminalAndItsCellSize) {
  struct Case {
    std::vector<std::string> environment;
    int cell_width, cell_height;
    PictureProtocol protocol;
    int setup_cell_width, setup_cell_height;
  };
  const Case cases[] = {
      {{"TERM=foot"}, 9, 18, PictureProtocol::SIXEL, 9, 18},
      {{"TERM=foot"}, 0, 0, PictureProtocol::SYMBOLS, 10, 20},
      {{"TERM=foot", "TMUX=/tmp/tmux-1000/default,1,0"}, 9, 18, PictureProtocol::SYMBOLS, 9, 18},
      {{"TERM=xterm-kitty"}, 0, 0, PictureProtocol::KITTY, 10, 20},  // scaled to the cells
      {{"TERM=xterm-256color", "TERM_PROGRAM=iTerm.app"}, 0, 0, PictureProtocol::ITERM2, 10, 20},
      {{"TERM=xterm-256color"}, 8, 16, PictureProtocol::SYMBOLS, 8, 16},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.environment[0] + " " + std::to_string(k.environment.size()) + " " +
                 std::to_string(k.cell_width));
    TermPictureSetup s = picture_setup_for(k.environment, 132, 43, k.cell_width, k.cell_height);
    EXPECT_EQ(s.protocol, k.protocol);
    EXPECT_EQ(s.columns, 132);
    EXPECT_EQ(s.rows, 43);
    EXPECT_EQ(s.cell_width, k.setup_cell_width);
    EXPECT_EQ(s.cell_height, k.setup_cell_height);
  }
}
