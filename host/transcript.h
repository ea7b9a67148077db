// The plain transcript: the console stream turned into text lines for a file or a pipe, with no
// escape sequences. Rows of the screen become lines, messages become lines of their own.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "console/h19_stream.h"
#include "console/screen_model.h"

// How the transcript reads:
// - Rows 1 to 24 are written out as lines, top to bottom, as they are finished: when the cursor
//   goes down past them, when the screen is cleared, when they scroll away, before anything of
//   row 25 is written out. Blank rows between written rows are empty lines; blank rows at the
//   end of a page are left out. A row that the program writes again after it went out (an entry
//   line typed once more) goes out again when it is finished.
// - Row 25: what the program writes there (a prompt and its answer, a shown value or setting)
//   goes out as one line when the line ends; a message in reverse video goes out on a line of
//   its own as "? " and the message, and so does text left standing in the message area
//   (column 45 on) without a line end when the program next waits for input or ends.
// - Characters outside printable ASCII are written as '?'.
constexpr const char* TRANSCRIPT_MESSAGE_MARK = "? ";
constexpr int TRANSCRIPT_MESSAGE_COLUMN = 45;  ///< where the message area of row 25 starts

struct Transcript {
  ScreenModel model;  ///< the screen as the program drew it
  H19Parser parser;
  bool interactive = false;    ///< input comes from a terminal: prompts are shown before the read
  bool terminal_echo = false;  ///< the output is that terminal: it shows the typed lines itself
  // Rows 1 to 24.
  int next_row = 1;                           ///< first row that has not gone out on this page
  int scrolled_blanks = 0;                    ///< blank rows that scrolled away before going out
  std::array<bool, SCREEN_ROWS> written{};    ///< the row got characters since it went out
  std::array<std::string, SCREEN_ROWS> sent;  ///< the row's text when it went out
  // Row 25.
  std::array<bool, SCREEN_COLUMNS> status_new{};  ///< cells written since its last line
  std::string message;                            ///< reverse-video text being written on row 25
  bool open_line = false;  ///< a prompt went out without its line end (interactive input)
};

// Turns a chunk of the console stream into transcript text.
void transcript_feed(Transcript& t, std::string_view bytes, std::string& out);
// The program waits for input: interactive, the prompt goes out now (without a line end).
void transcript_wait(Transcript& t, std::string& out);
// A typed line (without its line end) was read: it stands on the screen where a terminal
// echoes it, and the line end follows.
void transcript_echo(Transcript& t, std::string_view line, std::string& out);
// The run is over: what is still on the screen and not written out goes out.
void transcript_finish(Transcript& t, std::string& out);
