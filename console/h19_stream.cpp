// The console stream as events: escape sequences of one, two or three bytes after ESC.
#include "console/h19_stream.h"

// Bytes that follow ESC in a complete sequence, or 0 while more are needed.
static size_t escape_length(std::string_view after_esc) {
  if (after_esc.empty()) return 0;
  switch (after_esc[0]) {
    case 'Y': return after_esc.size() >= 3 ? 3 : 0;
    case 'x':
    case 'y': return after_esc.size() >= 2 ? 2 : 0;
    default: return 1;
  }
}

static H19Event escape_event(std::string_view seq) {
  H19Event e{};
  e.code = H19Code::UNKNOWN_ESCAPE;
  switch (seq[1]) {
    case 'Y':
      e.code = H19Code::CURSOR_TO;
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

static H19Event byte_event(std::string_view raw) {
  H19Event e{};
  e.code = H19Code::TEXT;
  unsigned char u = static_cast<unsigned char>(raw[0]);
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
        e.ch = raw[0];
      }
      break;
  }
  return e;
}

void h19_parse(H19Parser& p, std::string_view bytes,
               const std::function<void(const H19Event&)>& on_event) {
  size_t i = 0;
  // Finish a sequence left over from the last chunk.
  while (!p.pending.empty() && i < bytes.size()) {
    p.pending.push_back(bytes[i++]);
    if (escape_length(std::string_view(p.pending).substr(1)) != 0) {
      std::string seq;
      seq.swap(p.pending);
      on_event(escape_event(seq));
    }
  }
  while (i < bytes.size()) {
    if (bytes[i] == 27) {
      size_t n = escape_length(bytes.substr(i + 1));
      if (n == 0) {
        p.pending.assign(bytes.substr(i));
        return;
      }
      on_event(escape_event(bytes.substr(i, n + 1)));
      i += n + 1;
    } else {
      on_event(byte_event(bytes.substr(i, 1)));
      ++i;
    }
  }
}
