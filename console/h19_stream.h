// The console stream as events: the one reader of the H19 byte stream that console/terminal.cpp
// writes, splitting it into text, control characters and escape sequences for everything that
// shows the stream: the screen model, the terminal translator and the transcript.
#pragma once

#include <string>
#include <string_view>

enum class H19Code {
  TEXT,             ///< one character for the cursor cell (ch)
  CARRIAGE_RETURN,  ///< CR: column 1
  LINE_FEED,        ///< LF: next row, same column; row 24 scrolls rows 1 to 24, row 25 stays
  BACKSPACE,
  TAB,
  BELL,
  IGNORED,          ///< any other control byte: the screen stays as it is
  CURSOR_TO,        ///< ESC Y row column (row and column as sent, possibly out of range)
  CLEAR,            ///< ESC E: rows 1 to 24 erased, cursor home
  MODE_SET,         ///< ESC x n (n in ch)
  MODE_RESET,       ///< ESC y n (n in ch)
  ERASE_LINE,       ///< ESC l
  ERASE_TO_END,     ///< ESC K
  ERASE_TO_CURSOR,  ///< ESC o
  CURSOR_UP,        ///< ESC A
  SAVE_CURSOR,      ///< ESC j
  RESTORE_CURSOR,   ///< ESC k
  REVERSE_ON,       ///< ESC p
  REVERSE_OFF,      ///< ESC q
  UNKNOWN_ESCAPE,   ///< ESC and a byte this console does not know: ignored
};

struct H19Event {
  H19Code code;
  char ch = 0;     ///< TEXT: the byte; MODE_SET, MODE_RESET: the mode digit
  int row = 0;     ///< CURSOR_TO: the row sent (byte - 31)
  int column = 0;  ///< CURSOR_TO: the column sent (byte - 31)
};

// Holds an escape sequence cut off at the end of a chunk until the next chunk completes it.
struct H19Parser {
  std::string pending;
};

// Bytes that follow ESC in a complete sequence, or 0 while more are needed.
size_t h19_escape_length(std::string_view after_esc);
// The event of a complete escape sequence (ESC included).
H19Event h19_escape_event(std::string_view seq);

// The event of one byte other than ESC.
inline H19Event h19_byte_event(char byte) {
  H19Event e{};
  e.code = H19Code::TEXT;
  const unsigned char u = static_cast<unsigned char>(byte);
  switch (u) {
    case '\r': e.code = H19Code::CARRIAGE_RETURN; break;
    case '\n': e.code = H19Code::LINE_FEED; break;
    case '\b': e.code = H19Code::BACKSPACE; break;
    case '\t': e.code = H19Code::TAB; break;
    case 7: e.code = H19Code::BELL; break;
    default:
      if (u < 32 || u == 127) {
        e.code = H19Code::IGNORED;
      } else {
        e.ch = byte;
      }
      break;
  }
  return e;
}

// Whether a byte is printable ASCII (32 to 126), a character a screen cell shows as it is.
inline bool h19_is_printable(char ch) {
  const unsigned char u = static_cast<unsigned char>(ch);
  return u >= 32 && u < 127;
}

// Calls on_event for every complete event of bytes, in order, except that every run of
// printable bytes (32 to 126) between the other events goes to on_text in one piece (a run
// stands for one TEXT event a byte). The handlers are called directly: the transcript and the
// screens take every byte of the stream this way.
template <typename OnText, typename OnEvent>
void h19_each_run(H19Parser& p, std::string_view bytes, OnText&& on_text, OnEvent&& on_event) {
  size_t i = 0;
  while (!p.pending.empty() && i < bytes.size()) {
    p.pending.push_back(bytes[i++]);
    if (h19_escape_length(std::string_view(p.pending).substr(1)) != 0) {
      std::string seq;
      seq.swap(p.pending);
      on_event(h19_escape_event(seq));
    }
  }
  while (i < bytes.size()) {
    if (h19_is_printable(bytes[i])) {
      size_t end = i + 1;
      while (end < bytes.size() && h19_is_printable(bytes[end])) ++end;
      on_text(bytes.substr(i, end - i));
      i = end;
    } else if (bytes[i] == 27) {
      const size_t n = h19_escape_length(bytes.substr(i + 1));
      if (n == 0) {
        p.pending.assign(bytes.substr(i));
        return;
      }
      on_event(h19_escape_event(bytes.substr(i, n + 1)));
      i += n + 1;
    } else {
      on_event(h19_byte_event(bytes[i]));
      ++i;
    }
  }
}

// Calls on_event for every complete event of bytes, in order.
template <typename OnEvent>
void h19_each_event(H19Parser& p, std::string_view bytes, OnEvent&& on_event) {
  h19_each_run(
      p, bytes,
      [&](std::string_view text) {
        for (char ch : text) on_event(h19_byte_event(ch));
      },
      on_event);
}

// The byte a terminal may safely show for a screen cell: printable ASCII as it is, anything else
// (control bytes, bytes above 126) as '?', so that no cell can smuggle a terminal command.
inline char h19_printable(char ch) { return h19_is_printable(ch) ? ch : '?'; }
