// The real programs run with pipes: the plain transcript, graph pages and the command-line options.
#include "host/host_stdio.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "console/services.h"
#include "tests/fixtures.h"
#include "tests/process.h"
#include "tests/session.h"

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
    CommandRun r = run_command(std::string("env ") + k.env + " " + FERROLAN_BINARY, k.script);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, SESSION_TRANSCRIPT);
    EXPECT_EQ(r.err, "");
  }
}

TEST(Transcript, EndOfInputEndsTheRunWithNothingLeftOpen) {
  CommandRun r = run_command(std::string("TERM=dumb ") + FERROLAN_BINARY, "bogus");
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
    std::string out_has;  ///< "" for no output at all
    std::string err_has;
  };
  const Case cases[] = {
      {FERROLAN_BINARY, "--help", 0, "Usage: ferrolan [options] [FILE]", ""},
      {FERROLAN_BINARY, "-h", 0, "FERROLAN_DRIVE_A", ""},
      {FERROLAN88_BINARY, "--help", 0, "man ferrolan88", ""},
      {FERROLAN_BINARY, "--help", 0, "At the prompt, Help lists every command", ""},
      {FERROLAN_BINARY, "--help", 0, "while its graph follows (TUne)", ""},
      {FERROLAN88_BINARY, "--help", 0, "while its graph follows (TUne)", ""},
      {FERROLAN_BINARY, "--version", 0, "ferrolan (edition of 10/3/89)\n", ""},
      {FERROLAN88_BINARY, "--version", 0, "ferrolan88 (edition of 8/15/88)\n", ""},
      {FERROLAN_BINARY, "--verbose", 2, "",
       "ferrolan: unknown option '--verbose'\nUsage: ferrolan"},
      {FERROLAN_BINARY, "a.ckt b.ckt", 2, "", "ferrolan: only one circuit file is taken ('b.ckt')"},
      {FERROLAN_BINARY, "-c", 2, "", "ferrolan: option '-c' needs a value\nUsage: ferrolan"},
      {FERROLAN_BINARY, "-c list -f x", 2, "", "ferrolan: only one of -c and -f, once"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.binary) + " " + k.args);
    CommandRun r = run_command(std::string(k.binary) + " " + k.args, "quit\n");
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
  CommandRun r = run_command(std::string(FERROLAN_BINARY) + " --help", "");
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
    TempDir tmp("pages");
    const std::string& dir = tmp.path;
    ASSERT_FALSE(dir.empty());
    CommandRun r = run_command(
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
  }
}

// Two runs of the program in one image directory: the second numbers on from the first's
// images and replaces none of them.
TEST(GraphPages, TwoRunsInOneDirectoryKeepEveryImage) {
  TempDir tmp("pages");
  const std::string& dir = tmp.path;
  ASSERT_FALSE(dir.empty());
  const std::string command =
      std::string("env TERM=dumb FERROLAN_PLOT_DIR=") + dir + " " + FERROLAN_BINARY;
  ASSERT_EQ(run_command(command, PLOT_SCRIPT).status, 0);
  std::string first = read_file(dir + "/plot001.png");
  ASSERT_FALSE(first.empty());
  auto modified = std::filesystem::last_write_time(dir + "/plot002.png");
  ASSERT_EQ(run_command(command, PLOT_SCRIPT).status, 0);
  for (const char* name : {"plot001.png", "plot002.png", "plot003.png", "plot004.png"})
    EXPECT_TRUE(std::filesystem::is_regular_file(dir + "/" + name)) << name;
  EXPECT_FALSE(std::filesystem::exists(dir + "/plot005.png"));
  EXPECT_EQ(read_file(dir + "/plot001.png"), first);
  EXPECT_EQ(std::filesystem::last_write_time(dir + "/plot002.png"), modified);
  EXPECT_EQ(read_file(dir + "/plot003.png"), first);  // the same page drawn again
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

namespace {

// A host record over streams in memory: the input handed out `chunk` bytes at a time, the
// output collected.
struct MemoryHost {
  StdioHost record;
  std::string input;
  size_t chunk = 4096;
  size_t pos = 0;
  std::string out;

  explicit MemoryHost(ConsoleOutput output, std::string in, size_t chunk_size = 4096)
      : input(std::move(in)), chunk(chunk_size) {
    record.output = output;
    record.read_input = [this](char* buffer, size_t size) -> long {
      size_t n = std::min({size, chunk, input.size() - pos});
      input.copy(buffer, n, pos);
      pos += n;
      return static_cast<long>(n);
    };
    record.write_output = [this](std::string_view bytes) { out.append(bytes); };
  }
};

// The whole session through the host record, as the program runs it.
std::string run_in_memory(ConsoleOutput output, const std::string& script, size_t chunk) {
  MemoryHost m(output, script, chunk);
  Shell s;
  stdio_host_connect(m.record, s.con.host);
  run_session(s);
  stdio_host_finish(m.record);
  return m.out;
}

std::string with_crlf(const std::string& text) {
  std::string crlf;
  for (char ch : text) {
    if (ch == '\n') crlf += '\r';
    crlf += ch;
  }
  return crlf;
}

}  // namespace

// The readers assemble lines however the input arrives: the transcript of a script is the same
// byte for byte whether it comes a byte, a few bytes or all at once, with LF or CR LF ends.
TEST(HostRecord, TranscriptOfAScriptInMemoryWhateverTheChunks) {
  for (const std::string& script : {std::string(SESSION_SCRIPT), with_crlf(SESSION_SCRIPT)}) {
    for (size_t chunk : {size_t{1}, size_t{5}, size_t{4096}}) {
      SCOPED_TRACE(std::to_string(chunk) + (script.find('\r') != std::string::npos ? " crlf" : ""));
      EXPECT_EQ(run_in_memory(ConsoleOutput::TRANSCRIPT, script, chunk), SESSION_TRANSCRIPT);
    }
  }
}

// The h19 stream is the console stream as the program writes it, byte for byte.
TEST(HostRecord, H19StreamInMemoryIsTheConsoleStream) {
  TestSession reference;
  reference.run(SESSION_SCRIPT);
  for (size_t chunk : {size_t{1}, size_t{4096}}) {
    SCOPED_TRACE(chunk);
    EXPECT_EQ(run_in_memory(ConsoleOutput::H19, SESSION_SCRIPT, chunk), reference.bytes);
  }
}

// The h19 stream goes out before each wait for input: with the script at hand there is none
// until its end, so the stream goes out in pieces of the buffer's size and the rest when the
// input ends and when the run ends; a byte at a time, it goes out before each read of one.
TEST(HostRecord, H19StreamGoesOutBeforeEachWaitForInput) {
  const std::string script = std::string(SESSION_SCRIPT) + SESSION_SCRIPT;
  for (size_t chunk : {size_t{1}, size_t{1} << 20}) {
    SCOPED_TRACE(chunk);
    MemoryHost m(ConsoleOutput::H19, script, chunk);
    std::vector<size_t> pieces;
    m.record.write_output = [&](std::string_view bytes) {
      pieces.push_back(bytes.size());
      m.out.append(bytes);
    };
    Shell s;
    stdio_host_connect(m.record, s.con.host);
    run_session(s);
    stdio_host_finish(m.record);
    ASSERT_FALSE(pieces.empty());
    if (chunk == 1) {
      EXPECT_GT(pieces.size(), 10u);
    } else {
      EXPECT_LE(pieces.size(), m.out.size() / 8192 + 2);
    }
  }
}

// A transcript reader hands out one whole line at a time, echoed after the prompt it answers;
// an unterminated last line is a line, and then the input ends.
TEST(HostRecord, TranscriptReaderDeliversWholeLinesThenTheEnd) {
  MemoryHost m(ConsoleOutput::TRANSCRIPT, "ab\r\ncd", 1);
  Host host;
  stdio_host_connect(m.record, host);
  host.write("\x1bY8*Value? ");  // a prompt on row 25, column 11
  std::string got;
  for (int ch = host.read_char(); ch >= 0; ch = host.read_char())
    got.push_back(static_cast<char>(ch));
  EXPECT_EQ(got, "ab\r\ncd");
  EXPECT_EQ(host.read_char(), HOST_EOF);
  stdio_host_finish(m.record);
  EXPECT_EQ(m.out, "Value? ab\ncd\n");
}

// A Ctrl-Break reaches the reader waiting for input; at a terminal it also throws away what was
// typed ahead, while a script keeps its next lines.
TEST(HostRecord, CtrlBreakDropsTypeAheadOnlyAtATerminal) {
  stdio_host_catch_break();
  for (bool terminal : {false, true}) {
    SCOPED_TRACE(terminal ? "terminal" : "script");
    MemoryHost m(ConsoleOutput::H19, "one\ntwo\n");
    m.record.stdin_terminal = terminal;
    Host host;
    stdio_host_connect(m.record, host);
    EXPECT_EQ(host.read_char(), 'o');
    EXPECT_FALSE(host.take_break());
    std::raise(SIGINT);
    EXPECT_TRUE(host.take_break());
    EXPECT_FALSE(host.take_break());  // once for each Ctrl-Break
    EXPECT_EQ(host.read_char(), terminal ? HOST_EOF : 'n');
  }
  // A Ctrl-Break while the reader waits for more input ends the wait.
  MemoryHost m(ConsoleOutput::TRANSCRIPT, "");
  Host host;
  stdio_host_connect(m.record, host);
  std::raise(SIGINT);
  EXPECT_EQ(host.read_char(), HOST_BREAK);
  EXPECT_EQ(host.read_char(), HOST_EOF);
  std::signal(SIGINT, SIG_DFL);
}

// A Ctrl-Break that another thread takes (a library's worker, whose signals are open) is sent on
// to the thread that waits for keys: held back there outside a wait, it is pending for that
// thread, and the wait it lets in again ends.
TEST(HostRecord, ACtrlBreakTakenOnAnotherThreadIsSentOnToTheWaitingThread) {
  stdio_host_catch_break();
  sigset_t intr, before;
  sigemptyset(&intr);
  sigaddset(&intr, SIGINT);
  pthread_sigmask(SIG_BLOCK, &intr, &before);
  std::thread other([] {
    sigset_t open;
    sigemptyset(&open);
    sigaddset(&open, SIGINT);
    pthread_sigmask(SIG_UNBLOCK, &open, nullptr);
    pthread_kill(pthread_self(), SIGINT);
  });
  other.join();
  sigset_t pending;
  sigpending(&pending);
  EXPECT_EQ(sigismember(&pending, SIGINT), 1);
  MemoryHost m(ConsoleOutput::H19, "");
  Host host;
  stdio_host_connect(m.record, host);
  pthread_sigmask(SIG_SETMASK, &before, nullptr);  // taken here now
  EXPECT_TRUE(host.take_break());
  EXPECT_FALSE(host.take_break());
  std::signal(SIGINT, SIG_DFL);
  stdio_host_finish(m.record);
}

// A console on the host polls for a Ctrl-Break through the flag the host names, and sees each
// one once.
TEST(HostRecord, PollsSeeACtrlBreakThroughTheHostsFlag) {
  stdio_host_catch_break();
  MemoryHost m(ConsoleOutput::H19, "");
  Console c;
  stdio_host_connect(m.record, c.host);
  ASSERT_NE(c.host.break_flag, nullptr);
  c.phase = BreakPhase::COMMAND;
  EXPECT_FALSE(poll_abort(c));
  std::raise(SIGINT);
  EXPECT_TRUE(poll_abort(c));
  EXPECT_FALSE(poll_abort(c));
  std::signal(SIGINT, SIG_DFL);
  stdio_host_finish(m.record);
}

namespace {

GraphicsState small_page() {
  GraphicsState g;
  gfx_open(g, MODE_448);
  gfx_point(g, 10, 10);
  return g;
}

// A host record drawing the screen on a terminal of the given size, its start-up bytes taken.
void start_screen(MemoryHost& m, int lines, int columns, const char* environment) {
  ASSERT_TRUE(load_term_caps("xterm-256color", host_screen(m.record).caps));
  m.record.environment = {environment};
  tty_start(host_screen(m.record), lines, columns, m.record.out_buffer);
  stdio_host_flush(m.record);
  m.out.clear();
}

}  // namespace

// The finished page covers the text screen as a picture for the terminal the environment names;
// meanwhile the console stream only changes the screen in memory; then the picture is taken away
// by the bytes that match it and the text screen is drawn again, with what came meanwhile.
TEST(HostRecord, GraphPageCoversTheScreenAndTheTextScreenComesBack) {
  MemoryHost m(ConsoleOutput::SCREEN, "");
  start_screen(m, 30, 100, "TERM=xterm-kitty");
  Host host;
  stdio_host_connect(m.record, host);
  host.write("\x1bY  before");
  PlotDisplay display = stdio_host_plot_display(m.record);
  GraphicsState g = small_page();
  display.show(g);
  size_t image = m.out.find("\x1b_G");
  ASSERT_NE(image, std::string::npos);
  EXPECT_LT(m.out.find("before"), image);  // the text went out before the picture covered it
  std::string picture = term_picture_render(page_image(g), m.record.drawn);
  EXPECT_TRUE(m.out.ends_with(picture));  // the page as the picture library draws it
  EXPECT_EQ(m.record.drawn.protocol, PictureProtocol::KITTY);
  EXPECT_EQ(m.record.drawn.columns, 100);
  EXPECT_EQ(m.record.drawn.rows, 30);
  m.out.clear();
  host.write("\x1bY! during");
  stdio_host_flush(m.record);
  EXPECT_EQ(m.out, "");
  display.hide();
  EXPECT_EQ(m.out.rfind("\x1b_Ga=d", 0), 0u) << m.out;  // the kitty image deleted first
  EXPECT_NE(m.out.find("before"), std::string::npos);
  EXPECT_NE(m.out.find("during"), std::string::npos);
  m.out.clear();
  display.hide();  // nothing is up any more
  EXPECT_EQ(m.out, "");
}

// Only a terminal the screen is drawn on shows pictures: not the h19 stream, not a transcript,
// not a terminal too small for the screen (which shows a notice instead).
TEST(HostRecord, GraphPageShownOnlyWhereTheScreenIsDrawn) {
  struct Case {
    const char* what;
    ConsoleOutput output;
    int lines;
  };
  const Case cases[] = {
      {"h19", ConsoleOutput::H19, 25},
      {"transcript", ConsoleOutput::TRANSCRIPT, 25},
      {"too small", ConsoleOutput::SCREEN, 20},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    MemoryHost m(k.output, "");
    if (k.output == ConsoleOutput::SCREEN) start_screen(m, k.lines, 80, "TERM=xterm-kitty");
    PlotDisplay display = stdio_host_plot_display(m.record);
    GraphicsState g = small_page();
    display.show(g);
    display.hide();
    EXPECT_FALSE(host_screen(m.record).hidden);
    EXPECT_EQ(m.out, "");
    int columns, rows, cell_width, cell_height;
    EXPECT_FALSE(stdio_host_picture_size(m.record, columns, rows, cell_width, cell_height));
  }
}

// A live page: the picture above its text rows, for a terminal that also gives the keys; a
// second page in symbols is written over the first without the screen blanked between them.
TEST(HostRecord, LivePageIsThePictureAboveItsRowsReplacedInPlace) {
  MemoryHost m(ConsoleOutput::SCREEN, "");
  start_screen(m, 25, 80, "TERM=xterm-256color");
  PlotDisplay display = stdio_host_plot_display(m.record);
  EXPECT_FALSE(display.live());  // the keys do not come from a terminal
  m.record.stdin_terminal = true;
  EXPECT_TRUE(display.live());
  GraphicsState g = small_page();
  std::vector<PictureRow> rows = {{"  1   RES  r1", 6, 3}, {" R = 50", 0, 0}, {" keys", 0, 0}};
  display.showLive(g, rows);
  EXPECT_EQ(m.record.drawn.protocol, PictureProtocol::SYMBOLS);
  EXPECT_NE(m.out.find("\x1b[2J"), std::string::npos);
  EXPECT_TRUE(m.out.ends_with(term_picture_rows(rows, 25, 80))) << m.out;
  TermPictureSetup above = m.record.drawn;
  above.rows = 22;
  above.direct = true;
  std::string picture = term_picture_render(page_image(g), above);
  EXPECT_NE(m.out.find(picture.substr(11)), std::string::npos);  // after the blanking
  m.out.clear();
  gfx_point(g, 300, 300);
  rows[1].text = " R = 51";
  display.showLive(g, rows);
  EXPECT_EQ(m.out.find("\x1b[2J"), std::string::npos) << m.out;
  EXPECT_TRUE(m.out.ends_with(term_picture_rows(rows, 25, 80)));
  EXPECT_NE(m.out.find(term_picture_render(page_image(g), above).substr(11)), std::string::npos);
  m.out.clear();
  display.hide();
  EXPECT_FALSE(host_screen(m.record).hidden);
  EXPECT_TRUE(m.record.rows.empty());
  EXPECT_NE(m.out.find("\x1b[2J"), std::string::npos);  // the picture taken away
}
