// A whole session in memory: a script of typed lines in, the console bytes and an 80 x 25
// screen model out. A '\x03' in the script is a Ctrl-Break typed at that point.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "console/screen_model.h"
#include "shell/shell.h"

constexpr char CTRL_BREAK = '\x03';

struct TestSession {
  Shell shell;
  ScreenModel screen;  ///< the screen when the input ran out (or at exit)
  ScreenModel live;    ///< the screen as it is now
  std::string bytes;   ///< everything written to the console
  std::string input;   ///< the script still to be read
  size_t input_pos = 0;
  std::map<std::string, std::string> env;  ///< settings seen through Host::getenv
  std::time_t now = 1700000000;            ///< the clock (11/14/2023)
  std::function<bool()> break_hook;        ///< asked at every poll: true delivers a break
  int exit_status = -1;

  explicit TestSession(const Edition& edition = EDITION_FERROLAN);
  TestSession(const TestSession&) = delete;
  TestSession& operator=(const TestSession&) = delete;

  // Runs the whole program (banner, command cycle) over the script; returns the exit status.
  int run(std::string_view script);
  // Appends to the input without running anything, for tests that call readers directly.
  void feed(std::string_view text) { input.append(text); }
  // The screen's row (1..25) with trailing blanks removed.
  std::string row(int r) const { return screen_row(screen, r); }
  // The message area: row 25 from column 45, trimmed.
  std::string message() const;
  bool message_is_reverse() const;
  // The bytes written since the last call (a cursor into bytes).
  std::string take_bytes();

 private:
  size_t taken_ = 0;
  bool snapshot_ = false;
};
