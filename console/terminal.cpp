// Terminal control: each operation is one fixed H19 sequence written to the console stream.
#include "console/terminal.h"

#include <string>

// Turns screen operations into escape bytes and sends them all through console_write, which
// appends to the host's stream buffer if there is one and otherwise calls host.write directly. No
// cursor position or mode is remembered here.
void console_write(Console& c, std::string_view bytes) {
  if (c.host.stream != nullptr) {
    c.host.stream->append(bytes);
    // The empty write tells the host to take the buffer, which it must empty itself. The size is
    // tested after appending, so the buffer can pass the limit: 7 bytes plus CR LF make 9 against
    // a limit of 8.
    if (c.host.stream->size() >= c.host.stream_limit) c.host.write(std::string_view());
    return;
  }
  if (!bytes.empty()) c.host.write(bytes);
}
void console_line_end(Console& c) { console_write(c, "\r\n"); }
void console_bare_lf(Console& c) { console_write(c, "\n"); }

// The row goes first on the wire, each position offset by 31.
void cursor_to(Console& c, int column, int row) {
  // Column 1 becomes 32, a space, and column 80 becomes 111, 'o'.
  const char seq[4] = {27, 'Y', static_cast<char>(31 + row), static_cast<char>(31 + column)};
  console_write(c, std::string_view(seq, 4));
}

void clear_screen(Console& c) {
  cursor_to(c, 1, 1);
  // The literal is split because E is a hex digit and would be taken into the \x escape.
  console_write(c,
                "\x1b"
                "E");
}

void screen_open(Console& c) {
  clear_screen(c);
  console_write(c, "\x1bx1\x1bx4\x1bx5");
}

void screen_close(Console& c) {
  clear_screen(c);
  console_write(c, "\x1by1\x1by4\x1by5");
}

void status_line_on(Console& c) { console_write(c, "\x1bx1"); }
void status_line_off(Console& c) { console_write(c, "\x1by1"); }
void block_cursor(Console& c) { console_write(c, "\x1bx4"); }
void underline_cursor(Console& c) { console_write(c, "\x1by4"); }
void cursor_off(Console& c) { console_write(c, "\x1bx5"); }
void cursor_on(Console& c) { console_write(c, "\x1by5"); }
void erase_line(Console& c) { console_write(c, "\x1bl"); }
void erase_to_end_of_line(Console& c) { console_write(c, "\x1bK"); }
void erase_to_cursor(Console& c) { console_write(c, "\x1bo"); }
void cursor_up(Console& c) {
  console_write(c,
                "\x1b"
                "A");
}
void save_cursor(Console& c) { console_write(c, "\x1bj"); }
void restore_cursor(Console& c) { console_write(c, "\x1bk"); }

void show_reverse(Console& c, std::string_view text) {
  // Reverse video is switched off in the same write, so later text is normal.
  std::string bytes = "\x1bp";
  bytes.append(text);
  bytes.append("\x1bq");
  console_write(c, bytes);
}
