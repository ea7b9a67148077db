// Output lines and number formats.
#include "console/output.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <ctime>

#include "console/services.h"
#include "console/terminal.h"

static const char SI_LETTERS[] = "afpnum kMGT";
constexpr int SI_UNIT = 6;       // the position of the blank: the scale 1
constexpr int SI_LAST = 10;      // T
constexpr int DECIMALS_MAX = 1100;  // more than the exact expansion of any double needs

// Blanks while the width still exceeds the text, then the text, all within the 133 columns.
static void add_field(Console& c, int width, std::string_view text) {
  int remaining = width;
  const int n = static_cast<int>(text.size());
  while (remaining > n && c.out_line.size() < OUT_LINE_MAX) {
    c.out_line.push_back(' ');
    --remaining;
  }
  for (char ch : text) {
    if (c.out_line.size() >= OUT_LINE_MAX) break;
    c.out_line.push_back(ch);
  }
}

void put_si(Console& c, int width, int decimals, double value) {
  add_field(c, width, format_si(decimals, value));
}

void put_fixed(Console& c, int width, int decimals, double value) {
  add_field(c, width, format_fixed(decimals, value));
}

void put_int(Console& c, int width, int value) { add_field(c, width, std::to_string(value)); }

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
  if (stream.file != nullptr) {
    std::fwrite(c.out_line.data(), 1, c.out_line.size(), stream.file);
    std::fwrite("\r\n", 1, 2, stream.file);
  }
  if (stream.file == nullptr || echo) {
    console_write(c, c.out_line);
    console_line_end(c);
  }
  c.out_line.clear();
}

// Infinities print as INF and not-a-number as NAN, each after the sign position.
std::string format_fixed(int decimals, double value) {
  const std::string sign = value < 0 ? "-" : " ";
  if (std::isinf(value)) return sign + "INF";
  if (std::isnan(value)) return " NAN";
  int d = decimals < 0 ? 0 : (decimals > DECIMALS_MAX ? DECIMALS_MAX : decimals);
  const double magnitude = std::fabs(value);
  // At most 309 digits before the point, the point and the decimals.
  char buffer[DECIMALS_MAX + 320];
  std::snprintf(buffer, sizeof buffer, "%.*f", d, magnitude);
  std::string digits = buffer;
  if (d == 0) digits.push_back('.');  // a point is always written
  return sign + digits;
}

// 10^-k for the rounding margin; exact literals where the compiler can round them.
static double power_of_ten_below_one(int k) {
  static const double TABLE[] = {1e0,  1e-1,  1e-2,  1e-3,  1e-4,  1e-5,  1e-6,  1e-7,
                                 1e-8, 1e-9,  1e-10, 1e-11, 1e-12, 1e-13, 1e-14, 1e-15,
                                 1e-16, 1e-17, 1e-18, 1e-19, 1e-20, 1e-21, 1e-22};
  if (k >= 0 && k < static_cast<int>(sizeof TABLE / sizeof TABLE[0])) return TABLE[k];
  return std::pow(10.0, -k);
}

// Infinities and not-a-number keep the letter position blank: " INF ", "-INF ", " NAN ".
std::string format_si(int decimals, double value) {
  if (!std::isfinite(value)) return format_fixed(decimals, value) + " ";
  int d = decimals < 0 ? 0 : (decimals > DECIMALS_MAX ? DECIMALS_MAX : decimals);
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
  return format_fixed(d, value / scale) + SI_LETTERS[i];
}

// The clock's day unless SOURCE_DATE_EPOCH holds a whole number of seconds (UTC).
const std::string& date_text(Console& c) {
  if (!c.date.empty()) return c.date;
  std::tm parts{};
  bool have = false;
  const char* epoch = c.host.getenv ? c.host.getenv("SOURCE_DATE_EPOCH") : nullptr;
  if (epoch != nullptr && *epoch != '\0') {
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

void right_justify(std::string* text, int width) {
  if (static_cast<int>(text->size()) < width) {
    text->insert(0, static_cast<size_t>(width) - text->size(), ' ');
  }
}
