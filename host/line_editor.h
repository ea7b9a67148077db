// Line editing and history at an interactive terminal, through GNU readline's callback
// interface. The host waits for the keys and draws the line; readline edits it and keeps history.
#pragma once

#include <functional>
#include <string>
#include <string_view>

// Draws the line being edited with the cursor before text[cursor].
using LineDrawer = std::function<void(std::string_view text, size_t cursor)>;

enum class LineState {
  EDITING,       ///< the line is not finished yet
  DONE,          ///< Enter: the line is ready
  END_OF_INPUT,  ///< Ctrl-D on an empty line
};

// Where the history is kept: $XDG_STATE_HOME/ferrolan/history, or ~/.local/state/ferrolan/history
// when XDG_STATE_HOME is unset, empty or not an absolute path; "" when neither can be used.
std::string history_file_path(const char* xdg_state_home, const char* home);

// Sets readline up: no signal handlers of its own, no completion, no bracketed paste, the
// environment left alone. Loads the history from path ("" for none); draw shows the line;
// repaint draws the whole screen again (Ctrl-L).
void line_editor_open(const std::string& history_path, LineDrawer draw,
                      std::function<void()> repaint);
// Starts reading a line: readline takes the terminal's input modes and draws the line. An
// entry dialog's line (entry true) has a history of its own, kept for the run only, and starts
// with preset as its text, the cursor at its end; a command line has the history of the file.
void line_editor_begin(bool entry = false, const std::string& preset = "");
// Hands readline the key waiting on standard input. DONE puts the line into line.
LineState line_editor_feed(std::string& line);
// Drops the line being typed (Ctrl-C) and gives the terminal's input modes back.
void line_editor_cancel();
// Draws the line again (after the screen was drawn again).
void line_editor_redraw();
// The terminal went away and came back (Ctrl-Z, fg): readline takes its input modes again.
void line_editor_resume();
// Trims the history file to its last lines.
void line_editor_close();
