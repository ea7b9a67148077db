// The standard value series and the tunable fields of the element types.
#include "circuit/tuning.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <string_view>

#include "circuit/entry.h"
#include "console/input.h"

// ORDER TUNE_SERIES: the tables of the standard series, E6 to E192, in one decade. The series
// of three members and fewer a decade were rounded to two digits by hand, not from the
// geometric series: E24's 2.7, 3.0 to 4.7 and 8.2 lie off it, as E192's 9.20 does.
static const int E6[] = {100, 150, 220, 330, 470, 680};
static const int E12[] = {100, 120, 150, 180, 220, 270, 330, 390, 470, 560, 680, 820};
static const int E24[] = {100, 110, 120, 130, 150, 160, 180, 200, 220, 240, 270, 300,
                          330, 360, 390, 430, 470, 510, 560, 620, 680, 750, 820, 910};
static const int E48[] = {100, 105, 110, 115, 121, 127, 133, 140, 147, 154, 162, 169,
                          178, 187, 196, 205, 215, 226, 237, 249, 261, 274, 287, 301,
                          316, 332, 348, 365, 383, 402, 422, 442, 464, 487, 511, 536,
                          562, 590, 619, 649, 681, 715, 750, 787, 825, 866, 909, 953};
static const int E96[] = {100, 102, 105, 107, 110, 113, 115, 118, 121, 124, 127, 130, 133, 137,
                          140, 143, 147, 150, 154, 158, 162, 165, 169, 174, 178, 182, 187, 191,
                          196, 200, 205, 210, 215, 221, 226, 232, 237, 243, 249, 255, 261, 267,
                          274, 280, 287, 294, 301, 309, 316, 324, 332, 340, 348, 357, 365, 374,
                          383, 392, 402, 412, 422, 432, 442, 453, 464, 475, 487, 499, 511, 523,
                          536, 549, 562, 576, 590, 604, 619, 634, 649, 665, 681, 698, 715, 732,
                          750, 768, 787, 806, 825, 845, 866, 887, 909, 931, 953, 976};
static const int E192[] = {
    100, 101, 102, 104, 105, 106, 107, 109, 110, 111, 113, 114, 115, 117, 118, 120, 121, 123,
    124, 126, 127, 129, 130, 132, 133, 135, 137, 138, 140, 142, 143, 145, 147, 149, 150, 152,
    154, 156, 158, 160, 162, 164, 165, 167, 169, 172, 174, 176, 178, 180, 182, 184, 187, 189,
    191, 193, 196, 198, 200, 203, 205, 208, 210, 213, 215, 218, 221, 223, 226, 229, 232, 234,
    237, 240, 243, 246, 249, 252, 255, 258, 261, 264, 267, 271, 274, 277, 280, 284, 287, 291,
    294, 298, 301, 305, 309, 312, 316, 320, 324, 328, 332, 336, 340, 344, 348, 352, 357, 361,
    365, 370, 374, 379, 383, 388, 392, 397, 402, 407, 412, 417, 422, 427, 432, 437, 442, 448,
    453, 459, 464, 470, 475, 481, 487, 493, 499, 505, 511, 517, 523, 530, 536, 542, 549, 556,
    562, 569, 576, 583, 590, 597, 604, 612, 619, 626, 634, 642, 649, 657, 665, 673, 681, 690,
    698, 706, 715, 723, 732, 741, 750, 759, 768, 777, 787, 796, 806, 816, 825, 835, 845, 856,
    866, 876, 887, 898, 909, 920, 931, 942, 953, 965, 976, 988};

struct SeriesTable {
  const int* members;
  int count;
};
// ORDER TUNE_SERIES
static const SeriesTable SERIES[] = {
    {E6, 6}, {E12, 12}, {E24, 24}, {E48, 48}, {E96, 96}, {E192, 192},
};

// Two values closer than this (relative) are the same member: a value typed as 4.7p and one
// computed otherwise differ in their last bits only.
constexpr double SAME_MEMBER = 1e-6;

const int* series_members(int series, int* count) {
  if (series < SERIES_E6 || series > SERIES_E192) {
    *count = 0;
    return nullptr;
  }
  *count = SERIES[series - 1].count;
  return SERIES[series - 1].members;
}

// A line of text read by the number reader, as if typed at the console.
static Console text_console(std::string_view text) {
  Console c;
  auto line = std::make_shared<std::string>(text);
  line->push_back('\n');
  auto at = std::make_shared<std::size_t>(0);
  c.host.read_char = [line, at]() -> int {
    if (*at >= line->size()) return HOST_EOF;
    return static_cast<unsigned char>((*line)[(*at)++]);
  };
  c.host.take_break = [] { return false; };
  return c;
}

double series_value(int member, int exponent) {
  // The multiplier letters of the number reader, from 10^-18 to 10^12.
  static const char LETTERS[] = "afpnum kMGT";
  int group = static_cast<int>(std::floor(exponent / 3.0)) * 3;
  std::string text = std::to_string(member);
  if (group < -18 || group > 12) {
    text.append("e").append(std::to_string(exponent - 2));
  } else {
    std::size_t before = static_cast<std::size_t>(exponent - group) + 1;  // digits before the point
    if (before < text.size()) text.insert(before, 1, '.');
    char letter = LETTERS[(group + 18) / 3];
    if (letter != ' ') text += letter;
  }
  Console c = text_console(text);
  double v = 0;
  if (read_real(c, &v, -HUGE_VAL, HUGE_VAL) != TOK_REAL) return NAN;
  return v;
}

// v as a three-digit mantissa 100 <= m < 1000 of the decade 10^*exponent; a mantissa within
// SAME_MEMBER of 1000 is 100 of the next decade.
static double mantissa_of(double v, int* exponent) {
  int e = static_cast<int>(std::floor(std::log10(v)));
  double m = v / std::pow(10.0, e - 2);
  if (m >= 1000 * (1 - SAME_MEMBER)) {
    m /= 10;
    ++e;
  } else if (m < 100 * (1 - SAME_MEMBER)) {
    m *= 10;
    --e;
  }
  *exponent = e;
  return m;
}

double series_step(int series, double v, bool up) {
  if (!(v > 0) || !std::isfinite(v)) return v;
  if (series == SERIES_FINE) return up ? v * TUNE_FINE_FACTOR : v / TUNE_FINE_FACTOR;
  int count = 0;
  const int* members = series_members(series, &count);
  if (members == nullptr) return v;
  int e = 0;
  double m = mantissa_of(v, &e);
  if (up) {
    for (int i = 0; i < count; ++i)
      if (members[i] > m * (1 + SAME_MEMBER)) return series_value(members[i], e);
    return series_value(members[0], e + 1);
  }
  for (int i = count - 1; i >= 0; --i)
    if (members[i] < m * (1 - SAME_MEMBER)) return series_value(members[i], e);
  return series_value(members[count - 1], e - 1);
}

double series_decade(int series, double v, bool up) {
  if (!(v > 0) || !std::isfinite(v)) return v;
  int count = 0;
  const int* members = series_members(series, &count);
  int e = 0;
  double m = mantissa_of(v, &e);
  for (int i = 0; i < count; ++i)
    if (std::fabs(members[i] - m) <= m * SAME_MEMBER)
      return series_value(members[i], up ? e + 1 : e - 1);
  return up ? v * 10 : v / 10;
}

// ORDER ELEMENT_TYPES: the names of each type's values, Res (1) to Trans (11).
static const char* const FIELD_NAMES[11][TUNE_FIELDS_MAX] = {
    {"R"},
    {"C", "Q", "Q freq"},
    {"L", "Q", "Q freq"},
    {"gm"},
    {"Z0", "length", "ref freq"},
    {"Z0", "length", "ref freq"},
    {"Z0", "length", "ref freq"},
    {"L1", "L2", "k"},
    {"Cm", "Lm", "C0", "R"},
    {"Cm", "Lm", "Cc", "C0", "R"},
    {"r_pi", "gm", "C_pi", "C_mu", "R"},
};

int tune_fields(int type, TuneField fields[TUNE_FIELDS_MAX]) {
  int count = element_value_slots(type);
  for (int slot = 0; slot < count; ++slot) {
    EntryValueRule rule{};
    element_value_rule(type, slot, &rule);
    fields[slot] = {slot, FIELD_NAMES[type - 1][slot], rule.low, rule.high, rule.message};
  }
  return count;
}

bool tune_field_offered(const Element& e, const TuneField& f) {
  if ((e.type == EL_CAP || e.type == EL_IND) && f.slot == 2) return e.values[1] != NOT_GIVEN;
  return true;
}

bool tune_steppable(double value) {
  return value != NOT_GIVEN && value > 0 && std::isfinite(value);
}

bool tune_move(const TuneField& f, int series, TuneMove move, double value, double* out) {
  if (!tune_steppable(value)) return false;
  bool up = move == TuneMove::UP || move == TuneMove::DECADE_UP;
  double next = move == TuneMove::UP || move == TuneMove::DOWN ? series_step(series, value, up)
                                                               : series_decade(series, value, up);
  if (up) {
    if (next > f.high) next = f.high;
    if (!(next > value)) return false;
  } else {
    if (next < f.low) next = f.low;
    // A range from 0 is approached but not reached: a value of 0 would no longer step.
    if (!(next < value) || !tune_steppable(next)) return false;
  }
  *out = next;
  return true;
}

std::string tune_typed(const TuneField& f, const std::string& text, double* out) {
  Console c = text_console(text);
  double v = 0;
  if (read_real(c, &v, f.low, f.high) != TOK_REAL) return f.message;
  if (next_token(c, KW_EMPTY) != TOK_EOL) return "Illegal Format";
  *out = v;
  return "";
}
