// An 80 x 25 model of the console that interprets its byte stream: cells with reverse video,
// the cursor, the saved position, the status line and the cursor modes. Tests read the screen here.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "console/h19_stream.h"
#include "console/terminal.h"

struct ScreenCell {
  char ch = ' ';
  bool reverse = false;
};

struct ScreenModel {
  std::array<std::array<ScreenCell, SCREEN_COLUMNS>, SCREEN_ROWS> cells{};
  int column = 1;        ///< cursor, from 1
  int row = 1;           ///< cursor, from 1
  int saved_column = 1;  ///< position remembered by save_cursor
  int saved_row = 1;
  bool reverse = false;      ///< reverse video for the characters written next
  bool status_line = false;  ///< row 25 enabled
  bool cursor_visible = true;
  bool block_cursor = false;
  int scrolls = 0;   ///< how often rows 1 to 24 scrolled up
  H19Parser parser;  ///< a sequence split across writes
};

// Interprets a chunk of the console stream.
void screen_feed(ScreenModel& s, std::string_view bytes);
// Applies one event of the stream (for readers that parse the stream themselves).
void screen_apply(ScreenModel& s, const H19Event& e);
// Applies a run of printable characters, as many TEXT events (h19_each_run's runs).
void screen_put_text(ScreenModel& s, std::string_view text);
// The text of a row (1..25), all 80 columns, or with trailing blanks removed.
std::string screen_row(const ScreenModel& s, int row, bool trim = true);
// The characters of row written from column for length cells.
std::string screen_text_at(const ScreenModel& s, int column, int row, int length);
// True when every non-blank cell in the range is in reverse video and at least one is non-blank.
bool screen_reverse_at(const ScreenModel& s, int column, int row, int length);
// The whole screen as 25 trimmed lines joined by '\n' (for diagnostics).
std::string screen_dump(const ScreenModel& s);
