// The console stream as events: escape sequences of one, two or three bytes after ESC.
#include "console/h19_stream.h"

// Measures an escape sequence, then decodes it. h19_each_run decodes only once the length is
// nonzero, because h19_escape_event indexes up to seq[3] without checking the size.
size_t h19_escape_length(std::string_view after_esc) {
  if (after_esc.empty()) return 0;
  switch (after_esc[0]) {
    case 'Y': return after_esc.size() >= 3 ? 3 : 0;
    case 'x':
    case 'y': return after_esc.size() >= 2 ? 2 : 0;
    // An unknown byte is complete by itself, so the parser consumes it with its ESC instead of
    // holding back the text after it.
    default: return 1;
  }
}

H19Event h19_escape_event(std::string_view seq) {
  H19Event e{};
  e.code = H19Code::UNKNOWN_ESCAPE;
  switch (seq[1]) {
    case 'Y':
      e.code = H19Code::CURSOR_TO;
      // Positions count from 1: a blank (32) gives row 1, '8' (56) row 25. The cast keeps bytes
      // above 127 from turning negative where char is signed.
      e.row = static_cast<unsigned char>(seq[2]) - 31;
      e.column = static_cast<unsigned char>(seq[3]) - 31;
      break;
    case 'x':
      e.code = H19Code::MODE_SET;
      e.ch = seq[2];
      break;
    case 'y':
      e.code = H19Code::MODE_RESET;
      e.ch = seq[2];
      break;
    case 'E': e.code = H19Code::CLEAR; break;
    case 'l': e.code = H19Code::ERASE_LINE; break;
    case 'K': e.code = H19Code::ERASE_TO_END; break;
    case 'o': e.code = H19Code::ERASE_TO_CURSOR; break;
    case 'A': e.code = H19Code::CURSOR_UP; break;
    case 'j': e.code = H19Code::SAVE_CURSOR; break;
    case 'k': e.code = H19Code::RESTORE_CURSOR; break;
    case 'p': e.code = H19Code::REVERSE_ON; break;
    case 'q': e.code = H19Code::REVERSE_OFF; break;
    default: break;
  }
  return e;
}
