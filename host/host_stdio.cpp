// The process host. Signal handlers only record events (Ctrl-Break, a new terminal size, a
// return from Ctrl-Z); the code that was interrupted acts on them. The handlers of the signals
// that end the program give the terminal back first, with a sequence prepared beforehand.
#include "host/host_stdio.h"

#include <signal.h>
#include <sys/ioctl.h>
#include <sys/select.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "host/line_editor.h"
#include "host/transcript.h"
#include "host/tty_screen.h"

static volatile sig_atomic_t break_pending = 0;
static volatile sig_atomic_t resize_pending = 0;
static volatile sig_atomic_t resume_pending = 0;

static ConsoleOutput output = ConsoleOutput::H19;
static bool stdin_terminal = false;
static bool stdout_terminal = false;
static bool line_editing = false;
static bool finished = false;

static TtyScreen screen;
static Transcript transcript;

static std::string out_buffer;   // bytes for standard output, already in the terminal's terms
static std::string in_data;      // bytes read from standard input and not yet delivered
static size_t in_pos = 0;
static std::string line_data;    // a whole line (edited or echoed) being delivered
static size_t line_pos = 0;

// The picture covering the text screen while screen.hidden is set.
static HostPicture picture;
static int cell_width = 0;  // pixels of a terminal cell; 0 when the terminal does not say
static int cell_height = 0;

// The terminal as it was before the program took it, and as the run keeps it.
static bool terminal_taken = false;
static struct termios saved_modes;
static struct termios run_modes;
static bool have_saved_modes = false;
static char restore_bytes[1024];
static volatile sig_atomic_t restore_length = 0;

ConsoleOutput choose_console_output(const char* term, bool stdout_is_terminal, bool can_draw) {
  if (term != nullptr && (std::strcmp(term, "h19") == 0 || std::strcmp(term, "z100") == 0)) {
    return ConsoleOutput::H19;
  }
  if (stdout_is_terminal && can_draw) return ConsoleOutput::SCREEN;
  return ConsoleOutput::TRANSCRIPT;
}

// ---- output ----

static void write_all(const char* data, size_t size) {
  size_t done = 0;
  while (done < size) {
    ssize_t n = ::write(STDOUT_FILENO, data + done, size - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      break;  // output errors on the console are not detected
    }
    done += static_cast<size_t>(n);
  }
}

static void write_out() {
  write_all(out_buffer.data(), out_buffer.size());
  out_buffer.clear();
}

static void prepare_restore_bytes() {
  std::string seq = tty_restore_sequence(screen);
  restore_length = 0;
  size_t n = seq.size() < sizeof restore_bytes ? seq.size() : sizeof restore_bytes;
  std::memcpy(restore_bytes, seq.data(), n);
  restore_length = static_cast<sig_atomic_t>(n);
}

// The terminal's size: the window size it reports, else LINES and COLUMNS, else terminfo.
// The size of a cell in pixels is noted where the terminal reports it.
static void terminal_size(int& lines, int& columns) {
  struct winsize ws {};
  lines = 0;
  columns = 0;
  cell_width = cell_height = 0;
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0) {
    lines = ws.ws_row;
    columns = ws.ws_col;
    if (ws.ws_col > 0 && ws.ws_row > 0 && ws.ws_xpixel >= ws.ws_col && ws.ws_ypixel >= ws.ws_row) {
      cell_width = ws.ws_xpixel / ws.ws_col;
      cell_height = ws.ws_ypixel / ws.ws_row;
    }
  }
  if (lines <= 0 && std::getenv("LINES") != nullptr) lines = std::atoi(std::getenv("LINES"));
  if (columns <= 0 && std::getenv("COLUMNS") != nullptr) columns = std::atoi(std::getenv("COLUMNS"));
  if (lines <= 0) lines = screen.caps.lines > 0 ? screen.caps.lines : 25;
  if (columns <= 0) columns = screen.caps.columns > 0 ? screen.caps.columns : 80;
}

// The input modes of the run: type-ahead is not echoed; while a picture is up the keys also
// come one by one without the terminal's line editing, so nothing is drawn over it and a
// Return ends the wait (Ctrl-C still interrupts).
static void set_input_modes() {
  if (!have_saved_modes) return;
  struct termios modes = run_modes;
  if (screen.hidden) {
    modes.c_lflag &= static_cast<tcflag_t>(~(ICANON | IEXTEN));
    modes.c_cc[VMIN] = 1;
    modes.c_cc[VTIME] = 0;
  }
  ::tcsetattr(STDIN_FILENO, TCSADRAIN, &modes);
}

// Takes the terminal again after Ctrl-Z and fg: input modes, second screen, everything drawn.
static void take_terminal_again() {
  resume_pending = 0;
  set_input_modes();
  int lines, columns;
  terminal_size(lines, columns);
  tty_start(screen, lines, columns, out_buffer);
  prepare_restore_bytes();
  if (line_editing) line_editor_resume();
}

static void put_picture_up() {
  // The whole terminal is the picture's: no scroll region, no cursor over it.
  out_buffer += term_param(screen.caps.csr, 0, screen.lines - 1);
  out_buffer += screen.caps.civis;
  screen.at_row = screen.at_column = -1;
  out_buffer += picture.show();
}

// Acts on a new terminal size or a return from Ctrl-Z; true when the screen was drawn again.
// A picture that is up is drawn again at the terminal's size.
static bool catch_up_with_terminal() {
  if (output != ConsoleOutput::SCREEN) return false;
  if (resume_pending) {
    resize_pending = 0;
    take_terminal_again();
  } else if (resize_pending) {
    resize_pending = 0;
    int lines, columns;
    terminal_size(lines, columns);
    tty_resize(screen, lines, columns, out_buffer);
    prepare_restore_bytes();
  } else {
    return false;
  }
  if (screen.hidden) {
    out_buffer += picture.remove();
    put_picture_up();
  }
  return true;
}

void stdio_host_flush() {
  if (output == ConsoleOutput::SCREEN) {
    catch_up_with_terminal();
    tty_sync(screen, out_buffer);
  }
  write_out();
}

static void host_write(std::string_view bytes) {
  switch (output) {
    case ConsoleOutput::H19: out_buffer.append(bytes); break;
    case ConsoleOutput::SCREEN: tty_feed(screen, bytes, out_buffer); break;
    case ConsoleOutput::TRANSCRIPT: transcript_feed(transcript, bytes, out_buffer); break;
  }
  if (out_buffer.size() >= 8192) stdio_host_flush();
}

bool stdio_host_picture_size(int& columns, int& rows, int& cell_w, int& cell_h) {
  if (output != ConsoleOutput::SCREEN || screen.too_small) return false;
  columns = screen.columns;
  rows = screen.lines;
  cell_w = cell_width;
  cell_h = cell_height;
  return true;
}

TermPictureSetup picture_setup_for(const std::vector<std::string>& environment, int columns,
                                   int rows, int cell_w, int cell_h) {
  TermPictureSetup setup = term_picture_detect(environment);
  setup.columns = columns;
  setup.rows = rows;
  if (cell_w > 0 && cell_h > 0) {
    setup.cell_width = cell_w;
    setup.cell_height = cell_h;
  } else if (setup.protocol == PictureProtocol::SIXEL) {
    setup.protocol = PictureProtocol::SYMBOLS;
  }
  return setup;
}

void stdio_host_show_picture(HostPicture shown) {
  int columns, rows, cell_w, cell_h;
  if (!stdio_host_picture_size(columns, rows, cell_w, cell_h) || !shown.show || !shown.remove)
    return;
  stdio_host_flush();
  if (screen.hidden) out_buffer += picture.remove();
  picture = std::move(shown);
  screen.hidden = true;
  set_input_modes();
  put_picture_up();
  write_out();
}

void stdio_host_hide_picture() {
  if (output != ConsoleOutput::SCREEN || !screen.hidden) return;
  out_buffer += picture.remove();
  picture = HostPicture{};
  screen.hidden = false;
  set_input_modes();
  tty_repaint(screen, out_buffer);
  stdio_host_flush();
}

// ---- input ----

// Reads more of standard input: 1 bytes came, 0 end of input, HOST_BREAK a Ctrl-Break came.
static int fill_input() {
  if (in_pos > 0 && in_pos == in_data.size()) {
    in_data.clear();
    in_pos = 0;
  }
  char buf[4096];
  for (;;) {
    if (break_pending) {
      break_pending = 0;
      return HOST_BREAK;
    }
    ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
    if (n > 0) {
      in_data.append(buf, static_cast<size_t>(n));
      return 1;
    }
    if (n == 0) return 0;
    if (errno != EINTR) return 0;
    if (catch_up_with_terminal()) stdio_host_flush();
  }
}

static int read_raw_char() {
  stdio_host_flush();
  while (in_pos == in_data.size()) {
    int got = fill_input();
    if (got == HOST_BREAK) return HOST_BREAK;
    if (got == 0) return HOST_EOF;
  }
  return static_cast<unsigned char>(in_data[in_pos++]);
}

static int next_line_char() { return static_cast<unsigned char>(line_data[line_pos++]); }

// The typed line as a terminal shows it: control characters are not drawn as themselves.
static std::string shown_line(std::string_view line) {
  std::string shown;
  for (char ch : line) {
    if (ch == '\r' || ch == '\n') continue;
    shown.push_back(ch == '\t' ? ' ' : h19_printable(ch));
  }
  return shown;
}

// Transcript: the next whole line of input, echoed where the screen would show it.
static int read_transcript_char() {
  if (line_pos < line_data.size()) return next_line_char();
  transcript_wait(transcript, out_buffer);
  stdio_host_flush();
  for (;;) {
    size_t lf = in_data.find('\n', in_pos);
    if (lf != std::string::npos) {
      line_data = in_data.substr(in_pos, lf + 1 - in_pos);
      in_pos = lf + 1;
      break;
    }
    int got = fill_input();
    if (got == HOST_BREAK) return HOST_BREAK;
    if (got == 0) {
      if (in_pos == in_data.size()) return HOST_EOF;
      line_data = in_data.substr(in_pos);
      in_pos = in_data.size();
      break;
    }
  }
  line_pos = 0;
  std::string_view text(line_data);
  if (text.ends_with('\n')) text.remove_suffix(1);
  if (text.ends_with('\r')) text.remove_suffix(1);
  transcript_echo(transcript, text, out_buffer);
  return next_line_char();
}

static void draw_edited_line(std::string_view text, size_t cursor) {
  tty_edit_draw(screen, text, cursor, out_buffer);
  write_out();
}

static void repaint_for_key() {
  tty_repaint(screen, out_buffer);
  write_out();
}

// Ctrl-C, a new size and a return from Ctrl-Z are held back outside the wait for a key, so none
// can arrive between its check and the wait; returns the mask to restore afterwards.
static sigset_t block_wait_signals() {
  sigset_t waited, normal;
  sigemptyset(&waited);
  sigaddset(&waited, SIGINT);
  sigaddset(&waited, SIGWINCH);
  sigaddset(&waited, SIGCONT);
  sigprocmask(SIG_BLOCK, &waited, &normal);
  return normal;
}

// Waits until standard input can be read, letting the held-back signals in meanwhile: 1 ready,
// 0 interrupted by one of them, -1 when the wait itself failed.
static int wait_for_stdin(const sigset_t& normal) {
  fd_set fds;
  FD_ZERO(&fds);
  FD_SET(STDIN_FILENO, &fds);
  if (::pselect(STDIN_FILENO + 1, &fds, nullptr, nullptr, nullptr, &normal) >= 0) return 1;
  return errno == EINTR ? 0 : -1;
}

// An interactive terminal: one line through the line editor, drawn where the program's cursor
// stands. The wait lets only Ctrl-C, a new size and a return from Ctrl-Z in, between keys.
static int read_edited_char() {
  if (line_pos < line_data.size()) return next_line_char();
  stdio_host_flush();
  sigset_t normal = block_wait_signals();
  line_editor_begin();
  write_out();
  int result = HOST_EOF;
  std::string line;
  for (;;) {
    if (catch_up_with_terminal()) {
      line_editor_redraw();
      write_out();
    }
    if (break_pending) {
      break_pending = 0;
      line_editor_cancel();
      tty_edit_clear(screen, out_buffer);
      result = HOST_BREAK;
      break;
    }
    int ready = wait_for_stdin(normal);
    if (ready == 0) continue;
    if (ready < 0) {
      line_editor_cancel();
      tty_edit_clear(screen, out_buffer);
      break;
    }
    LineState state = line_editor_feed(line);
    if (state == LineState::EDITING) continue;
    tty_edit_clear(screen, out_buffer);
    if (state == LineState::DONE) {
      // The finished line stays on the screen as a terminal's echo leaves it.
      tty_feed(screen, shown_line(line) + "\r\n", out_buffer);
      line_data = line + "\n";
      line_pos = 0;
      result = next_line_char();
    }
    break;
  }
  sigprocmask(SIG_SETMASK, &normal, nullptr);
  stdio_host_flush();
  return result;
}

// The keys at the terminal while a picture is up, one byte at a time: what follows the Return
// stays in the terminal for the line editor. Return is a line end whatever the terminal's CR
// mapping.
static int read_picture_key() {
  if (line_pos < line_data.size()) return next_line_char();
  if (in_pos < in_data.size()) return static_cast<unsigned char>(in_data[in_pos++]);
  stdio_host_flush();
  sigset_t normal = block_wait_signals();
  int result = HOST_EOF;
  for (;;) {
    if (catch_up_with_terminal()) stdio_host_flush();
    if (break_pending) {
      break_pending = 0;
      in_pos = in_data.size();  // as at any Ctrl-Break at the terminal, type-ahead goes
      line_pos = line_data.size();
      result = HOST_BREAK;
      break;
    }
    int ready = wait_for_stdin(normal);
    if (ready == 0) continue;
    if (ready < 0) {
      break;
    }
    unsigned char key;
    ssize_t n = ::read(STDIN_FILENO, &key, 1);
    if (n == 1) {
      result = key == '\r' ? '\n' : key;
      break;
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    break;  // the terminal has gone: the end of input
  }
  sigprocmask(SIG_SETMASK, &normal, nullptr);
  return result;
}

static int host_read_char() {
  if (output == ConsoleOutput::TRANSCRIPT) return read_transcript_char();
  if (screen.hidden && stdin_terminal) return read_picture_key();
  if (line_editing) return read_edited_char();
  return read_raw_char();
}

static bool host_take_break() {
  if (!break_pending) {
    // Between polls a long command shows its progress on a terminal.
    if (stdout_terminal && !out_buffer.empty()) stdio_host_flush();
    return false;
  }
  break_pending = 0;
  // A Ctrl-Break at the terminal throws away what was typed ahead; a script is kept.
  if (stdin_terminal) {
    in_pos = in_data.size();
    line_pos = line_data.size();
  }
  return true;
}

// ---- signals ----

static void on_sigint(int) { break_pending = 1; }
static void on_sigwinch(int) { resize_pending = 1; }
static void on_sigcont(int) { resume_pending = 1; }

static void give_terminal_back_now() {
  if (!terminal_taken) return;
  if (restore_length > 0) {
    ssize_t ignored = ::write(STDOUT_FILENO, restore_bytes, static_cast<size_t>(restore_length));
    (void)ignored;
  }
  if (have_saved_modes) ::tcsetattr(STDIN_FILENO, TCSADRAIN, &saved_modes);
}

// SIGTERM, SIGHUP, a crash: the terminal back as it was, then the signal's own end.
static void on_fatal_signal(int sig) {
  give_terminal_back_now();
  terminal_taken = false;
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

// Ctrl-Z: the terminal back, stop; after fg the program takes it again (resume_pending).
static void on_sigtstp(int) {
  int saved_errno = errno;
  give_terminal_back_now();
  ::signal(SIGTSTP, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  ::raise(SIGTSTP);
  // Here again after SIGCONT.
  struct sigaction sa {};
  sa.sa_handler = on_sigtstp;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGTSTP, &sa, nullptr);
  resume_pending = 1;
  errno = saved_errno;
}

static void install(int sig, void (*handler)(int)) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;  // no restart: a blocked read returns so the reader can act
  sigaction(sig, &sa, nullptr);
}

// ---- the run ----

static void take_terminal(const Edition& edition, int lines, int columns) {
  screen.program = edition.program;
  if (stdin_terminal && ::tcgetattr(STDIN_FILENO, &saved_modes) == 0) {
    have_saved_modes = true;
    run_modes = saved_modes;
    // What is typed while a command runs must not land on the screen; readline shows the line.
    run_modes.c_lflag &= static_cast<tcflag_t>(~(ECHO | ECHONL));
    ::tcsetattr(STDIN_FILENO, TCSADRAIN, &run_modes);
  }
  tty_start(screen, lines, columns, out_buffer);
  prepare_restore_bytes();
  terminal_taken = true;
  for (int sig : {SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
    install(sig, on_fatal_signal);
  }
  install(SIGWINCH, on_sigwinch);
  install(SIGCONT, on_sigcont);
  install(SIGTSTP, on_sigtstp);
  write_out();
}

bool make_stdio_host(const Edition& edition, Host& host, std::string& error) {
  stdin_terminal = ::isatty(STDIN_FILENO) == 1;
  stdout_terminal = ::isatty(STDOUT_FILENO) == 1;
  const char* term = std::getenv("TERM");
  bool can_draw = false;
  if (stdout_terminal && term != nullptr && *term != '\0') {
    can_draw = load_term_caps(term, screen.caps) && term_can_draw(screen.caps);
  }
  output = choose_console_output(term, stdout_terminal, can_draw);

  if (output == ConsoleOutput::SCREEN) {
    int lines, columns;
    terminal_size(lines, columns);
    if (lines < TTY_MIN_LINES || columns < TTY_MIN_COLUMNS) {
      error = "this terminal has " + std::to_string(columns) + " columns and " +
              std::to_string(lines) + " rows; the program needs at least " +
              std::to_string(TTY_MIN_COLUMNS) + " x " + std::to_string(TTY_MIN_LINES) +
              ".\nEnlarge the window, or send the output to a file or a pipe for a plain "
              "transcript.";
      return false;
    }
    line_editing = stdin_terminal;
    take_terminal(edition, lines, columns);
    if (line_editing) {
      line_editor_open(history_file_path(std::getenv("XDG_STATE_HOME"), std::getenv("HOME")),
                       draw_edited_line, repaint_for_key);
    }
  } else if (output == ConsoleOutput::TRANSCRIPT) {
    transcript.interactive = stdin_terminal;
    transcript.terminal_echo = stdin_terminal && stdout_terminal;
  }
  install(SIGINT, on_sigint);
  std::atexit(stdio_host_finish);

  host.write = host_write;
  host.read_char = host_read_char;
  host.take_break = host_take_break;
  host.now = [] { return std::time(nullptr); };
  host.getenv = [](const char* name) -> const char* { return std::getenv(name); };
  host.keyboard = stdin_terminal;
  return true;
}

void stdio_host_finish() {
  if (finished) return;
  finished = true;
  switch (output) {
    case ConsoleOutput::H19:
      write_out();
      break;
    case ConsoleOutput::TRANSCRIPT:
      transcript_finish(transcript, out_buffer);
      write_out();
      break;
    case ConsoleOutput::SCREEN:
      tty_sync(screen, out_buffer);
      write_out();
      if (line_editing) line_editor_close();
      give_terminal_back_now();
      terminal_taken = false;
      break;
  }
}
