// Output lines and number formats.
#include "console/output.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "console/services.h"
#include "console/terminal.h"

static const char SI_LETTERS[] = "afpnum kMGT";
constexpr int SI_UNIT = 6;          // the position of the blank: the scale 1
constexpr int SI_LAST = 10;         // T
constexpr int DECIMALS_MAX = 1100;  // more than the exact expansion of any double needs
// A sign, at most 309 digits before the point, the point, the decimals and an SI letter.
constexpr int FIELD_CHARS = DECIMALS_MAX + 320;
constexpr int DIGITS_CHARS = FIELD_CHARS - 2;  // the same without the sign and the letter
constexpr int FAST_DECIMALS_MAX = 19;          // 10^19 is the largest power of ten in 64 bits

static const std::uint64_t POWERS_OF_TEN[FAST_DECIMALS_MAX + 1] = {
    1ull,
    10ull,
    100ull,
    1000ull,
    10000ull,
    100000ull,
    1000000ull,
    10000000ull,
    100000000ull,
    1000000000ull,
    10000000000ull,
    100000000000ull,
    1000000000000ull,
    10000000000000ull,
    100000000000000ull,
    1000000000000000ull,
    10000000000000000ull,
    100000000000000000ull,
    1000000000000000000ull,
    10000000000000000000ull,
};

// Blanks while the width still exceeds the text, then the text, all within the 133 columns.
static void add_field(Console& c, int width, std::string_view text) {
  const size_t used = c.out_line.size();
  if (used >= static_cast<size_t>(OUT_LINE_MAX)) return;
  const size_t room = static_cast<size_t>(OUT_LINE_MAX) - used;
  const size_t n = text.size();
  size_t blanks = width > static_cast<int>(n) ? static_cast<size_t>(width) - n : 0;
  if (blanks > room) blanks = room;
  c.out_line.append(blanks, ' ');
  const size_t kept = n < room - blanks ? n : room - blanks;
  c.out_line.append(text.data(), kept);
}

// Digits of v, most significant first, at to; returns the count (1 for a zero).
static int write_unsigned(char* to, std::uint64_t v) {
  char reversed[20];
  int n = 0;
  do {
    reversed[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  for (int i = 0; i < n; ++i) to[i] = reversed[n - 1 - i];
  return n;
}

// magnitude * 10^d rounded to a whole number, the nearest and a tie to the even one: the
// exact binary value as the C library's "%.*f" rounds it. False when d is above 19 or the
// result needs more than 64 bits; the caller then takes the library's conversion.
[[gnu::always_inline]] static inline bool scaled_whole(int d, double magnitude,
                                                       std::uint64_t* whole) {
  if (d > FAST_DECIMALS_MAX) return false;
  std::uint64_t bits;
  std::memcpy(&bits, &magnitude, sizeof bits);
  const int biased = static_cast<int>(bits >> 52);  // the sign bit is clear
  std::uint64_t mantissa = bits & ((1ull << 52) - 1);
  int exponent = -1074;  // magnitude = mantissa * 2^exponent
  if (biased != 0) {
    mantissa |= 1ull << 52;
    exponent = biased - 1075;
  }
  using u128 = unsigned __int128;
  const u128 product = static_cast<u128>(mantissa) * POWERS_OF_TEN[d];  // below 2^117
  if (exponent >= 0) {
    if (exponent >= 64 || (product >> (64 - exponent)) != 0) return false;
    *whole = static_cast<std::uint64_t>(product << exponent);
    return true;
  }
  const int shift = -exponent;
  if (shift < 64) {  // the same steps in 64-bit halves: the units are product's bits from shift
    const std::uint64_t low = static_cast<std::uint64_t>(product);
    const std::uint64_t high = static_cast<std::uint64_t>(product >> 64);
    if ((high >> shift) != 0) return false;
    std::uint64_t q = (high << (64 - shift)) | (low >> shift);
    const std::uint64_t rest = low & ((1ull << shift) - 1);
    const std::uint64_t half = 1ull << (shift - 1);
    if (rest > half || (rest == half && (q & 1) != 0)) {
      if (q == ~0ull) return false;
      ++q;
    }
    *whole = q;
    return true;
  }
  if (shift > 117) {  // product < 2^117 <= half a unit: rounds to zero
    *whole = 0;
    return true;
  }
  u128 q = product >> shift;
  const u128 rest = product - (q << shift);
  const u128 half = static_cast<u128>(1) << (shift - 1);
  if (rest > half || (rest == half && (q & 1) != 0)) ++q;
  if ((q >> 64) != 0) return false;
  *whole = static_cast<std::uint64_t>(q);
  return true;
}

// The digits of magnitude with d decimals and the always written point, at to (room for
// DIGITS_CHARS); returns their count.
static int fixed_digits(char* to, int d, double magnitude) {
  std::uint64_t whole;
  if (!scaled_whole(d, magnitude, &whole)) {
    int n = std::snprintf(to, DIGITS_CHARS, "%.*f", d, magnitude);
    if (d == 0) to[n++] = '.';
    return n;
  }
  const std::uint64_t unit = POWERS_OF_TEN[d];
  int n = write_unsigned(to, whole / unit);
  to[n++] = '.';
  std::uint64_t fraction = whole % unit;
  for (int i = d - 1; i >= 0; --i) {
    to[n + i] = static_cast<char>('0' + fraction % 10);
    fraction /= 10;
  }
  return n + d;
}

// Infinities print as INF and not-a-number as NAN, each after the sign position. The text
// goes to to (room for FIELD_CHARS); returns its length.
static int fixed_text(char* to, int decimals, double value) {
  to[0] = value < 0 ? '-' : ' ';
  if (std::isinf(value)) {
    std::memcpy(to + 1, "INF", 3);
    return 4;
  }
  if (std::isnan(value)) {
    std::memcpy(to, " NAN", 4);
    return 4;
  }
  const int d = decimals < 0 ? 0 : (decimals > DECIMALS_MAX ? DECIMALS_MAX : decimals);
  return 1 + fixed_digits(to + 1, d, std::fabs(value));
}

// 10^-k for the rounding margin; exact literals where the compiler can round them.
static double power_of_ten_below_one(int k) {
  static const double TABLE[] = {1e0,   1e-1,  1e-2,  1e-3,  1e-4,  1e-5,  1e-6,  1e-7,
                                 1e-8,  1e-9,  1e-10, 1e-11, 1e-12, 1e-13, 1e-14, 1e-15,
                                 1e-16, 1e-17, 1e-18, 1e-19, 1e-20, 1e-21, 1e-22};
  if (k >= 0 && k < static_cast<int>(sizeof TABLE / sizeof TABLE[0])) return TABLE[k];
  return std::pow(10.0, -k);
}

// The scale of a finite value's SI letter for d decimals (the largest of 1e-18 .. 1e12 that the
// value, rounded to d decimals, reaches a thousand times; 1 for zero), and the letter's index.
[[gnu::always_inline]] static inline double si_scale(int d, double value, int* index) {
  double scale = 1.0;
  int i = SI_UNIT;
  if (value != 0.0) {
    const double h = std::fabs(value) / 1000.0;
    const double margin = 1.0 - 0.5 * power_of_ten_below_one(d + 3);
    scale = 1e-18;
    i = 0;
    while (i < SI_LAST) {
      if (scale * margin > h) break;
      scale = scale * 1000.0;
      ++i;
    }
    if (i == SI_LAST) scale = 1e12;
  }
  *index = i;
  return scale;
}

// Infinities and not-a-number keep the letter position blank: " INF ", "-INF ", " NAN ".
// The text goes to to (room for FIELD_CHARS); returns its length.
static int si_text(char* to, int decimals, double value) {
  if (!std::isfinite(value)) {
    const int n = fixed_text(to, decimals, value);
    to[n] = ' ';
    return n + 1;
  }
  int d = decimals < 0 ? 0 : (decimals > DECIMALS_MAX ? DECIMALS_MAX : decimals);
  int i;
  const double scale = si_scale(d, value, &i);
  const int n = fixed_text(to, d, value / scale);
  to[n] = SI_LETTERS[i];
  return n + 1;
}

// The widest field the short form below writes: a sign, 20 whole digits, the point and 19
// decimals, the letter, and blanks in front up to the width.
constexpr int SHORT_FIELD_MAX = 48;
static_assert(sizeof(LineFields::text) >= OUT_LINE_MAX + SHORT_FIELD_MAX);

// The text in out_line as far as the 133 columns allow.
static void add_text(Console& c, const char* text, size_t n) {
  const size_t used = c.out_line.size();
  if (used >= static_cast<size_t>(OUT_LINE_MAX)) return;
  const size_t room = static_cast<size_t>(OUT_LINE_MAX) - used;
  c.out_line.append(text, n < room ? n : room);
}

// "00" to "99": the digits of a number below 100.
static constexpr char DIGIT_PAIRS[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The field of a finite value with d decimals (0 to 19) and then the letter (none when 0),
// written backwards so that it ends at end, with blanks in front up to the width: the same
// characters as fixed_text, right-justified. The SHORT_FIELD_MAX characters before end are
// blanks when it is called. Returns the field's start, or nullptr when the value needs the
// long form (more than 64 bits of units, or a field wider than SHORT_FIELD_MAX).
[[gnu::always_inline]] static inline char* short_field(char* end, int width, int d, double value,
                                                       char letter) {
  if (width > SHORT_FIELD_MAX) return nullptr;
  std::uint64_t whole;
  if (!scaled_whole(d, std::fabs(value), &whole)) return nullptr;
  char* p = end;
  if (letter != 0) *--p = letter;
  const std::uint64_t unit = POWERS_OF_TEN[d];
  std::uint64_t units = whole / unit;
  std::uint64_t fraction = whole % unit;
  int left = d;
  for (; left >= 2; left -= 2) {
    p -= 2;
    std::memcpy(p, DIGIT_PAIRS + 2 * (fraction % 100), 2);
    fraction /= 100;
  }
  if (left != 0) *--p = static_cast<char>('0' + fraction);
  *--p = '.';
  while (units >= 100) {
    p -= 2;
    std::memcpy(p, DIGIT_PAIRS + 2 * (units % 100), 2);
    units /= 100;
  }
  if (units >= 10) {
    p -= 2;
    std::memcpy(p, DIGIT_PAIRS + 2 * units, 2);
  } else {
    *--p = static_cast<char>('0' + units);
  }
  *--p = value < 0 ? '-' : ' ';
  char* const start = end - width;
  return p < start ? p : start;
}

// Where a field goes: out_line, or a line of fields in place (LineFields).
struct LineOut {
  Console& c;
  // A short field at [start, end); the SHORT_FIELD_MAX bytes from start may be read.
  void short_text(const char* start, const char* end) {
    add_text(c, start, static_cast<size_t>(end - start));
  }
  void field(int width, std::string_view text) { add_field(c, width, text); }
};

struct FieldsOut {
  LineFields& f;
  void short_text(const char* start, const char* end) {
    if (f.used >= OUT_LINE_MAX) return;
    std::memcpy(f.text + f.used, start, SHORT_FIELD_MAX);  // a fixed size: a few moves
    const int n = f.used + static_cast<int>(end - start);
    f.used = n < OUT_LINE_MAX ? n : OUT_LINE_MAX;
  }
  // add_field's rule within the 133 columns.
  void field(int width, std::string_view text) {
    const size_t used = static_cast<size_t>(f.used);
    if (used >= static_cast<size_t>(OUT_LINE_MAX)) return;
    const size_t room = static_cast<size_t>(OUT_LINE_MAX) - used;
    const size_t n = text.size();
    size_t blanks = width > static_cast<int>(n) ? static_cast<size_t>(width) - n : 0;
    if (blanks > room) blanks = room;
    std::memset(f.text + used, ' ', blanks);
    const size_t kept = n < room - blanks ? n : room - blanks;
    std::memcpy(f.text + used + blanks, text.data(), kept);
    f.used = static_cast<int>(used + blanks + kept);
  }
};

// The short field's buffer: the field ends at SHORT_FIELD_MAX, with blanks before it and room
// to read SHORT_FIELD_MAX bytes from any start.
struct ShortBuffer {
  char bytes[2 * SHORT_FIELD_MAX];
  ShortBuffer() { std::memset(bytes, ' ', sizeof bytes); }
  char* end() { return bytes + SHORT_FIELD_MAX; }
};

template <typename Out>
[[gnu::always_inline]] static inline void si_field(Out out, int width, int decimals, double value) {
  if (std::isfinite(value) && decimals >= 0 && decimals <= FAST_DECIMALS_MAX) {
    int i;
    const double scale = si_scale(decimals, value, &i);
    ShortBuffer b;
    const char* start = short_field(b.end(), width, decimals, value / scale, SI_LETTERS[i]);
    if (start != nullptr) return out.short_text(start, b.end());
  }
  char text[FIELD_CHARS];
  out.field(width, std::string_view(text, static_cast<size_t>(si_text(text, decimals, value))));
}

template <typename Out>
[[gnu::always_inline]] static inline void fixed_field(Out out, int width, int decimals,
                                                      double value) {
  if (std::isfinite(value) && decimals >= 0 && decimals <= FAST_DECIMALS_MAX) {
    ShortBuffer b;
    const char* start = short_field(b.end(), width, decimals, value, 0);
    if (start != nullptr) return out.short_text(start, b.end());
  }
  char text[FIELD_CHARS];
  out.field(width, std::string_view(text, static_cast<size_t>(fixed_text(text, decimals, value))));
}

void put_si(Console& c, int width, int decimals, double value) {
  si_field(LineOut{c}, width, decimals, value);
}

void put_fixed(Console& c, int width, int decimals, double value) {
  fixed_field(LineOut{c}, width, decimals, value);
}

void field_si(LineFields& f, int width, int decimals, double value) {
  si_field(FieldsOut{f}, width, decimals, value);
}

void field_fixed(LineFields& f, int width, int decimals, double value) {
  fixed_field(FieldsOut{f}, width, decimals, value);
}

void field_text(LineFields& f, int width, std::string_view text) {
  FieldsOut{f}.field(width, text);
}

void put_fields(Console& c, const LineFields& f) {
  add_text(c, f.text, static_cast<size_t>(f.used));
}

void put_fields(Console& c, std::string_view formed) { add_text(c, formed.data(), formed.size()); }

void put_int(Console& c, int width, int value) {
  char text[16];
  const auto result = std::to_chars(text, text + sizeof text, value);
  add_field(c, width, std::string_view(text, static_cast<size_t>(result.ptr - text)));
}

void put_text(Console& c, int width, std::string_view text) { add_field(c, width, text); }

// A value that is no position of the table adds an empty field (blanks only).
void put_keyword(Console& c, int width, KeywordTable table, int value) {
  const char* keyword = keyword_at(table, value);
  std::string text = keyword != nullptr ? keyword : "";
  for (char& ch : text) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  add_field(c, width, text);
}

// Write errors on a file are not detected. A Ctrl-Break that arrived is taken before the line
// goes out, so a listing ends with the line in progress shown on the screen.
void emit_line(Console& c, OutStream stream, bool echo) {
  check_break(c);
  c.out_line.append("\r\n");
  if (stream.file != nullptr) std::fwrite(c.out_line.data(), 1, c.out_line.size(), stream.file);
  if (stream.file == nullptr || echo) console_write(c, c.out_line);
  c.out_line.clear();
}

std::string format_fixed(int decimals, double value) {
  char text[FIELD_CHARS];
  return std::string(text, static_cast<size_t>(fixed_text(text, decimals, value)));
}

std::string format_si(int decimals, double value) {
  char text[FIELD_CHARS];
  return std::string(text, static_cast<size_t>(si_text(text, decimals, value)));
}

// The clock's day unless SOURCE_DATE_EPOCH holds a whole number of seconds (UTC).
const std::string& date_text(Console& c) {
  if (!c.date.empty()) return c.date;
  std::tm parts{};
  bool have = false;
  const char* epoch = run_settings(c).source_date_epoch.c_str();
  if (*epoch != '\0') {
    char* end = nullptr;
    errno = 0;
    long long seconds = std::strtoll(epoch, &end, 10);
    if (errno == 0 && *end == '\0') {
      std::time_t t = static_cast<std::time_t>(seconds);
      have = gmtime_r(&t, &parts) != nullptr;
    }
  }
  if (!have) {
    std::time_t t = c.host.now ? c.host.now() : std::time(nullptr);
    if (localtime_r(&t, &parts) == nullptr) parts = std::tm{};
  }
  char text[64];
  std::snprintf(text, sizeof text, "%d/%d/%d", parts.tm_mon + 1, parts.tm_mday,
                parts.tm_year + 1900);
  c.date = text;
  return c.date;
}

bool is_control_character(char ch) {
  const unsigned char u = static_cast<unsigned char>(ch);
  return u < 32 || u == 127 || u == 255;
}

void blank_control_characters(std::string* text) {
  for (char& ch : *text) {
    if (is_control_character(ch)) ch = ' ';
  }
}

void right_justify(std::string* text, int width) {
  if (static_cast<int>(text->size()) < width) {
    text->insert(0, static_cast<size_t>(width) - text->size(), ' ');
  }
}

// The number reader's letters and their scales (the same doubles it multiplies by).
struct TypedLetter {
  const char* letter;
  double scale;
};
static const TypedLetter TYPED_LETTERS[] = {{"a", 1e-18}, {"f", 1e-15}, {"p", 1e-12}, {"n", 1e-9},
                                            {"u", MICRO}, {"m", 1e-3},  {"", 1.0},    {"k", 1e3},
                                            {"M", 1e6},   {"G", 1e9},   {"T", 1e12}};

std::string format_typed(double value) {
  char text[40];
  if (!std::isfinite(value)) {
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
  }
  for (const TypedLetter& l : TYPED_LETTERS) {
    double mantissa = value / l.scale;
    if (!(std::fabs(mantissa) >= 1 && std::fabs(mantissa) < 1000)) continue;
    for (int digits = 1; digits <= 17; ++digits) {
      std::snprintf(text, sizeof text, "%.*g", digits, mantissa);
      if (std::strchr(text, 'e') != nullptr) continue;
      // As the reader does it: the decimal conversion, then the product with the letter's scale.
      volatile double back = std::strtod(text, nullptr);
      volatile double scaled = l.letter[0] == '\0' ? back : back * l.scale;
      if (scaled == value) return std::string(text) + l.letter;
    }
  }
  for (int digits = 1; digits <= 17; ++digits) {
    std::snprintf(text, sizeof text, "%.*g", digits, value);
    if (std::strtod(text, nullptr) == value) break;
  }
  // The reader takes an exponent of at most three digits with its sign, no "+".
  std::string out = text;
  size_t plus = out.find("e+");
  if (plus != std::string::npos) out.erase(plus + 1, 1);
  return out;
}
