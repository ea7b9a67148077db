// The process host. Signal handlers only record events (Ctrl-Break, a new terminal size, a
// return from Ctrl-Z); the code that was interrupted acts on them. The handlers of the signals
// that end the program give the terminal back first, with a sequence prepared beforehand. All
// else the run keeps is in its StdioHost record.
#include "host/host_stdio.h"

#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/select.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "host/line_editor.h"

extern char** environ;

// What the signal handlers reach: the events they record, and the terminal as it was before
// the program took it with the bytes that give it back.
static volatile sig_atomic_t break_pending = 0;
static volatile sig_atomic_t resize_pending = 0;
static volatile sig_atomic_t resume_pending = 0;
static volatile sig_atomic_t terminal_taken = 0;
static struct termios saved_modes;
static volatile sig_atomic_t have_saved_modes = 0;
static char restore_bytes[1024];
static volatile sig_atomic_t restore_length = 0;
// The run's host while it runs, for a run that ends through exit(): its end still writes out
// what is pending and gives the terminal back.
static StdioHost* running = nullptr;

ConsoleOutput choose_console_output(const char* term, bool stdout_is_terminal, bool can_draw) {
  if (term != nullptr && (std::strcmp(term, "h19") == 0 || std::strcmp(term, "z100") == 0)) {
    return ConsoleOutput::H19;
  }
  if (stdout_is_terminal && can_draw) return ConsoleOutput::SCREEN;
  return ConsoleOutput::TRANSCRIPT;
}

// ---- output ----

static void write_all(std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      break;  // output errors on the console are not detected
    }
    done += static_cast<size_t>(n);
  }
}

static long read_stdin(char* buffer, size_t size) { return ::read(STDIN_FILENO, buffer, size); }

static void write_out(StdioHost& h) {
  if (!h.out_buffer.empty()) h.write_output(h.out_buffer);
  h.out_buffer.clear();
}

TtyScreen& host_screen(StdioHost& h) {
  if (!h.screen) h.screen = std::make_unique<TtyScreen>();
  return *h.screen;
}

Transcript& host_transcript(StdioHost& h) {
  if (!h.transcript) h.transcript = std::make_unique<Transcript>();
  return *h.transcript;
}

// A picture covers the terminal.
static bool screen_hidden(const StdioHost& h) { return h.screen && h.screen->hidden; }

static void prepare_restore_bytes(StdioHost& h) {
  std::string seq = tty_restore_sequence(host_screen(h));
  restore_length = 0;
  size_t n = seq.size() < sizeof restore_bytes ? seq.size() : sizeof restore_bytes;
  std::memcpy(restore_bytes, seq.data(), n);
  restore_length = static_cast<sig_atomic_t>(n);
}

// The terminal's size: the window size it reports, else LINES and COLUMNS, else terminfo.
// The size of a cell in pixels is noted where the terminal reports it.
static void terminal_size(StdioHost& h, int& lines, int& columns) {
  struct winsize ws {};
  lines = 0;
  columns = 0;
  h.cell_width = h.cell_height = 0;
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0) {
    lines = ws.ws_row;
    columns = ws.ws_col;
    if (ws.ws_col > 0 && ws.ws_row > 0 && ws.ws_xpixel >= ws.ws_col && ws.ws_ypixel >= ws.ws_row) {
      h.cell_width = ws.ws_xpixel / ws.ws_col;
      h.cell_height = ws.ws_ypixel / ws.ws_row;
    }
  }
  if (lines <= 0) lines = h.lines_setting;
  if (columns <= 0) columns = h.columns_setting;
  const TermCaps& caps = host_screen(h).caps;
  if (lines <= 0) lines = caps.lines > 0 ? caps.lines : SCREEN_ROWS;
  if (columns <= 0) columns = caps.columns > 0 ? caps.columns : SCREEN_COLUMNS;
}

// The input modes of the run: type-ahead is not echoed; while a picture is up the keys also
// come one by one without the terminal's line editing, so nothing is drawn over it and a
// Return ends the wait (Ctrl-C still interrupts).
static void set_input_modes(const StdioHost& h) {
  if (!have_saved_modes) return;
  struct termios modes = h.run_modes;
  if (screen_hidden(h)) {
    modes.c_lflag &= static_cast<tcflag_t>(~(ICANON | IEXTEN));
    modes.c_cc[VMIN] = 1;
    modes.c_cc[VTIME] = 0;
  }
  ::tcsetattr(STDIN_FILENO, TCSADRAIN, &modes);
}

// Takes the terminal again after Ctrl-Z and fg: input modes, second screen, everything drawn.
static void take_terminal_again(StdioHost& h) {
  resume_pending = 0;
  host_screen(h).second_screen = false;  // giving the terminal back left it
  set_input_modes(h);
  int lines, columns;
  terminal_size(h, lines, columns);
  tty_start(host_screen(h), lines, columns, h.out_buffer);
  prepare_restore_bytes(h);
  if (h.line_editing) line_editor_resume();
}

// What the terminal shows, at the size the host keeps its screen at.
static TermPictureSetup picture_setup(const StdioHost& h) {
  int columns = SCREEN_COLUMNS, rows = SCREEN_ROWS, cell_w = 0, cell_h = 0;
  stdio_host_picture_size(h, columns, rows, cell_w, cell_h);
  return picture_setup_for(h.environment, columns, rows, cell_w, cell_h);
}

// With over set, a live page in symbols replaces the one up at the same size: the new one is
// written over it cell for cell, without the screen blanked between them.
static void put_picture_up(StdioHost& h, bool over = false) {
  // The whole terminal is the picture's, on its second screen: no scroll region, no cursor.
  TtyScreen& screen = host_screen(h);
  tty_enter_second_screen(screen, h.out_buffer);
  prepare_restore_bytes(h);
  h.out_buffer += term_param(screen.caps.csr, 0, screen.lines - 1);
  h.out_buffer += screen.caps.civis;
  screen.at_row = screen.at_column = -1;
  if (h.image.rgb.empty()) h.image = page_image(*h.page);
  TermPictureSetup before = h.drawn;
  h.drawn = picture_setup(h);
  if (over && (before.columns != h.drawn.columns || before.rows != h.drawn.rows ||
               before.protocol != h.drawn.protocol)) {
    h.out_buffer += term_picture_remove(before);
    over = false;
  }
  if (h.rows.empty()) {
    h.out_buffer += term_picture_render(h.image, h.drawn);
    return;
  }
  // A live page: the picture above its text rows.
  TermPictureSetup above = h.drawn;
  above.rows = std::max(h.drawn.rows - static_cast<int>(h.rows.size()), 1);
  above.direct = true;  // drawn again at every key
  std::string picture = term_picture_render(h.image, above);
  const std::string blank = "\x1b[0m\x1b[H\x1b[2J";
  if (over && picture.starts_with(blank)) picture.erase(4, blank.size() - 4);  // keep the reset
  h.out_buffer += picture;
  h.out_buffer += term_picture_rows(h.rows, h.drawn.rows, h.drawn.columns);
}

static void take_picture_down(StdioHost& h) { h.out_buffer += term_picture_remove(h.drawn); }

// Acts on a new terminal size or a return from Ctrl-Z; true when the screen was drawn again.
// A picture that is up is drawn again at the terminal's size.
static bool catch_up_with_terminal(StdioHost& h) {
  if (h.output != ConsoleOutput::SCREEN) return false;
  if (resume_pending) {
    resize_pending = 0;
    take_terminal_again(h);
  } else if (resize_pending) {
    resize_pending = 0;
    int lines, columns;
    terminal_size(h, lines, columns);
    tty_resize(host_screen(h), lines, columns, h.out_buffer);
    prepare_restore_bytes(h);
  } else {
    return false;
  }
  if (screen_hidden(h)) {
    take_picture_down(h);
    put_picture_up(h);
  }
  return true;
}

void stdio_host_flush(StdioHost& h) {
  if (h.output == ConsoleOutput::SCREEN) {
    catch_up_with_terminal(h);
    tty_sync(host_screen(h), h.out_buffer);
  }
  write_out(h);
}

// The output goes out once this much has gathered (and before every wait for input).
constexpr size_t OUT_FLUSH_SIZE = 8192;

static void host_write(StdioHost& h, std::string_view bytes) {
  switch (h.output) {
    case ConsoleOutput::H19: h.out_buffer.append(bytes); break;
    case ConsoleOutput::SCREEN: tty_feed(host_screen(h), bytes, h.out_buffer); break;
    case ConsoleOutput::TRANSCRIPT: transcript_feed(host_transcript(h), bytes, h.out_buffer); break;
  }
  if (h.out_buffer.size() >= OUT_FLUSH_SIZE) stdio_host_flush(h);
}

bool stdio_host_picture_size(const StdioHost& h, int& columns, int& rows, int& cell_w,
                             int& cell_h) {
  if (h.output != ConsoleOutput::SCREEN || !h.screen || h.screen->too_small) return false;
  columns = h.screen->columns;
  rows = h.screen->lines;
  cell_w = h.cell_width;
  cell_h = h.cell_height;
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

static void show_page(StdioHost& h, const GraphicsState& page,
                      const std::vector<PictureRow>& text = {}) {
  int columns, rows, cell_w, cell_h;
  if (!stdio_host_picture_size(h, columns, rows, cell_w, cell_h)) return;
  stdio_host_flush(h);
  // A live page in symbols is replaced in place; anything else is taken down first.
  TtyScreen& screen = host_screen(h);
  bool over = screen.hidden && !h.rows.empty() && !text.empty() &&
              h.drawn.protocol == PictureProtocol::SYMBOLS;
  if (screen.hidden && !over) take_picture_down(h);
  h.page = &page;
  h.image = PageImage{};
  h.rows = text;
  screen.hidden = true;
  set_input_modes(h);
  put_picture_up(h, over);
  write_out(h);
}

static void hide_page(StdioHost& h) {
  if (h.output != ConsoleOutput::SCREEN || !screen_hidden(h)) return;
  TtyScreen& screen = host_screen(h);
  take_picture_down(h);
  h.page = nullptr;
  h.image = PageImage{};
  h.rows.clear();
  screen.hidden = false;
  tty_leave_second_screen(screen, h.out_buffer);
  prepare_restore_bytes(h);
  set_input_modes(h);
  tty_repaint(screen, h.out_buffer);
  stdio_host_flush(h);
}

PlotDisplay stdio_host_plot_display(StdioHost& h) {
  PlotDisplay display;
  display.show = [&h](const GraphicsState& page) { show_page(h, page); };
  display.hide = [&h] { hide_page(h); };
  display.live = [&h] {
    int columns, rows, cell_w, cell_h;
    return h.stdin_terminal && stdio_host_picture_size(h, columns, rows, cell_w, cell_h);
  };
  display.showLive = [&h](const GraphicsState& page, const std::vector<PictureRow>& rows) {
    show_page(h, page, rows);
  };
  return display;
}

// ---- input ----

// Reads more of standard input: 1 bytes came, 0 end of input, HOST_BREAK a Ctrl-Break came.
static int fill_input(StdioHost& h) {
  if (h.in_pos > 0 && h.in_pos == h.in_data.size()) {
    h.in_data.clear();
    h.in_pos = 0;
  }
  char buf[4096];
  for (;;) {
    if (break_pending) {
      break_pending = 0;
      return HOST_BREAK;
    }
    long n = h.read_input(buf, sizeof buf);
    if (n > 0) {
      h.in_data.append(buf, static_cast<size_t>(n));
      return 1;
    }
    if (n == 0) return 0;
    if (errno != EINTR) return 0;
    if (catch_up_with_terminal(h)) stdio_host_flush(h);
  }
}

static int read_raw_char(StdioHost& h) {
  stdio_host_flush(h);
  while (h.in_pos == h.in_data.size()) {
    int got = fill_input(h);
    if (got == HOST_BREAK) return HOST_BREAK;
    if (got == 0) return HOST_EOF;
  }
  return static_cast<unsigned char>(h.in_data[h.in_pos++]);
}

static int next_line_char(StdioHost& h) {
  return static_cast<unsigned char>(h.line_data[h.line_pos++]);
}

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
static int read_transcript_char(StdioHost& h) {
  if (h.line_pos < h.line_data.size()) return next_line_char(h);
  transcript_wait(host_transcript(h), h.out_buffer);
  stdio_host_flush(h);
  for (;;) {
    size_t lf = h.in_data.find('\n', h.in_pos);
    if (lf != std::string::npos) {
      h.line_data = h.in_data.substr(h.in_pos, lf + 1 - h.in_pos);
      h.in_pos = lf + 1;
      break;
    }
    int got = fill_input(h);
    if (got == HOST_BREAK) return HOST_BREAK;
    if (got == 0) {
      if (h.in_pos == h.in_data.size()) return HOST_EOF;
      h.line_data = h.in_data.substr(h.in_pos);
      h.in_pos = h.in_data.size();
      break;
    }
  }
  h.line_pos = 0;
  std::string_view text(h.line_data);
  if (text.ends_with('\n')) text.remove_suffix(1);
  if (text.ends_with('\r')) text.remove_suffix(1);
  transcript_echo(host_transcript(h), text, h.out_buffer);
  return next_line_char(h);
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
// 0 interrupted by one of them, -1 when the wait itself failed, 2 when the time (if given) ran
// out first.
static int wait_for_stdin(const sigset_t& normal, const struct timespec* limit = nullptr) {
  fd_set fds;
  FD_ZERO(&fds);
  FD_SET(STDIN_FILENO, &fds);
  int n = ::pselect(STDIN_FILENO + 1, &fds, nullptr, nullptr, limit, &normal);
  if (n == 0 && limit != nullptr) return 2;
  if (n >= 0) return 1;
  return errno == EINTR ? 0 : -1;
}

// The time left until the deadline, at least zero.
static struct timespec time_left(const struct timespec& deadline) {
  struct timespec now {};
  clock_gettime(CLOCK_MONOTONIC, &now);
  long long ns = (deadline.tv_sec - now.tv_sec) * 1000000000LL + (deadline.tv_nsec - now.tv_nsec);
  if (ns < 0) ns = 0;
  return {static_cast<time_t>(ns / 1000000000LL), static_cast<long>(ns % 1000000000LL)};
}

// An interactive terminal: one line through the line editor, drawn where the program's cursor
// stands. The wait lets only Ctrl-C, a new size and a return from Ctrl-Z in, between keys.
static int read_edited_char(StdioHost& h) {
  if (h.line_pos < h.line_data.size()) return next_line_char(h);
  stdio_host_flush(h);
  sigset_t normal = block_wait_signals();
  line_editor_begin(h.entry_line, h.entry_preset);
  h.entry_line = false;  // the offer is for this one line
  h.entry_preset.clear();
  write_out(h);
  int result = HOST_EOF;
  std::string line;
  for (;;) {
    if (catch_up_with_terminal(h)) {
      line_editor_redraw();
      write_out(h);
    }
    if (break_pending) {
      break_pending = 0;
      line_editor_cancel();
      tty_edit_clear(host_screen(h), h.out_buffer);
      result = HOST_BREAK;
      break;
    }
    int ready = wait_for_stdin(normal);
    if (ready == 0) continue;
    if (ready < 0) {
      line_editor_cancel();
      tty_edit_clear(host_screen(h), h.out_buffer);
      break;
    }
    LineState state = line_editor_feed(line);
    if (state == LineState::EDITING) continue;
    tty_edit_clear(host_screen(h), h.out_buffer);
    if (state == LineState::DONE) {
      // The finished line stays on the screen as a terminal's echo leaves it.
      tty_feed(host_screen(h), shown_line(line) + "\r\n", h.out_buffer);
      h.line_data = line + "\n";
      h.line_pos = 0;
      result = next_line_char(h);
    }
    break;
  }
  sigprocmask(SIG_SETMASK, &normal, nullptr);
  stdio_host_flush(h);
  return result;
}

// The keys at the terminal while a picture is up, one byte at a time: what follows the Return
// stays in the terminal for the line editor. Return is a line end whatever the terminal's CR
// mapping. With a wait of 0 or more milliseconds, HOST_NO_KEY when no key came within it.
static int read_picture_key(StdioHost& h, int wait_ms = -1) {
  if (h.line_pos < h.line_data.size()) return next_line_char(h);
  if (h.in_pos < h.in_data.size()) return static_cast<unsigned char>(h.in_data[h.in_pos++]);
  stdio_host_flush(h);
  struct timespec deadline {};
  if (wait_ms >= 0) {
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += wait_ms / 1000;
    deadline.tv_nsec += (wait_ms % 1000) * 1000000L;
    if (deadline.tv_nsec >= 1000000000L) {
      deadline.tv_nsec -= 1000000000L;
      ++deadline.tv_sec;
    }
  }
  sigset_t normal = block_wait_signals();
  int result = HOST_EOF;
  for (;;) {
    if (catch_up_with_terminal(h)) stdio_host_flush(h);
    if (break_pending) {
      break_pending = 0;
      h.in_pos = h.in_data.size();  // as at any Ctrl-Break at the terminal, type-ahead goes
      h.line_pos = h.line_data.size();
      result = HOST_BREAK;
      break;
    }
    struct timespec left {};
    if (wait_ms >= 0) left = time_left(deadline);
    int ready = wait_for_stdin(normal, wait_ms >= 0 ? &left : nullptr);
    if (ready == 0) continue;
    if (ready == 2) {
      result = HOST_NO_KEY;
      break;
    }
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

[[gnu::noinline]] static int read_char_by_output(StdioHost& h) {
  if (h.output == ConsoleOutput::TRANSCRIPT) return read_transcript_char(h);
  if (screen_hidden(h) && h.stdin_terminal) return read_picture_key(h);
  if (h.line_editing) return read_edited_char(h);
  return read_raw_char(h);
}

// The usual byte of a script on the H19 stream: one already read. The stream's output goes out
// before the program waits for input, at the latest: a byte at hand is no wait, and the stream
// is the same bytes however it is cut.
static int host_read_char(StdioHost& h) {
  if (h.output == ConsoleOutput::H19 && h.in_pos < h.in_data.size())
    return static_cast<unsigned char>(h.in_data[h.in_pos++]);
  return read_char_by_output(h);
}

// A key at a wait. Without a limit it is the next input byte; a wait with a limit is kept only
// while a page is up on a terminal, and is the end of input anywhere else.
static int host_read_key(StdioHost& h, int wait_ms) {
  if (wait_ms < 0) return host_read_char(h);
  if (h.output != ConsoleOutput::SCREEN || !screen_hidden(h) || !h.stdin_terminal) return HOST_EOF;
  return read_picture_key(h, wait_ms);
}

static bool host_take_break(StdioHost& h) {
  if (!break_pending) {
    // Between polls a long command shows its progress on a terminal.
    if (h.stdout_terminal && !h.out_buffer.empty()) stdio_host_flush(h);
    return false;
  }
  break_pending = 0;
  // A Ctrl-Break at the terminal throws away what was typed ahead; a script is kept.
  if (h.stdin_terminal) {
    h.in_pos = h.in_data.size();
    h.line_pos = h.line_data.size();
  }
  return true;
}

// ---- signals ----

// The thread that waits for keys: a signal its waits let in that another thread takes (a worker
// of the picture library, whose threads begin with the signals open) is sent on to it, else
// the wait would go on sleeping with the event recorded.
static pthread_t waiting_thread;
static volatile sig_atomic_t have_waiting_thread = 0;

static void note_waiting_thread() {
  waiting_thread = pthread_self();
  have_waiting_thread = 1;
}

static void send_on(int sig) {
  if (have_waiting_thread && !pthread_equal(pthread_self(), waiting_thread)) {
    pthread_kill(waiting_thread, sig);
  }
}

static void on_sigint(int sig) {
  int saved_errno = errno;
  break_pending = 1;
  send_on(sig);
  errno = saved_errno;
}
static void on_sigwinch(int sig) {
  int saved_errno = errno;
  resize_pending = 1;
  send_on(sig);
  errno = saved_errno;
}
static void on_sigcont(int sig) {
  int saved_errno = errno;
  resume_pending = 1;
  send_on(sig);
  errno = saved_errno;
}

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
  terminal_taken = 0;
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

static void take_terminal(StdioHost& h, const Edition& edition, int lines, int columns) {
  host_screen(h).program = edition.program;
  if (h.stdin_terminal && ::tcgetattr(STDIN_FILENO, &saved_modes) == 0) {
    have_saved_modes = 1;
    h.run_modes = saved_modes;
    // What is typed while a command runs must not land on the screen; readline shows the line.
    h.run_modes.c_lflag &= static_cast<tcflag_t>(~(ECHO | ECHONL));
    ::tcsetattr(STDIN_FILENO, TCSADRAIN, &h.run_modes);
  }
  tty_start(host_screen(h), lines, columns, h.out_buffer);
  prepare_restore_bytes(h);
  terminal_taken = 1;
  for (int sig : {SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
    install(sig, on_fatal_signal);
  }
  note_waiting_thread();
  install(SIGWINCH, on_sigwinch);
  install(SIGCONT, on_sigcont);
  install(SIGTSTP, on_sigtstp);
  write_out(h);
}

void stdio_host_catch_break() {
  note_waiting_thread();
  install(SIGINT, on_sigint);
}

void stdio_host_connect(StdioHost& h, Host& host) {
  host.write = [&h](std::string_view bytes) { host_write(h, bytes); };
  host.read_char = [&h] { return host_read_char(h); };
  host.read_key = [&h](int wait_ms) { return host_read_key(h, wait_ms); };
  host.take_break = [&h] { return host_take_break(h); };
  host.now = [] { return std::time(nullptr); };
  host.getenv = [](const char* name) -> const char* { return std::getenv(name); };
  host.keyboard = h.stdin_terminal;
  host.offer_line = [&h](bool entry, const std::string& preset) {
    h.entry_line = entry;
    h.entry_preset = preset;
  };
  // The h19 stream is the buffer itself; on a terminal a poll also shows what has gathered.
  host.stream = h.output == ConsoleOutput::H19 ? &h.out_buffer : nullptr;
  host.stream_limit = OUT_FLUSH_SIZE;
  host.break_flag = h.stdout_terminal ? nullptr : &break_pending;
  host.input = h.output == ConsoleOutput::H19 ? &h.in_data : nullptr;
  host.input_pos = &h.in_pos;
}

bool stdio_host_start(StdioHost& h, const Edition& edition, const Settings& settings, Host& host,
                      std::string& error) {
  if (!h.read_input) h.read_input = read_stdin;
  // Room for a full buffer and a line more, taken once: grown by doubling, the buffer would copy
  // itself into fresh memory (new pages) four times over.
  h.out_buffer.reserve(OUT_FLUSH_SIZE + 1024);
  if (!h.write_output) h.write_output = write_all;
  h.stdin_terminal = !h.batch && ::isatty(STDIN_FILENO) == 1;
  h.stdout_terminal = !h.batch && ::isatty(STDOUT_FILENO) == 1;
  const char* term = settings.term.c_str();
  // Terminfo is asked only where the screen might be drawn: the h19 stream needs none of it.
  bool can_draw = false;
  if (h.stdout_terminal && term != nullptr && *term != '\0' &&
      choose_console_output(term, true, true) == ConsoleOutput::SCREEN) {
    TtyScreen& screen = host_screen(h);
    can_draw = load_term_caps(term, screen.caps) && term_can_draw(screen.caps);
  }
  h.output = choose_console_output(term, h.stdout_terminal, can_draw);

  if (h.output == ConsoleOutput::SCREEN) {
    // The size to fall back on, and what names the terminal's kind for the pictures of graph
    // pages (the whole environment: the picture library knows which variables tell).
    h.lines_setting = std::atoi(settings.lines.c_str());
    h.columns_setting = std::atoi(settings.columns.c_str());
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry)
      h.environment.emplace_back(*entry);
    int lines, columns;
    terminal_size(h, lines, columns);
    if (lines < TTY_MIN_LINES || columns < TTY_MIN_COLUMNS) {
      error = "this terminal has " + std::to_string(columns) + " columns and " +
              std::to_string(lines) + " rows; the program needs at least " +
              std::to_string(TTY_MIN_COLUMNS) + " x " + std::to_string(TTY_MIN_LINES) +
              ".\nEnlarge the window, or send the output to a file or a pipe for a plain "
              "transcript.";
      return false;
    }
    h.line_editing = h.stdin_terminal;
    take_terminal(h, edition, lines, columns);
    if (h.line_editing) {
      StdioHost* hp = &h;
      line_editor_open(
          history_file_path(settings.state_home.c_str(), settings.home.c_str()),
          [hp](std::string_view text, size_t cursor) {
            tty_edit_draw(host_screen(*hp), text, cursor, hp->out_buffer);
            write_out(*hp);
          },
          [hp] {
            tty_repaint(host_screen(*hp), hp->out_buffer);
            write_out(*hp);
          });
    }
  } else if (h.output == ConsoleOutput::TRANSCRIPT) {
    Transcript& transcript = host_transcript(h);
    transcript.interactive = h.stdin_terminal;
    transcript.terminal_echo = h.stdin_terminal && h.stdout_terminal;
  }
  stdio_host_catch_break();
  stdio_host_connect(h, host);
  running = &h;
  static bool exit_hook = false;
  if (!exit_hook) {
    exit_hook = true;
    std::atexit([] {
      if (running != nullptr) stdio_host_finish(*running);
    });
  }
  return true;
}

void stdio_host_finish(StdioHost& h) {
  if (running == &h) running = nullptr;
  if (h.finished) return;
  h.finished = true;
  switch (h.output) {
    case ConsoleOutput::H19: write_out(h); break;
    case ConsoleOutput::TRANSCRIPT:
      transcript_finish(host_transcript(h), h.out_buffer);
      write_out(h);
      break;
    case ConsoleOutput::SCREEN:
      tty_sync(host_screen(h), h.out_buffer);
      write_out(h);
      if (h.line_editing) line_editor_close();
      give_terminal_back_now();
      terminal_taken = 0;
      break;
  }
}
