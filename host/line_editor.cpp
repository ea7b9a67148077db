// Line editing through GNU readline. readline never writes the screen itself: the redisplay
// hook hands the line to the host's drawer, which draws it where the program's cursor stands.
#include "host/line_editor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <readline/history.h>
#include <readline/readline.h>

constexpr int HISTORY_LINES = 1000;

static LineDrawer draw_line;
static std::function<void()> repaint_screen;
static std::string history_path;
static LineState state = LineState::EDITING;
static std::string finished_line;
static bool active = false;
static bool entry_history = false;       // the entry dialogs' history is the one in use
static HISTORY_STATE* parked = nullptr;  // the other one meanwhile

std::string history_file_path(const char* xdg_state_home, const char* home) {
  if (xdg_state_home != nullptr && xdg_state_home[0] == '/') {
    return std::string(xdg_state_home) + "/ferrolan/history";
  }
  if (home != nullptr && home[0] == '/')
    return std::string(home) + "/.local/state/ferrolan/history";
  return "";
}

// Creates the directories above path (only the user may read them); false if that fails.
static bool make_parent_dirs(const std::string& path) {
  for (size_t slash = path.find('/', 1); slash != std::string::npos;
       slash = path.find('/', slash + 1)) {
    std::string dir = path.substr(0, slash);
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  return true;
}

static void redisplay() {
  if (!draw_line) return;
  std::string text;
  size_t cursor = static_cast<size_t>(rl_point);
  // An incremental search shows its own prompt in front of the line.
  if (rl_display_prompt != nullptr && rl_display_prompt[0] != '\0') {
    text = rl_display_prompt;
    cursor += text.size();
  }
  text.append(rl_line_buffer, static_cast<size_t>(rl_end));
  draw_line(text, cursor);
}

static void on_line(char* line) {
  if (line == nullptr) {
    state = LineState::END_OF_INPUT;
  } else {
    state = LineState::DONE;
    finished_line = line;
    std::free(line);
  }
  rl_callback_handler_remove();
  active = false;
}

static int repaint_key(int, int) {
  if (repaint_screen) repaint_screen();
  rl_forced_update_display();
  return 0;
}

// readline decides from the terminal's echo flag whether it may show the line; the host keeps
// echo off for the whole run (type-ahead must not land on the screen), so it is told here.
static void prep_terminal(int meta) {
  rl_prep_terminal(meta);
  rl_tty_set_echoing(1);
}

void line_editor_open(const std::string& path, LineDrawer draw, std::function<void()> repaint) {
  draw_line = std::move(draw);
  repaint_screen = std::move(repaint);
  history_path = path;
  rl_readline_name = "ferrolan";
  rl_instream = stdin;
  rl_outstream = stdout;
  rl_catch_signals = 0;
  rl_catch_sigwinch = 0;
  rl_change_environment = 0;
  rl_inhibit_completion = 1;
  rl_redisplay_function = redisplay;
  rl_prep_term_function = prep_terminal;
  // readline sets the character type from the environment; the program reads bytes as they are.
  std::string ctype = std::setlocale(LC_CTYPE, nullptr);
  rl_initialize();
  std::setlocale(LC_CTYPE, ctype.c_str());
  rl_variable_bind("enable-bracketed-paste", "off");  // pasted lines run one by one, as typed
  rl_variable_bind("enable-meta-key", "off");
  rl_bind_key('\t', rl_insert);
  rl_bind_key('L' & 0x1f, repaint_key);
  stifle_history(HISTORY_LINES);
  if (!history_path.empty()) {
    if (make_parent_dirs(history_path)) {
      int fd = ::open(history_path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
      if (fd >= 0) ::close(fd);
    }
    read_history(history_path.c_str());
  }
}

// Puts the history of command lines or that of entry lines in place, parking the other.
static void use_history(bool entry) {
  if (entry == entry_history) return;
  HISTORY_STATE* current = history_get_history_state();
  if (parked != nullptr) {
    history_set_history_state(parked);
    std::free(parked);
  } else {
    HISTORY_STATE empty{};
    history_set_history_state(&empty);
  }
  stifle_history(HISTORY_LINES);
  parked = current;
  entry_history = entry;
}

void line_editor_begin(bool entry, const std::string& preset) {
  state = LineState::EDITING;
  finished_line.clear();
  active = true;
  use_history(entry);
  rl_callback_handler_install("", on_line);
  if (!preset.empty()) {
    rl_insert_text(preset.c_str());
    rl_point = rl_end;
    rl_redisplay();
  }
  std::fflush(rl_outstream);
}

LineState line_editor_feed(std::string& line) {
  rl_callback_read_char();
  std::fflush(rl_outstream);
  if (state == LineState::DONE) {
    line = finished_line;
    HIST_ENTRY* last =
        history_length > 0 ? history_get(history_base + history_length - 1) : nullptr;
    if (!line.empty() && (last == nullptr || line != last->line)) {
      add_history(line.c_str());
      if (!history_path.empty() && !entry_history) append_history(1, history_path.c_str());
    }
  }
  return state;
}

void line_editor_cancel() {
  if (!active) return;
  rl_free_line_state();
  rl_callback_sigcleanup();
  rl_cleanup_after_signal();
  rl_callback_handler_remove();
  std::fflush(rl_outstream);
  active = false;
}

void line_editor_redraw() {
  if (active) rl_forced_update_display();
}

void line_editor_resume() {
  if (!active) return;
  rl_deprep_terminal();
  rl_prep_terminal(0);
  rl_tty_set_echoing(1);
  rl_forced_update_display();
}

void line_editor_close() {
  if (!history_path.empty()) history_truncate_file(history_path.c_str(), HISTORY_LINES);
}
