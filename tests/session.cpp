// A whole session in memory over the 80 x 25 screen model.
#include "tests/session.h"

#include "tests/fixtures.h"

// The constructor wires the shell's host to this object: output goes both to a byte log and to the
// live screen, input comes from the script string. The callbacks capture this, so the object must
// stay where it was built.
TestSession::TestSession(const Edition& edition) {
  shell.con.edition = &edition;
  Host& h = shell.con.host;
  h.write = [this](std::string_view b) {
    bytes.append(b);
    screen_feed(live, b);
  };
  h.read_char = [this]() -> int {
    if (input_pos >= input.size()) {
      // Only the first read past the end takes the picture, so output written while the program
      // leaves does not alter it.
      if (!snapshot_) screen = live;
      snapshot_ = true;
      return HOST_EOF;
    }
    unsigned char ch = static_cast<unsigned char>(input[input_pos++]);
    if (ch == static_cast<unsigned char>(CTRL_BREAK)) return HOST_BREAK;
    return ch;
  };
  h.take_break = [this]() { return break_hook ? break_hook() : false; };
  h.now = [this]() { return now; };
  h.getenv = settings_from(env);  // reads the map as it is at each call
}

int TestSession::run(std::string_view script) {
  input.append(script);
  exit_status = run_session(shell);
  if (!snapshot_) screen = live;
  return exit_status;
}

std::string TestSession::message() const {
  // Columns 45 to 80 make 36 cells.
  std::string text = screen_text_at(screen, 45, 25, 36);
  size_t end = text.find_last_not_of(' ');
  return end == std::string::npos ? "" : text.substr(0, end + 1);
}

bool TestSession::message_is_reverse() const { return screen_reverse_at(screen, 45, 25, 36); }

std::string TestSession::take_bytes() {
  std::string out = bytes.substr(taken_);
  taken_ = bytes.size();
  return out;
}
