// Line input: tokens with one character of look-ahead, numbers and small expressions.
#include "console/input.h"

#include <bit>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#if defined(__SSE2_MATH__)
#include <immintrin.h>
#endif

constexpr int LOOK_FRESH = -2;    // the line is finished: read a fresh character first
constexpr int LOOK_EOF = -1;      // nothing more will come
constexpr size_t TOKEN_MAX = 80;  // characters a word or number may hold
constexpr int MANTISSA_MAX = 25;  // digits before and after the point together
constexpr int EXPONENT_MAX = 3;   // digits of an exponent

static bool is_blank(int ch) { return ch == ' ' || ch == '\t'; }
// The end of input also ends every run of characters.
static bool is_separator(int ch) { return is_blank(ch) || ch == ',' || ch == '\n' || ch < 0; }
static bool is_digit(int ch) { return ch >= '0' && ch <= '9'; }
static bool is_letter(int ch) { return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z'); }

static void advance(Console& c) { c.lookahead = input_char(c); }

static void skip_blanks(Console& c) {
  while (is_blank(c.lookahead)) advance(c);
}

static void skip_blanks_and_comma(Console& c) {
  skip_blanks(c);
  if (c.lookahead == ',') advance(c);
}

// After a bad token the rest of its line is dropped (the dropping is then done, so the status
// no longer asks for it); after a finished line a fresh character is read.
static void start_read(Console& c) {
  if (c.input_status == TOK_BAD) {
    if (c.lookahead != LOOK_FRESH) {
      while (c.lookahead != '\n' && c.lookahead != LOOK_EOF) advance(c);
    }
    if (c.lookahead != LOOK_EOF) c.lookahead = LOOK_FRESH;
    c.input_status = 0;
  }
  if (c.lookahead == LOOK_FRESH) advance(c);
}

// ---- numbers ---------------------------------------------------------------------------

// The evaluation of one number token: its status so far and its text.
struct NumberScan {
  Console& c;
  int status = TOK_INT;
};

static void set_real(NumberScan& n) {
  if (n.status != TOK_BAD) n.status = TOK_REAL;
}

// The look-ahead goes into token_text and the next character is read; a full token_text
// takes no more and spoils the token.
static void consume(NumberScan& n) {
  if (n.c.token_text.size() < TOKEN_MAX) {
    n.c.token_text.push_back(static_cast<char>(n.c.lookahead));
  } else {
    n.status = TOK_BAD;
  }
  advance(n.c);
}

static bool is_subnormal(double v) { return std::fpclassify(v) == FP_SUBNORMAL; }

// The flags of a token's evaluation. Its doubles are computed with SSE2 where the compiler does
// so, and their flags are then the low bits of MXCSR, laid out as the FE_ constants: one
// instruction reads them, one more writes them. <cfenv> also saves and loads the x87
// environment each time, which the evaluation never uses (and whose flags it never reads).
#if defined(__SSE2_MATH__)
constexpr unsigned TOKEN_FLAGS = FE_ALL_EXCEPT;
static void clear_flags() { _mm_setcsr(_mm_getcsr() & ~TOKEN_FLAGS); }
static bool any_flag(unsigned flags) { return (_mm_getcsr() & flags) != 0; }
static unsigned saved_flags() { return _mm_getcsr() & TOKEN_FLAGS; }
static void restore_flags(unsigned saved) { _mm_setcsr((_mm_getcsr() & ~TOKEN_FLAGS) | saved); }
static void raise_flag(unsigned flag) { _mm_setcsr(_mm_getcsr() | flag); }
#else
static void clear_flags() { std::feclearexcept(FE_ALL_EXCEPT); }
static bool any_flag(int flags) { return std::fetestexcept(flags) != 0; }
static std::fexcept_t saved_flags() {
  std::fexcept_t saved;
  std::fegetexceptflag(&saved, FE_ALL_EXCEPT);
  return saved;
}
static void restore_flags(const std::fexcept_t& saved) {
  std::fesetexceptflag(&saved, FE_ALL_EXCEPT);
}
static void raise_flag(int flag) { std::feraiseexcept(flag); }
#endif

// The flags count from the start of the token. A denormal operand is checked here because the
// host has no flag for it. A denormal result counts as an underflow even when it is exact (the
// hardware flags only inexact ones); a zero from nonzero operands is always inexact and flagged.
static void check_operation(NumberScan& n, double a, double b, double result) {
  if (any_flag(FE_DIVBYZERO | FE_OVERFLOW | FE_UNDERFLOW) || is_subnormal(a) || is_subnormal(b) ||
      is_subnormal(result)) {
    n.status = TOK_BAD;
  }
}

// The operations go through a volatile so that they happen before their flags are read.
static double apply(NumberScan& n, char op, double a, double b) {
  volatile double r = 0.0;
  switch (op) {
    case '+': r = a + b; break;
    case '-': r = a - b; break;
    case '*': r = a * b; break;
    default: r = a / b; break;
  }
  double result = r;
  check_operation(n, a, b, result);
  return result;
}

static double multiplier_of(int ch) {
  switch (ch) {
    case 'a':
    case 'A': return 1e-18;
    case 'f':
    case 'F': return 1e-15;
    case 'p':
    case 'P': return 1e-12;
    case 'n':
    case 'N': return 1e-9;
    case 'u':
    case 'U': return MICRO;
    case 'm': return 1e-3;
    case 'k':
    case 'K': return 1e3;
    case 'M': return 1e6;
    case 'g':
    case 'G': return 1e9;
    case 't':
    case 'T': return 1e12;
    default: return 1.0;
  }
}

// The powers of ten that doubles hold exactly.
static const double EXACT_POWERS_OF_TEN[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                             1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                             1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int EXACT_POWER_MAX = 22;
constexpr std::uint64_t EXACT_WHOLE_MAX = 1ull << 53;  // every whole number up to it is a double

// The value of a literal's text (as literal() hands it over) whose digits, the point left out,
// make a whole number of at most 2^53 and whose power of ten is within 10^-22 to 10^22: that
// number and the power are exact doubles, so one multiplication or division rounds the decimal
// value once, to the nearest and a tie to the even, as the full conversion does. It raises no
// flag but the inexact one, which the reader never reads. False for every other text.
static bool exact_literal(const char* text, double* out) {
  const char* p = text;
  const bool minus = *p == '-';
  if (minus) ++p;
  std::uint64_t whole = 0;
  int power = 0;
  bool point = false;
  for (; *p != '\0' && *p != 'e'; ++p) {
    if (*p == '.') {
      point = true;
      continue;
    }
    if (whole > EXACT_WHOLE_MAX / 10) return false;
    whole = whole * 10 + static_cast<std::uint64_t>(*p - '0');
    if (point) --power;
  }
  if (whole > EXACT_WHOLE_MAX) return false;
  if (*p == 'e') {
    ++p;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    int exponent = 0;
    for (; *p != '\0'; ++p) exponent = exponent * 10 + (*p - '0');  // at most three digits
    power += negative ? -exponent : exponent;
  }
  if (power < -EXACT_POWER_MAX || power > EXACT_POWER_MAX) return false;
  const double digits = static_cast<double>(whole);
  const double value =
      power < 0 ? digits / EXACT_POWERS_OF_TEN[-power] : digits * EXACT_POWERS_OF_TEN[power];
  *out = minus ? -value : value;
  return true;
}

// The decimal conversion must not leave flags of its own (they differ between libraries);
// a literal whose digits are not all zero and that converts to zero or a denormal is an
// underflow of the token.
static double convert_literal(const char* text, bool nonzero_digit) {
  double exact;
  if (exact_literal(text, &exact)) return exact;
  const auto saved = saved_flags();
  double v = std::strtod(text, nullptr);
  restore_flags(saved);
  if (nonzero_digit && (v == 0.0 || is_subnormal(v))) raise_flag(FE_UNDERFLOW);
  return v;
}

// The text a literal hands to the conversion: a sign, at most MANTISSA_MAX digits, the point,
// the exponent's letter, sign and EXPONENT_MAX digits.
struct LiteralText {
  char chars[MANTISSA_MAX + EXPONENT_MAX + 8];
  size_t size = 0;
  void push_back(char ch) { chars[size++] = ch; }
  const char* c_str() {
    chars[size] = '\0';
    return chars;
  }
};

// A literal: [sign] digits [. digits] [E [sign] digits] [multiplier]. 0 when malformed.
static double literal(NumberScan& n) {
  Console& c = n.c;
  LiteralText text;  // the sign, digits, point and exponent handed to the conversion
  if (c.lookahead == '+') {
    advance(c);
  } else if (c.lookahead == '-') {
    text.push_back('-');
    consume(n);
  }
  int before = 0;
  int after = 0;
  bool nonzero_digit = false;
  while (is_digit(c.lookahead)) {
    if (before + after < MANTISSA_MAX) text.push_back(static_cast<char>(c.lookahead));
    if (c.lookahead != '0') nonzero_digit = true;
    ++before;
    consume(n);
  }
  if (c.lookahead == '.') {
    text.push_back('.');
    set_real(n);
    consume(n);
    while (is_digit(c.lookahead)) {
      if (before + after < MANTISSA_MAX) text.push_back(static_cast<char>(c.lookahead));
      if (c.lookahead != '0') nonzero_digit = true;
      ++after;
      consume(n);
    }
  }
  if (before + after < 1 || before + after > MANTISSA_MAX) {
    n.status = TOK_BAD;
    return 0.0;
  }
  if (c.lookahead == 'E' || c.lookahead == 'e') {
    text.push_back('e');
    set_real(n);
    consume(n);
    bool minus = false;
    if (c.lookahead == '+' || c.lookahead == '-') {
      minus = c.lookahead == '-';
      text.push_back(static_cast<char>(c.lookahead));
      consume(n);
    }
    int digits = 0;
    int exponent = 0;
    while (is_digit(c.lookahead)) {
      if (digits < EXPONENT_MAX) {
        text.push_back(static_cast<char>(c.lookahead));
        exponent = exponent * 10 + (c.lookahead - '0');
      }
      ++digits;
      consume(n);
    }
    if (digits < 1 || digits > EXPONENT_MAX) {
      n.status = TOK_BAD;
      return 0.0;
    }
    if (digits == EXPONENT_MAX && !minus && exponent + before > 308) {
      n.status = TOK_BAD;
      return 0.0;
    }
  }
  double value = convert_literal(text.c_str(), nonzero_digit);
  double multiplier = multiplier_of(c.lookahead);
  if (multiplier != 1.0) {
    set_real(n);
    consume(n);
    volatile double scaled = value * multiplier;
    value = scaled;
  }
  return value;
}

static double expression(NumberScan& n);

// "(" expression ")" or a literal. Nothing more is read once the token is bad, so the nesting
// is no deeper than a token is long.
static double factor(NumberScan& n) {
  if (n.status == TOK_BAD) return 0.0;
  if (n.c.lookahead != '(') return literal(n);
  consume(n);
  double value = expression(n);
  if (n.status == TOK_BAD) return value;
  if (n.c.lookahead == ')') {
    consume(n);
  } else {
    n.status = TOK_BAD;
  }
  return value;
}

static double term(NumberScan& n) {
  double value = factor(n);
  while (n.status != TOK_BAD && (n.c.lookahead == '*' || n.c.lookahead == '/')) {
    char op = static_cast<char>(n.c.lookahead);
    set_real(n);
    consume(n);
    double right = factor(n);
    if (n.status == TOK_BAD) break;
    value = apply(n, op, value, right);
  }
  return value;
}

static double expression(NumberScan& n) {
  double value = term(n);
  while (n.status != TOK_BAD && (n.c.lookahead == '+' || n.c.lookahead == '-')) {
    char op = static_cast<char>(n.c.lookahead);
    set_real(n);
    consume(n);
    double right = term(n);
    if (n.status == TOK_BAD) break;
    value = apply(n, op, value, right);
  }
  return value;
}

// A number token at the look-ahead: TOK_INT, TOK_REAL or TOK_BAD, value in token_value.
static int number_token(Console& c) {
  clear_flags();
  NumberScan n{c};
  c.token_value = expression(n);
  while (!is_separator(c.lookahead)) {
    consume(n);
    n.status = TOK_BAD;
  }
  skip_blanks_and_comma(c);
  return n.status;
}

// ---- the readers -------------------------------------------------------------------------

// A word at the look-ahead (a letter): the keyword's value, or TOK_BAD when it matches none,
// reaches 80 characters or holds a NUL byte.
static int word_token(Console& c, KeywordTable table) {
  while (!is_separator(c.lookahead)) {
    c.token_text.push_back(static_cast<char>(c.lookahead));
    advance(c);
    if (c.token_text.size() >= TOKEN_MAX) return TOK_BAD;
  }
  skip_blanks_and_comma(c);
  if (c.token_text.find('\0') != std::string::npos) return TOK_BAD;
  return keyword_match(table, c.token_text.c_str());
}

// TOK_EOF only when the look-ahead says the input has ended; the host normally ends the
// program through EndOfInput before that.
int next_token(Console& c, KeywordTable table) {
  c.token_text.clear();
  start_read(c);
  skip_blanks(c);
  if (c.lookahead == LOOK_EOF) {
    c.input_status = TOK_BAD;
    return TOK_EOF;
  }
  int status;
  if (c.lookahead == '\n') {
    c.lookahead = LOOK_FRESH;
    status = TOK_EOL;
  } else if (c.lookahead == ',') {
    advance(c);
    status = TOK_EMPTY;
  } else if (is_letter(c.lookahead)) {
    status = word_token(c, table);
  } else {
    status = number_token(c);
  }
  c.input_status = status;
  return status;
}

// TOK_BAD for a number out of range or not a number; TOK_EOL, TOK_EMPTY, TOK_EOF and a keyword
// status are returned as read.
int read_real(Console& c, double* out, double low, double high) {
  int status = c.input_status;
  if (status != TOK_REAL && status != TOK_INT) status = next_token(c, KW_EMPTY);
  if (status != TOK_REAL && status != TOK_INT) return status;
  double v = c.token_value;
  if (std::isnan(v) || v < low || v > high) {
    c.input_status = TOK_BAD;
    return TOK_BAD;
  }
  *out = v;
  c.input_status = 0;
  return TOK_REAL;
}

// TOK_BAD for a real or an integer out of range (the rest of the line is then dropped);
// other statuses as read.
int read_int(Console& c, int* out, int low, int high) {
  int status = c.input_status;
  if (status != TOK_INT) status = next_token(c, KW_EMPTY);
  if (status == TOK_REAL) {
    c.input_status = TOK_BAD;
    return TOK_BAD;
  }
  if (status != TOK_INT) return status;
  double v = c.token_value;
  if (low > v || v > high) {
    c.input_status = TOK_BAD;
    return TOK_BAD;
  }
  *out = static_cast<int>(v);
  c.input_status = 0;
  return TOK_INT;
}

// TOK_BAD when the rest is longer than size - 1; *out then holds its first size - 1.
int read_rest_of_line(Console& c, std::string* out, int size) {
  out->clear();
  start_read(c);
  if (c.lookahead == '\n') {
    c.lookahead = LOOK_FRESH;
    c.input_status = 0;
    return TOK_EMPTY;
  }
  size_t room = size > 1 ? static_cast<size_t>(size - 1) : 0;
  while (c.lookahead != '\n' && c.lookahead != LOOK_EOF) {
    if (out->size() >= room) {
      c.input_status = TOK_BAD;
      return TOK_BAD;
    }
    out->push_back(static_cast<char>(c.lookahead));
    advance(c);
  }
  if (c.lookahead == '\n') c.lookahead = LOOK_FRESH;
  c.input_status = TOK_EOL;
  return TOK_EOL;
}

// TOK_BAD when the word is longer than size - 1. Blanks before a line end or a comma count as
// nothing typed: TOK_EOL or TOK_EMPTY, never an empty word.
int read_word(Console& c, std::string* out, int size) {
  out->clear();
  start_read(c);
  skip_blanks(c);
  if (c.lookahead == LOOK_EOF) {
    c.input_status = TOK_BAD;
    return TOK_EOF;
  }
  if (c.lookahead == '\n') {
    c.lookahead = LOOK_FRESH;
    c.input_status = TOK_EOL;
    return TOK_EOL;
  }
  if (c.lookahead == ',') {
    advance(c);
    c.input_status = TOK_EMPTY;
    return TOK_EMPTY;
  }
  size_t room = size > 1 ? static_cast<size_t>(size - 1) : 0;
  while (!is_separator(c.lookahead)) {
    if (out->size() >= room) {
      c.input_status = TOK_BAD;
      return TOK_BAD;
    }
    out->push_back(static_cast<char>(c.lookahead));
    advance(c);
  }
  skip_blanks_and_comma(c);
  return TOK_WORD;
}
