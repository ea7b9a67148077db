// The program in a real terminal: it runs inside tmux, keys go in with send-keys, and the
// screen comes back with capture-pane.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/process.h"

static bool have_tmux() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

// One tmux server of its own with one pane that runs the program through a small script: the
// script notes the program's process id and, when it has ended, its exit status, then waits
// so that the pane shows what the program left behind.
class Tmux {
 public:
  Tmux() {
    char dir_template[] = "/tmp/ferrolan-tmux-XXXXXX";
    dir_ = mkdtemp(dir_template);
    server_ = "ferrolan-test-" + std::to_string(getpid()) + "-" + std::to_string(++count_);
    // The script keeps its own Ctrl-C away (it would end the script after the program).
    std::ofstream(dir_ + "/run.sh")
        << "trap : INT\n"
           "ulimit -c 0\n"
           "sh -c 'echo $$ > \"$1/pid\"; exec \"$2\"' sh \"$DIR\" \"$BIN\"\n"
           "echo $? > \"$DIR/status.tmp\"\n"
           "mv \"$DIR/status.tmp\" \"$DIR/status\"\n"
           "sleep 60\n";
    // With job control, as an interactive shell runs it: Ctrl-Z stops the program; the file
    // "go" lets the shell continue it in the foreground. (No loop around fg: bash leaves a
    // loop whose job stops.)
    std::ofstream(dir_ + "/job.sh") << "set -m\n"
                                       "\"$BIN\" &\n"
                                       "echo $! > \"$DIR/pid\"\n"
                                       "fg >/dev/null\n"
                                       "echo $? > \"$DIR/stopped\"\n"
                                       "while [ ! -e \"$DIR/go\" ]; do sleep 0.05; done\n"
                                       "fg >/dev/null\n"
                                       "echo $? > \"$DIR/status.tmp\"\n"
                                       "mv \"$DIR/status.tmp\" \"$DIR/status\"\n"
                                       "sleep 60\n";
  }

  ~Tmux() {
    tmux("kill-server");
    std::system(("rm -rf " + sh_quoted(dir_)).c_str());
  }

  std::string tmux(const std::string& args) {
    return command_output("tmux -L " + server_ + " -f /dev/null " + args + " 2>/dev/null");
  }
  void start(int columns, int lines, const std::string& term = "tmux-256color",
             const char* script = "sh run.sh") {
    std::remove((dir_ + "/status").c_str());
    std::remove((dir_ + "/pid").c_str());
    std::string env = "env -i PATH=/usr/bin:/bin HOME=" + sh_quoted(dir_) +
                      " XDG_STATE_HOME=" + sh_quoted(dir_ + "/state") + " TERM=" + term +
                      " DIR=" + sh_quoted(dir_) + " BIN=" + sh_quoted(FERROLAN_BINARY) + " " +
                      script;
    tmux("kill-session -t t");
    tmux("new-session -d -s t -c " + sh_quoted(dir_) + " -x " + std::to_string(columns) + " -y " +
         std::to_string(lines) + " " + sh_quoted(env));
  }
  void keys(const std::string& args) { tmux("send-keys -t t " + args); }
  void type(const std::string& text) { tmux("send-keys -t t -l " + sh_quoted(text)); }
  // The pane's rows (from 0); with escapes, the video sequences are kept.
  std::vector<std::string> rows(bool escapes = false) {
    std::string text = tmux(std::string("capture-pane -p -t t") + (escapes ? " -e" : ""));
    std::vector<std::string> out;
    std::stringstream ss(text);
    for (std::string line; std::getline(ss, line);) out.push_back(line);
    return out;
  }
  std::string row(int r, bool escapes = false) {
    std::vector<std::string> all = rows(escapes);
    return r < static_cast<int>(all.size()) ? all[r] : "";
  }
  std::string show(const std::string& format) {
    std::string s = tmux("display-message -p -t t " + sh_quoted(format));
    if (!s.empty() && s.back() == '\n') s.pop_back();
    return s;
  }
  // Waits up to ten seconds for the condition; false when it never came.
  bool wait_for(const std::function<bool()>& condition) {
    for (int i = 0; i < 500; ++i) {
      if (condition()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return condition();
  }
  bool row_is(int r, const std::string& text) {
    return wait_for([&] { return row(r) == text; });
  }
  std::string file(const std::string& name) {
    std::ifstream f(dir_ + "/" + name);
    std::stringstream ss;
    ss << f.rdbuf();
    std::string s = ss.str();
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    return s;
  }
  // The program's exit status once it has ended ("" if it does not end in time).
  std::string exit_status() {
    wait_for([&] { return !file("status").empty(); });
    return file("status");
  }
  int pid() {
    wait_for([&] { return !file("pid").empty(); });
    return std::atoi(file("pid").c_str());
  }
  // What tells whether the terminal was given back: second screen, cursor shown, full region.
  std::string terminal_state() {
    return show(
        "alt=#{alternate_on} cursor=#{cursor_flag} region=#{scroll_region_upper}-"
        "#{scroll_region_lower}");
  }
  // Waits until the program has taken every key sent so far and waits for the next one: the
  // terminal's input queue is empty and the program sleeps, twice in a row. A check that keys
  // changed nothing comes after this sign, so it cannot pass only because it came too early.
  bool wait_until_program_waits() {
    const std::string tty = show("#{pane_tty}");
    const int program = pid();
    int idle = 0;
    return wait_for([&] {
      idle = keys_taken(tty) && sleeping(program) ? idle + 1 : 0;
      return idle >= 2;
    });
  }
  const std::string& dir() const { return dir_; }

 private:
  // Nothing typed at the terminal is left for the program to read. (Where the program waits for
  // keys, the terminal is out of canonical mode: the queue counts every key, not whole lines.)
  static bool keys_taken(const std::string& tty) {
    int fd = ::open(tty.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return false;
    int pending = -1;
    bool empty = ::ioctl(fd, FIONREAD, &pending) == 0 && pending == 0;
    ::close(fd);
    return empty;
  }
  // The process sleeps (waits for something) rather than runs.
  static bool sleeping(int pid) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    size_t close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'S';
  }

  static inline int count_ = 0;
  std::string dir_;
  std::string server_;
};

static const std::string BANNER = std::string(24, ' ') + "Ferrolan           10/3/89";

// The end-to-end tests: each is skipped where tmux is not installed.
class TmuxEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!have_tmux()) GTEST_SKIP() << "tmux is not installed";
  }
};

// QUIT at the prompt: the program ends with status 0 and the terminal is left in the state given.
static void quit_leaving(Tmux& t, const std::string& state) {
  t.type("quit");
  t.keys("Enter");
  EXPECT_EQ(t.exit_status(), "0");
  EXPECT_EQ(t.terminal_state(), state);
}

TEST_F(TmuxEndToEnd, InteractiveSessionLooksAndBehavesAsOnItsConsole) {
  Tmux t;
  t.start(80, 25);
  ASSERT_TRUE(t.row_is(1, BANNER)) << t.row(1);
  EXPECT_EQ(t.row(24), " Command?");
  EXPECT_EQ(t.show("#{cursor_x},#{cursor_y}"), "10,24");        // column 11 of the bottom row
  EXPECT_EQ(t.terminal_state(), "alt=0 cursor=1 region=0-23");  // the first screen: scrollback

  // A message in reverse video in the message area.
  t.type("bogus");
  t.keys("Enter");
  ASSERT_TRUE(t.wait_for([&] { return t.row(24).find("Illegal Command") != std::string::npos; }));
  EXPECT_EQ(t.row(24), " Command?" + std::string(35, ' ') + "Illegal Command");
  EXPECT_NE(t.row(24, true).find("\x1b[7mIllegal Command"), std::string::npos);

  // Thirty element lines and their listing scroll above the status line, which stays.
  t.type("append elem");
  t.keys("Enter");
  for (int i = 1; i <= 30; ++i) {
    t.type("res r" + std::to_string(i) + " " + std::to_string(i) + " 0 50");
    t.keys("Enter");
  }
  t.keys("Enter");
  ASSERT_TRUE(t.row_is(24, " Command?"));
  t.type("list");
  t.keys("Enter");
  auto listed_last = [&] {
    for (const std::string& r : t.rows()) {
      if (r.rfind(" 30   RES", 0) == 0) return true;
    }
    return false;
  };
  ASSERT_TRUE(t.wait_for(listed_last));
  ASSERT_TRUE(t.row_is(24, " Command?"));
  for (const std::string& r : t.rows()) EXPECT_NE(r.rfind("  1   RES", 0), 0u) << "scrolled away";
  EXPECT_EQ(t.show("#{scroll_region_upper}-#{scroll_region_lower}"), "0-23");

  // Ctrl-C at the prompt drops the typed line: the empty line that follows is what is read.
  t.type("quit");
  ASSERT_TRUE(t.row_is(24, " Command? quit"));
  t.keys("C-c");
  ASSERT_TRUE(t.row_is(24, " Command?"));
  t.keys("Enter");
  ASSERT_TRUE(t.wait_for([&] { return t.row(24).find("Illegal Command") != std::string::npos; }));

  // Up recalls the last line; it can be edited where it stands and run.
  t.keys("Up");
  ASSERT_TRUE(t.row_is(24, " Command? list" + std::string(30, ' ') + "Illegal Command"));
  t.keys("BSpace BSpace BSpace BSpace");
  t.type("2*(3+4)");
  t.keys("Left Left Left Left Left Left");
  ASSERT_EQ(t.show("#{cursor_x}"), "11");
  t.keys("Enter");
  ASSERT_TRUE(t.wait_for([&] { return t.row(24).find(" 14.00000") != std::string::npos; }));
  EXPECT_EQ(t.row(24), " Command?" + std::string(35, ' ') + " 14.00000");

  // QUIT gives the terminal back.
  t.type("quit");
  t.keys("Enter");
  EXPECT_EQ(t.exit_status(), "0") << t.tmux("capture-pane -p -t t");
  EXPECT_EQ(t.terminal_state(), "alt=0 cursor=1 region=0-24");

  // The history is kept for the next run.
  t.start(80, 25);
  ASSERT_TRUE(t.row_is(1, BANNER));
  t.keys("Up");
  EXPECT_TRUE(t.row_is(24, " Command? quit"));
  t.keys("Up");
  EXPECT_TRUE(t.row_is(24, " Command? 2*(3+4)"));
  t.keys("C-u C-d");  // the end of input ends the run as QUIT does
  EXPECT_EQ(t.exit_status(), "0");
  EXPECT_EQ(t.terminal_state(), "alt=0 cursor=1 region=0-24");
}

// The pane's scrollback: the rows above its screen, oldest first.
static std::vector<std::string> scrollback(Tmux& t) {
  std::string text = t.tmux("capture-pane -p -t t -S -1000 -E -1");
  std::vector<std::string> out;
  std::stringstream ss(text);
  for (std::string line; std::getline(ss, line);) out.push_back(line);
  return out;
}

// A table of 101 rows scrolls through rows 1 to 24: its first rows are in the terminal's
// scrollback, the screen looks as it did on the second screen, and QUIT leaves a clean terminal
// with the rest of the table in the scrollback too.
TEST_F(TmuxEndToEnd, ATableScrolledOffTheScreenStaysInTheScrollback) {
  struct Size {
    int columns, lines;
  };
  for (Size size : {Size{80, 25}, Size{100, 40}}) {
    SCOPED_TRACE(std::to_string(size.columns) + " x " + std::to_string(size.lines));
    Tmux t;
    t.start(size.columns, size.lines);
    const int top = size.lines - 25;
    ASSERT_TRUE(t.row_is(top + 1, BANNER)) << t.row(top + 1);
    for (const char* line : {"rs 50 1", "rl 50 2", "new elem", "res r1 1 2 50", "cap c1 2 0 1n", "",
                             "new freq", "lin 1M 100M 1M", "", "anal"}) {
      t.type(line);
      t.keys("Enter");
    }
    auto shows = [&](const std::string& start) {
      for (const std::string& r : t.rows())
        if (r.rfind(start, 0) == 0) return true;
      return false;
    };
    ASSERT_TRUE(t.wait_for([&] { return shows("  101.0000M"); })) << t.tmux("capture-pane -p -t t");
    ASSERT_TRUE(t.row_is(size.lines - 1, " Command?"));
    // The screen as before: the table's last rows above the status line, blank rows above.
    EXPECT_FALSE(shows("    1.0000M"));
    EXPECT_EQ(t.row(top).rfind("   81.0000M", 0), 0u) << t.row(top);  // as on the console
    for (int r = 0; r < top; ++r) EXPECT_EQ(t.row(r), "") << r;
    EXPECT_EQ(t.terminal_state(),
              "alt=0 cursor=1 region=" + std::to_string(top) + "-" + std::to_string(top + 23));
    // The first rows went into the scrollback, in order, and nothing of the status line.
    std::vector<std::string> kept = scrollback(t);
    size_t at = 0;
    for (const char* want : {"    1.0000M", "    2.0000M", "    3.0000M", "   50.0000M"}) {
      while (at < kept.size() && kept[at].rfind(want, 0) != 0) ++at;
      ASSERT_LT(at, kept.size()) << want << "\n" << t.tmux("capture-pane -p -t t -S -1000");
    }
    for (const std::string& r : kept) EXPECT_EQ(r.find("Command?"), std::string::npos) << r;
    // QUIT: a clean terminal, the table's last rows in the scrollback as well.
    quit_leaving(t, "alt=0 cursor=1 region=0-" + std::to_string(size.lines - 1));
    for (const std::string& r : t.rows()) EXPECT_EQ(r, "");
    kept = scrollback(t);
    bool last = false;
    for (const std::string& r : kept) last = last || r.rfind("  101.0000M", 0) == 0;
    EXPECT_TRUE(last);
  }
}

// A typed line that runs into the message area takes the old message away with it.
TEST_F(TmuxEndToEnd, ALongTypedLineClearsTheMessageArea) {
  Tmux t;
  t.start(80, 25);
  ASSERT_TRUE(t.row_is(1, BANNER));
  t.type("bogus");
  t.keys("Enter");
  ASSERT_TRUE(t.wait_for([&] { return t.row(24).find("Illegal Command") != std::string::npos; }));
  t.type("title a short one");  // within the prompt area: the message stays
  ASSERT_TRUE(
      t.row_is(24, " Command? title a short one" + std::string(17, ' ') + "Illegal Command"));
  const std::string long_line = "title a line typed long enough to reach the message area";
  t.keys("C-u");
  t.type(long_line);
  ASSERT_TRUE(t.row_is(24, " Command? " + long_line)) << t.row(24);
  t.keys("C-u");  // deleted again: the message does not come back
  ASSERT_TRUE(t.row_is(24, " Command?"));
  t.type("quit");
  t.keys("Enter");
  EXPECT_EQ(t.exit_status(), "0");
}

// Change offers the old line to edit: Return alone keeps it, a one-character fix is the fix
// and Return. Up in an entry dialog recalls earlier entry lines, not commands.
TEST_F(TmuxEndToEnd, ChangeOffersTheOldLineAndEntryDialogsKeepTheirOwnHistory) {
  Tmux t;
  t.start(80, 25);
  ASSERT_TRUE(t.row_is(1, BANNER));
  for (const char* line : {"new elem", "res r1 1 2 50", "cap c1 2 0 12.665m 200 1M", ""}) {
    t.type(line);
    t.keys("Enter");
  }
  ASSERT_TRUE(t.row_is(24, " Command?"));
  t.type("change elem 2");
  t.keys("Enter");
  auto row_with = [&](const std::string& text) {
    return t.wait_for([&] {
      for (const std::string& r : t.rows())
        if (r == text) return true;
      return false;
    });
  };
  ASSERT_TRUE(row_with("    2   cap c1 2 0 12.665m 200 1M")) << t.tmux("capture-pane -p -t t");
  t.keys("Enter");  // kept as it was
  ASSERT_TRUE(t.row_is(24, " Command?"));
  t.type("list elem");
  t.keys("Enter");
  ASSERT_TRUE(row_with("  2   CAP         c1  2  0        12.6650m     200.0   1.0000M"));
  // A fix of one character: the Q of 200 becomes 300.
  t.type("change elem 2");
  t.keys("Enter");
  ASSERT_TRUE(row_with("    2   cap c1 2 0 12.665m 200 1M"));
  t.keys("Left Left Left Left Left BSpace");
  t.type("3");
  t.keys("Enter");
  ASSERT_TRUE(t.row_is(24, " Command?"));
  t.type("list elem");
  t.keys("Enter");
  ASSERT_TRUE(row_with("  2   CAP         c1  2  0        12.6650m     300.0   1.0000M"));
  // Append: Up gives the last entry line, not the command "list elem".
  t.type("append elem");
  t.keys("Enter");
  ASSERT_TRUE(row_with("    3"));
  t.keys("Up");
  ASSERT_TRUE(row_with("    3   cap c1 2 0 12.665m 300 1M")) << t.tmux("capture-pane -p -t t");
  t.keys("Up");
  ASSERT_TRUE(row_with("    3   cap c1 2 0 12.665m 200 1M"));
  t.keys("C-u Enter");
  // At the prompt, Up is the commands' history again.
  ASSERT_TRUE(t.row_is(24, " Command?"));
  t.keys("Up");
  ASSERT_TRUE(t.row_is(24, " Command? append elem"));
  t.keys("C-u");
  t.type("quit");
  t.keys("Enter");
  EXPECT_EQ(t.exit_status(), "0");
  // Only commands went into the history file.
  std::string history = t.file("state/ferrolan/history");
  EXPECT_NE(history.find("change elem 2"), std::string::npos);
  EXPECT_EQ(history.find("cap c1"), std::string::npos) << history;
}

TEST_F(TmuxEndToEnd, LargerSmallerAndResizedTerminals) {
  Tmux t;
  // Too small from the start: it says so and ends.
  t.start(60, 20);
  EXPECT_EQ(t.exit_status(), "1");
  std::string said;
  for (const std::string& r : t.rows()) said += r;
  EXPECT_NE(said.find("ferrolan: this terminal has 60 columns and 20 rows"), std::string::npos)
      << said;

  // Larger: the status line is the bottom row, the program's rows just above it.
  t.start(100, 40, "xterm-256color");
  ASSERT_TRUE(t.row_is(16, BANNER)) << t.row(16);
  EXPECT_EQ(t.row(39), " Command?");
  EXPECT_EQ(t.show("#{scroll_region_upper}-#{scroll_region_lower}"), "15-38");

  // Made smaller while it runs: a notice; large enough again: everything drawn again.
  t.tmux("resize-window -t t -x 60 -y 20");
  ASSERT_TRUE(t.row_is(0, "ferrolan needs a terminal of at least 80 x 25; this one is"));
  t.tmux("resize-window -t t -x 80 -y 25");
  ASSERT_TRUE(t.row_is(24, " Command?"));
  EXPECT_TRUE(t.row_is(1, BANNER));
  t.type("quit");
  t.keys("Enter");
  EXPECT_EQ(t.exit_status(), "0");
}

TEST_F(TmuxEndToEnd, SignalsAndCrashesGiveTheTerminalBack) {
  struct Case {
    int sig;
    const char* status;
  };
  const Case cases[] = {{SIGTERM, "143"}, {SIGHUP, "129"}, {SIGSEGV, "139"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.sig);
    Tmux t;
    t.start(80, 25);
    ASSERT_TRUE(t.row_is(1, BANNER));
    t.type("half a line");  // readline has the terminal's input modes now
    ASSERT_TRUE(t.row_is(24, " Command? half a line"));
    kill(t.pid(), k.sig);
    EXPECT_EQ(t.exit_status(), k.status);
    EXPECT_EQ(t.terminal_state(), "alt=0 cursor=1 region=0-24");
  }
}

TEST_F(TmuxEndToEnd, CtrlZGivesTheTerminalBackAndContinueDrawsItAgain) {
  if (std::system("command -v bash >/dev/null 2>&1") != 0) GTEST_SKIP() << "no bash";
  Tmux t;
  t.start(80, 25, "tmux-256color", "bash job.sh");
  ASSERT_TRUE(t.row_is(1, BANNER));
  t.type("bogus");
  t.keys("Enter");
  ASSERT_TRUE(t.wait_for([&] { return t.row(24).find("Illegal Command") != std::string::npos; }));
  t.type("half");
  ASSERT_TRUE(t.row_is(24, " Command? half" + std::string(30, ' ') + "Illegal Command"));
  t.keys("C-z");
  ASSERT_TRUE(t.wait_for([&] { return t.file("stopped") == "148"; }));  // stopped by SIGTSTP
  ASSERT_TRUE(t.wait_for([&] { return t.terminal_state() == "alt=0 cursor=1 region=0-24"; }));
  std::ofstream(t.dir() + "/go") << "\n";
  ASSERT_TRUE(t.wait_for([&] { return t.terminal_state() == "alt=0 cursor=1 region=0-23"; }));
  // Everything is drawn again, the line being typed included, and typing goes on.
  EXPECT_TRUE(t.row_is(1, BANNER));
  EXPECT_TRUE(t.row_is(24, " Command? half" + std::string(30, ' ') + "Illegal Command"));
  t.keys("C-u");
  quit_leaving(t, "alt=0 cursor=1 region=0-24");
}

// Rows that are a picture in braille symbols: every row of the pane holds a run of braille cells
// and no text of the program's screen.
static bool picture_in_symbols(const std::vector<std::string>& rows, int lines) {
  if (static_cast<int>(rows.size()) != lines) return false;
  for (const std::string& r : rows) {
    int braille = 0;  // U+2800 to U+28FF: E2 A0..A3 xx
    for (size_t at = r.find('\xe2'); at != std::string::npos; at = r.find('\xe2', at + 1))
      if (at + 1 < r.size() && (static_cast<unsigned char>(r[at + 1]) & 0xfc) == 0xa0) ++braille;
    if (braille < 20 || r.find("Command") != std::string::npos) return false;
  }
  return true;
}

// The run script of the harness, with the terminal's modes noted before and after the program.
static void write_mode_script(const std::string& dir) {
  std::ofstream(dir + "/modes.sh")
      << "trap : INT\n"
         "ulimit -c 0\n"
         "stty -g > \"$DIR/modes.before\"\n"
         "sh -c 'echo $$ > \"$1/pid\"; exec \"$2\"' sh \"$DIR\" \"$BIN\"\n"
         "echo $? > \"$DIR/status.tmp\"\n"
         "stty -g > \"$DIR/modes.after\"\n"
         "mv \"$DIR/status.tmp\" \"$DIR/status\"\n"
         "sleep 60\n";
}

static void type_plotted_circuit(Tmux& t) {
  for (const char* line :
       {"new elem", "res r1 1 2 50", "cap c1 2 0 1n", "", "new freq", "lin 1M 10M 1M",
        "lin 1M 5M 1M", "lin 2M 4M 1M", "", "rs 50 1", "rl 50 2"}) {
    t.type(line);
    t.keys("Enter");
  }
  ASSERT_TRUE(t.row_is(24, " Command?"));
}

// The program started in the pane at 80 x 25, its banner up and the plotted circuit typed.
static void start_with_plotted_circuit(Tmux& t, const std::string& term = "tmux-256color",
                                       const char* script = "sh run.sh") {
  t.start(80, 25, term, script);
  ASSERT_TRUE(t.row_is(1, BANNER));
  type_plotted_circuit(t);
}

TEST_F(TmuxEndToEnd, GraphPageIsAPictureWhileItWaitsThenTheTextScreenComesBack) {
  Tmux t;
  write_mode_script(t.dir());
  ASSERT_NO_FATAL_FAILURE(
      start_with_plotted_circuit(t, "tmux-256color", "FERROLAN_PLOT_DIR=pages sh modes.sh"));
  t.type("plot g m -20 0");
  t.keys("Enter");

  // The first page covers the whole pane in braille symbols, in the page's colours (blue grid,
  // red curve, cyan texts), with no cursor over it and no scroll region.
  ASSERT_TRUE(t.wait_for([&] { return picture_in_symbols(t.rows(), 25); }))
      << t.tmux("capture-pane -p -t t");
  std::string coloured;
  for (const std::string& r : t.rows(true)) coloured += r;
  for (const char* colour : {"38;5;21m", "38;5;196m", "38;5;51m"})
    EXPECT_NE(coloured.find(colour), std::string::npos) << colour;
  // The page's texts are characters there: its response line, axis labels and frequencies.
  std::string plain;
  for (const std::string& r : t.rows()) plain += r + "\n";
  for (const char* text : {"Transducer Gain Magnitude", "-15.000", "-5.000", "4.000M",
                           "Frequency Range:  1.000M to  10.000M"})
    EXPECT_NE(plain.find(text), std::string::npos) << text << "\n" << plain;
  EXPECT_EQ(t.show("#{cursor_flag} #{scroll_region_upper}-#{scroll_region_lower}"), "0 0-24");

  // Keys other than Return change nothing: not drawn, not read as a line end, not kept.
  std::vector<std::string> picture = t.rows();
  t.type("abc 12");
  t.keys("C-d Escape Up Left BSpace Tab C-l");
  ASSERT_TRUE(t.wait_until_program_waits());
  EXPECT_EQ(t.rows(), picture);
  EXPECT_EQ(t.file("pages/plot001.png"), "");  // the page has not ended

  // Return ends the page; the next entry's page goes up.
  t.keys("Enter");
  ASSERT_TRUE(t.wait_for([&] { return !t.file("pages/plot001.png").empty(); }));
  ASSERT_TRUE(t.wait_for([&] { return picture_in_symbols(t.rows(), 25); }));

  // A new size while it waits: the picture is drawn again over the whole of it.
  t.tmux("resize-window -t t -x 110 -y 32");
  ASSERT_TRUE(t.wait_for([&] { return picture_in_symbols(t.rows(), 32); }))
      << t.tmux("capture-pane -p -t t");

  // Ctrl-C ends the page at once and the analysis with it: the third page never comes. The
  // text screen is back as the program left it, laid out for the new size.
  t.keys("C-c");
  ASSERT_TRUE(t.row_is(31, " Command?")) << t.tmux("capture-pane -p -t t");
  std::vector<std::string> rows = t.rows();
  for (int r = 0; r < 31; ++r) EXPECT_EQ(rows[r], "") << r;
  EXPECT_EQ(t.show("#{cursor_flag} #{cursor_x},#{cursor_y} #{scroll_region_upper}-"
                   "#{scroll_region_lower}"),
            "1 10,31 7-30");
  EXPECT_NE(t.file("pages/plot002.png"), "");
  ASSERT_TRUE(t.wait_until_program_waits());  // at the prompt, not at a third page
  EXPECT_EQ(t.file("pages/plot003.png"), "");
  EXPECT_EQ(t.row(31), " Command?");

  // Line editing is back, and what was typed at the picture is not in the history.
  t.keys("Up");
  ASSERT_TRUE(t.row_is(31, " Command? plot g m -20 0"));
  t.keys("C-u");
  quit_leaving(t, "alt=0 cursor=1 region=0-31");
  EXPECT_EQ(t.file("modes.after"), t.file("modes.before"));
}

// In symbols the page's texts are the terminal's own characters: a Smith chart's head, values
// and impedances read as text in the pane, and the text screen comes back after it.
TEST_F(TmuxEndToEnd, SmithChartInSymbolsHasReadableTextsAndGivesTheScreenBack) {
  Tmux t;
  ASSERT_NO_FATAL_FAILURE(start_with_plotted_circuit(t));
  t.type("plot i s");
  t.keys("Enter");
  auto pane = [&] {
    std::string all;
    for (const std::string& r : t.rows()) all += r + "\n";
    return all;
  };
  ASSERT_TRUE(t.wait_for([&] { return pane().find("Input Smith Chart") != std::string::npos; }))
      << pane();
  std::string shown = pane();
  for (const char* text : {"Input Smith Chart (RS = 50.000 ohms)", "j0.5", "-j2", "0.2",
                           "1.0000M  Z = ", " ohms  VSWR "})
    EXPECT_NE(shown.find(text), std::string::npos) << text << "\n" << shown;
  EXPECT_EQ(shown.find("Command"), std::string::npos);
  // The lines under the chart in the page's order: the two impedances, then the frequencies.
  std::vector<int> impedances;
  int range = -1;
  std::vector<std::string> shown_rows = t.rows();
  for (std::size_t r = 0; r < shown_rows.size(); ++r) {
    const std::string& row = shown_rows[r];
    if (row.find("  Z = ") != std::string::npos) impedances.push_back(static_cast<int>(r));
    if (row.find("Frequency Range:") != std::string::npos) range = static_cast<int>(r);
  }
  ASSERT_EQ(impedances.size(), 2u) << shown;
  EXPECT_LT(impedances[0], impedances[1]);
  EXPECT_LT(impedances[1], range) << shown;
  // Return: the next entry's chart; Ctrl-C ends it and the plotting, and the prompt is back.
  t.keys("Enter");
  ASSERT_TRUE(t.wait_for([&] { return pane().find("5.0000M  Z = ") != std::string::npos; }))
      << pane();
  t.keys("C-c");
  ASSERT_TRUE(t.row_is(24, " Command?")) << pane();
  std::vector<std::string> rows = t.rows();
  for (int r = 0; r < 23; ++r) EXPECT_EQ(rows[static_cast<std::size_t>(r)], "") << r;
  quit_leaving(t, "alt=0 cursor=1 region=0-24");
}

TEST_F(TmuxEndToEnd, ASignalWhileAPictureIsUpGivesTheTerminalBack) {
  Tmux t;
  write_mode_script(t.dir());
  ASSERT_NO_FATAL_FAILURE(start_with_plotted_circuit(t, "tmux-256color", "sh modes.sh"));
  t.type("plot g m -20 0");
  t.keys("Enter");
  ASSERT_TRUE(t.wait_for([&] { return picture_in_symbols(t.rows(), 25); }));
  kill(t.pid(), SIGTERM);
  EXPECT_EQ(t.exit_status(), "143");
  EXPECT_EQ(t.terminal_state(), "alt=0 cursor=1 region=0-24");
  EXPECT_EQ(t.file("modes.after"), t.file("modes.before"));
}

TEST_F(TmuxEndToEnd, CtrlZAtAPictureAndContinueShowItAgainWithKeysStillRaw) {
  if (std::system("command -v bash >/dev/null 2>&1") != 0) GTEST_SKIP() << "no bash";
  Tmux t;
  ASSERT_NO_FATAL_FAILURE(start_with_plotted_circuit(t, "tmux-256color", "bash job.sh"));
  t.type("plot g m -20 0");
  t.keys("Enter");
  ASSERT_TRUE(t.wait_for([&] { return picture_in_symbols(t.rows(), 25); }));
  std::vector<std::string> picture = t.rows();
  t.keys("C-z");
  ASSERT_TRUE(t.wait_for([&] { return t.file("stopped") == "148"; }));
  ASSERT_TRUE(t.wait_for([&] { return t.terminal_state() == "alt=0 cursor=1 region=0-24"; }));
  std::ofstream(t.dir() + "/go") << "\n";
  ASSERT_TRUE(t.wait_for([&] { return t.rows() == picture; }));
  EXPECT_EQ(t.show("#{alternate_on} #{cursor_flag}"), "1 0");
  t.type("xyz");
  ASSERT_TRUE(t.wait_until_program_waits());
  EXPECT_EQ(t.rows(), picture);
  t.keys("Enter");  // the first page ends, the second goes up
  ASSERT_TRUE(t.wait_for([&] { return picture_in_symbols(t.rows(), 25) && t.rows() != picture; }));
  t.keys("C-c");
  ASSERT_TRUE(t.row_is(24, " Command?"));
  quit_leaving(t, "alt=0 cursor=1 region=0-24");
}

// A live page of TUne: the rows above the last three are a picture in braille symbols, the
// last three the element's line, its field and value, and the key help.
static bool live_page(const std::vector<std::string>& rows, int lines) {
  if (static_cast<int>(rows.size()) != lines) return false;
  std::vector<std::string> above(rows.begin(), rows.end() - 3);
  return picture_in_symbols(above, lines - 3) &&
         rows[static_cast<size_t>(lines - 1)].find("Up/Down step") != std::string::npos;
}

static std::string joined(const std::vector<std::string>& rows) {
  std::string all;
  for (const std::string& r : rows) all += r;
  return all;
}

TEST_F(TmuxEndToEnd, TuneStepsAnElementWithTheKeysOverTheFirstCurveAndKeepsIt) {
  Tmux t;
  write_mode_script(t.dir());
  ASSERT_NO_FATAL_FAILURE(
      start_with_plotted_circuit(t, "tmux-256color", "FERROLAN_PLOT_DIR=pages sh modes.sh"));
  t.type("plot g m -20 0");  // the limits, and a first page that Ctrl-C ends
  t.keys("Enter");
  ASSERT_TRUE(t.wait_for([&] { return picture_in_symbols(t.rows(), 25); }));
  t.keys("C-c");
  ASSERT_TRUE(t.row_is(24, " Command?"));
  t.type("list elem");
  t.keys("Enter");
  ASSERT_TRUE(t.row_is(24, " Command?"));
  std::vector<std::string> text_screen = t.rows();
  ASSERT_EQ(text_screen[1], "  2   CAP         c1  2  0         1.0000n");

  t.type("tune 2");
  t.keys("Enter");
  ASSERT_TRUE(t.wait_for([&] { return live_page(t.rows(), 25); }))
      << t.tmux("capture-pane -p -t t");
  EXPECT_EQ(t.row(22), "  2   CAP         c1  2  0         1.0000n");
  EXPECT_EQ(t.row(23), " C = 1.0000n  E24");
  EXPECT_NE(t.row(22, true).find("\x1b[7m1.0000n"), std::string::npos) << t.row(22, true);
  // The first page has the curve (red) and no ghost (white) yet.
  std::string first = joined(t.rows(true));
  EXPECT_NE(first.find("38;5;196m"), std::string::npos);
  EXPECT_EQ(first.find("38;5;231m"), std::string::npos);

  // Two steps up the series: the page follows, the curve as it was stays on it dotted.
  t.keys("Up");
  t.keys("Up");
  ASSERT_TRUE(t.row_is(22, "  2   CAP         c1  2  0         1.2000n"))
      << t.tmux("capture-pane -p -t t");
  ASSERT_TRUE(t.wait_for([&] { return live_page(t.rows(), 25); }));
  std::string tuned = joined(t.rows(true));
  EXPECT_NE(tuned.find("38;5;196m"), std::string::npos);
  EXPECT_NE(tuned.find("38;5;231m"), std::string::npos);
  EXPECT_EQ(t.file("pages/plot002.png"), "");  // only the page kept is saved

  // A typed value, refused with entry's message, then one accepted; Return keeps the values.
  t.type("2");
  t.keys("Enter");
  ASSERT_TRUE(
      t.wait_for([&] { return t.row(23).find("Illegal Capacitor Value") != std::string::npos; }));
  t.type("1.5n");
  ASSERT_TRUE(t.wait_for([&] { return t.row(23).find("Value: 1.5n") != std::string::npos; }));
  t.keys("Enter");
  ASSERT_TRUE(t.row_is(22, "  2   CAP         c1  2  0         1.5000n"));
  t.keys("Enter");

  // The text screen is back as it was before TUne; the list shows the kept value.
  ASSERT_TRUE(t.row_is(24, " Command?"));
  std::vector<std::string> back = t.rows();
  for (int r = 0; r < 24; ++r)
    EXPECT_EQ(back[static_cast<size_t>(r)], text_screen[static_cast<size_t>(r)]) << r;
  ASSERT_TRUE(t.wait_for([&] { return !t.file("pages/plot002.png").empty(); }));
  EXPECT_EQ(t.file("pages/plot003.png"), "");
  t.type("list elem");
  t.keys("Enter");
  ASSERT_TRUE(t.row_is(1, "  2   CAP         c1  2  0         1.5000n"));
  quit_leaving(t, "alt=0 cursor=1 region=0-24");
  EXPECT_EQ(t.file("modes.after"), t.file("modes.before"));
}

TEST_F(TmuxEndToEnd, TuneEscapeAndCtrlCRestoreTheElementAndAResizeRedrawsThePage) {
  Tmux t;
  ASSERT_NO_FATAL_FAILURE(start_with_plotted_circuit(t));
  t.type("tune 2 e6");
  t.keys("Enter");
  // No limits yet: the dialog first, as Plot asks.
  ASSERT_TRUE(t.wait_for([&] { return t.row(24).find("Limits:") != std::string::npos; }));
  t.type(" -20 0");  // a blank first: tmux would take a leading '-' for an option
  t.keys("Enter");
  ASSERT_TRUE(t.wait_for([&] { return live_page(t.rows(), 25); }))
      << t.tmux("capture-pane -p -t t");
  t.keys("Up");
  ASSERT_TRUE(t.row_is(22, "  2   CAP         c1  2  0         1.5000n"));

  // A new size while tuning: the page and its rows are drawn again for it.
  t.tmux("resize-window -t t -x 100 -y 30");
  ASSERT_TRUE(t.wait_for([&] { return live_page(t.rows(), 30); }))
      << t.tmux("capture-pane -p -t t");
  EXPECT_EQ(t.row(27), "  2   CAP         c1  2  0         1.5000n");
  t.keys("Up");
  ASSERT_TRUE(t.row_is(27, "  2   CAP         c1  2  0         2.2000n"));

  // Escape alone restores every value and leaves.
  t.keys("Escape");
  ASSERT_TRUE(t.row_is(29, " Command?")) << t.tmux("capture-pane -p -t t");
  t.type("list elem");
  t.keys("Enter");
  ASSERT_TRUE(t.row_is(6, "  2   CAP         c1  2  0         1.0000n"))
      << t.tmux("capture-pane -p -t t");

  // So does Ctrl-C.
  t.type("tu 2 fine");
  t.keys("Enter");
  ASSERT_TRUE(t.wait_for([&] { return live_page(t.rows(), 30); }));
  t.keys("PageUp");
  ASSERT_TRUE(t.row_is(27, "  2   CAP         c1  2  0        10.0000n"));
  t.keys("C-c");
  ASSERT_TRUE(t.row_is(29, " Command?"));
  t.type("list elem");
  t.keys("Enter");
  ASSERT_TRUE(t.row_is(6, "  2   CAP         c1  2  0         1.0000n"))
      << t.tmux("capture-pane -p -t t");
  t.type("quit");
  t.keys("Enter");
  EXPECT_EQ(t.exit_status(), "0");
}

// Without a terminal that shows pictures there is no live page: the plain transcript and the
// console stream of TERM=h19 refuse TUne with a message and go on.
TEST(TuneWithoutATerminal, TranscriptAndConsoleStreamRefuseIt) {
  const std::string script =
      "rs 50 1\nrl 50 2\nnew elem\nres r1 1 2 50\ncap c1 2 0 1n\n\nnew freq\nlin 1M 10M 1M\n\n"
      "plot g m -20 0\n\ntune 2\nlist elem\nquit\n";
  for (const char* term : {"dumb", "h19"}) {
    SCOPED_TRACE(term);
    std::string out = command_output("printf %s " + sh_quoted(script) + " | env -i TERM=" + term +
                                     " " + sh_quoted(FERROLAN_BINARY) + " 2>&1");
    std::string message = std::string(term) == "h19" ? "\x1bpGraph Terminal Required\x1bq"
                                                     : "? Graph Terminal Required";
    EXPECT_NE(out.find(message), std::string::npos) << out;
    EXPECT_NE(out.find("  2   CAP         c1  2  0         1.0000n"), std::string::npos);
  }
}

// A batch run on a terminal writes the plain transcript, as into a file, and takes nothing of
// the terminal; its message ends it with status 1.
TEST_F(TmuxEndToEnd, BatchRunOnATerminalWritesThePlainTranscript) {
  Tmux t;
  std::ofstream(t.dir() + "/batch.sh")
      << "\"$BIN\" -c 'rs 50 1;list;bogus;list elem' 2>\"$DIR/err\"\n"
         "echo $? > \"$DIR/status.tmp\"\n"
         "mv \"$DIR/status.tmp\" \"$DIR/status\"\n"
         "sleep 60\n";
  t.start(80, 25, "tmux-256color", "sh batch.sh");
  ASSERT_EQ(t.exit_status(), "1");
  EXPECT_EQ(t.file("err"), "ferrolan: -c:3: Illegal Command");
  const std::vector<std::string> rows = t.rows();
  const std::vector<std::string> expected = {"",
                                             BANNER,
                                             "Command? rs 50 1",
                                             "Command? list",
                                             "",
                                             "",
                                             "    RS =  50.00  1",
                                             "    RL =  INF   0",
                                             "Command? bogus",
                                             "? Illegal Command"};
  ASSERT_GE(rows.size(), expected.size());
  for (size_t r = 0; r < expected.size(); ++r) EXPECT_EQ(rows[r], expected[r]) << "row " << r;
  for (const std::string& r : rows) EXPECT_EQ(r.find("list elem"), std::string::npos) << r;
  EXPECT_EQ(t.terminal_state(), "alt=0 cursor=1 region=0-24");
}
