// Tests of output lines and number formats.
#include "console/output.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "tests/fixtures.h"

// A console whose screen bytes, clock and settings the test holds.
struct OutputConsole {
  Console c;
  std::string screen;
  std::map<std::string, std::string> env;
  std::time_t now = 1699963200;  // 11/14/2023 12:00 UTC: the same day in every zone near UTC

  OutputConsole() {
    c.host.write = [this](std::string_view b) { screen.append(b); };
    c.host.read_char = [] { return HOST_EOF; };
    c.host.take_break = [] { return false; };
    c.host.now = [this] { return now; };
    c.host.getenv = settings_from(env);
  }
  OutputConsole(const OutputConsole&) = delete;
  OutputConsole& operator=(const OutputConsole&) = delete;
};

constexpr double INF = std::numeric_limits<double>::infinity();
constexpr double NAN_VALUE = std::numeric_limits<double>::quiet_NaN();

TEST(FormatFixed, DecimalsAfterTheAlwaysWrittenPoint) {
  struct Case {
    int decimals;
    double value;
    const char* text;
  };
  const Case cases[] = {
      {2, 50, " 50.00"},      {2, 0.05, " 0.05"},
      {3, -1.5, "-1.500"},    {2, 9.999, " 10.00"},
      {5, 0, " 0.00000"},     {0, 50, " 50."},
      {0, 0.4, " 0."},        {3, 1234567.8916, " 1234567.892"},
      {2, -0.001, "-0.00"},  // negative, rounded to zero
      {2, -0.0, " 0.00"},    // a zero is not negative
      {2, 5e-324, " 0.00"},  // the smallest denormal
      {-4, 2.6, " 3."},      // no decimals below zero
      {2, INF, " INF"},       {2, -INF, "-INF"},
      {2, NAN_VALUE, " NAN"}, {2, -NAN_VALUE, " NAN"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.text);
    EXPECT_EQ(format_fixed(k.decimals, k.value), k.text);
  }
}

TEST(FormatFixed, TakesTheLargestDoublesWhole) {
  const std::string big = format_fixed(2, 1e300);
  EXPECT_EQ(big.size(), 1u + 301u + 3u);
  EXPECT_EQ(big.substr(0, 3), " 10");
  EXPECT_TRUE(big.ends_with(".00"));
  const std::string max = format_fixed(4, -std::numeric_limits<double>::max());
  EXPECT_EQ(max.size(), 1u + 309u + 5u);
  EXPECT_EQ(max.substr(0, 5), "-1797");
  // A long run of decimals is still exact and bounded.
  EXPECT_EQ(format_fixed(5000, 1.0).size(), 1u + 1u + 1u + 1100u);
}

// The library's "%.*f" of the magnitude behind the sign position: what every field must show.
static std::string library_fixed(int decimals, double value) {
  char buffer[1500];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, std::fabs(value));
  std::string text = std::string(value < 0 ? "-" : " ").append(buffer);
  if (decimals == 0) text.push_back('.');
  return text;
}

// The whole-number arithmetic that formats most fields rounds as the library does: to the
// nearest, an exact tie to the even digit, at every exponent and every count of decimals.
TEST(FormatFixed, EveryDigitAsTheLibraryWritesIt) {
  std::mt19937_64 random(20240307);
  std::vector<std::pair<int, double>> cases;
  for (int i = 0; i < 20000; ++i) {  // any bit pattern: every exponent, denormals included
    std::uint64_t bits = random();
    double v;
    std::memcpy(&v, &bits, sizeof v);
    if (std::isfinite(v)) cases.push_back({static_cast<int>(random() % 24), v});
  }
  for (int i = 0; i < 20000; ++i) {  // the sizes of table values
    const double exponent = std::uniform_real_distribution<double>(-8.0, 21.0)(random);
    const double v = std::pow(10.0, exponent) * ((random() & 1) != 0 ? -1 : 1);
    cases.push_back({static_cast<int>(random() % 21), v});
  }
  for (int j = 1; j <= 30; ++j) {  // odd multiples of 2^-j end in a 5 at decimal j: exact ties
    for (std::uint64_t k : {1ull, 3ull, 5ull, 7ull, 9ull, 11ull, 12345ull, 99999ull}) {
      const double v = std::ldexp(static_cast<double>(k), -j);
      cases.push_back({j - 1, v});
      cases.push_back({j - 1, std::nextafter(v, 0.0)});
      cases.push_back({j - 1, std::nextafter(v, 1e300)});
    }
  }
  for (int d = 0; d <= 20; ++d) {  // around 2^64 units of the last decimal
    const double edge = 18446744073709551616.0 / std::pow(10.0, d);
    double v = edge;
    for (int step = 0; step < 8; ++step) v = std::nextafter(v, 0.0);
    for (int step = 0; step < 16; ++step, v = std::nextafter(v, 1e300)) cases.push_back({d, v});
  }
  for (double v : {0.0, 1.0, 0.5, 1.5, 2.5, 1e15, 9007199254740993.0, 2.2250738585072014e-308,
                   4.9406564584124654e-324, 1.7976931348623157e308}) {
    for (int d = 0; d <= 22; ++d) cases.push_back({d, v});
  }
  int wrong = 0;
  for (const auto& [d, v] : cases) {
    const std::string expected = library_fixed(d, v);
    const std::string got = format_fixed(d, v);
    if (got != expected && ++wrong <= 10) {
      ADD_FAILURE() << "decimals " << d << " value " << std::hexfloat << v << ": " << got
                    << " instead of " << expected;
    }
  }
  EXPECT_EQ(wrong, 0);
}

TEST(FormatSi, MantissaAndLetter) {
  struct Case {
    int decimals;
    double value;
    const char* text;
  };
  const Case cases[] = {
      {5, 24e3, " 24.00000k"},
      {5, 0.5, " 500.00000m"},
      {5, 2.5, " 2.50000 "},
      {5, -4.7e-9, "-4.70000n"},
      {5, 0, " 0.00000 "},
      {3, 1.431818e7, " 14.318M"},
      {3, 3e-18, " 3.000a"},
      {3, 3e-15, " 3.000f"},
      {3, 3e-12, " 3.000p"},
      {3, 3e-9, " 3.000n"},
      {3, 3e-6, " 3.000u"},
      {3, 3e-3, " 3.000m"},
      {3, 3, " 3.000 "},
      {3, 3e3, " 3.000k"},
      {3, 3e6, " 3.000M"},
      {3, 3e9, " 3.000G"},
      {3, 3e12, " 3.000T"},
      // the rounding rule at 1000: a mantissa that would round up to 1000 takes the next letter
      {3, 999.9999, " 1.000k"},
      {3, 999.99951, " 1.000k"},
      {3, 999.99949, " 999.999 "},
      {0, 999.4, " 999. "},
      {0, 999.6, " 1.k"},
      {5, -0.000999999996, "-1.00000m"},
      {5, 1.0, " 1.00000 "},
      {5, 0.999999996, " 1.00000 "},
      {5, 0.99999999, " 999.99999m"},
      {5, 0.999994, " 999.99400m"},
      // only below 1e-18 is the mantissa under 1, only from 1e15 up is it 1000 or more
      {3, 1e-21, " 0.001a"},
      {3, 5e15, " 5000.000T"},
      {1, 999.9e12, " 999.9T"},
      {1, 1e15, " 1000.0T"},
      {3, 5e-324, " 0.000a"},
      {3, INF, " INF "},
      {3, -INF, "-INF "},
      {3, NAN_VALUE, " NAN "},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.text);
    EXPECT_EQ(format_si(k.decimals, k.value), k.text);
  }
}

TEST(FormatSi, HugeValuesStayWhole) {
  const std::string big = format_si(4, 1e300);
  EXPECT_EQ(big.back(), 'T');
  EXPECT_EQ(big.size(), 1u + 289u + 5u + 1u);
}

TEST(OutputFields, RightJustifiedAndCutAt133) {
  OutputConsole o;
  Console& c = o.c;
  put_int(c, 3, 7);
  EXPECT_EQ(c.out_line, "  7");
  put_int(c, 2, 123);
  EXPECT_EQ(c.out_line, "  7123");
  put_int(c, 4, -12);
  EXPECT_EQ(c.out_line, "  7123 -12");
  c.out_line.clear();
  put_text(c, 5, " INF ");
  EXPECT_EQ(c.out_line, " INF ");
  put_keyword(c, 6, KW_ELEMENT_TYPES, 8);
  EXPECT_EQ(c.out_line, " INF  XFRMR");
  put_keyword(c, 3, KW_ELEMENT_TYPES, 12);  // no such keyword: an empty field
  EXPECT_EQ(c.out_line, " INF  XFRMR   ");
  c.out_line.clear();
  put_si(c, 11, 4, 47e3);
  put_fixed(c, 8, 2, -12.5);
  EXPECT_EQ(c.out_line, "   47.0000k  -12.50");

  c.out_line = std::string(130, '.');
  put_text(c, 6, "abcd");
  EXPECT_EQ(c.out_line, std::string(130, '.') + "  a");
  put_text(c, 1, "more");
  EXPECT_EQ(c.out_line.size(), 133u);

  c.out_line.clear();
  put_fixed(c, 11, 2, 1e300);  // over 300 digits: the line keeps its first 133 characters
  EXPECT_EQ(c.out_line, format_fixed(2, 1e300).substr(0, 133));

  // Fields assembled in place go after what the line holds, within the same 133 columns.
  LineFields f;
  field_text(f, 4, "ab");
  field_fixed(f, 8, 2, -12.5);
  field_si(f, 11, 4, 47e3);
  c.out_line = "x";
  put_fields(c, f);
  EXPECT_EQ(c.out_line, "x  ab  -12.50   47.0000k");
  c.out_line = std::string(125, '.');
  put_fields(c, f);
  EXPECT_EQ(c.out_line, std::string(125, '.') + "  ab  -1");
}

// A field is the number's text right-justified in its width, whatever path writes it: the
// values of EveryDigitAsTheLibraryWritesIt's kinds, at widths around their lengths, after text
// already on the line and near the line's end.
TEST(OutputFields, NumbersAreTheirTextsRightJustified) {
  std::mt19937_64 random(20261225);
  std::vector<double> values = {0.0,  -0.0,   1.0,   -1.5,   999.9999, 999.99949, 1e15,     5e-324,
                                1e19, 1.8e19, 1e300, -1e-21, INF,      -INF,      NAN_VALUE};
  for (int i = 0; i < 6000; ++i) {
    std::uint64_t bits = random();
    double v;
    std::memcpy(&v, &bits, sizeof v);
    values.push_back(v);
    const double exponent = std::uniform_real_distribution<double>(-20.0, 21.0)(random);
    values.push_back(std::pow(10.0, exponent) * ((random() & 1) != 0 ? -1 : 1));
  }
  for (double scale = 1e-21; scale < 1e16; scale *= 1000) {  // at each letter's edges
    for (double m : {999.99949, 999.99951, 999.9999, 999.4, 999.6, 1.0, 0.999999996, 0.99999999}) {
      values.push_back(m * scale);
      values.push_back(std::nextafter(m * scale, 0.0));
      values.push_back(-std::nextafter(m * scale, 1e300));
    }
  }
  OutputConsole o;
  Console& c = o.c;
  int wrong = 0;
  for (size_t k = 0; k < values.size(); ++k) {
    const double v = values[k];
    const int decimals = static_cast<int>(k % 23) - 1;  // -1 to 21
    const int width = static_cast<int>(random() % 52);
    const std::string before = (k % 5 == 0) ? std::string(120 + random() % 14, '.') : "x";
    for (bool si : {false, true}) {
      std::string text = si ? format_si(decimals, v) : format_fixed(decimals, v);
      right_justify(&text, width);
      const std::string expected = (before + text).substr(0, 133);
      c.out_line = before;
      if (si) {
        put_si(c, width, decimals, v);
      } else {
        put_fixed(c, width, decimals, v);
      }
      LineFields f;  // the same line assembled in place
      field_text(f, 0, before);
      if (si) {
        field_si(f, width, decimals, v);
      } else {
        field_fixed(f, width, decimals, v);
      }
      std::string in_place;
      std::swap(in_place, c.out_line);
      put_fields(c, f);
      std::swap(in_place, c.out_line);
      for (const std::string* got : {&c.out_line, &in_place}) {
        if (*got != expected && ++wrong <= 10) {
          ADD_FAILURE() << (si ? "si" : "fixed") << (got == &in_place ? " in place" : "")
                        << " decimals " << decimals << " width " << width << " value "
                        << std::hexfloat << v << ": [" << *got << "] instead of [" << expected
                        << "]";
        }
      }
    }
  }
  EXPECT_EQ(wrong, 0);
}

TEST(EmitLine, ScreenFileAndEcho) {
  OutputConsole o;
  Console& c = o.c;
  c.out_line = "to the screen";
  emit_line(c, SCREEN, true);  // echo to the screen itself writes it once
  EXPECT_EQ(o.screen, "to the screen\r\n");
  EXPECT_TRUE(c.out_line.empty());

  std::FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  c.out_line = "quiet";
  emit_line(c, OutStream{f}, false);
  c.out_line = "echoed";
  emit_line(c, OutStream{f}, true);
  EXPECT_EQ(o.screen, "to the screen\r\nechoed\r\n");
  EXPECT_TRUE(c.out_line.empty());
  std::rewind(f);
  char buf[64] = {};
  size_t n = std::fread(buf, 1, sizeof buf, f);
  std::fclose(f);
  EXPECT_EQ(std::string(buf, n), "quiet\r\nechoed\r\n");
}

TEST(DateText, FromTheSettingOrTheClockFixedAtFirstUse) {
  struct Case {
    const char* epoch;  // nullptr: unset
    const char* text;
  };
  const Case cases[] = {
      {nullptr, "11/14/2023"},      {"0", "1/1/1970"},
      {"1700000000", "11/14/2023"}, {"1709769600", "3/7/2024"},
      {"-86400", "12/31/1969"},     {"253402300799", "12/31/9999"},
      {"", "11/14/2023"},           {"soon", "11/14/2023"},
      {"12x", "11/14/2023"},        {"99999999999999999999999", "11/14/2023"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.epoch ? k.epoch : "unset");
    OutputConsole o;
    if (k.epoch) o.env["SOURCE_DATE_EPOCH"] = k.epoch;
    EXPECT_EQ(date_text(o.c), k.text);
    o.env["SOURCE_DATE_EPOCH"] = "86400";
    o.now = 0;
    EXPECT_EQ(date_text(o.c), k.text);  // the same text for the rest of the run
  }
}

TEST(RightJustify, BlanksInFrontUpToTheWidth) {
  struct Case {
    const char* text;
    int width;
    const char* out;
  };
  const Case cases[] = {
      {"AB", 5, "   AB"}, {"ABCDE", 5, "ABCDE"}, {"ABCDEF", 5, "ABCDEF"},
      {"", 3, "   "},     {"AB", 0, "AB"},       {"AB", -4, "AB"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.text);
    std::string s = k.text;
    right_justify(&s, k.width);
    EXPECT_EQ(s, k.out);
  }
}

// One rule for titles and names: below 32, 127 and 255 are control characters; the other bytes
// above 127 are text.
TEST(ControlCharacters, BelowBlankDeleteAndByte255) {
  for (int b = 0; b < 256; ++b) {
    SCOPED_TRACE(b);
    const bool control = b < 32 || b == 127 || b == 255;
    EXPECT_EQ(is_control_character(static_cast<char>(b)), control);
  }
  std::string text("a\x1b[2J\tb\x7f\xe9\xff\x1a", 11);
  blank_control_characters(&text);
  EXPECT_EQ(text, std::string("a [2J b \xe9  ", 11));
}
