// Terminfo access for the terminal translator, kept apart: <term.h> defines macros named
// lines, columns and the like that would clash with ordinary names elsewhere.
#include "host/term_caps.h"

#include <curses.h>
#include <term.h>

#undef lines
#undef columns

// A terminfo string without its padding ("$<5>", "$<50/>"): delays mean nothing to the terminal
// emulators of today, and the output must not depend on the line speed.
static std::string strip_padding(const char* cap) {
  std::string out;
  for (const char* p = cap; *p != '\0'; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* q = p + 2;
      while ((*q >= '0' && *q <= '9') || *q == '.' || *q == '*' || *q == '/') ++q;
      if (*q == '>') {
        p = q;
        continue;
      }
    }
    out.push_back(*p);
  }
  return out;
}

static std::string string_cap(const char* name) {
  char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return "";
  return strip_padding(value);
}

bool load_term_caps(const char* term, TermCaps& caps) {
  if (term == nullptr || *term == '\0') return false;
  int error = 0;
  // Only the entry is read: with no terminal to set up, terminfo leaves the terminal's modes
  // and size alone (the host asks for the size itself).
  if (setupterm(term, -1, &error) != OK) return false;
  caps = TermCaps{};
  caps.cup = string_cap("cup");
  caps.clear = string_cap("clear");
  caps.csr = string_cap("csr");
  caps.el = string_cap("el");
  caps.el1 = string_cap("el1");
  caps.ech = string_cap("ech");
  caps.rev = string_cap("rev");
  caps.smso = string_cap("smso");
  caps.rmso = string_cap("rmso");
  caps.sgr0 = string_cap("sgr0");
  caps.civis = string_cap("civis");
  caps.cnorm = string_cap("cnorm");
  caps.cursor_style = string_cap("Ss");
  caps.cursor_style_reset = string_cap("Se");
  caps.smcup = string_cap("smcup");
  caps.rmcup = string_cap("rmcup");
  caps.rmam = string_cap("rmam");
  caps.smam = string_cap("smam");
  caps.ind = string_cap("ind");
  caps.bel = string_cap("bel");
  caps.auto_margins = tigetflag("am") > 0;
  caps.wrap_glitch = tigetflag("xenl") > 0;
  int n = tigetnum("lines");
  caps.lines = n > 0 ? n : 0;
  n = tigetnum("cols");
  caps.columns = n > 0 ? n : 0;
  TERMINAL* t = cur_term;
  set_curterm(nullptr);
  del_curterm(t);
  return true;
}

bool term_can_draw(const TermCaps& caps) { return !caps.cup.empty() && !caps.el.empty(); }

std::string term_param(const std::string& cap, long a, long b) {
  if (cap.empty()) return "";
  const char* s = tiparm(cap.c_str(), a, b);
  return s == nullptr ? "" : std::string(s);
}
