// A terminal type's capabilities, copied out of its terminfo entry, and the filling in of a
// parameterised one. Only term_caps.cpp includes <term.h>.
#pragma once

#include <string>

// The capabilities of one terminal type, copied out of terminfo (padding removed).
// An empty string is a capability the terminal does not have.
struct TermCaps {
  std::string cup, clear, csr, el, el1, ech;
  std::string rev, smso, rmso, sgr0;
  std::string civis, cnorm, cursor_style, cursor_style_reset;  ///< cursor_style: Ss, reset: Se
  std::string smcup, rmcup, rmam, smam, ind, bel;
  bool auto_margins = false;  ///< am: writing the last column moves the cursor on
  bool wrap_glitch = false;   ///< xenl: ... only when the next character comes
  int lines = 0;              ///< the size terminfo gives (0: none)
  int columns = 0;
};

// Reads the terminfo entry of a terminal type. False when there is no entry for it.
bool load_term_caps(const char* term, TermCaps& caps);
// True when the program's screen can be drawn on the terminal: it can address the cursor and
// erase to the end of a line. Other terminals get the plain transcript.
bool term_can_draw(const TermCaps& caps);
// A parameterised capability with its arguments filled in; "" for a missing capability.
std::string term_param(const std::string& cap, long a, long b = 0);
