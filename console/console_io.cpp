// The input character source: host bytes, Ctrl-Break by phase, and the end of input.
#include "console/input.h"
#include "console/services.h"

// One byte from the host, its line counted: the line reader's, or a key within wait_ms.
static int counted_char(Console& c, bool key, int wait_ms) {
  int ch;
  if (!key && c.host.input != nullptr && *c.host.input_pos < c.host.input->size()) {
    ch = static_cast<unsigned char>((*c.host.input)[(*c.host.input_pos)++]);
  } else {
    ch = key && c.host.read_key ? c.host.read_key(wait_ms) : c.host.read_char();
  }
  if (ch >= 0) {
    c.input_line = c.lines_ended + 1;
    if (ch == '\n') ++c.lines_ended;
  }
  return ch;
}

// The host's next byte, without the LF owed to the CR that ended a wait. In batch mode no byte
// is read once a message has been shown: the input is over.
static int host_char(Console& c, bool key = false, int wait_ms = -1) {
  if (c.host.batch && c.messages_shown > 0) return HOST_EOF;
  int ch = counted_char(c, key, wait_ms);
  if (c.lf_owed && ch >= 0) {
    c.lf_owed = false;
    if (ch == '\n') ch = counted_char(c, key, wait_ms);
  }
  return ch;
}

int read_key(Console& c, int wait_ms) {
  int ch = host_char(c, true, wait_ms);
  if (ch == '\r') {
    c.lf_owed = true;
    ch = '\n';
  }
  return ch;
}

int input_char(Console& c) {
  for (;;) {
    check_break(c);
    int ch = host_char(c);
    if (ch == HOST_BREAK) {
      act_on_break(c);  // may leave through an exception; in a command it only sets the flag
      continue;
    }
    if (ch == HOST_EOF || ch < 0) {
      // An unterminated last line still ends as a line; after that the input is over. A batch
      // run that showed a message reads nothing more, not even that line end.
      if (c.host.batch && c.messages_shown > 0) throw EndOfInput{};
      if (c.last_char != '\n') {
        c.last_char = '\n';
        return '\n';
      }
      throw EndOfInput{};
    }
    if (ch == '\r') continue;  // a CR is dropped wherever it stands, so CR LF reads as LF
    c.last_char = ch;
    return ch;
  }
}
